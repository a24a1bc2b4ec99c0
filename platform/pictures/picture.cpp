/*
 * Loads a picture file into a shared, read-only Graphic and draws it on a painter.
 * Picture::loadFromFile stamps the file, then reuses the graphic it already holds or one that
 * another Picture still holds. Failing both, it picks a loader from the first bytes, or from the
 * extension when those say nothing. The loader wraps the decoded bitmap, metafile or JPEG in a
 * Graphic subclass, to which size() and draw() forward. The list of decoded pictures holds weak
 * references, so a graphic lives only as long as something else owns it.
 */
#include "platform/pictures/picture.h"

#include "platform/pictures/bitmap.h"
#include "platform/base/errors.h"
#include "platform/pictures/jpeg.h"
#include "platform/pictures/photo.h"
#include "platform/pictures/wmf/metafile.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

class BitmapGraphic : public Graphic {
public:
    explicit BitmapGraphic(QImage image) : m_image(std::move(image)) {}
    QSize size() const override { return m_image.size(); }
    void draw(QPainter& painter, const QRectF& target) const override
    {
        // save() and restore() keep the smoothing hint from leaking into whatever the caller
        // paints next.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, m_image);
        painter.restore();
    }

private:
    QImage m_image;
};

class MetafileGraphic : public Graphic {
public:
    explicit MetafileGraphic(Metafile metafile) : m_metafile(std::move(metafile)) {}
    QSize size() const override { return m_metafile.size(); }
    void draw(QPainter& painter, const QRectF& target) const override { m_metafile.play(painter, target); }

private:
    Metafile m_metafile;
};

// A photo decoded for the size it is drawn at; its own size is kept for size().
class JpegGraphic : public Graphic {
public:
    explicit JpegGraphic(JpegImage jpeg) : m_jpeg(std::move(jpeg)) {}
    // Not the size of the decoded image: a 4000×3000 photo decoded for a 400×300 target still
    // reports 4000×3000.
    QSize size() const override { return m_jpeg.size; }
    void draw(QPainter& painter, const QRectF& target) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, m_jpeg.image);
        painter.restore();
    }
    // Damage is reported here rather than thrown, so the part that could be decoded is still
    // drawn; uprightJpeg in photo.cpp refuses such a file instead.
    bool damaged() const override { return m_jpeg.damaged; }

private:
    JpegImage m_jpeg;
};

// The unnamed QSize is there to fit the Loader signature; of the loaders here, only the JPEG one
// uses the target.
std::shared_ptr<const Graphic> loadMetafileGraphic(const std::filesystem::path& fileName, QSize)
{
    return std::make_shared<MetafileGraphic>(Metafile::load(fileName));
}

std::shared_ptr<const Graphic> loadBitmapGraphic(const std::filesystem::path& fileName, QSize)
{
    return std::make_shared<BitmapGraphic>(loadBitmap(fileName));
}

std::shared_ptr<const Graphic> loadJpegGraphic(const std::filesystem::path& fileName, QSize target)
{
    return std::make_shared<JpegGraphic>(loadJpeg(fileName, target));
}

// A PNG, however it is named (a picture saved as PNG and renamed ".jpg").
std::shared_ptr<const Graphic> loadPngGraphic(const std::filesystem::path& fileName, QSize)
{
    const std::string fullName = std::filesystem::absolute(fileName).string();
    QFile file(QString::fromStdString(fileName.string()));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(formatMessage("Cannot open file %s", fullName));
    const QByteArray bytes = file.readAll();
    const QImage image = QImage::fromData(bytes, "PNG");
    if (image.isNull())
        throw Error(formatMessage("Não foi possível ler a imagem PNG %s: o arquivo está danificado", fullName));
    // Turned upright as its eXIf chunk says; transparent parts show what is drawn under the picture.
    const int orientation = pngOrientation(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return std::make_shared<BitmapGraphic>(
        applyOrientation(image, orientation).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

using Loader = std::shared_ptr<const Graphic> (*)(const std::filesystem::path&, QSize);

struct Format {
    std::string_view extension;   // lower case, with the dot
    Loader load;
};

// The formats we read by name. Another format is one more row here (its loader throws Error
// with the same messages as these).
const Format kFormats[] = {
    {".wmf", loadMetafileGraphic},
    {".bmp", loadBitmapGraphic},
    {".jpg", loadJpegGraphic},
    {".jpeg", loadJpegGraphic},
};

// The loader that the file's first bytes call for, or null when they say nothing (or the file
// cannot be read: the extension's loader then reports that).
Loader loaderByContents(const std::filesystem::path& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    char head[6] = {};
    // A file shorter than six bytes fails this read and is left to its extension.
    if (!in || !in.read(head, sizeof head))
        return nullptr;
    const std::string_view bytes(head, sizeof head);
    if (looksLikeJpeg(bytes))
        return loadJpegGraphic;
    if (looksLikePng(bytes))
        return loadPngGraphic;
    // Reads the i-th 16-bit word, low byte first: the bytes D7 CD C6 9A give 0xCDD7 and 0x9AC6,
    // which makes 'placeable' true. The casts to unsigned char stop bytes above 7F from turning
    // negative.
    const auto word = [&](int i) {
        return static_cast<unsigned>(static_cast<unsigned char>(head[2 * i]) | static_cast<unsigned char>(head[2 * i + 1]) << 8);
    };
    const bool placeable = word(0) == 0xCDD7 && word(1) == 0x9AC6;
    const bool plain = (word(0) == 1 || word(0) == 2) && word(1) == 9 && (word(2) == 0x0100 || word(2) == 0x0300);
    if (placeable || plain)
        return loadMetafileGraphic;
    return nullptr;
}

// The pictures decoded from files while some Picture still holds them, to share instead of
// decoding a file again. Pictures are loaded on the user-interface thread only.
struct Decoded {
    Picture::Stamp stamp;
    std::weak_ptr<const Graphic> graphic;
};

std::vector<Decoded>& decoded()
{
    static std::vector<Decoded> list;
    return list;
}

// Returns null both for an unknown stamp and for a graphic already released. Stopping at the first
// match is enough, because keepDecoded leaves one entry per stamp.
std::shared_ptr<const Graphic> findDecoded(const Picture::Stamp& stamp)
{
    for (const Decoded& d : decoded()) {
        if (d.stamp == stamp)
            return d.graphic.lock();
    }
    return nullptr;
}

void keepDecoded(const Picture::Stamp& stamp, const std::shared_ptr<const Graphic>& graphic)
{
    std::vector<Decoded>& list = decoded();
    // Dropping expired entries on each insertion keeps the list from growing with every file ever
    // opened.
    std::erase_if(list, [&](const Decoded& d) { return d.graphic.expired() || d.stamp == stamp; });
    list.push_back({stamp, graphic});
}

} // namespace

bool looksLikePng(std::string_view firstBytes)
{
    return firstBytes.substr(0, 6) == std::string_view("\x89PNG\r\n", 6);
}

void Picture::loadFromFile(const std::filesystem::path& fileName)
{
    loadFromFile(fileName, QSize());
}

void Picture::loadFromFile(const std::filesystem::path& fileName, QSize target)
{
    std::error_code ec;
    const auto status = std::filesystem::status(fileName, ec);
    const bool regular = !ec && std::filesystem::is_regular_file(status);
    const std::uintmax_t bytes = regular ? std::filesystem::file_size(fileName, ec) : 0;
    const auto modified = regular && !ec ? std::filesystem::last_write_time(fileName, ec) : std::filesystem::file_time_type();
    // A file that cannot be examined or read is never served from memory: it goes on to a loader,
    // which opens it and reports the failure.
    const bool known = regular && !ec && ::access(fileName.c_str(), R_OK) == 0;
    // The target is part of the stamp, so one file wanted at two sizes is decoded once for each.
    const Stamp stamp{fileName, target, bytes, modified};
    if (known && m_graphic && stamp == m_stamp)
        return;

    // From here on a failure leaves the picture empty instead of showing the previous one under a
    // new request.
    clear();
    if (known) {
        if (auto held = findDecoded(stamp)) {
            m_graphic = std::move(held);
            m_fileName = fileName.filename().string();
            m_stamp = stamp;
            return;
        }
    }
    Loader load = loaderByContents(fileName);
    std::string extension = fileName.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // accented bytes in a name can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Format& format : kFormats) {
        // Testing !load gives the contents precedence: a PNG named "a.jpg" already has
        // loadPngGraphic and keeps it.
        if (!load && extension == format.extension)
            load = format.load;
    }
    if (!load)
        throw Error("A imagem " + std::filesystem::absolute(fileName).string() + " tem um formato que o programa não lê (" +
                    (extension.empty() ? std::string(".") : extension) + ")");
    m_graphic = load(fileName, target);
    m_fileName = fileName.filename().string();
    // Without a reliable stamp, m_stamp stays as clear() left it and the graphic is not shared, so
    // the next load decodes again.
    if (known) {
        m_stamp = stamp;
        keepDecoded(stamp, m_graphic);
    }
}

void Picture::clear()
{
    m_graphic.reset();
    m_fileName.clear();
    m_stamp = {};
}

QSize Picture::size() const
{
    return m_graphic ? m_graphic->size() : QSize(0, 0);
}

void Picture::draw(QPainter& painter, const QRectF& target) const
{
    if (m_graphic)
        m_graphic->draw(painter, target);
}
