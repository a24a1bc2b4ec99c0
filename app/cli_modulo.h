#pragma once
#include <string>
#include <vector>

// The commands of lumiral-cli that need Qt's print support or its network layer (envelopes, send)
// live in a module in the folder "modulos" beside the executable, which lumiral-cli opens only when one of them is run: the
// other commands (print-pdf among them) start without those libraries and the ones they bring in
// (the widgets, Kerberos, the proxy library…).
inline constexpr char kModuloCli[] = "modulos/lumiral-cli-modulo.so";

// The module's one entry: runs 'comando' with its arguments in the program folder 'pasta' (the
// executable's, or the one given with --folder) and returns what the command returns (0 done,
// 1 failure, 2 usage); errors are thrown, as by every command.
inline constexpr char kEntradaModuloCli[] = "lumiral_cli_modulo";
using EntradaModuloCli = int (*)(const char* comando, const std::vector<std::string>& args, const std::string& pasta);
