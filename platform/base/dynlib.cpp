/*
 * Opens shared libraries with dlopen and finds their functions with dlsym, turning a failure of
 * either into an Error. Each opening first passes its name through a process-wide map of
 * replacements guarded by one mutex. A replacement must therefore be registered before the
 * DynamicLibrary is constructed; one already open keeps its handle.
 */
#include "platform/base/dynlib.h"

#include "platform/base/errors.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace {

std::mutex& replacementsMutex()
{
    static std::mutex m;
    return m;
}

// Built at first use, so it is ready even for a library opened during static initialization.
// Callers hold replacementsMutex while they use the map.
std::map<std::string, std::string>& replacements()
{
    static std::map<std::string, std::string> r;
    return r;
}

std::string fileToOpen(const std::string& soname)
{
    std::lock_guard lock(replacementsMutex());
    const auto it = replacements().find(soname);
    return it == replacements().end() ? soname : it->second;
}

} // namespace

DynamicLibrary::DynamicLibrary(const char* soname, const char* package_) : name(soname), package(package_)
{
    // RTLD_GLOBAL: the library's symbols resolve as they would had the program been linked with
    // it (a plugin of the library finds them).
    handle = dlopen(fileToOpen(name).c_str(), RTLD_NOW | RTLD_GLOBAL);
    // Throwing here means no object exists without a handle, so lookup need not test for null.
    if (!handle)
        throw Error("A biblioteca " + name + " não foi encontrada ou não pôde ser carregada (" +
                    std::string(dlerror()) + "). Instale o pacote " + package + ".");
}

void* DynamicLibrary::lookup(const char* symbol) const
{
    dlerror();
    void* address = dlsym(handle, symbol);
    if (!address)
        throw Error("A biblioteca " + name + " não tem a função " + symbol + ": instale a versão do pacote " +
                    package + " que acompanha o Lumiral.");
    return address;
}

void replaceLibraryForTests(const std::string& soname, const std::string& replacement)
{
    std::lock_guard lock(replacementsMutex());
    if (replacement.empty())
        replacements().erase(soname);
    else
        replacements()[soname] = replacement;
}
