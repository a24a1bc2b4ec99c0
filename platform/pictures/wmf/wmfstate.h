#pragma once
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

class QPainter;
class QPainterPath;

namespace wmf {

// ---------------------------------------------------------------------------------------------
// [SECTION] Objects of the metafile's object table
// ---------------------------------------------------------------------------------------------

struct Pen {
    int style = 0;          // low four bits: solid, dash, dot, dash-dot, dash-dot-dot, null, inside frame
    double width = 0;       // logical units along x; 0 is one device pixel
    QColor color = Qt::black;
};

struct Brush {
    enum Style { Solid = 0, Null = 1, Hatched = 2, Pattern = 3 };
    int style = Solid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct Font {
    int height = 0;          // logical units; negative: the em, positive: the cell
    int width = 0;
    int escapement = 0;      // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;
    QString face;
};

struct Palette {
    std::vector<QColor> colors;
};

struct Region {
    std::vector<QRect> rects;   // logical; right and bottom just outside
};

using Object = std::variant<std::monostate, Pen, Brush, Font, Palette, Region>;

// ---------------------------------------------------------------------------------------------
// [SECTION] The drawing state
// ---------------------------------------------------------------------------------------------

// Everything a metafile changes while it plays (the object table, the device context with its
// saved copies, the mapping from logical coordinates to the target) and the drawing operations,
// in logical coordinates. Without a painter nothing is drawn and the device bounds of what would
// be drawn are gathered instead (to find the extent of a metafile that does not declare one).
class DrawingState {
public:
    // 'frame' (in the units that the window and viewport map logical coordinates to) is drawn into
    // 'target'; 'initialWindow' gives the window's and the viewport's starting origin and extent.
    DrawingState(QPainter* painter, const QRectF& frame, const QRectF& target, double unitsPerInch, int objectCount,
                 const QRectF& initialWindow);
    ~DrawingState();

    QRectF bounds() const { return m_bounds; }

    // Objects. An index outside the table, or an empty slot, is ignored.
    void addObject(Object object);
    void selectObject(int index);
    void deleteObject(int index);
    void selectPalette(int index);
    // A colour reference: RGB, or an index into the selected palette.
    QColor color(std::uint32_t reference) const;

    // Attributes.
    void setTextColor(QColor c) { m_dc.textColor = c; }
    void setBkColor(QColor c) { m_dc.bkColor = c; }
    void setBkMode(int mode) { m_dc.bkOpaque = mode != 1; }
    void setTextAlign(int align) { m_dc.textAlign = align; }
    void setRop2(int rop) { m_dc.rop2 = rop; }
    void setPolyFillMode(int mode) { m_dc.winding = mode == 2; }
    void setMapMode(int mode);
    void saveDc();
    void restoreDc(int which);

    // Mapping.
    void setWindowOrg(double x, double y);
    void setWindowExt(double x, double y);
    void setViewportOrg(double x, double y);
    void setViewportExt(double x, double y);
    void offsetWindowOrg(double dx, double dy);
    void offsetViewportOrg(double dx, double dy);
    void scaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    void scaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);

    // Clipping.
    void intersectClipRect(double left, double top, double right, double bottom);
    void excludeClipRect(double left, double top, double right, double bottom);
    void selectClipRegion(int index);
    void offsetClipRegion(double dx, double dy);

    // Drawing.
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void polyline(const std::vector<QPointF>& points);
    void polygon(const std::vector<QPointF>& points);
    void polyPolygon(const std::vector<std::vector<QPointF>>& polygons);
    void rectangle(double left, double top, double right, double bottom);
    void roundRect(double left, double top, double right, double bottom, double width, double height);
    void ellipse(double left, double top, double right, double bottom);
    enum class ArcKind { Arc, Pie, Chord };
    void arc(ArcKind kind, double left, double top, double right, double bottom, QPointF start, QPointF end);
    void setPixel(double x, double y, QColor c);
    // Text in Windows-1252 bytes (or the font's own bytes for a symbol font). 'clip'/'opaque' with
    // 'rect' come from the extended text record; 'dx' gives each character's advance.
    void text(double x, double y, std::string_view bytes, bool opaque, bool clip, const QRectF& rect,
              const std::vector<int>& dx);
    // A raster operation with the brush over a rectangle.
    void patBlt(double left, double top, double width, double height, std::uint32_t rop);
    // A bitmap from 'source' (pixels of 'image') into the logical rectangle, with a raster operation.
    void bitmap(const QImage& image, QRectF source, double left, double top, double width, double height,
                std::uint32_t rop);
    void fillRegion(int region, int brush);
    void paintRegion(int region);
    void frameRegion(int region, int brush, double width, double height);
    void invertRegion(int region);

private:
    struct Dc {
        Pen pen;
        Brush brush;
        Font font;
        int palette = -1;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        bool bkOpaque = true;
        int textAlign = 0;
        int rop2 = 13;
        bool winding = false;
        int mapMode = 8;
        QPointF windowOrg, windowExt, viewportOrg, viewportExt;
        QPointF position;
        bool hasClip = false;
        QRegion clip;   // device pixels
    };

    QPointF map(double x, double y) const;
    QRectF mapRect(double left, double top, double right, double bottom) const;
    double mapWidth(double w) const;
    void updateMapping();
    void applyClip();
    QRegion deviceRegion(int index) const;
    const Object* object(int index) const;

    // Sets the painter's pen, brush and composition for the current raster mode; false when the
    // mode draws nothing.
    bool preparePen(bool withPen, bool withBrush);
    QPen makePen() const;
    QBrush makeBrush(const Brush& brush) const;
    // Fills and outlines a shape with the current pen and brush.
    void fillAndStroke(const QPainterPath& path);
    void stroke(const QPainterPath& path);
    void touch(const QRectF& deviceRect);
    // Draws a shape with the current pen (and brush when 'fill'), or gathers its bounds.
    template <class Draw>
    void shape(const QRectF& bounds, bool fill, Draw draw);
    QPolygonF mapPolygon(const std::vector<QPointF>& points) const;
    void fillDeviceRegion(const QRegion& region, const Brush& brush, int rop3);

    QPainter* m_painter;
    QRectF m_frame;
    QRectF m_target;
    double m_unitsPerInch;
    bool m_rasterOps = false;
    std::vector<Object> m_objects;
    Dc m_dc;
    std::vector<Dc> m_saved;
    double m_ax = 1, m_bx = 0, m_ay = 1, m_by = 0;   // device = a × logical + b
    QRegion m_targetRegion;
    QRegion m_callerClip;
    bool m_callerHasClip = false;
    QRectF m_bounds;
};

} // namespace wmf
