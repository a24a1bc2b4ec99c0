// lumiral-cli's module: the commands that need Qt's print support or network (see cli_modulo.h).

#include "app/cli_envia.h"
#include "app/cli_modulo.h"
#include "common/uteis.h"

#include <cstring>
#include <type_traits>

int ComandoEnvelopes(const std::vector<std::string>& args);   // cli_envelopes.cpp

extern "C" __attribute__((visibility("default"))) int lumiral_cli_modulo(const char* comando,
                                                                         const std::vector<std::string>& args,
                                                                         const std::string& pasta)
{
    // The module has its own copy of the program's libraries: the folder is handed over.
    DefinePastaPrograma(pasta);
    if (std::strcmp(comando, "send") == 0)
        return ComandoEnvia(args);
    if (std::strcmp(comando, "envelopes") == 0)
        return ComandoEnvelopes(args);
    return 2;
}

// The entry's type is the one lumiral-cli looks it up with.
static_assert(std::is_same_v<decltype(&lumiral_cli_modulo), EntradaModuloCli>);
