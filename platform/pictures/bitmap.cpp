#include "platform/pictures/bitmap.h"

#include "platform/base/errors.h"

#include <QFile>
#include <QImageReader>

QImage loadBitmap(const std::filesystem::path& fileName)
{
    QFile file(QString::fromStdString(fileName.string()));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(fileName).string()));
    QImageReader reader(&file, "BMP");
    QImage image = reader.read();
    if (image.isNull())
        throw Error("Bitmap image is not valid");
    return image.convertToFormat(QImage::Format_RGB32);
}
