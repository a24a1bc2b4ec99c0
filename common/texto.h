#pragma once
#include <string>
#include <string_view>
#include <vector>

// Multi-line texts stored in one INI value (printed and internet cards alike), Windows-1252 bytes.

// Lines joined with the byte 0xFE between two lines, nothing after the last one; and split back:
// each 0xFE ends a line (an empty one too), the bytes after the last 0xFE are a line only when
// there are any.
inline constexpr char SeparadorLinhas = '\xFE';
std::string JuntaTexto(const std::vector<std::string>& linhas);
std::vector<std::string> SeparaTexto(std::string_view texto);
