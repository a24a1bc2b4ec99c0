/*
 * Decodes the two kinds of bitmap found in metafile records into 32-bit RGB images. Each decoder
 * reads its header through a Params reader, tests the values against the limits and the bytes at
 * hand, and only then creates the image and fills it row by row. decodeDib() also builds a colour
 * table, and hands run-length data to decodeRle(), which draws into the image already created.
 * Every refusal goes through refuse(), so callers need only test for a null image.
 */
#include "platform/pictures/wmf/wmfbitmap.h"

#include "platform/pictures/wmf/wmfformat.h"

#include <array>
#include <vector>

namespace wmf {

namespace {

// Lets a decoder give its reason and leave in one statement. 'why' may be null when the caller
// does not want the text.
QImage refuse(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return QImage();
}

// Counts the zero bits below the lowest set bit: 0x03E0 gives 5. An empty mask gives 0, since the
// loop tests for it first.
int shiftOf(std::uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A channel from a bit field, scaled to 0..255.
int channel(std::uint32_t pixel, std::uint32_t mask, int shift)
{
    // An absent channel is black; going on would divide by zero.
    if (!mask)
        return 0;
    // The shifted mask is the channel's largest value, and adding half of it rounds to nearest.
    // With a 5-bit field, 16 becomes (16 * 255 + 15) / 31 = 132 and 31 becomes 255. 64 bits are
    // needed because a wide mask times 255 overflows 32.
    const std::uint64_t field = mask >> shift;
    const std::uint64_t value = (pixel & mask) >> shift;
    return static_cast<int>((value * 255u + field / 2) / field);
}

// Run-length encoded pixels (8 or 4 bits), bottom-up rows. Every step consumes input, so the work
// is bounded by the input and the image size.
void decodeRle(QImage& image, const std::uint8_t* data, std::size_t size, int bits, const std::vector<QRgb>& colors,
               bool topDown)
{
    const int width = image.width();
    const int height = image.height();
    int x = 0;
    int row = 0;   // counted from the first row stored
    // x moves on even when the pixel is not drawn. Nothing wraps to the next row here; only the
    // end-of-line and move codes change the row.
    auto put = [&](int index) {
        if (x < width && row < height) {
            const int y = topDown ? row : height - 1 - row;
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = colors[static_cast<std::size_t>(index) % colors.size()];
        }
        ++x;
    };
    std::size_t pos = 0;
    // Each code takes two bytes, so a single byte left over ends the picture. Rows not reached
    // keep the colour the caller filled in.
    while (pos + 1 < size && row < height) {
        const int count = data[pos];
        const int value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // With 4 bits the two halves of the byte take turns, high half first: the bytes 05 12
            // draw 1 2 1 2 1.
            for (int i = 0; i < count && x < width; ++i)
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
            continue;
        }
        if (value == 0) {          // end of line
            x = 0;
            ++row;
        } else if (value == 1) {   // end of bitmap
            break;
        } else if (value == 2) {   // move right and up
            if (pos + 1 >= size)
                break;
            // The pixels jumped over keep the fill colour. Rows are counted as stored, so this
            // moves up in a bottom-up bitmap and down in a top-down one.
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
        } else {                   // 'value' pixels as they stand, padded to 16 bits
            // Five pixels of 4 bits take (5 + 1) / 2 = 3 bytes.
            const std::size_t bytes = bits == 8 ? static_cast<std::size_t>(value) : (static_cast<std::size_t>(value) + 1) / 2;
            if (pos + bytes > size)
                break;
            for (int i = 0; i < value; ++i) {
                const int b = bits == 8 ? data[pos + static_cast<std::size_t>(i)] : data[pos + static_cast<std::size_t>(i / 2)];
                put(bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
            }
            // Rounds up to an even count, 3 to 4 while 4 stays 4. This may step past the end when
            // the last padding byte is absent, which the loop condition catches.
            pos += (bytes + 1) & ~std::size_t(1);
        }
    }
}

} // namespace

// Works strictly in the order of the data: header, masks, colour table, pixels. Each part is found
// only by having read or skipped all of the one before it, so a field left unread would shift
// everything after it.
QImage decodeDib(const std::uint8_t* data, std::size_t size, bool paletteIndices, std::string* why)
{
    Params r(data, size);
    const std::uint32_t headerSize = r.u32();
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 3> masks{};
    bool core = false;
    // The short header has 16-bit sizes and no compression field, and its colours take 3 bytes
    // instead of 4.
    if (headerSize == 12) {
        core = true;
        width = r.u16();
        height = r.s16();
        r.u16();
        bits = r.u16();
    } else if (headerSize >= 40 && headerSize <= size) {
        width = r.s32();
        height = r.s32();
        r.u16();
        bits = r.u16();
        compression = r.u32();
        r.skip(12);
        colorsUsed = r.u32();
        r.u32();
        // From 52 bytes on, the masks lie inside the header; with a 40-byte header they follow it
        // and are read further down.
        if (headerSize >= 52) {
            for (auto& m : masks)
                m = r.u32();
            r.skip(headerSize - 52);
        } else {
            r.skip(headerSize - 40);
        }
    } else {
        return refuse(why, "bitmap header is not valid");
    }
    // One test after all the header reads stands for a test at each of them.
    if (!r.ok())
        return refuse(why, "bitmap header runs past the end of the record");
    const bool topDown = height < 0;
    // A negative height marks rows stored from the top. In 64 bits even the lowest 32-bit value
    // can be negated.
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0)
        return refuse(why, "bitmap has no pixels");
    // Neither side exceeds 2^31, so the product fits in 64 bits.
    if (width * height > kMaxBitmapPixels)
        return refuse(why, "bitmap is too large");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refuse(why, "bitmap has an unsupported number of bits per pixel");
    // 1 is run-length data of 8 bits, 2 is run-length data of 4 bits, and 3 is bit fields. The
    // checks below tie each to its depths.
    const bool rle = compression == 1 || compression == 2;
    if (compression == 1 && bits != 8)
        return refuse(why, "bitmap compression does not match its bits per pixel");
    if (compression == 2 && bits != 4)
        return refuse(why, "bitmap compression does not match its bits per pixel");
    if (compression == 3 && bits != 16 && bits != 32)
        return refuse(why, "bitmap compression does not match its bits per pixel");
    if (compression > 3)
        return refuse(why, "bitmap compression is not supported");
    if (compression == 3 && headerSize == 40) {
        for (auto& m : masks)
            m = r.u32();
    }

    // Colour table.
    std::size_t tableSize = 0;
    // A count of 0, or one too large for the depth, means a full table: at 4 bits, 0 gives 16
    // entries and 10 gives 10. Deeper bitmaps may carry a table too, which must be read to reach
    // the pixels.
    if (bits <= 8)
        tableSize = colorsUsed && colorsUsed < (1u << bits) ? colorsUsed : (1u << bits);
    else
        tableSize = colorsUsed;
    const std::size_t entry = paletteIndices ? 2 : (core ? 3 : 4);
    // Dividing the bytes left avoids a product that could wrap where size_t has 32 bits.
    if (tableSize > r.remaining() / entry)
        return refuse(why, "bitmap colour table runs past the end of the record");
    // Sized for every index the depth can express, with black for entries the file leaves out, so
    // a pixel value needs no check before the lookup.
    std::vector<QRgb> colors(bits <= 8 ? (1u << bits) : 1u, qRgb(0, 0, 0));
    for (std::size_t i = 0; i < tableSize; ++i) {
        QRgb c = 0;
        if (paletteIndices) {
            const int index = r.u16() & 0xFF;
            c = qRgb(index, index, index);
        } else {
            const int b = r.u8();
            const int g = r.u8();
            const int red = r.u8();
            if (!core)
                r.u8();
            c = qRgb(red, g, b);
        }
        if (i < colors.size())
            colors[i] = c;
    }

    const std::size_t available = r.remaining();
    const std::uint8_t* pixels = r.here();
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const std::int64_t stride = ((width * bits + 31) / 32) * 4;
    if (rle) {
        // A few bytes of runs can describe a large picture; not an unbounded one.
        if (width * height > static_cast<std::int64_t>(available + 16) * 1024)
            return refuse(why, "compressed bitmap is too large for its data");
    } else {
        // The last row may lack its padding, so two such rows need 16 + 15 = 31 bytes, not 32.
        const std::int64_t needed = stride * (height - 1) + (width * bits + 7) / 8;
        if (static_cast<std::int64_t>(available) < needed)
            return refuse(why, "bitmap data runs past the end of the record");
    }

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return refuse(why, "bitmap is too large");
    if (rle) {
        // Runs need not cover every pixel, and a new QImage is not initialised.
        image.fill(colors[0]);
        decodeRle(image, pixels, available, bits, colors, topDown);
        return image;
    }
    // Without bit fields, 16-bit pixels have 5 bits per channel and the top bit is ignored.
    if (bits == 16 && compression != 3)
        masks = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32 && compression != 3)
        masks = {0xFF0000, 0x00FF00, 0x0000FF};
    const std::array<int, 3> shifts = {shiftOf(masks[0]), shiftOf(masks[1]), shiftOf(masks[2])};
    const int w = static_cast<int>(width);
    for (int row = 0; row < static_cast<int>(height); ++row) {
        const std::uint8_t* src = pixels + stride * row;
        const int y = topDown ? row : static_cast<int>(height) - 1 - row;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        switch (bits) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of src[1].
            for (int x = 0; x < w; ++x)
                out[x] = colors[(src[x / 8] >> (7 - x % 8)) & 1];
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                out[x] = colors[(x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2]) & 0x0F];
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                out[x] = colors[src[x]];
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = src[2 * x] | (src[2 * x + 1] << 8);
                out[x] = qRgb(channel(p, masks[0], shifts[0]), channel(p, masks[1], shifts[1]), channel(p, masks[2], shifts[2]));
            }
            break;
        case 24:
            // Blue is stored first, hence the reversed order.
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                // Only the last byte needs the cast: 0x80 or more shifted by 24 does not fit a
                // signed int.
                const std::uint32_t p = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                        (static_cast<std::uint32_t>(src[4 * x + 3]) << 24);
                out[x] = qRgb(channel(p, masks[0], shifts[0]), channel(p, masks[1], shifts[1]), channel(p, masks[2], shifts[2]));
            }
            break;
        }
    }
    return image;
}

QImage decodeBitmap16(const std::uint8_t* data, std::size_t size, std::string* why)
{
    Params r(data, size);
    r.u16();
    const std::int64_t width = r.s16();
    const std::int64_t height = r.s16();
    const std::int64_t rowBytes = r.u16();
    const int planes = r.u8();
    const int bits = r.u8();
    if (!r.ok())
        return refuse(why, "bitmap header runs past the end of the record");
    if (width <= 0 || height <= 0)
        return refuse(why, "bitmap has no pixels");
    if (width * height > kMaxBitmapPixels)
        return refuse(why, "bitmap is too large");
    if (planes != 1 || (bits != 1 && bits != 8 && bits != 24 && bits != 32))
        return refuse(why, "bitmap has an unsupported number of bits per pixel");
    // The record states its own row length, which may include padding but must hold the pixels: 9
    // monochrome pixels need 2 bytes.
    if (rowBytes < (width * bits + 7) / 8)
        return refuse(why, "bitmap rows are shorter than its width");
    const std::int64_t needed = rowBytes * height;
    if (needed > static_cast<std::int64_t>(r.remaining()))
        return refuse(why, "bitmap data runs past the end of the record");
    // Counted back from the end, which passes over anything between header and rows. With 50 bytes
    // of data and 8 rows of 2, the pixels start at byte 34. The check above keeps the start behind
    // the header.
    const std::uint8_t* pixels = data + size - needed;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return refuse(why, "bitmap is too large");
    for (int y = 0; y < static_cast<int>(height); ++y) {
        const std::uint8_t* src = pixels + rowBytes * y;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < static_cast<int>(width); ++x) {
            switch (bits) {
            case 1: out[x] = (src[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); break;
            // This layout brings no colour table, so the value is shown as a shade of grey.
            case 8: out[x] = qRgb(src[x], src[x], src[x]); break;
            case 24: out[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            // Only 32 bits can arrive here, given the depths admitted above; the fourth byte is
            // ignored.
            default: out[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]); break;
            }
        }
    }
    return image;
}

} // namespace wmf
