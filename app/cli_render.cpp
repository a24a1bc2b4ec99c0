// lumiral-cli render: any picture the program reads, drawn into a PNG the way the windows draw it.

#include "platform/base/errors.h"
#include "platform/pictures/picture.h"
#include "platform/storage/files.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A picture's own size is kept up to this many pixels; a larger one is scaled down, keeping its
// proportions (a metafile may declare 32767 × 32767).
constexpr long long kMaxOwnPixels = 1LL << 26;

bool parseSize(const std::string& text, QSize& size)
{
    int w = 0;
    int h = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1 || w > 20000 || h > 20000)
        return false;
    size = QSize(w, h);
    return true;
}

} // namespace

// Writes the picture as a PNG through the one atomic writer: an old file at that name stays whole
// until the new one is complete on the disk.
void GravaPng(const QImage& imagem, const std::string& nome)
{
    QBuffer png;
    if (!png.open(QIODevice::WriteOnly) || !imagem.save(&png, "PNG"))
        throw Error(formatMessage("Unable to write to %s", nome));
    const QByteArray& bytes = png.data();
    writeFileAtomically(nome, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// render PICTURE OUT.png [WIDTHxHEIGHT]: a JPEG photo, metafile or bitmap (told apart by its
// contents, else by its name) stretched into a PNG of that size on white; by default the
// picture's own size, a photo turned as its EXIF orientation says. A photo cut short is drawn as
// far as it goes, with a warning. Returns 0 done, 2 usage; errors are thrown.
int renderPicture(const std::vector<std::string>& args)
{
    if (args.size() != 2 && args.size() != 3)
        return 2;
    QSize size;
    if (args.size() == 3 && !parseSize(args[2], size))
        return 2;

    Picture picture;
    picture.loadFromFile(args[0], size);
    if (!size.isValid()) {
        size = picture.size().expandedTo(QSize(1, 1));
        if (static_cast<long long>(size.width()) * size.height() > kMaxOwnPixels) {
            const double k = std::sqrt(double(kMaxOwnPixels) / (double(size.width()) * size.height()));
            size = QSize(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
            picture.loadFromFile(args[0], size);
        }
    }

    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw Error(formatMessage("Not enough memory for a picture of %s pixels",
                                  std::to_string(size.width()) + " x " + std::to_string(size.height())));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        picture.draw(painter, QRectF(0, 0, size.width(), size.height()));
    }
    GravaPng(image, args[1]);
    if (picture.damaged())
        std::fprintf(stderr, "lumiral-cli render: warning: %s is damaged; the picture shows what could be read\n",
                     args[0].c_str());
    return 0;
}
