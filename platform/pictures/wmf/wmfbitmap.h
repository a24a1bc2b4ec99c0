#pragma once
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

// Bitmaps inside metafile records. Both decoders check every size against the bytes given before
// allocating anything, and return a null image (with the reason in 'why') for what they refuse.

namespace wmf {

// The largest bitmap we decode, in pixels.
constexpr std::int64_t kMaxBitmapPixels = 64ll * 1024 * 1024;

// A device-independent bitmap: a BITMAPINFOHEADER (or the older 12-byte core header, or a later
// larger header), its colour table, then the pixels; 1, 4, 8, 16, 24 or 32 bits per pixel,
// bottom-up or top-down, uncompressed, with bit fields, or run-length encoded (8 and 4 bits).
// 'paletteIndices': the colour table holds 16-bit palette indices rather than colours; with no
// palette at hand they are shown as shades of grey.
QImage decodeDib(const std::uint8_t* data, std::size_t size, bool paletteIndices, std::string* why);

// The old device-dependent bitmap: type, width, height, bytes per row, planes, bits per pixel,
// then (after whatever the record puts between) the rows, top-down, at the end of the data.
// Monochrome bits are black (0) and white (1).
QImage decodeBitmap16(const std::uint8_t* data, std::size_t size, std::string* why);

} // namespace wmf
