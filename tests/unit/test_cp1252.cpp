/*
 * Pins the conversion between Windows-1252 bytes and Qt strings in both directions: each byte
 * survives the round trip, and characters the code page lacks come back as a similar letter or a
 * question mark.
 */
#include "platform/base/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
}

TEST(Cp1252, KnownCharacters)
{
    // Bytes 0x81 and 0x9D have no printable character, so they map to the control codes of equal
    // value and are not lost.
    const struct {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x80, u'€'}, {0x8A, u'Š'}, {0x93, u'“'}, {0x99, u'™'}, {0x9F, u'Ÿ'}, {0xE3, u'ã'},
        {0xE7, u'ç'}, {0xEA, u'ê'}, {0xFE, u'þ'}, {0x81, 0x0081}, {0x9D, 0x009D},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromCp1252(std::string(1, static_cast<char>(c.byte)))[0].unicode(), c.unicode) << int(c.byte);
        EXPECT_EQ(toCp1252(QString(QChar(c.unicode))), std::string(1, static_cast<char>(c.byte))) << int(c.byte);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePage)
{
    EXPECT_EQ(toCp1252(u"Olá, ő ş ł"), "Ol\xE1, o s ?");
    EXPECT_EQ(toCp1252(u"Natal 🎄"), "Natal ?");   // one character, one byte
    EXPECT_EQ(toCp1252(u"雪"), "?");
}
