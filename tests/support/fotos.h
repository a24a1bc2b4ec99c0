#pragma once
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Photos made for the tests: four coloured quadrants, encoded by Qt, with an EXIF block written
// byte by byte and put into the JPEG by hand, and the colour a pixel of them reads as.

inline void exifU16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

inline void exifU32(std::string& s, std::uint32_t v)
{
    exifU16(s, v & 0xFFFF);
    exifU16(s, v >> 16);
}

// One 12-byte IFD entry: tag, type, count, and the value or the offset of the values.
inline void exifEntrada(std::string& s, unsigned tag, unsigned tipo, std::uint32_t quantos, std::uint32_t valor)
{
    exifU16(s, tag);
    exifU16(s, tipo);
    exifU32(s, quantos);
    exifU32(s, valor);
}

// The orientation entry (tag 0x0112, one SHORT, left-justified in its four bytes).
inline void exifEntradaOrientacao(std::string& s, int orientacao)
{
    exifU16(s, 0x0112);
    exifU16(s, 3);
    exifU32(s, 1);
    exifU16(s, static_cast<unsigned>(orientacao));
    exifU16(s, 0);
}

// "Exif\0\0" and a little-endian TIFF structure whose IFD0 holds only the orientation.
inline std::string exifOrientacao(int orientacao)
{
    std::string t = "II";
    exifU16(t, 42);
    exifU32(t, 8);
    exifU16(t, 1);
    exifEntradaOrientacao(t, orientacao);
    exifU32(t, 0);
    return std::string("Exif\0\0", 6) + t;
}

// "Exif\0\0" and a little-endian TIFF structure: IFD0 with the orientation, the maker's name
// ("FabricanteSecreto") and a pointer to a GPS IFD that says 23°32'51" S, 46°38'10" W.
inline std::string exifComLocal(int orientacao)
{
    std::string t = "II";
    exifU16(t, 42);
    exifU32(t, 8);
    // IFD0 at 8: 3 entries (2 + 36 + 4 = 42 bytes) → data from 50.
    const std::string fabricante = "FabricanteSecreto";   // 17 chars + NUL
    exifU16(t, 3);
    exifEntrada(t, 0x010F, 2, static_cast<std::uint32_t>(fabricante.size() + 1), 50);
    exifEntradaOrientacao(t, orientacao);
    exifEntrada(t, 0x8825, 4, 1, 68);
    exifU32(t, 0);
    t += fabricante;
    t += '\0';   // 50 … 67
    // GPS IFD at 68: 4 entries (2 + 48 + 4 = 54) → rationals from 122.
    exifU16(t, 4);
    exifEntrada(t, 1, 2, 2, 'S');
    exifEntrada(t, 2, 5, 3, 122);
    exifEntrada(t, 3, 2, 2, 'W');
    exifEntrada(t, 4, 5, 3, 146);
    exifU32(t, 0);
    for (std::uint32_t v : {23u, 32u, 51u, 46u, 38u, 10u}) {
        exifU32(t, v);
        exifU32(t, 1);
    }
    return std::string("Exif\0\0", 6) + t;
}

// Stored: red top-left, green top-right, blue bottom-left, and 'inferiorDireito' bottom-right
// (yellow where white must stay free for the bands a fitted photo leaves, white elsewhere).
inline QImage quadrantes(int w, int h, const QColor& inferiorDireito)
{
    QImage im(w, h, QImage::Format_RGB32);
    QPainter p(&im);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 160, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, inferiorDireito);
    return im;
}

// The picture as a file of 'formato' ("JPG", "PNG") would hold it.
inline std::string codifica(const QImage& im, const char* formato, int qualidade = 92)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    im.save(&buf, formato, qualidade);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// The JPEG with an APP1 segment put right after its SOI marker.
inline std::string comExif(const std::string& jpeg, const std::string& app1)
{
    std::string seg = "\xFF\xE1";
    seg += char(((app1.size() + 2) >> 8) & 0xFF);
    seg += char((app1.size() + 2) & 0xFF);
    return jpeg.substr(0, 2) + seg + app1 + jpeg.substr(2);
}

// Which colour a pixel is nearest to: "R", "G", "B", "Y" (yellow), "W" (white) or "?".
inline std::string cor(const QImage& im, int x, int y)
{
    const QColor c = im.pixelColor(x, y);
    if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
        return "W";
    if (c.red() > 200 && c.green() > 200 && c.blue() < 100)
        return "Y";
    if (c.red() > 150 && c.green() < 100)
        return "R";
    if (c.green() > 100 && c.red() < 100 && c.blue() < 100)
        return "G";
    if (c.blue() > 150 && c.red() < 100)
        return "B";
    return "?";
}

// [SECTION] Intact JPEGs that libjpeg reads with a warning, and PNGs with an orientation

// The offsets of a JPEG's marker segments before its image data (SOI excluded, SOS included).
inline std::vector<std::size_t> segmentos(const std::string& j)
{
    std::vector<std::size_t> s;
    std::size_t pos = 2;
    while (pos + 4 <= j.size() && static_cast<unsigned char>(j[pos]) == 0xFF) {
        s.push_back(pos);
        if (static_cast<unsigned char>(j[pos + 1]) == 0xDA)
            break;
        pos += 2 + ((static_cast<std::size_t>(static_cast<unsigned char>(j[pos + 2])) << 8) | static_cast<unsigned char>(j[pos + 3]));
    }
    return s;
}

// Three stray bytes between two marker segments (what some cameras and editors leave).
inline std::string comBytesSoltos(const std::string& jpeg)
{
    const std::size_t segundo = segmentos(jpeg).at(1);
    return jpeg.substr(0, segundo) + std::string("\x00\x17\x2A", 3) + jpeg.substr(segundo);
}

// FF 00 right after the start-of-image marker.
inline std::string comFF00NoInicio(const std::string& jpeg)
{
    return jpeg.substr(0, 2) + std::string("\xFF\x00", 2) + jpeg.substr(2);
}

// A Motion-JPEG frame: an AVI1 APP0 segment and no Huffman tables (the decoder is to use the
// standard ones, which an encoder that does not optimise them used).
inline std::string comoQuadroMjpeg(const std::string& jpeg)
{
    std::string out = jpeg.substr(0, 2) + std::string("\xFF\xE0\x00\x10" "AVI1\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 18);
    const std::vector<std::size_t> s = segmentos(jpeg);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::size_t fim = i + 1 < s.size() ? s[i + 1] : jpeg.size();
        if (static_cast<unsigned char>(jpeg[s[i] + 1]) != 0xC4)
            out += jpeg.substr(s[i], fim - s[i]);
    }
    return out;
}

inline std::uint32_t crcPng(std::string_view bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The PNG with an eXIf chunk (the TIFF structure of 'exif', without its "Exif\0\0") after IHDR.
inline std::string comExifPng(const std::string& png, const std::string& exif)
{
    const std::string tiff = exif.substr(6);
    const auto be = [](std::uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    const std::string corpo = "eXIf" + tiff;
    const std::string pedaco = be(static_cast<std::uint32_t>(tiff.size())) + corpo + be(crcPng(corpo));
    const std::size_t depoisIhdr = 8 + 4 + 4 + 13 + 4;
    return png.substr(0, depoisIhdr) + pedaco + png.substr(depoisIhdr);
}
