/*
 * Settles the program folder and builds paths and web names from it or from given names. The
 * folder sits in one static value, filled at the first request or by DefinePastaPrograma, which
 * may replace it later; ArquivoPrograma reads it at each call.
 */
#include "common/uteis.h"

#include "platform/storage/files.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace {

std::optional<std::string>& pasta()
{
    static std::optional<std::string> value;
    return value;
}

std::string comBarra(std::string folder)
{
    // Keeps the trailing separator that callers rely on when appending names; an empty folder
    // becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

} // namespace

const std::string& PastaPrograma()
{
    if (!pasta()) {
        std::error_code ec;
        // An installed copy is started by its launcher from the user's own program folder, which
        // links to the installed executables and data; the launcher names that folder here.
        if (const char* dada = std::getenv("LUMIRAL_PASTA"); dada && *dada) {
            // canonical fails for a path that does not exist; that, or a path to a plain file,
            // falls through to the executable's folder.
            const std::filesystem::path folder = std::filesystem::canonical(dada, ec);
            if (!ec && std::filesystem::is_directory(folder, ec)) {
                pasta() = comBarra(folder.string());
                return *pasta();
            }
        }
        const std::filesystem::path executavel = PastaExecutavel();
        pasta() = comBarra(executavel.empty() ? std::filesystem::current_path().string() : executavel.string());
    }
    return *pasta();
}

std::filesystem::path PastaExecutavel()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

void DefinePastaPrograma(const std::filesystem::path& folder)
{
    pasta() = comBarra(std::filesystem::absolute(folder).lexically_normal().string());
}

std::filesystem::path ArquivoPrograma(std::string_view relativo)
{
    return resolveRelative(PastaPrograma(), relativo);
}

std::string NomeWeb(std::string_view nome)
{
    std::string web(nome);
    for (char& c : web) {
        // Comparing plain ranges leaves accented bytes alone whatever the locale: "Noite
        // Feliz.MID" becomes "noite_feliz.mid".
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == ' ')
            c = '_';
    }
    return web;
}
