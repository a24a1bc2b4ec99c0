#include "platform/pictures/bitmap.h"

#include "platform/base/errors.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The common bitmap, and the one the program ships (the menu's two pictures, which it reads at
// start-up): an info header of 40 bytes or more, one plane, 24 bits a pixel, no compression, every
// row in the file. Read here as Qt's reader would read it, in one pass, a few rows at a time
// through a small buffer (at start-up every new page of memory counts); any other bitmap
// (palettes, 16 or 32 bits, bit fields, run lengths, OS/2 headers, a short file) is left to Qt's
// reader, and so is one that cannot be read to its end.
struct PlainLayout {
    std::uint32_t dataOffset;
    std::int32_t width;
    int rows;
    bool topDown;
    std::uint64_t stride;
    std::int32_t dotsPerMeterX;
    std::int32_t dotsPerMeterY;
};

// The layout of a common bitmap from its headers, or nothing for any other file.
std::optional<PlainLayout> plainLayout(QFile& file)
{
    constexpr std::size_t FileHeader = 14;
    unsigned char bytes[FileHeader + 40];
    const auto size = static_cast<std::uint64_t>(file.size());
    if (size < sizeof bytes || file.read(reinterpret_cast<char*>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return std::nullopt;
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const std::uint32_t dataOffset = le32(bytes + 10);
    const std::uint32_t headerSize = le32(bytes + 14);
    const auto width = static_cast<std::int32_t>(le32(bytes + 18));
    const auto height = static_cast<std::int32_t>(le32(bytes + 22));
    if (headerSize < 40 || le16(bytes + 26) != 1 || le16(bytes + 28) != 24 || le32(bytes + 30) != 0)
        return std::nullopt;
    if (width <= 0 || width > 32767 || height == 0 || height < -32767 || height > 32767)
        return std::nullopt;
    const bool topDown = height < 0;
    const int rows = topDown ? -height : height;
    const std::uint64_t stride = (std::uint64_t(width) * 3 + 3) / 4 * 4;
    if (dataOffset < FileHeader + headerSize || dataOffset + stride * std::uint64_t(rows) > size)
        return std::nullopt;
    return PlainLayout{dataOffset, width, rows, topDown, stride, static_cast<std::int32_t>(le32(bytes + 38)),
                       static_cast<std::int32_t>(le32(bytes + 42))};
}

std::optional<QImage> plainBitmap(QFile& file)
{
    const std::optional<PlainLayout> layout = plainLayout(file);
    if (!layout)
        return std::nullopt;
    const auto [dataOffset, width, rows, topDown, stride, dotsPerMeterX, dotsPerMeterY] = *layout;
    QImage image(width, rows, QImage::Format_RGB32);
    if (image.isNull() || !file.seek(dataOffset))
        return std::nullopt;
    uchar* pixels = image.bits();
    const qsizetype line = image.bytesPerLine();
    const int rowsAtATime = static_cast<int>(std::max<std::uint64_t>(1, 65536 / stride));
    std::vector<unsigned char> buffer(stride * std::uint64_t(std::min(rowsAtATime, rows)));
    for (int first = 0; first < rows; first += rowsAtATime) {
        const int count = std::min(rowsAtATime, rows - first);
        const auto want = static_cast<qint64>(stride * std::uint64_t(count));
        if (file.read(reinterpret_cast<char*>(buffer.data()), want) != want)
            return std::nullopt;
        for (int i = 0; i < count; ++i) {
            const int row = first + i;   // in the file's order
            const unsigned char* from = buffer.data() + stride * std::uint64_t(i);
            auto* to = reinterpret_cast<QRgb*>(pixels + line * (topDown ? row : rows - 1 - row));
            for (int x = 0; x < width; ++x, from += 3)
                to[x] = qRgb(from[2], from[1], from[0]);
        }
    }
    image.setDotsPerMeterX(dotsPerMeterX);
    image.setDotsPerMeterY(dotsPerMeterY);
    return image;
}

void openBitmap(QFile& file, const std::filesystem::path& fileName)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(fileName).string()));
}

// Every other bitmap, through Qt's reader.
QImage readBitmap(QFile& file)
{
    QImageReader reader(&file, "BMP");
    // With a format named and detection on, the reader first loads every image plugin to ask
    // whether it reads that format (some milliseconds at the menu's start). A file that is a
    // bitmap by its signature goes straight to Qt's own bitmap reader; anything else is still
    // recognised by its contents as before.
    if (file.peek(2) == "BM")
        reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        throw Error("Bitmap image is not valid");
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage loadBitmap(const std::filesystem::path& fileName)
{
    QFile file(QString::fromStdString(fileName.string()));
    openBitmap(file, fileName);
    if (std::optional<QImage> image = plainBitmap(file))
        return *std::move(image);
    file.seek(0);
    return readBitmap(file);
}

void checkBitmap(const std::filesystem::path& fileName)
{
    QFile file(QString::fromStdString(fileName.string()));
    openBitmap(file, fileName);
    if (plainLayout(file))
        return;
    file.seek(0);
    readBitmap(file);
}
