#pragma once
#include <QString>
#include <string>
#include <string_view>

// Windows-1252 ("ANSI") texts. Card files, INI values and the HTML page hold these bytes;
// widgets show Unicode. Convert only at those two borders.
//
// Every one of the 256 bytes maps to one Unicode character and back again: the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// number, as Windows does.
QString fromCp1252(std::string_view bytes);

// Characters outside Windows-1252 become their base letter when that letter is in the code page
// (a decomposed accent is dropped: "ő" → "o", "ş" → "s"), otherwise "?".
std::string toCp1252(QStringView text);

// The byte of one character, or -1 when the character has none (no best fit here).
int cp1252Byte(char32_t character);
