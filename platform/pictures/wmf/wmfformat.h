/*
 * Gives names to the record types of a Windows metafile and decodes the parameter bytes that
 * belong to one record. A Params object is laid over those bytes and its cursor only moves
 * forward, so fields have to be taken in the order they are stored. Failure is remembered as a
 * flag instead of being thrown, which lets a caller read a whole group of fields and test ok()
 * once before acting on them.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Windows metafile layout: record numbers and a bounds-checked little-endian parameter reader.

namespace wmf {

// The values are the type numbers stored in the file, so they must not be renumbered. The enum is
// unscoped, which lets a raw 16-bit type be switched on against these names.
enum Record : std::uint16_t {
    EndOfFile = 0x0000,
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    SetPalEntries = 0x0037,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetRelAbs = 0x0105,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    ResizePalette = 0x0139,
    DibCreatePatternBrush = 0x0142,
    SetLayout = 0x0149,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetTextJustification = 0x020A,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    SetMapperFlags = 0x0231,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FloodFill = 0x0419,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    AnimatePalette = 0x0436,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    ExtFloodFill = 0x0548,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    Escape = 0x0626,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};

// Reads a record's parameters. Reading past the end yields zeros and marks the reader as
// overrun, so a record too short for what it claims is recognised after the fact (ok()).
class Params {
public:
    // The bytes are borrowed, not copied: data must hold size bytes and outlive the reader.
    Params(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Cannot wrap around, because m_pos never moves past m_size.
    std::size_t remaining() const { return m_size - m_pos; }
    std::size_t position() const { return m_pos; }
    bool ok() const { return !m_overrun; }

    std::uint16_t u16()
    {
        if (remaining() < 2)
            return fail<std::uint16_t>();
        // Low byte first: the bytes 34 12 give 0x1234.
        const std::uint16_t v = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    // The same two bytes taken as two's complement, so 0xFFFE becomes -2.
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32()
    {
        if (remaining() < 4)
            return fail<std::uint32_t>();
        std::uint32_t v = 0;
        // Runs from the highest byte down: the bytes 20 00 CC 00 give 0x00CC0020.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | m_data[m_pos + static_cast<std::size_t>(i)];
        m_pos += 4;
        return v;
    }
    std::int32_t s32() { return static_cast<std::int32_t>(u32()); }
    std::uint8_t u8()
    {
        if (remaining() < 1)
            return fail<std::uint8_t>();
        return m_data[m_pos++];
    }
    // The next n bytes, or nullptr (and overrun) when fewer remain.
    const std::uint8_t* bytes(std::size_t n)
    {
        // Compares n with what is left instead of adding it to the position, so a huge n cannot
        // overflow the sum.
        if (remaining() < n)
            return fail<const std::uint8_t*>();
        const std::uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    // Skipping too far marks the overrun just as reading does.
    void skip(std::size_t n) { bytes(n); }
    const std::uint8_t* here() const { return m_data + m_pos; }

private:
    template <class T>
    T fail()
    {
        m_overrun = true;
        // Going to the end makes later reads fail as well, so no value is taken from the bytes
        // left over after a failed read.
        m_pos = m_size;
        return T{};
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    // Nothing clears this flag, so one test after several reads covers them together.
    bool m_overrun = false;
};

} // namespace wmf
