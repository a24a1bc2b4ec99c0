#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Windows-style relative names ("dados\cartao.bmp", "BORDAS\BORDAS.INI") under a base folder.
// Both "\" and "/" separate components. Each component is matched case-insensitively against
// what the folder holds (the exact spelling wins when both exist); a component that matches
// nothing is kept as written, so a file that does not exist yet gets the name the program asked for.
std::filesystem::path resolveRelative(const std::filesystem::path& base, std::string_view relative);

// The ordinary files of a folder whose names match the mask ("*" and "?" wildcards, letter case
// ignored: "*.wmf" matches "Anjo.WMF"), without folders and hidden (dot) files, sorted by name
// ignoring case. Names are the file system's (UTF-8). A folder that cannot be read throws
// Error("Cannot open folder <name>").
std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view mask);

// Case-insensitive wildcard match of a file name (UTF-8).
bool matchesMask(std::string_view name, std::string_view mask);
