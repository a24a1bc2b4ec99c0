#include "platform/pictures/photo.h"

#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "platform/pictures/jpeg.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

QImage readPhoto(const std::filesystem::path& fileName)
{
    const std::string fullName = std::filesystem::absolute(fileName).string();
    const std::string bytes = readFile(fileName);
    if (looksLikeJpeg(bytes)) {
        JpegImage jpeg = decodeJpeg(bytes, QSize(), fullName);
        // A photo cut short is shown grey where it ends: not what anyone wants to mail or print.
        if (jpeg.damaged)
            throw Error("Não foi possível ler a foto " + fullName + ": o arquivo está danificado ou incompleto");
        return std::move(jpeg.image);
    }
    QByteArray dados(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&dados);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (!declared.isValid())
        throw Error("Não foi possível ler a foto " + fullName + ": não é uma foto JPEG nem PNG");
    if (static_cast<long long>(declared.width()) * declared.height() > kMaxJpegPixels)
        throw Error("Não foi possível ler a foto " + fullName + ": a foto é grande demais");
    QImage image = reader.read();
    if (image.isNull())
        throw Error("Não foi possível ler a foto " + fullName + ": o arquivo está danificado ou incompleto");
    return image;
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
    // Drawn into a fresh image: no text keys (Qt writes those as comments) and no transparency.
    QImage plain(image.size(), QImage::Format_RGB32);
    plain.fill(Qt::white);
    {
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
