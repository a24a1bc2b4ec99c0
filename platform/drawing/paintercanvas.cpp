#include "platform/drawing/paintercanvas.h"

#include "platform/base/cp1252.h"
#include "platform/drawing/fontcache.h"
#include "platform/pictures/picture.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

QColor colorFromRgb(int rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

namespace {

Qt::PenStyle qtPenStyle(PenStyle style)
{
    switch (style) {
    case PenStyle::Solid: return Qt::SolidLine;
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
    }
    return Qt::SolidLine;
}

} // namespace

PainterCanvas::PainterCanvas(QPainter& painter, int dpi, FontCache& fonts)
    : m_painter(painter), m_dpi(dpi), m_fonts(fonts)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    setPen(0, PenStyle::Solid);
}

void PainterCanvas::setBrushColor(int rgb)
{
    m_brush = colorFromRgb(rgb);
    m_brushClear = false;
}

void PainterCanvas::setBrushClear()
{
    m_brushClear = true;
}

void PainterCanvas::setPen(int rgb, PenStyle style, int width)
{
    // One device pixel wide whatever the transform, covering both points it is given (lineTo
    // stops one pixel short itself). A wider pen is drawn by lineTo from this one's colour and
    // style.
    QPen pen(colorFromRgb(rgb), 1, qtPenStyle(style), Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    m_painter.setPen(pen);
    m_penWidth = std::max(1, width);
}

void PainterCanvas::fillRect(const Rect& r)
{
    if (m_brushClear || r.width() <= 0 || r.height() <= 0)
        return;
    m_painter.fillRect(QRect(r.left, r.top, r.width(), r.height()), m_brush);
}

void PainterCanvas::moveTo(int x, int y)
{
    m_x = x;
    m_y = y;
}

void PainterCanvas::lineTo(int x, int y)
{
    // The last point is left out, as the classic LineTo does: the line ends one step of its
    // longer axis before (x, y).
    const int dx = x - m_x;
    const int dy = y - m_y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (m_painter.pen().style() != Qt::NoPen && steps > 0) {
        const QPoint last(m_x + static_cast<int>(std::lround(dx * (steps - 1) / static_cast<double>(steps))),
                          m_y + static_cast<int>(std::lround(dy * (steps - 1) / static_cast<double>(steps))));
        if (m_penWidth > 1 && (dx == 0 || dy == 0) && m_painter.pen().style() == Qt::SolidLine) {
            // Across or down: the one-pixel line's pixels, widened into a band of pixels.
            const int antes = (m_penWidth - 1) / 2;
            const QRect faixa = dy == 0 ? QRect(std::min(m_x, last.x()), m_y - antes, std::abs(dx), m_penWidth)
                                        : QRect(m_x - antes, std::min(m_y, last.y()), m_penWidth, std::abs(dy));
            m_painter.fillRect(faixa, m_painter.pen().color());
        } else if (m_penWidth > 1) {
            // Any other line: the same pen, wider, ending square at the line's first and last pixels.
            const QPen fino = m_painter.pen();
            QPen largo = fino;
            largo.setWidth(m_penWidth);
            largo.setCapStyle(Qt::FlatCap);
            m_painter.setPen(largo);
            const QPointF meio(0.5, 0.5);
            const QPointF passo = QPointF(dx, dy) / (2.0 * steps);
            m_painter.drawLine(QPointF(m_x, m_y) + meio - passo, QPointF(last) + meio + passo);
            m_painter.setPen(fino);
        } else if (steps == 1) {
            m_painter.drawPoint(QPoint(m_x, m_y));
        } else {
            m_painter.drawLine(QPoint(m_x, m_y), last);
        }
    }
    m_x = x;
    m_y = y;
}

void PainterCanvas::setFontName(std::string_view name)
{
    if (!name.empty())
        m_fontName = std::string(name);
}

void PainterCanvas::setFontSize(int points)
{
    m_fontPoints = points;
}

void PainterCanvas::setFontColor(int rgb)
{
    m_fontColor = colorFromRgb(rgb);
}

int PainterCanvas::textWidth(std::string_view text)
{
    return m_fonts.get(m_fontName, pointsToPixels(m_fontPoints, m_dpi)).metrics.horizontalAdvance(fromCp1252(text));
}

int PainterCanvas::textHeight(std::string_view)
{
    return m_fonts.get(m_fontName, pointsToPixels(m_fontPoints, m_dpi)).metrics.height();
}

void PainterCanvas::textOut(int x, int y, std::string_view text)
{
    const FontCache::Entry& f = m_fonts.get(m_fontName, pointsToPixels(m_fontPoints, m_dpi));
    const QString unicode = fromCp1252(text);
    if (!m_brushClear)
        m_painter.fillRect(QRect(x, y, f.metrics.horizontalAdvance(unicode), f.metrics.height()), m_brush);
    const QPen pen = m_painter.pen();
    m_painter.setFont(f.font);
    m_painter.setPen(m_fontColor);
    m_painter.drawText(QPoint(x, y + f.metrics.ascent()), unicode);
    m_painter.setPen(pen);
}

namespace {

bool allWhite(const QImage& image, const QRect& area)
{
    // White is all bits set in every 32-bit format.
    if (image.depth() != 32)
        return false;
    const QRgb white = 0xFFFFFFFFu;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (line[x] != white)
                return false;
        }
    }
    return true;
}

// Pictures smoothed onto white as they came out, the most recently used first: while the user
// types, the preview draws the same picture into the same white rectangle at every redraw, and
// the editor prepares the other pictures of its list in idle time, so that choosing one copies it.
// Smoothing a picture anew each time would cost more than the rest of the redraw. A layer is
// dropped once its picture is no longer held anywhere. Drawing happens on the user-interface
// thread only.
class Layers {
public:
    // The picture played into a white layer of 'size' device pixels, through 'placement': the
    // mapping from the picture's logical rectangle (0, 0, logical) to the layer's pixels.
    const QImage& get(const Picture& picture, QSize size, QImage::Format format, QSizeF logical,
                      const QTransform& placement)
    {
        const std::shared_ptr<const Graphic>& graphic = picture.graphic();
        const auto found = std::find_if(m_layers.begin(), m_layers.end(), [&](const Layer& layer) {
            return layer.graphic.lock() == graphic && layer.image.size() == size && layer.image.format() == format &&
                   layer.logical == logical && layer.placement == placement;
        });
        if (found != m_layers.end()) {
            std::rotate(m_layers.begin(), found, found + 1);
            return m_layers.front().image;
        }
        QImage drawn(size, format);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing, true);
            if (!placement.isIdentity())
                painter.setTransform(placement);
            picture.draw(painter, QRectF(QPointF(0, 0), logical));
        }
        ++m_played;
        std::erase_if(m_layers, [](const Layer& layer) { return layer.graphic.expired(); });
        if (m_layers.size() >= kMost)
            m_layers.pop_back();
        m_layers.insert(m_layers.begin(), {graphic, std::move(drawn), logical, placement});
        return m_layers.front().image;
    }

    int played() const { return m_played; }

private:
    // Every clip-art and border the program ships, with room to spare: a preview-sized layer
    // takes about 350 KB (1.4 MB at twice the pixels).
    static constexpr std::size_t kMost = 64;

    struct Layer {
        std::weak_ptr<const Graphic> graphic;
        QImage image;
        QSizeF logical;
        QTransform placement;
    };
    std::vector<Layer> m_layers;
    int m_played = 0;
};

Layers& layers()
{
    static Layers all;
    return all;
}

// Where a picture stretched into the logical rectangle 'area' lands on an image drawn with the
// scale 'scale': the device pixels it touches, and the mapping from the picture's own logical
// rectangle (0, 0, area's size) to those pixels. At scale 1 the pixels are 'area' and the mapping
// is the identity; at a fractional scale the picture may start inside a pixel, and the mapping
// keeps that fraction.
struct LayerPlace {
    QRect pixels;
    QTransform placement;
};

LayerPlace layerPlace(const QRect& area, qreal scale)
{
    if (scale == 1)
        return {area, QTransform()};
    const QRectF target(area.left() * scale, area.top() * scale, area.width() * scale, area.height() * scale);
    const QRect pixels = target.toAlignedRect();
    return {pixels, QTransform(scale, 0, 0, scale, target.left() - pixels.left(), target.top() - pixels.top())};
}

// The scale of a painter that draws in logical pixels on an image of finer pixels (a plain scale,
// the same both ways, nothing else), or 0 for any other transform.
qreal plainScale(const QTransform& t)
{
    if (t.isIdentity())
        return 1;
    if (t.type() != QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0 || t.dx() != 0 || t.dy() != 0)
        return 0;
    return t.m11();
}

} // namespace

// On an image whose target pixels are still plain white (as the preview's background leaves
// them), the picture is played once into a white layer and the layer copied: the same pixels as
// playing it there, since the playback only ever sees white under it.
bool PainterCanvas::stretchDrawFromLayer(const Rect& r, const Picture& picture)
{
    auto* image = dynamic_cast<QImage*>(m_painter.device());
    const QRect area(r.left, r.top, r.width(), r.height());
    const qreal scale = plainScale(m_painter.transform());
    // Qt's own device scaling (an image with a pixel ratio under a bare QPainter) is not ours to
    // undo: such a drawing plays the picture.
    if (!image || area.isEmpty() || scale == 0 || image->devicePixelRatio() != 1 || m_painter.hasClipping() ||
        m_painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const LayerPlace place = layerPlace(area, scale);
    if (!image->rect().contains(place.pixels) || !allWhite(*image, place.pixels))
        return false;
    const QImage& layer = layers().get(picture, place.pixels.size(), image->format(), area.size(), place.placement);
    if (scale == 1) {
        m_painter.drawImage(place.pixels.topLeft(), layer);
    } else {
        m_painter.save();
        m_painter.resetTransform();
        m_painter.drawImage(place.pixels.topLeft(), layer);
        m_painter.restore();
    }
    return true;
}

void PainterCanvas::prepareSmoothLayer(const Picture& picture, const Rect& r, qreal scale, QImage::Format format)
{
    const QRect area(r.left, r.top, r.width(), r.height());
    if (picture.empty() || area.isEmpty() || scale <= 0)
        return;
    const LayerPlace place = layerPlace(area, scale);
    layers().get(picture, place.pixels.size(), format, area.size(), place.placement);
}

int PainterCanvas::smoothLayersPlayed()
{
    return layers().played();
}

void PainterCanvas::stretchDraw(const Rect& r, const Picture& picture)
{
    if (picture.empty())
        return;
    if (m_smoothPictures && stretchDrawFromLayer(r, picture))
        return;
    const bool before = m_painter.testRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::Antialiasing, m_smoothPictures);
    picture.draw(m_painter, QRectF(r.left, r.top, r.width(), r.height()));
    m_painter.setRenderHint(QPainter::Antialiasing, before);
}

void PainterCanvas::copyRect(const Rect& dest, const QImage& source, const Rect& sourceRect)
{
    m_painter.drawImage(QRect(dest.left, dest.top, dest.width(), dest.height()), source,
                        QRect(sourceRect.left, sourceRect.top, sourceRect.width(), sourceRect.height()));
}
