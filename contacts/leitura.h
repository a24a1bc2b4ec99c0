#pragma once
#include <QString>
#include <string>
#include <string_view>

// What the contact readers share: the bytes of a file as text.

// The bytes as UTF-8 without a byte order mark: a file that starts with a UTF-16 mark (as some
// Windows programs write), or UTF-16 without one (told by its zero bytes, as some webmails export
// it), is converted, a UTF-8 mark is dropped, anything else is left as it is.
std::string SemMarcaDeOrdem(std::string_view bytes);

// Text in the named character set: any set the decoder knows (Shift_JIS, KOI8-R, Windows-1251,
// ISO-8859-x...), the Western ones (ISO-8859-1, Windows-1252) read as Windows-1252; an empty or
// unknown name, or bytes that are not what the name says, are taken as UTF-8 when they are valid
// UTF-8 and as Windows-1252 otherwise. Never fails.
QString DecodificaTexto(std::string_view bytes, QString charset = {});

bool Utf8Valido(std::string_view bytes);
