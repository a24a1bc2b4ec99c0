#include "platform/pictures/photo.h"

#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "platform/pictures/jpeg.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cstdint>

namespace {

std::string notRead(const std::string& name, const char* reason)
{
    return "Não foi possível ler a foto " + name + ": " + reason;
}

bool looksLikePngBytes(std::string_view bytes)
{
    return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

std::uint32_t be32(std::string_view b, std::size_t at)
{
    const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// A picture that is not a JPEG, read by Qt with our orientation (Qt's own does not look at eXIf).
struct QtPhoto {
    explicit QtPhoto(std::string_view bytes)
        : data(bytes.data(), static_cast<qsizetype>(bytes.size())), buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAutoTransform(false);
        orientation = looksLikePngBytes(bytes) ? pngOrientation(bytes) : 1;
    }
    QByteArray data;
    QBuffer buffer;
    QImageReader reader;
    int orientation = 1;
};

} // namespace

int pngOrientation(std::string_view png)
{
    if (!looksLikePngBytes(png))
        return 1;
    std::size_t pos = 8;
    while (pos + 8 <= png.size()) {
        const std::uint32_t length = be32(png, pos);
        const std::string_view type = png.substr(pos + 4, 4);
        if (length > png.size() - pos - 8)
            return 1;
        if (type == "eXIf")
            return exifOrientation(std::string("Exif\0\0", 6) + std::string(png.substr(pos + 8, length)));
        if (type == "IEND")
            return 1;
        pos += std::size_t(length) + 12;   // length, type, data, CRC
    }
    return 1;
}

QSize photoSize(std::string_view bytes, const std::string& name)
{
    if (looksLikeJpeg(bytes))
        return jpegShownSize(bytes, name);
    QtPhoto photo(bytes);
    QSize size = photo.reader.size();
    if (!size.isValid() || size.isEmpty())
        throw Error(notRead(name, "não é uma foto JPEG nem PNG"));
    if (photo.orientation >= 5)
        size.transpose();
    return size;
}

namespace {

// Refuses a photo too large to decode and one cut short; 'decode' decodes the JPEG at a target.
template <class DecodeJpeg>
QImage uprightJpeg(QSize own, QSize target, const std::string& name, DecodeJpeg decode)
{
    if (static_cast<long long>(own.width()) * own.height() > kMaxJpegPixels)
        throw Error(notRead(name, "a foto é grande demais"));
    JpegImage jpeg = decode(target == own ? QSize() : target);
    // A photo cut short is shown grey where it ends: not what anyone wants to mail or print.
    if (jpeg.damaged)
        throw Error(notRead(name, "o arquivo está danificado ou incompleto"));
    return std::move(jpeg.image);
}

// 'own' scaled down (never up), proportions kept, so that neither side exceeds 'longestSide';
// an empty size when it already fits or 'longestSide' is 0.
QSize shrunk(QSize own, int longestSide)
{
    if (longestSide > 0 && (own.width() > longestSide || own.height() > longestSide))
        return own.scaled(longestSide, longestSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return QSize();
}

} // namespace

QImage decodePhoto(std::string_view bytes, QSize target, const std::string& name)
{
    const QSize own = photoSize(bytes, name);
    if (looksLikeJpeg(bytes))
        return uprightJpeg(own, target, name, [&](QSize at) { return decodeJpeg(bytes, at, name); });
    if (static_cast<long long>(own.width()) * own.height() > kMaxJpegPixels)
        throw Error(notRead(name, "a foto é grande demais"));
    if (target == own)
        target = QSize();
    QtPhoto photo(bytes);
    // The reader scales the stored picture, before it is turned.
    if (target.isValid() && !target.isEmpty())
        photo.reader.setScaledSize(photo.orientation >= 5 ? target.transposed() : target);
    const QImage image = photo.reader.read();
    if (image.isNull())
        throw Error(notRead(name, "o arquivo está danificado ou incompleto"));
    return applyOrientation(image, photo.orientation);
}

QImage readPhoto(const std::filesystem::path& fileName, int longestSide)
{
    {
        // A JPEG is read from the disk as it is decoded, never held whole in memory.
        const JpegFile jpeg(fileName);
        if (jpeg.looksLikeJpeg()) {
            const QSize own = jpeg.shownSize();
            return uprightJpeg(own, shrunk(own, longestSide), jpeg.name(),
                               [&](QSize at) { return jpeg.decode(at); });
        }
    }
    const std::string fullName = std::filesystem::absolute(fileName).string();
    const std::string bytes = readFile(fileName);
    return decodePhoto(bytes, shrunk(photoSize(bytes, fullName), longestSide), fullName);
}

std::string stripJpegMetadata(std::string_view jpeg)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    if (jpeg.size() < 2 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::string(jpeg);
    std::string out(jpeg.substr(0, 2));
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && byte(pos) == 0xFF) {
        const unsigned marker = byte(pos + 1);
        if (marker == 0xDA || marker == 0xD9)   // the image data: the rest goes as it is
            break;
        const std::size_t length = (static_cast<std::size_t>(byte(pos + 2)) << 8) | byte(pos + 3);
        if (length < 2 || pos + 2 + length > jpeg.size())
            return out;
        const bool jfif = marker == 0xE0 && jpeg.substr(pos + 4, std::min<std::size_t>(5, length - 2)) == std::string_view("JFIF\0", 5);
        const bool metadata = (marker >= 0xE0 && marker <= 0xEF && !jfif) || marker == 0xFE;
        if (!metadata)
            out.append(jpeg.substr(pos, 2 + length));
        pos += 2 + length;
    }
    out.append(jpeg.substr(std::min(pos, jpeg.size())));
    return out;
}

std::string encodePlainJpeg(const QImage& image, int quality)
{
    // No text keys (Qt writes those as comments) and no transparency: an opaque image without
    // keys (a decoded photo) is written as it is, anything else drawn into a fresh image first.
    QImage plain = image;
    if (image.format() != QImage::Format_RGB32 || !image.textKeys().isEmpty()) {
        plain = QImage(image.size(), QImage::Format_RGB32);
        plain.fill(Qt::white);
        QPainter painter(&plain);
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    if (!writer.write(plain))
        throw Error("Não foi possível gravar a foto: " + writer.errorString().toStdString());
    return stripJpegMetadata(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
