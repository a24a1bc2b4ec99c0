#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The pictures and melodies an internet card can refer to by position. Entries are file names
// without their extension, in Windows-1252 (the file system's UTF-8 names converted), in the
// order of the folder listing (alphabetical, letter case and accents ignored at first: see
// compareFileNames); they keep the case and blanks of the file names.

inline constexpr const char* PastaImagensNet = "netimg";
inline constexpr const char* PastaMusicasNet = "netmidi";
inline constexpr const char* NenhumaMusica = "Nenhuma";

// One entry per "*.jpg" of the program folder's "netimg". A folder that cannot be read throws
// Error("Não foi possível abrir a pasta <name>").
std::vector<std::string> ListaImagens();

// "Nenhuma" first, then one entry per "*.mid" of the program folder's "netmidi". Throws like
// ListaImagens.
std::vector<std::string> ListaMusicas();

// The file of an entry: the program folder, "netimg" or "netmidi", the entry and ".jpg" or ".mid",
// matched case-insensitively like every program file.
std::filesystem::path ArquivoImagem(std::string_view entrada);
std::filesystem::path ArquivoMusica(std::string_view entrada);
