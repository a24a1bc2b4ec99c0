/*
 * Loads a picture by file extension and draws it through a common interface. Picture looks the
 * extension up in a table of loaders, keeps the shared Graphic that the matching one returns, and
 * forwards size and draw calls to it. An empty Picture has no Graphic, so it reports a zero size
 * and draws nothing.
 */
#include "platform/picture.h"

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/wmf/metafile.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

class BitmapGraphic : public Graphic {
public:
    explicit BitmapGraphic(QImage image) : m_image(std::move(image)) {}
    QSize size() const override { return m_image.size(); }
    void draw(QPainter& painter, const QRectF& target) const override
    {
        // The smoothing hint is set inside save and restore so that it doesn't affect what the
        // caller paints next.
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

std::shared_ptr<const Graphic> loadMetafileGraphic(const std::filesystem::path& fileName)
{
    return std::make_shared<MetafileGraphic>(Metafile::load(fileName));
}

std::shared_ptr<const Graphic> loadBitmapGraphic(const std::filesystem::path& fileName)
{
    return std::make_shared<BitmapGraphic>(loadBitmap(fileName));
}

struct Format {
    std::string_view extension;   // lower case, with the dot
    std::shared_ptr<const Graphic> (*load)(const std::filesystem::path&);
};

// The formats we read. Another format is one more row here (its loader throws Error with the
// same messages as these).
const Format kFormats[] = {
    {".wmf", loadMetafileGraphic},
    {".bmp", loadBitmapGraphic},
};

} // namespace

void Picture::loadFromFile(const std::filesystem::path& fileName)
{
    // Emptied before anything can throw, so a failed load never leaves the previous picture
    // behind.
    clear();
    std::string extension = fileName.extension().string();
    // The table is in lower case: "Photo.BMP" gives ".BMP", then ".bmp", and matches the second
    // row. The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Format& format : kFormats) {
        if (extension == format.extension) {
            m_graphic = format.load(fileName);
            m_fileName = fileName.filename().string();
            return;
        }
    }
    // A name without an extension, such as "photo", is reported as "(.)".
    throw Error(formatMessage("Unknown picture file extension (%s)", extension.empty() ? std::string(".") : extension));
}

void Picture::clear()
{
    // Drops this object's reference only; copies of the Picture keep theirs.
    m_graphic.reset();
    m_fileName.clear();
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
