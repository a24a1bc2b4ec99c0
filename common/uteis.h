#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// The folder that holds the program's executable, as a full path with a trailing separator.
// Every data file of the program lives under it; nothing depends on the working folder.
// Found once, the first time it is asked for: the folder named by the environment variable
// LUMIRAL_PASTA when it is an existing folder (the installed program's launcher sets it to the
// user's own program folder), otherwise the folder of the executable's real path.
const std::string& PastaPrograma();

// The folder of the running executable's real path (links resolved), where its own files lie;
// empty when the system does not tell it.
std::filesystem::path PastaExecutavel();

// Points the program folder elsewhere: for tests and for the command-line companion's --folder.
void DefinePastaPrograma(const std::filesystem::path& folder);

// PastaPrograma + a Windows-style relative name ("dados\cartao.bmp"), matched case-insensitively.
std::filesystem::path ArquivoPrograma(std::string_view relativo);

// A picture's or melody's name on the web server: ASCII capitals lowered, each blank turned into
// "_", every other byte unchanged. Works on Windows-1252 bytes.
std::string NomeWeb(std::string_view nome);
