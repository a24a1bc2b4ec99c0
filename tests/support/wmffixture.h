#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A small placeable Windows metafile, made byte by byte, of a 100 × 100 window: the records are
// given in 16-bit words each (size in words as 32 bits, function, parameters), the final EOF
// record included.
inline std::string metafileDeRegistros(const std::vector<std::vector<std::uint16_t>>& records)
{
    std::string bytes;
    const auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    };

    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    const std::uint16_t placeable[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0};
    std::uint16_t checksum = 0;
    for (std::uint16_t w : placeable) {
        u16(w);
        checksum ^= w;
    }
    u16(checksum);

    std::uint32_t words = 9;
    std::uint32_t largest = 0;
    for (const auto& r : records) {
        words += r[0];
        largest = std::max<std::uint32_t>(largest, r[0]);
    }
    // Standard header: type, header size, version, file size in words, objects, largest record, 0.
    u16(1);
    u16(9);
    u16(0x0300);
    u32(words);
    u16(2);
    u32(largest);
    u16(0);
    for (const auto& r : records) {
        for (std::uint16_t i = 0; i < r[0]; ++i)
            u16(r[i]);
    }
    return bytes;
}

// A 100 × 100 window filled with one solid colour (no outline). Drawn stretched into a rectangle,
// it paints that rectangle in the colour, so a test can tell by pixels where a picture went.
inline std::string metafileSolido(std::uint32_t colorRef)
{
    return metafileDeRegistros({
        {5, 0, 0x020B, 0, 0},                                 // SetWindowOrg y, x
        {5, 0, 0x020C, 100, 100},                             // SetWindowExt y, x
        {7, 0, 0x02FC, 0, static_cast<std::uint16_t>(colorRef & 0xFFFF), static_cast<std::uint16_t>(colorRef >> 16), 0},   // CreateBrushIndirect
        {4, 0, 0x012D, 0},                                    // SelectObject 0
        {8, 0, 0x02FA, 5, 0, 0, 0, 0},                        // CreatePenIndirect PS_NULL
        {4, 0, 0x012D, 1},                                    // SelectObject 1
        {7, 0, 0x041B, 101, 101, static_cast<std::uint16_t>(-1), static_cast<std::uint16_t>(-1)},   // Rectangle b, r, t, l
        {3, 0, 0x0000},                                       // EOF
    });
}
