/*
 * Converts between Windows-1252 bytes and Unicode strings, with one 32-entry table serving both
 * directions. Decoding indexes the table by byte, while encoding searches it by character in
 * cp1252Byte, and toCp1252 adds a fallback for characters that search rejects.
 */
#include "platform/base/cp1252.h"

#include <QList>
#include <array>

namespace {

// 0x80..0x9F; the undefined ones keep their own number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

} // namespace

QString fromCp1252(std::string_view bytes)
{
    QString text;
    // One byte gives exactly one UTF-16 unit, since the table holds nothing above 0xFFFF, so the
    // loop can write through a bare pointer.
    text.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = QChar(toUnicode(static_cast<unsigned char>(c)));
    return text;
}

int cp1252Byte(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<int>(character);
    // The index found gives the byte: 0x20AC sits at index 0 and returns 0x80. U+0080 itself is
    // not in the table and returns -1.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == character)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

std::string toCp1252(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // Whole code points, so that a surrogate pair becomes one byte or one "?" and not two.
    const QList<uint> codes = text.toUcs4();
    for (const uint code : codes) {
        int byte = cp1252Byte(code);
        if (byte < 0) {
            // Best fit: the first character of the canonical decomposition, when it is a letter
            // that the code page has.
            const QString decomposed =
                QStringView(QChar::fromUcs4(code)).toString().normalized(QString::NormalizationForm_D);
            const QList<uint> parts = decomposed.toUcs4();
            if (!parts.isEmpty() && parts.front() != code)
                byte = cp1252Byte(parts.front());
        }
        bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}
