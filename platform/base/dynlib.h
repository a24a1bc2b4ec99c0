#pragma once
#include <string>

// Libraries that only a later action needs (the synthesizer, the keyring, the audio encoder) are
// opened when that action first comes rather than at start-up, so that the menu does not wait
// for them. The caller's code keeps the library's own header for its types; the functions are
// looked up here by name, with the header's own declarations as their types.
//
// Opened by SONAME (libfluidsynth.so.3 and the like: the runtime package's file, never the -dev
// link) and never closed. A library or a function that is missing gives an Error whose text says,
// in Portuguese, which library and which Debian package to install.
class DynamicLibrary {
public:
    // Opens the library, or throws Error. 'package' is the Debian package that installs it.
    DynamicLibrary(const char* soname, const char* package);

    // The function 'name' of this library (or of a library it depends on); throws Error when
    // there is none.
    template <typename F>
    F function(const char* name) const
    {
        return reinterpret_cast<F>(lookup(name));
    }

    const std::string& soname() const { return name; }

private:
    void* lookup(const char* symbol) const;
    std::string name;
    std::string package;
    void* handle = nullptr;
};

// For tests: from now on, opening 'soname' opens 'replacement' instead (an empty replacement
// restores the real name). This is how a missing library is shown to behave.
void replaceLibraryForTests(const std::string& soname, const std::string& replacement);
