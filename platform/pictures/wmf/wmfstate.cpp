/*
 * Keeps the device context that a metafile draws with and carries out its operations through a
 * QPainter. Created objects fill a table of slots, selecting one makes it current in m_dc, and
 * each drawing call maps logical coordinates to the target before it sets up the painter and
 * draws. The mapping factors are recomputed whenever the mode, window or viewport changes, and the
 * painter's clip is set again whenever the clip changes. Without a painter nothing is drawn and
 * the calls only widen m_bounds, so the same playback can measure a drawing.
 */
#include "platform/pictures/wmf/wmfstate.h"

#include "platform/base/cp1252.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace wmf {

namespace {

// Device coordinates stay well inside what the rasteriser handles; a metafile that maps its
// drawing a million pixels away from the target is drawn as if it were there.
constexpr double kDeviceLimit = 1 << 20;
// No object table grows past this, whatever the header says.
constexpr std::size_t kMaxObjects = 65535;
// Text larger than this (in pixels) is left out.
constexpr double kMaxFontPixels = 20000;

// Infinities and NaN become 0, and 3000000 becomes 1048576. Results are later rounded to integers,
// which needs finite values of moderate size.
double clampDevice(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -kDeviceLimit, kDeviceLimit);
}

// Zero means that the mode has no physical unit; updateMapping() then takes its scale from
// elsewhere.
int unitsPerInchOfMode(int mode)
{
    switch (mode) {
    case 2: return 254;    // 0.1 mm
    case 3: return 2540;   // 0.01 mm
    case 4: return 100;    // 0.01 inch
    case 5: return 1000;   // 0.001 inch
    case 6: return 1440;   // twips
    default: return 0;
    }
}

// Composition for a binary raster operation with the pen or brush; -1 draws nothing.
int compositionForRop2(int rop)
{
    // Operation 13, the plain copy, has no case of its own and reaches the default together with
    // numbers out of range.
    switch (rop) {
    case 1: return QPainter::RasterOp_ClearDestination;
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3: return QPainter::RasterOp_NotSourceAndDestination;
    case 4: return QPainter::RasterOp_NotSource;
    case 5: return QPainter::RasterOp_SourceAndNotDestination;
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9: return QPainter::RasterOp_SourceAndDestination;
    case 10: return QPainter::RasterOp_NotSourceXorDestination;
    case 11: return -1;
    case 12: return QPainter::RasterOp_NotSourceOrDestination;
    case 14: return QPainter::RasterOp_SourceOrNotDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    case 16: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Composition for a ternary raster operation (its index, the high word's low byte) that uses the
// source bitmap; the pattern-only ones are handled apart.
int compositionForRop3(int rop3)
{
    // 0xC0 also ends in the default: bitmap() masks the pixels beforehand, after which a plain
    // copy is enough.
    switch (rop3) {
    case 0xCC: return QPainter::CompositionMode_SourceOver;        // source copy
    case 0xEE: return QPainter::RasterOp_SourceOrDestination;      // source paint
    case 0x88: return QPainter::RasterOp_SourceAndDestination;     // source and
    case 0x66: return QPainter::RasterOp_SourceXorDestination;     // source invert
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination;  // source erase
    case 0x33: return QPainter::RasterOp_NotSource;                // not source copy
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xBB: return QPainter::RasterOp_NotSourceOrDestination;   // merge paint
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// The index is a truth table of eight bits: bits 0, 1, 4 and 5 hold the results for a source bit
// of 0, and the bits two places higher those for a source bit of 1. If both groups agree, the
// source does not matter. For 0xF0 both sides give 0x30, so the answer is false; for 0xCC they
// give 0x33 and 0, so it is true.
bool usesSource(int rop3)
{
    return ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
}

// A field that changes how the font is built must also be part of tie(), or two different fonts
// would share one cache entry.
struct FontKey {
    QString face;
    int pixels;
    int weight;
    bool italic, underline, strikeOut, symbol;
    auto tie() const { return std::tie(face, pixels, weight, italic, underline, strikeOut, symbol); }
    bool operator<(const FontKey& o) const { return tie() < o.tie(); }
};

struct CachedFont {
    QFont font;
    QFontMetricsF metrics;
};

// Fonts built once per face and size: building a QFont costs far more than drawing the text.
const CachedFont& cachedFont(const FontKey& key)
{
    // Entries of a std::map do not move when others are added, so the returned reference holds
    // until the cache is cleared. Callers should not keep it across another call.
    static std::map<FontKey, CachedFont> cache;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    if (cache.size() > 500)
        cache.clear();
    QFont font(key.face.isEmpty() ? QStringLiteral("Arial") : key.face);
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, key.pixels));
    // A weight of 0 means no preference and is taken as 400; the rest is held to the range that Qt
    // accepts.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(key.weight == 0 ? 400 : key.weight, 1, 1000)));
    font.setItalic(key.italic);
    font.setUnderline(key.underline);
    font.setStrikeOut(key.strikeOut);
    return cache.emplace(key, CachedFont{font, QFontMetricsF(font)}).first->second;
}

// The em of a face as a share of its cell (ascent + descent): a positive font height asks for
// the cell.
double emPerCell(const QString& face)
{
    static std::map<QString, double> cache;
    auto it = cache.find(face);
    if (it != cache.end())
        return it->second;
    if (cache.size() > 200)
        cache.clear();
    // Measured at 1000 pixels so that rounding in the metrics hardly matters. If the cell is 1150
    // pixels high, the ratio is about 0.87, and a cell height of 20 asks for a font of about 17.4
    // pixels.
    const CachedFont& f = cachedFont(FontKey{face, 1000, 400, false, false, false, false});
    const double ratio = f.metrics.height() > 0 ? 1000.0 / f.metrics.height() : 1.0;
    return cache.emplace(face, ratio).first->second;
}

} // namespace

// A null painter selects measuring. Window and viewport start out equal, so in modes 7 and 8
// logical units coincide with frame units until a record changes them.
DrawingState::DrawingState(QPainter* painter, const QRectF& frame, const QRectF& target, double unitsPerInch,
                           int objectCount, const QRectF& initialWindow)
    : m_painter(painter), m_frame(frame), m_target(target), m_unitsPerInch(unitsPerInch)
{
    // updateMapping() divides by the frame's size, so a flat frame is given an extent of 1.
    if (m_frame.width() == 0)
        m_frame.setWidth(1);
    if (m_frame.height() == 0)
        m_frame.setHeight(1);
    // A negative count is taken as zero, and the upper limit keeps a wrong header from reserving a
    // huge table.
    m_objects.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max(objectCount, 0)), kMaxObjects));
    m_dc.windowOrg = m_dc.viewportOrg = initialWindow.topLeft();
    // The window extent is a divisor in updateMapping() and must not be zero.
    m_dc.windowExt = m_dc.viewportExt = QPointF(initialWindow.width() ? initialWindow.width() : 1,
                                                initialWindow.height() ? initialWindow.height() : 1);
    updateMapping();
    if (m_painter) {
        m_rasterOps = m_painter->paintEngine() && m_painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
        // applyClip() replaces the painter's clip, so the caller's own clip is remembered here and
        // intersected again each time.
        m_callerHasClip = m_painter->hasClipping();
        if (m_callerHasClip)
            m_callerClip = m_painter->clipRegion();
        // Rounded outwards, so pixels that the target covers only in part can still be painted.
        m_targetRegion = QRegion(m_target.toAlignedRect());
        applyClip();
    }
}

DrawingState::~DrawingState() = default;

// ---------------------------------------------------------------------------------------------
// [SECTION] Objects
// ---------------------------------------------------------------------------------------------

void DrawingState::addObject(Object object)
{
    // The first free slot is used, because records refer to objects by that number. After creating
    // 0, 1 and 2 and deleting 1, the next object becomes 1 again.
    for (Object& slot : m_objects) {
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return;
        }
    }
    // A header that counts too few objects: the table grows, within reason.
    if (m_objects.size() < kMaxObjects)
        m_objects.push_back(std::move(object));
}

// Returns null only for an index outside the table. An emptied slot yields a pointer to a
// monostate, so callers must still test the type. The pointer is valid until the table changes.
const Object* DrawingState::object(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_objects.size())
        return nullptr;
    return &m_objects[static_cast<std::size_t>(index)];
}

void DrawingState::selectObject(int index)
{
    // Pens, brushes and fonts are copied, so they stay current after their slot is deleted. A
    // palette is remembered by its slot number instead and is looked up again at each use.
    const Object* o = object(index);
    if (!o)
        return;
    if (const Pen* pen = std::get_if<Pen>(o))
        m_dc.pen = *pen;
    else if (const Brush* brush = std::get_if<Brush>(o))
        m_dc.brush = *brush;
    else if (const Font* font = std::get_if<Font>(o))
        m_dc.font = *font;
    else if (std::holds_alternative<Region>(*o))
        selectClipRegion(index);
    else if (std::holds_alternative<Palette>(*o))
        m_dc.palette = index;
}

void DrawingState::deleteObject(int index)
{
    // The slot is emptied rather than erased, so the numbers of the other objects stay the same.
    if (index >= 0 && static_cast<std::size_t>(index) < m_objects.size())
        m_objects[static_cast<std::size_t>(index)] = std::monostate{};
}

void DrawingState::selectPalette(int index)
{
    const Object* o = object(index);
    // Another type of object, or an empty slot, leaves the current palette as it was.
    if (o && std::holds_alternative<Palette>(*o))
        m_dc.palette = index;
}

QColor DrawingState::color(std::uint32_t reference) const
{
    // A high byte of 1 marks a palette index: 0x01000003 is entry 3 of the selected palette.
    // Otherwise red is in the lowest byte, so 0x000000FF is red and 0x00FF0000 is blue.
    if ((reference >> 24) == 0x01) {
        const Object* o = object(m_dc.palette);
        const Palette* palette = o ? std::get_if<Palette>(o) : nullptr;
        const std::size_t index = reference & 0xFFFF;
        if (palette && index < palette->colors.size())
            return palette->colors[index];
        // Used when no palette is found in the slot or the index lies past its end.
        return Qt::black;
    }
    return QColor(static_cast<int>(reference & 0xFF), static_cast<int>((reference >> 8) & 0xFF),
                  static_cast<int>((reference >> 16) & 0xFF));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Device context, mapping and clipping
// ---------------------------------------------------------------------------------------------

void DrawingState::saveDc()
{
    // Saved states are bounded by the records that make them; this only stops a runaway file.
    if (m_saved.size() < 10000)
        m_saved.push_back(m_dc);
}

// The restored level and all those above it are dropped. With three states saved, -1 restores the
// third and keeps two, while 1 restores the first and keeps none. A level that does not exist
// changes nothing.
void DrawingState::restoreDc(int which)
{
    // Negative: that many levels back from the latest; positive: that absolute level.
    std::size_t keep = 0;
    if (which < 0) {
        const std::size_t back = static_cast<std::size_t>(-static_cast<long>(which));
        if (back > m_saved.size())
            return;
        keep = m_saved.size() - back;
    } else {
        if (which == 0 || static_cast<std::size_t>(which) > m_saved.size())
            return;
        keep = static_cast<std::size_t>(which) - 1;
    }
    // Has to be copied before the resize, which destroys this entry.
    m_dc = m_saved[keep];
    m_saved.resize(keep);
    // The mapping factors and the painter's clip are kept outside m_dc, so both must be derived
    // again from the restored state.
    updateMapping();
    applyClip();
}

void DrawingState::setMapMode(int mode)
{
    // An unknown mode is ignored and the previous one stays in force.
    if (mode < 1 || mode > 8)
        return;
    m_dc.mapMode = mode;
    updateMapping();
}

void DrawingState::setWindowOrg(double x, double y)
{
    m_dc.windowOrg = QPointF(x, y);
    updateMapping();
}

void DrawingState::setWindowExt(double x, double y)
{
    // The window extent is a divisor in updateMapping(), so a zero leaves the old extent in place.
    if (x == 0 || y == 0)
        return;
    m_dc.windowExt = QPointF(x, y);
    updateMapping();
}

void DrawingState::setViewportOrg(double x, double y)
{
    m_dc.viewportOrg = QPointF(x, y);
    updateMapping();
}

void DrawingState::setViewportExt(double x, double y)
{
    // A zero here would flatten the whole drawing onto a line.
    if (x == 0 || y == 0)
        return;
    m_dc.viewportExt = QPointF(x, y);
    updateMapping();
}

void DrawingState::offsetWindowOrg(double dx, double dy)
{
    m_dc.windowOrg += QPointF(dx, dy);
    updateMapping();
}

void DrawingState::offsetViewportOrg(double dx, double dy)
{
    m_dc.viewportOrg += QPointF(dx, dy);
    updateMapping();
}

void DrawingState::scaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    // Zero denominators cannot be divided by, and zero numerators would produce the zero extent
    // that the setters refuse.
    if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0)
        return;
    // Computed in floating point, so scaling 100 by 1/3 keeps its fraction and a later 3/1 brings
    // it back to about 100.
    m_dc.windowExt = QPointF(m_dc.windowExt.x() * xNum / xDenom, m_dc.windowExt.y() * yNum / yDenom);
    updateMapping();
}

void DrawingState::scaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0)
        return;
    m_dc.viewportExt = QPointF(m_dc.viewportExt.x() * xNum / xDenom, m_dc.viewportExt.y() * yNum / yDenom);
    updateMapping();
}

// Logical → frame units through the window and viewport, then frame → target.
void DrawingState::updateMapping()
{
    // In mode 1 the factors stay at 1: a logical unit is a frame unit.
    double kx = 1;
    double ky = 1;
    const int upi = unitsPerInchOfMode(m_dc.mapMode);
    if (upi) {
        // In mode 6 with 96 units per inch, 96 / 1440 turns 1440 logical units into 96 frame
        // units.
        kx = m_unitsPerInch / upi;
        // In the physical modes y grows upwards, while it grows downwards on the target.
        ky = -kx;
    } else if (m_dc.mapMode == 7 || m_dc.mapMode == 8) {
        kx = m_dc.viewportExt.x() / m_dc.windowExt.x();
        ky = m_dc.viewportExt.y() / m_dc.windowExt.y();
        // Mode 7 uses one scale for both axes, the smaller of the two, and keeps each sign: 2 and
        // -0.5 become 0.5 and -0.5.
        if (m_dc.mapMode == 7) {
            const double m = std::min(std::abs(kx), std::abs(ky));
            kx = std::copysign(m, kx);
            ky = std::copysign(m, ky);
        }
    }
    const double sx = m_target.width() / m_frame.width();
    const double sy = m_target.height() / m_frame.height();
    m_ax = kx * sx;
    m_ay = ky * sy;
    // The window origin lands on the viewport origin. With kx 1, sx 2, window origin 10, viewport
    // origin and frame left 0 and target left 5, m_bx is 5 - 20 = -15, so the logical x 10 maps to
    // 20 - 15 = 5.
    m_bx = m_target.left() + (m_dc.viewportOrg.x() - kx * m_dc.windowOrg.x() - m_frame.left()) * sx;
    m_by = m_target.top() + (m_dc.viewportOrg.y() - ky * m_dc.windowOrg.y() - m_frame.top()) * sy;
    // If a factor is unusable, all four fall back to an unscaled mapping, so no NaN reaches the
    // painter.
    if (!std::isfinite(m_ax) || !std::isfinite(m_ay) || !std::isfinite(m_bx) || !std::isfinite(m_by))
        m_ax = m_ay = 1, m_bx = m_by = 0;
}

// Each axis has its own factor and offset; the mapping neither rotates nor shears.
QPointF DrawingState::map(double x, double y) const
{
    return QPointF(clampDevice(m_ax * x + m_bx), clampDevice(m_ay * y + m_by));
}

QRectF DrawingState::mapRect(double left, double top, double right, double bottom) const
{
    // A negative factor swaps opposite edges, so the result is put in order for callers that need
    // a positive size.
    return QRectF(map(left, top), map(right, bottom)).normalized();
}

double DrawingState::mapWidth(double w) const
{
    // Lengths use the horizontal scale, without its sign, so a mirrored mapping still gives a
    // positive pen width.
    return std::min(std::abs(w * m_ax), kDeviceLimit);
}

void DrawingState::applyClip()
{
    if (!m_painter)
        return;
    // The clip is built afresh from its parts instead of narrowing the painter's current one;
    // otherwise it could never grow again after a restore. The result stays inside the target and
    // the caller's clip.
    QRegion region = m_dc.hasClip ? m_dc.clip.intersected(m_targetRegion) : m_targetRegion;
    if (m_callerHasClip)
        region = region.intersected(m_callerClip);
    m_painter->setClipRegion(region);
}

// Maps with the factors in force at the time of the call. An index that does not name a region
// gives an empty result.
QRegion DrawingState::deviceRegion(int index) const
{
    const Object* o = object(index);
    const Region* r = o ? std::get_if<Region>(o) : nullptr;
    QRegion region;
    if (!r)
        return region;
    // The edges are computed as left plus width because QRect::right() lies one less than the true
    // edge.
    for (const QRect& rect : r->rects)
        region += mapRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()).toRect();
    return region;
}

void DrawingState::intersectClipRect(double left, double top, double right, double bottom)
{
    const QRegion rect(mapRect(left, top, right, bottom).toRect());
    // The clip is kept in device pixels, so later mapping changes do not move it. The first
    // rectangle starts from the whole target.
    m_dc.clip = m_dc.hasClip ? m_dc.clip.intersected(rect) : rect.intersected(m_targetRegion);
    m_dc.hasClip = true;
    applyClip();
}

void DrawingState::excludeClipRect(double left, double top, double right, double bottom)
{
    const QRegion rect(mapRect(left, top, right, bottom).toRect());
    // With no clip set yet, the rectangle is cut out of the whole target.
    m_dc.clip = (m_dc.hasClip ? m_dc.clip : m_targetRegion).subtracted(rect);
    m_dc.hasClip = true;
    applyClip();
}

void DrawingState::selectClipRegion(int index)
{
    const Object* o = object(index);
    if (o && std::holds_alternative<Region>(*o)) {
        m_dc.clip = deviceRegion(index);
        m_dc.hasClip = true;
    } else {
        // An index that does not name a region removes the clip, and drawing can reach the whole
        // target again.
        m_dc.hasClip = false;
        m_dc.clip = QRegion();
    }
    applyClip();
}

void DrawingState::offsetClipRegion(double dx, double dy)
{
    if (!m_dc.hasClip)
        return;
    // The offset is a distance, so only the scale is applied and not the mapping's origin.
    m_dc.clip.translate(static_cast<int>(std::lround(clampDevice(dx * m_ax))), static_cast<int>(std::lround(clampDevice(dy * m_ay))));
    applyClip();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Pens and brushes
// ---------------------------------------------------------------------------------------------

QPen DrawingState::makePen() const
{
    // The low four bits hold the line style; higher bits hold the cap and the join, which are
    // tested further down.
    const int style = m_dc.pen.style & 0x0F;
    if (style == 5)
        return Qt::NoPen;
    QColor c = m_dc.pen.color;
    const double width = mapWidth(m_dc.pen.width);
    if (m_dc.pen.width == 0 || width < 1.5) {
        // A one-pixel pen: the only kind that draws dashes.
        QPen pen(c, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // Cosmetic keeps the line one pixel wide whatever transform the painter carries.
        pen.setCosmetic(true);
        switch (style) {
        case 1: pen.setStyle(Qt::DashLine); break;
        case 2: pen.setStyle(Qt::DotLine); break;
        case 3: pen.setStyle(Qt::DashDotLine); break;
        case 4: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
        return pen;
    }
    Qt::PenCapStyle cap = Qt::RoundCap;
    if ((m_dc.pen.style & 0x0F00) == 0x0100)
        cap = Qt::SquareCap;
    else if ((m_dc.pen.style & 0x0F00) == 0x0200)
        cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    if ((m_dc.pen.style & 0xF000) == 0x1000)
        join = Qt::BevelJoin;
    else if ((m_dc.pen.style & 0xF000) == 0x2000)
        join = Qt::MiterJoin;
    if (width < 4 && cap == Qt::RoundCap && join == Qt::RoundJoin) {
        // At a few pixels a round end or corner cannot be told from a square one, and rounding
        // them costs most of the time of a clip-art drawing.
        cap = Qt::SquareCap;
        join = Qt::BevelJoin;
    }
    return QPen(c, width, Qt::SolidLine, cap, join);
}

QBrush DrawingState::makeBrush(const Brush& brush) const
{
    switch (brush.style) {
    case Brush::Solid: return QBrush(brush.color);
    case Brush::Hatched: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch number outside the table gives a solid fill instead of reading past the array.
        return QBrush(brush.color, brush.hatch >= 0 && brush.hatch < 6 ? hatches[brush.hatch] : Qt::SolidPattern);
    }
    case Brush::Pattern:
        // A pattern brush without an image falls back to its colour.
        if (!brush.pattern.isNull())
            return QBrush(brush.pattern);
        return QBrush(brush.color);
    default: return Qt::NoBrush;
    }
}

// Sets composition, pen and brush together. On false the operation draws nothing, and the caller
// must not draw, since the painter still holds its earlier settings.
bool DrawingState::preparePen(bool withPen, bool withBrush)
{
    const int mode = compositionForRop2(m_dc.rop2);
    if (mode < 0)
        return false;
    QPen pen = withPen ? makePen() : QPen(Qt::NoPen);
    QBrush brush = withBrush ? makeBrush(m_dc.brush) : QBrush(Qt::NoBrush);
    if (!m_rasterOps && mode != QPainter::CompositionMode_SourceOver) {
        // A device without raster operations: black and white as colours, the rest as copies.
        if (m_dc.rop2 == 1 || m_dc.rop2 == 16) {
            const QColor c = m_dc.rop2 == 1 ? Qt::black : Qt::white;
            // Only the colour changes, so a pen or brush that draws nothing still draws nothing.
            if (pen.style() != Qt::NoPen)
                pen.setColor(c);
            if (brush.style() != Qt::NoBrush)
                brush = QBrush(c);
        }
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        m_painter->setCompositionMode(static_cast<QPainter::CompositionMode>(mode));
    }
    m_painter->setPen(pen);
    m_painter->setBrush(brush);
    return true;
}

void DrawingState::touch(const QRectF& deviceRect)
{
    // isNull() is true only if width and height are both zero, so a horizontal line already counts
    // as an extent.
    m_bounds = m_bounds.isNull() ? deviceRect : m_bounds.united(deviceRect);
}


// The draw callback may run twice, so it must only draw with the painter's current pen and brush
// and change nothing else. It does not run while measuring, which is why callbacks can use
// m_painter unchecked. The measured bounds leave out the width of the pen.
template <class Draw>
void DrawingState::shape(const QRectF& bounds, bool fill, Draw draw)
{
    if (!m_painter) {
        touch(bounds);
        return;
    }
    // With an opaque background the gaps between hatch lines show the background colour, so the
    // shape is first filled with it, without an outline, and the hatch goes on top.
    if (fill && m_dc.brush.style == Brush::Hatched && m_dc.bkOpaque && compositionForRop2(m_dc.rop2) >= 0) {
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(m_dc.bkColor);
        draw();
    }
    if (preparePen(true, fill))
        draw();
}

void DrawingState::fillAndStroke(const QPainterPath& path)
{
    shape(path.boundingRect(), true, [&] { m_painter->drawPath(path); });
}

void DrawingState::stroke(const QPainterPath& path)
{
    // Passing false keeps an open path from being filled.
    shape(path.boundingRect(), false, [&] { m_painter->drawPath(path); });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Lines and shapes
// ---------------------------------------------------------------------------------------------

void DrawingState::moveTo(double x, double y)
{
    // Kept in logical units, so a line drawn after a mapping change starts where the new mapping
    // puts the point.
    m_dc.position = QPointF(x, y);
}

void DrawingState::lineTo(double x, double y)
{
    const QPointF from = map(m_dc.position.x(), m_dc.position.y());
    const QPointF to = map(x, y);
    // Moved before the early return, so lines that follow are also measured from the right place.
    m_dc.position = QPointF(x, y);
    if (!m_painter) {
        touch(QRectF(from, to).normalized());
        return;
    }
    if (preparePen(true, false))
        m_painter->drawLine(from, to);
}

QPolygonF DrawingState::mapPolygon(const std::vector<QPointF>& points) const
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const QPointF& p : points)
        polygon.append(map(p.x(), p.y()));
    return polygon;
}

void DrawingState::polyline(const std::vector<QPointF>& points)
{
    // A single point has no line to draw, and an empty list has no bounds.
    if (points.size() < 2)
        return;
    const QPolygonF polygon = mapPolygon(points);
    shape(polygon.boundingRect(), false, [&] { m_painter->drawPolyline(polygon); });
}

void DrawingState::polygon(const std::vector<QPointF>& points)
{
    if (points.size() < 2)
        return;
    const QPolygonF polygon = mapPolygon(points);
    const Qt::FillRule rule = m_dc.winding ? Qt::WindingFill : Qt::OddEvenFill;
    shape(polygon.boundingRect(), true, [&] { m_painter->drawPolygon(polygon, rule); });
}

void DrawingState::polyPolygon(const std::vector<std::vector<QPointF>>& polygons)
{
    QPainterPath path;
    // All polygons go into one path so that the fill rule applies across them. Drawn one by one,
    // an inner polygon would be painted over the outer one instead of cutting a hole.
    path.setFillRule(m_dc.winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& points : polygons) {
        // Too short a polygon is passed over, while the others are still drawn.
        if (points.size() < 2)
            continue;
        path.moveTo(map(points[0].x(), points[0].y()));
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(map(points[i].x(), points[i].y()));
        path.closeSubpath();
    }
    if (!path.isEmpty())
        fillAndStroke(path);
}

// A rectangle in device pixels, as the classic rectangle calls cover it: the right and bottom
// edges just outside.
static QRectF figureRect(const QRectF& r)
{
    // Edges at 0 and 10 give a width of 9, so a one-pixel outline covers pixels 0 to 9. Anything
    // narrower than a pixel gets size 0, never a negative one.
    const double left = std::round(r.left());
    const double top = std::round(r.top());
    const double right = std::round(r.right());
    const double bottom = std::round(r.bottom());
    return QRectF(left, top, std::max(0.0, right - left - 1), std::max(0.0, bottom - top - 1));
}

void DrawingState::rectangle(double left, double top, double right, double bottom)
{
    const QRectF r = figureRect(mapRect(left, top, right, bottom));
    shape(r, true, [&] { m_painter->drawRect(r); });
}

void DrawingState::roundRect(double left, double top, double right, double bottom, double width, double height)
{
    QPainterPath path;
    // The record gives the full size of the corner ellipse, while addRoundedRect() takes radii,
    // hence the halves.
    path.addRoundedRect(figureRect(mapRect(left, top, right, bottom)), mapWidth(width) / 2,
                        std::min(std::abs(height * m_ay), kDeviceLimit) / 2);
    fillAndStroke(path);
}

void DrawingState::ellipse(double left, double top, double right, double bottom)
{
    const QRectF r = figureRect(mapRect(left, top, right, bottom));
    shape(r, true, [&] { m_painter->drawEllipse(r); });
}

void DrawingState::arc(ArcKind kind, double left, double top, double right, double bottom, QPointF start, QPointF end)
{
    const QRectF r = figureRect(mapRect(left, top, right, bottom));
    // The radii are divisors below, so a flat rectangle must be left out.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QPointF c = r.center();
    const double rx = r.width() / 2;
    const double ry = r.height() / 2;
    // The points need not lie on the ellipse; only their direction from the centre matters.
    // Dividing by the radii measures the angle as on a circle, and the minus sign is there because
    // y grows downwards on the device.
    const QPointF s = map(start.x(), start.y());
    const QPointF e = map(end.x(), end.y());
    // Angles of the radials through the two points, counter-clockwise on the device.
    const double a1 = std::atan2(-(s.y() - c.y()) / ry, (s.x() - c.x()) / rx) * 180 / std::numbers::pi;
    const double a2 = std::atan2(-(e.y() - c.y()) / ry, (e.x() - c.x()) / rx) * 180 / std::numbers::pi;
    double sweep = a2 - a1;
    // Makes the sweep run counter-clockwise: from 90 to 0 degrees the difference is -90, which
    // becomes 270. Equal angles give the full 360.
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    // A pie starts at the centre and closes back to it, while a chord joins the two ends of the
    // curve directly.
    if (kind == ArcKind::Pie) {
        path.moveTo(c);
        path.arcTo(r, a1, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a1);
        path.arcTo(r, a1, sweep);
        if (kind == ArcKind::Chord)
            path.closeSubpath();
    }
    // An arc is an open curve and gets no fill.
    if (kind == ArcKind::Arc)
        stroke(path);
    else
        fillAndStroke(path);
}

void DrawingState::setPixel(double x, double y, QColor c)
{
    const QPointF p = map(x, y);
    // Covers one whole pixel however large the mapping's scale is.
    const QRectF pixel(std::floor(p.x()), std::floor(p.y()), 1, 1);
    if (!m_painter) {
        touch(pixel);
        return;
    }
    // The pixel is copied as it is; the current raster operation has no part in it.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->fillRect(pixel, c);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Text
// ---------------------------------------------------------------------------------------------

void DrawingState::text(double x, double y, std::string_view bytes, bool opaque, bool clip, const QRectF& rect,
                        const std::vector<int>& dx)
{
    const Font& f = m_dc.font;
    // With this bit set the text starts at the current position, and the coordinates of the record
    // are ignored.
    const bool updateCp = m_dc.textAlign & 1;
    if (updateCp) {
        x = m_dc.position.x();
        y = m_dc.position.y();
    }
    const QPointF origin = map(x, y);
    if (!m_painter) {
        // Only the starting pixel is measured, not the length of the text.
        touch(QRectF(origin, QSizeF(1, 1)));
        return;
    }
    const QRectF box = mapRect(rect.left(), rect.top(), rect.right(), rect.bottom());
    // Done before the test for an empty string, because a record without characters may still be
    // there to fill its rectangle.
    if (opaque) {
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter->fillRect(box, m_dc.bkColor);
    }
    // A negative height is the em itself: -12 at a scale of 2 gives 24 pixels. A positive one is
    // the cell and is reduced to its em. Zero asks for a default, which is 16 pixels when the
    // frame is shown at its own size with 96 units per inch.
    double pixels = 0;
    if (f.height < 0)
        pixels = std::abs(f.height * m_ay);
    else if (f.height > 0)
        pixels = std::abs(f.height * m_ay) * emPerCell(f.face);
    else
        pixels = 16 * std::abs(m_target.height() / m_frame.height()) * m_unitsPerInch / 96;
    // Written as a negation so that NaN is rejected too.
    if (bytes.empty() || !(pixels >= 0.5) || pixels > kMaxFontPixels)
        return;
    // Bytes in a symbol font are glyph codes, so they are kept unchanged as Latin-1; code page
    // 1252 would turn some from 0x80 to 0x9F into other characters.
    const bool symbol = f.charset == 2;
    const CachedFont& font =
        cachedFont(FontKey{f.face, static_cast<int>(std::lround(pixels)), f.weight, f.italic, f.underline, f.strikeOut, symbol});
    const QString text = symbol ? QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())) : fromCp1252(bytes);

    // Character positions along the baseline, from the advances when the record gives them.
    std::vector<double> positions;
    double width = 0;
    // Advances of 10 and 12 at a scale of 2 place the characters at 0 and 20 and give a width of
    // 44. A character without an advance uses the font's metrics.
    if (!dx.empty()) {
        positions.reserve(static_cast<std::size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            positions.push_back(width);
            width += i < static_cast<qsizetype>(dx.size()) ? mapWidth(dx[static_cast<std::size_t>(i)])
                                                            : font.metrics.horizontalAdvance(text[i]);
        }
    } else {
        width = font.metrics.horizontalAdvance(text);
    }

    // This and the baseline are offsets from the text's origin, which becomes the painter's origin
    // below, so the alignment turns with the text.
    double left = 0;
    switch (m_dc.textAlign & 6) {
    case 2: left = -width; break;       // right
    case 6: left = -width / 2; break;   // centre
    default: break;
    }
    // Top alignment puts the baseline below the point: with an ascent of 12, it lies 12 pixels
    // lower.
    double baseline = font.metrics.ascent();   // top
    // The baseline value 24 includes the bit for bottom alignment, so it must be tested first.
    if ((m_dc.textAlign & 24) == 24)
        baseline = 0;
    else if (m_dc.textAlign & 8)
        baseline = -font.metrics.descent();

    m_painter->save();
    // Set before translating and rotating, since the box is in unrotated coordinates. It narrows
    // the existing clip, and restore() brings that back.
    if (clip)
        m_painter->setClipRect(box, Qt::IntersectClip);
    m_painter->translate(origin);
    // The angle is in tenths of a degree counter-clockwise, while Qt turns clockwise: 900 becomes
    // -90 degrees.
    if (f.escapement % 3600 != 0)
        m_painter->rotate(-f.escapement / 10.0);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Left out when the record's own rectangle has been filled already.
    if (m_dc.bkOpaque && !opaque)
        m_painter->fillRect(QRectF(left, baseline - font.metrics.ascent(), width, font.metrics.height()), m_dc.bkColor);
    m_painter->setFont(font.font);
    m_painter->setPen(m_dc.textColor);
    if (dx.empty()) {
        m_painter->drawText(QPointF(left, baseline), text);
    } else {
        // Characters are drawn one at a time so that each sits at its computed position, whatever
        // spacing Qt would choose for the whole string.
        for (qsizetype i = 0; i < text.size(); ++i)
            m_painter->drawText(QPointF(left + positions[static_cast<std::size_t>(i)], baseline), QString(text[i]));
    }
    m_painter->restore();
    if (updateCp && m_ax != 0) {
        // The width is in pixels and the position in logical units, so 50 pixels at a scale of 0.5
        // move it by 100. Right-aligned text moves it the other way and centred text leaves it
        // alone.
        const double advance = width / std::abs(m_ax);
        m_dc.position.rx() += (m_dc.textAlign & 6) == 2 ? -advance : ((m_dc.textAlign & 6) == 6 ? 0 : advance);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Raster operations, bitmaps and regions
// ---------------------------------------------------------------------------------------------

void DrawingState::fillDeviceRegion(const QRegion& region, const Brush& brush, int rop3)
{
    if (!m_painter) {
        touch(region.boundingRect());
        return;
    }
    QBrush b = makeBrush(brush);
    int mode = QPainter::CompositionMode_SourceOver;
    // Blackness, whiteness and invert replace the brush, so they work even when the current brush
    // is a null one. Codes without a case are painted as a plain copy of the brush.
    switch (rop3) {
    case 0x00: b = QBrush(Qt::black); break;                                  // blackness
    case 0xFF: b = QBrush(Qt::white); break;                                  // whiteness
    case 0x55: mode = QPainter::RasterOp_NotDestination; b = QBrush(Qt::white); break;   // invert
    case 0x5A: mode = QPainter::RasterOp_SourceXorDestination; break;          // pattern invert
    case 0xAA: return;                                                        // destination kept
    default: break;
    }
    if (b.style() == Qt::NoBrush)
        return;
    // An inversion cannot be imitated by a plain copy, so a device without raster operations
    // leaves it out.
    if (!m_rasterOps && mode != QPainter::CompositionMode_SourceOver)
        return;
    m_painter->setCompositionMode(static_cast<QPainter::CompositionMode>(mode));
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(b);
    // The rectangles of a QRegion do not overlap, so an inverting mode touches each pixel only
    // once.
    for (const QRect& r : region)
        m_painter->drawRect(r);
}

void DrawingState::patBlt(double left, double top, double width, double height, std::uint32_t rop)
{
    // Negative sizes are accepted, as mapRect() puts the edges in order.
    const QRectF r = mapRect(left, top, left + width, top + height);
    fillDeviceRegion(QRegion(r.toRect()), m_dc.brush, static_cast<int>((rop >> 16) & 0xFF));
}

void DrawingState::bitmap(const QImage& image, QRectF source, double left, double top, double width, double height,
                          std::uint32_t rop)
{
    // Bits 16 to 23 select the operation: 0x00CC0020 gives 0xCC.
    const int rop3 = static_cast<int>((rop >> 16) & 0xFF);
    if (!usesSource(rop3)) {
        patBlt(left, top, width, height, rop);
        return;
    }
    const QPointF a = map(left, top);
    const QPointF b = map(left + width, top + height);
    // Left unnormalised, because the signs of its width and height tell below whether the copy is
    // mirrored.
    QRectF dest = QRectF(a, b);
    if (!m_painter) {
        touch(dest.normalized());
        return;
    }
    // Mirrored when the source or the destination runs backwards.
    bool flipX = dest.width() < 0;
    bool flipY = dest.height() < 0;
    if (source.width() < 0) {
        flipX = !flipX;
        // A source at x 10 with width -4 becomes one at x 6 with width 4, and the lost sign is
        // carried by flipX. Height is treated the same way.
        source = QRectF(source.right(), source.top(), -source.width(), source.height());
    }
    if (source.height() < 0) {
        flipY = !flipY;
        source = QRectF(source.left(), source.bottom(), source.width(), -source.height());
    }
    dest = dest.normalized();
    // A null image has an empty rectangle, so a missing bitmap ends at the next test.
    source = source.intersected(QRectF(image.rect()));
    if (source.isEmpty() || dest.isEmpty())
        return;
    const int mode = compositionForRop3(rop3);
    // Without raster operations only plain copies are drawn.
    if (!m_rasterOps && mode != QPainter::CompositionMode_SourceOver)
        return;
    // Qt's raster engine reads outside the image when a scaled copy runs backwards in device space
    // (a mirroring world transform): the copy is handed to it running forwards, in device pixels,
    // with the mirroring done on the pixels here. Rotated or sheared painters take another path,
    // which has no such fault.
    const QTransform world = m_painter->combinedTransform();
    // True for transforms that at most move and scale, whose effect on a rectangle is again a
    // rectangle.
    const bool simple = world.type() <= QTransform::TxScale;
    if (simple) {
        dest = world.mapRect(dest);
        // Acts as an exclusive or: two mirrorings on the same axis cancel out.
        flipX = flipX != (world.m11() < 0);
        flipY = flipY != (world.m22() < 0);
    }
    QImage picture = image;
    // Only a solid brush can be applied as a mask; with another brush the source is copied
    // unmasked.
    const bool merge = rop3 == 0xC0 && m_dc.brush.style == Brush::Solid;
    if (merge || (simple && (flipX || flipY))) {
        // Only the pixels the copy reads, with the fraction of the source kept.
        const QRect part = source.toAlignedRect().intersected(image.rect());
        picture = image.copy(part);
        // The cropped picture starts at its own zero, so the source rectangle is shifted to match.
        source.translate(-part.left(), -part.top());
        if (merge) {
            // Merge copy: the source masked by the brush colour.
            const QRgb mask = m_dc.brush.color.rgb();
            for (int y = 0; y < picture.height(); ++y) {
                // Each row is treated as 32-bit pixels, so the bitmap must be in such a format.
                // The mask's alpha byte is 0xFF, which leaves the pixel's alpha alone. A pixel of
                // 80C0E0 under a brush of FF0000 becomes 800000.
                QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x)
                    line[x] &= mask;
            }
        }
        if (simple && (flipX || flipY)) {
            picture = picture.mirrored(flipX, flipY);
            // The source rectangle has to follow the mirrored pixels: in a picture 10 wide, the
            // span from 2 to 5 moves to 5 to 8.
            if (flipX)
                source = QRectF(picture.width() - source.right(), source.top(), source.width(), source.height());
            if (flipY)
                source = QRectF(source.left(), picture.height() - source.bottom(), source.width(), source.height());
            flipX = flipY = false;
        }
    }
    m_painter->save();
    m_painter->setCompositionMode(static_cast<QPainter::CompositionMode>(mode));
    // A PDF keeps the picture's own pixels (Qt's writer would store it as a JPEG).
    m_painter->setRenderHint(QPainter::LosslessImageRendering, true);
    if (simple) {
        // The destination is already in device pixels, and the old transform would be applied a
        // second time.
        m_painter->resetTransform();
    } else if (flipX || flipY) {
        // Mirrors about the centre of the destination, so the picture stays in its place.
        m_painter->translate(dest.center());
        m_painter->scale(flipX ? -1 : 1, flipY ? -1 : 1);
        m_painter->translate(-dest.center());
    }
    m_painter->drawImage(dest, picture, source);
    m_painter->restore();
}

void DrawingState::fillRegion(int region, int brush)
{
    const Object* o = object(brush);
    const Brush* b = o ? std::get_if<Brush>(o) : nullptr;
    // A slot that holds no brush draws nothing. The code 0xF0 reaches the default in
    // fillDeviceRegion(), a plain copy of the brush.
    if (b)
        fillDeviceRegion(deviceRegion(region), *b, 0xF0);
}

void DrawingState::paintRegion(int region)
{
    fillDeviceRegion(deviceRegion(region), m_dc.brush, 0xF0);
}

void DrawingState::frameRegion(int region, int brush, double width, double height)
{
    const Object* o = object(brush);
    const Brush* b = o ? std::get_if<Brush>(o) : nullptr;
    if (!b)
        return;
    const QRegion r = deviceRegion(region);
    // The frame is at least one pixel thick, however small the scale.
    const int w = std::max(1, static_cast<int>(std::lround(std::min(mapWidth(width), 10000.0))));
    const int h = std::max(1, static_cast<int>(std::lround(std::min(std::abs(height * m_ay), 10000.0))));
    // A pixel is inside if the pixels w to its left and right and h above and below all belong to
    // the region too. A 10 by 10 square with w and h of 1 keeps an inner 8 by 8, so the
    // subtraction leaves a frame one pixel wide.
    const QRegion inner = r.intersected(r.translated(w, 0)).intersected(r.translated(-w, 0))
                              .intersected(r.translated(0, h)).intersected(r.translated(0, -h));
    fillDeviceRegion(r.subtracted(inner), *b, 0xF0);
}

void DrawingState::invertRegion(int region)
{
    // The brush passed here does not show: for 0x55 it is replaced before painting.
    fillDeviceRegion(deviceRegion(region), m_dc.brush, 0x55);
}

} // namespace wmf
