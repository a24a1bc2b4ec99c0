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
