/*
 * Replays the records of a loaded metafile as calls on a DrawingState, which keeps the object
 * table and the attributes and does the painting. Records are played in file order, because later
 * ones rely on objects and settings left by earlier ones. For each record a Params reader is laid
 * over its parameters, the fields are taken in stored order, and the matching state call follows.
 * Pens, brushes, fonts and regions are first built as plain values by helpers and then handed
 * over. Pixels are not decoded here: they are looked up by record number among the bitmaps of the
 * loaded data.
 */
#include "platform/pictures/wmf/wmfreader.h"

#include "platform/base/cp1252.h"
#include "platform/pictures/wmf/wmfbitmap.h"
#include "platform/pictures/wmf/wmfformat.h"
#include "platform/pictures/wmf/wmfstate.h"

#include <algorithm>

namespace wmf {

namespace {

// A point takes four bytes, so a count of 1000 with 40 bytes left yields 10 points, and the
// reserve stays just as small. Here x is stored before y, unlike in the records that hold a single
// point.
std::vector<QPointF> readPoints(Params& p, std::size_t count)
{
    count = std::min(count, p.remaining() / 4);
    std::vector<QPointF> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = p.s16();
        const double y = p.s16();
        points.emplace_back(x, y);
    }
    return points;
}

// The colour is resolved while the pen is created, so a palette reference uses the palette
// selected at that moment. The caller has to test p.ok() before trusting the result.
Pen readPen(Params& p, const DrawingState& state)
{
    Pen pen;
    pen.style = p.u16();
    pen.width = p.s16();   // x of a point; y is unused
    // Has to be consumed, or the colour would be read two bytes too early.
    p.s16();
    pen.color = state.color(p.u32());
    return pen;
}

// Resolves its colour at creation, like readPen(), and leaves the overrun test to the caller.
Brush readBrush(Params& p, const DrawingState& state)
{
    Brush brush;
    const int style = p.u16();
    brush.color = state.color(p.u32());
    brush.hatch = p.u16();
    switch (style) {
    case 0: brush.style = Brush::Solid; break;
    case 2: brush.style = Brush::Hatched; break;
    case 1: brush.style = Brush::Null; break;
    default: brush.style = Brush::Solid; break;   // a pattern style without its pattern
    }
    return brush;
}

// Missing fields come out as zero and a shortened face name is accepted, so the result can be used
// without testing the reader.
Font readFont(Params& p)
{
    Font font;
    font.height = p.s16();
    font.width = p.s16();
    font.escapement = p.s16();
    p.s16();   // orientation
    font.weight = p.s16();
    font.italic = p.u8() != 0;
    font.underline = p.u8() != 0;
    font.strikeOut = p.u8() != 0;
    font.charset = p.u8();
    p.skip(4);   // precision, clipping, quality, pitch and family
    // The name takes up to 32 bytes, but a record may end sooner; reading only what is there
    // avoids an overrun.
    const std::size_t n = std::min<std::size_t>(32, p.remaining());
    const std::uint8_t* face = p.bytes(n);
    std::size_t length = 0;
    // The terminator may be missing, so the search also stops at n. Bytes after a terminator are
    // ignored.
    while (face && length < n && face[length])
        ++length;
    if (face)
        font.face = fromCp1252(std::string_view(reinterpret_cast<const char*>(face), length)).trimmed();
    return font;
}

// Turns the scans into rectangles in logical units. They are mapped to the device only when the
// region is used, so the mapping in force at that time counts.
Region readRegion(Params& p)
{
    Region region;
    p.skip(10);   // next in chain, object type, object count, region size
    const std::size_t scans = p.u16();
    p.skip(2 + 8);   // largest scan, bounding rectangle
    // A scan needs at least six bytes for its count, top and bottom; the size test ends the loop
    // when the scan count promises more than the record holds.
    for (std::size_t s = 0; s < scans && p.remaining() >= 6; ++s) {
        const std::size_t count = p.u16();   // coordinates in the scan: two per interval
        const int top = p.s16();
        const int bottom = p.s16();
        // With a count of 4, top 10, bottom 20 and the pairs 0-5 and 8-12, this adds a 5 by 10
        // rectangle at (0, 10) and a 4 by 10 one at (8, 10).
        for (std::size_t i = 0; i < count / 2 && p.remaining() >= 4; ++i) {
            const int left = p.s16();
            const int right = p.s16();
            if (right > left && bottom > top)
                region.rects.emplace_back(left, top, right - left, bottom - top);
        }
        // Must be stepped over, or the next scan would start two bytes early.
        p.u16();   // the count again
    }
    return region;
}

} // namespace

// MoveTo, attribute, mapping and clipping records do not count, since they only prepare for later
// drawing.
bool isDrawingRecord(std::uint16_t type)
{
    switch (type) {
    case LineTo: case Polygon: case Polyline: case PolyPolygon: case Rectangle: case RoundRect: case Ellipse:
    case Arc: case Pie: case Chord: case SetPixel: case TextOut: case ExtTextOut: case PatBlt: case BitBlt:
    case StretchBlt: case DibBitBlt: case DibStretchBlt: case StretchDib: case SetDibToDev: case FillRegion:
    case PaintRegion: case FrameRegion: case InvertRegion:
        return true;
    default:
        return false;
    }
}

// Playback starts at record 0 each time, since the state at a given record is the result of those
// before it. An end beyond the last record is cut back.
void RecordReader::play(std::size_t end)
{
    end = std::min(end, m_data.records.size());
    for (std::size_t i = 0; i < end; ++i)
        record(i);
}

// Many records store their fields in reverse, y before x and bottom before left, so the order of
// the locals below is the file's order and must not be rearranged. Each field gets its own local
// because C++ does not fix the order in which function arguments are evaluated.
void RecordReader::record(std::size_t index)
{
    const Metafile::Data::Record& rec = m_data.records[index];
    // Offset and size are used as they stand: each entry of records must lie within bytes.
    Params p(reinterpret_cast<const std::uint8_t*>(m_data.bytes.data()) + rec.offset, rec.size);
    DrawingState& s = m_state;
    // Yields nullptr when no bitmap was decoded for this record; each user below handles that
    // case.
    const auto bitmapOf = [&]() -> const QImage* {
        const auto it = m_data.bitmaps.find(index);
        return it == m_data.bitmaps.end() ? nullptr : &it->second;
    };

    switch (rec.type) {
    // ----- objects
    case CreatePenIndirect: {
        Pen pen = readPen(p, s);
        // A pen record that is too short still adds a default pen. Later records name objects by
        // slot number, and leaving one out would shift the numbers of those that follow.
        s.addObject(p.ok() ? Object(pen) : Object(Pen{}));
        break;
    }
    case CreateBrushIndirect: {
        Brush brush = readBrush(p, s);
        s.addObject(p.ok() ? Object(brush) : Object(Brush{}));
        break;
    }
    case CreateFontIndirect: {
        Font font = readFont(p);
        s.addObject(font);
        break;
    }
    case DibCreatePatternBrush:
    case CreatePatternBrush: {
        Brush brush;
        brush.style = Brush::Pattern;
        brush.color = Qt::black;
        // Without its bitmap the brush becomes solid black, so the slot is still filled.
        if (const QImage* image = bitmapOf())
            brush.pattern = *image;
        else
            brush.style = Brush::Solid;
        s.addObject(brush);
        break;
    }
    case CreatePalette: {
        Palette palette;
        p.u16();   // start
        // An entry takes four bytes, so the count is limited by the size of the record before
        // memory is reserved.
        const std::size_t count = std::min<std::size_t>(p.u16(), p.remaining() / 4);
        palette.colors.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const int r = p.u8();
            const int g = p.u8();
            const int b = p.u8();
            // The fourth byte of an entry is not used, but it has to be consumed to reach the next
            // one.
            p.u8();
            palette.colors.emplace_back(r, g, b);
        }
        s.addObject(std::move(palette));
        break;
    }
    case CreateRegion:
        s.addObject(readRegion(p));
        break;
    case SelectObject: {
        const int i = p.u16();
        // A failed read returns 0, which is a valid slot number, so without this test a truncated
        // record would select object 0.
        if (p.ok())
            s.selectObject(i);
        break;
    }
    case DeleteObject: {
        const int i = p.u16();
        if (p.ok())
            s.deleteObject(i);
        break;
    }
    case SelectPalette: {
        const int i = p.u16();
        if (p.ok())
            s.selectPalette(i);
        break;
    }
    // These leave the palette objects as CreatePalette built them.
    case RealizePalette:
    case SetPalEntries:
    case ResizePalette:
    case AnimatePalette:
        break;

    // ----- attributes
    case SetTextColor: {
        const std::uint32_t c = p.u32();
        if (p.ok())
            s.setTextColor(s.color(c));
        break;
    }
    case SetBkColor: {
        const std::uint32_t c = p.u32();
        if (p.ok())
            s.setBkColor(s.color(c));
        break;
    }
    case SetBkMode: {
        const int mode = p.u16();
        if (p.ok())
            s.setBkMode(mode);
        break;
    }
    case SetTextAlign: {
        const int align = p.u16();
        if (p.ok())
            s.setTextAlign(align);
        break;
    }
    case SetRop2: {
        const int rop = p.u16();
        if (p.ok())
            s.setRop2(rop);
        break;
    }
    case SetPolyFillMode: {
        const int mode = p.u16();
        if (p.ok())
            s.setPolyFillMode(mode);
        break;
    }
    case SetMapMode: {
        const int mode = p.u16();
        if (p.ok())
            s.setMapMode(mode);
        break;
    }
    case SaveDc:
        s.saveDc();
        break;
    case RestoreDc: {
        // Signed on purpose: -1 asks for the latest saved state, a positive number for an absolute
        // level.
        const int which = p.s16();
        if (p.ok())
            s.restoreDc(which);
        break;
    }

    // ----- mapping
    case SetWindowOrg:
    case SetWindowExt:
    case SetViewportOrg:
    case SetViewportExt:
    case OffsetWindowOrg:
    case OffsetViewportOrg: {
        const double y = p.s16();
        const double x = p.s16();
        if (!p.ok())
            break;
        // The six records share one layout, so they are parsed once and told apart only here.
        switch (rec.type) {
        case SetWindowOrg: s.setWindowOrg(x, y); break;
        case SetWindowExt: s.setWindowExt(x, y); break;
        case SetViewportOrg: s.setViewportOrg(x, y); break;
        case SetViewportExt: s.setViewportExt(x, y); break;
        case OffsetWindowOrg: s.offsetWindowOrg(x, y); break;
        default: s.offsetViewportOrg(x, y); break;
        }
        break;
    }
    case ScaleWindowExt:
    case ScaleViewportExt: {
        // Each denominator comes before its numerator, and the y pair before the x pair.
        const int yDenom = p.s16();
        const int yNum = p.s16();
        const int xDenom = p.s16();
        const int xNum = p.s16();
        if (!p.ok())
            break;
        if (rec.type == ScaleWindowExt)
            s.scaleWindowExt(xNum, xDenom, yNum, yDenom);
        else
            s.scaleViewportExt(xNum, xDenom, yNum, yDenom);
        break;
    }

    // ----- clipping
    case IntersectClipRect:
    case ExcludeClipRect: {
        const double bottom = p.s16();
        const double right = p.s16();
        const double top = p.s16();
        const double left = p.s16();
        if (!p.ok())
            break;
        if (rec.type == IntersectClipRect)
            s.intersectClipRect(left, top, right, bottom);
        else
            s.excludeClipRect(left, top, right, bottom);
        break;
    }
    case SelectClipRegion: {
        const int i = p.u16();
        if (p.ok())
            s.selectClipRegion(i);
        break;
    }
    case OffsetClipRgn: {
        const double y = p.s16();
        const double x = p.s16();
        if (p.ok())
            s.offsetClipRegion(x, y);
        break;
    }

    // ----- lines and shapes
    case MoveTo:
    case LineTo: {
        const double y = p.s16();
        const double x = p.s16();
        if (!p.ok())
            break;
        if (rec.type == MoveTo)
            s.moveTo(x, y);
        else
            s.lineTo(x, y);
        break;
    }
    case Polygon:
    case Polyline: {
        // There is no overrun test here: readPoints() caps the count, and a shortened record draws
        // the points it still has.
        const std::size_t count = p.u16();
        const std::vector<QPointF> points = readPoints(p, count);
        if (rec.type == Polygon)
            s.polygon(points);
        else
            s.polyline(points);
        break;
    }
    case PolyPolygon: {
        // The point counts stand together ahead of the points, so they must all be read first.
        // Counts of 3 and 4 are followed by three points of the first polygon and then four of the
        // second.
        const std::size_t polygons = std::min<std::size_t>(p.u16(), p.remaining() / 2);
        std::vector<std::size_t> counts(polygons);
        for (auto& c : counts)
            c = p.u16();
        std::vector<std::vector<QPointF>> all;
        all.reserve(polygons);
        for (std::size_t c : counts)
            all.push_back(readPoints(p, c));
        s.polyPolygon(all);
        break;
    }
    case Rectangle:
    case Ellipse: {
        const double bottom = p.s16();
        const double right = p.s16();
        const double top = p.s16();
        const double left = p.s16();
        if (!p.ok())
            break;
        if (rec.type == Rectangle)
            s.rectangle(left, top, right, bottom);
        else
            s.ellipse(left, top, right, bottom);
        break;
    }
    case RoundRect: {
        // The size of the corner ellipse precedes the rectangle.
        const double height = p.s16();
        const double width = p.s16();
        const double bottom = p.s16();
        const double right = p.s16();
        const double top = p.s16();
        const double left = p.s16();
        if (p.ok())
            s.roundRect(left, top, right, bottom, width, height);
        break;
    }
    case Arc:
    case Pie:
    case Chord: {
        // The end point is stored before the start point; swapping them would draw the
        // complementary part of the ellipse.
        const double yEnd = p.s16();
        const double xEnd = p.s16();
        const double yStart = p.s16();
        const double xStart = p.s16();
        const double bottom = p.s16();
        const double right = p.s16();
        const double top = p.s16();
        const double left = p.s16();
        if (!p.ok())
            break;
        const auto kind = rec.type == Arc ? DrawingState::ArcKind::Arc
                          : rec.type == Pie ? DrawingState::ArcKind::Pie
                                            : DrawingState::ArcKind::Chord;
        s.arc(kind, left, top, right, bottom, QPointF(xStart, yStart), QPointF(xEnd, yEnd));
        break;
    }
    case SetPixel: {
        const std::uint32_t c = p.u32();
        const double y = p.s16();
        const double x = p.s16();
        if (p.ok())
            s.setPixel(x, y, s.color(c));
        break;
    }

    // ----- text
    case TextOut: {
        const std::size_t length = p.u16();
        // The string is padded to an even length: 5 characters take 6 bytes, and y follows the
        // padding.
        const std::size_t stored = length + (length & 1);
        // Tested before anything is read, with 4 bytes for y and x, so the pointer taken next
        // cannot be null.
        if (p.remaining() < stored + 4)
            break;
        const std::uint8_t* bytes = p.bytes(stored);
        const double y = p.s16();
        const double x = p.s16();
        s.text(x, y, std::string_view(reinterpret_cast<const char*>(bytes), length), false, false, QRectF(), {});
        break;
    }
    case ExtTextOut: {
        const double y = p.s16();
        const double x = p.s16();
        const std::size_t length = p.u16();
        const int options = p.u16();
        QRectF rect;
        if (options & 0x0006) {   // opaque or clipped: a rectangle follows
            // Unlike the other rectangles here, this one is stored as left, top, right, bottom.
            const double left = p.s16();
            const double top = p.s16();
            const double right = p.s16();
            const double bottom = p.s16();
            rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        if (!p.ok() || p.remaining() < length)
            break;
        const std::uint8_t* bytes = p.bytes(length);
        // The padding byte may be absent at the end of a record, so the skip is limited to what is
        // left.
        if (length & 1)
            p.skip(std::min<std::size_t>(1, p.remaining()));
        std::vector<int> dx;
        // The advances are optional and taken only when there is one for each byte: 5 characters
        // need 10 more bytes. Otherwise dx stays empty and the text is spaced by the font's own
        // metrics.
        if (p.remaining() >= length * 2) {
            dx.reserve(length);
            for (std::size_t i = 0; i < length; ++i)
                dx.push_back(p.s16());
        }
        s.text(x, y, std::string_view(reinterpret_cast<const char*>(bytes), length), options & 0x0002,
               options & 0x0004, rect, dx);
        break;
    }

    // ----- raster operations and bitmaps
    case PatBlt: {
        const std::uint32_t rop = p.u32();
        const double height = p.s16();
        const double width = p.s16();
        const double y = p.s16();
        const double x = p.s16();
        if (p.ok())
            s.patBlt(x, y, width, height, rop);
        break;
    }
    case BitBlt:
    case DibBitBlt:
    case StretchBlt:
    case DibStretchBlt: {
        // The stretching records also name the source's size; the plain ones copy the
        // destination's. Without a bitmap (the record's short form) they paint with the brush.
        const bool stretch = rec.type == StretchBlt || rec.type == DibStretchBlt;
        const std::uint32_t rop = p.u32();
        const double srcHeight = stretch ? p.s16() : 0;
        const double srcWidth = stretch ? p.s16() : 0;
        const double ySrc = p.s16();
        const double xSrc = p.s16();
        // The short form is recognised by its exact size: 4 bytes of raster operation plus seven
        // 16-bit values make 18, and the two extra source sizes of the stretching records make 22.
        // One of those values is an unused word in the middle, which is stepped over below.
        const bool withBitmap = rec.size != (stretch ? 22 : 18);
        if (!withBitmap)
            p.u16();
        const double height = p.s16();
        const double width = p.s16();
        const double yDest = p.s16();
        const double xDest = p.s16();
        if (!p.ok())
            break;
        if (!withBitmap) {
            s.patBlt(xDest, yDest, width, height, rop);
        } else {
            const QImage* image = bitmapOf();
            const QRectF source(xSrc, ySrc, stretch ? srcWidth : width, stretch ? srcHeight : height);
            // A null image is still passed on, because an operation that needs only the brush can
            // be painted without it.
            s.bitmap(image ? *image : QImage(), source, xDest, yDest, width, height, rop);
        }
        break;
    }
    case StretchDib: {
        const std::uint32_t rop = p.u32();
        p.u16();   // colour usage
        const double srcHeight = p.s16();
        const double srcWidth = p.s16();
        const double ySrc = p.s16();
        const double xSrc = p.s16();
        const double height = p.s16();
        const double width = p.s16();
        const double yDest = p.s16();
        const double xDest = p.s16();
        if (!p.ok())
            break;
        if (const QImage* image = bitmapOf()) {
            // The source rectangle counts rows from the bottom of the bitmap.
            const double top = image->height() - ySrc - srcHeight;
            // For a bitmap 100 rows high, ySrc 10 and srcHeight 30 give a top of 60.
            s.bitmap(*image, QRectF(xSrc, top, srcWidth, srcHeight), xDest, yDest, width, height, rop);
        } else {
            // The destination is still reported, so it counts when the drawing is measured, and
            // operations that use only the brush are painted.
            s.bitmap(QImage(), QRectF(), xDest, yDest, width, height, rop);
        }
        break;
    }
    case SetDibToDev: {
        p.u16();   // colour usage
        p.u16();   // scan count
        p.u16();   // start scan
        const double ySrc = p.s16();
        const double xSrc = p.s16();
        const double height = p.s16();
        const double width = p.s16();
        const double yDest = p.s16();
        const double xDest = p.s16();
        if (!p.ok())
            break;
        if (const QImage* image = bitmapOf()) {
            // Rows count from the bottom here too. One size serves source and destination, as the
            // record has no separate source size.
            const double top = image->height() - ySrc - height;
            // The record names no raster operation, so a plain source copy is supplied.
            s.bitmap(*image, QRectF(xSrc, top, width, height), xDest, yDest, width, height, 0x00CC0020);
        }
        break;
    }

    // ----- regions
    case FillRegion: {
        // Both numbers are slots of the same object table.
        const int region = p.u16();
        const int brush = p.u16();
        if (p.ok())
            s.fillRegion(region, brush);
        break;
    }
    case FrameRegion: {
        const int region = p.u16();
        const int brush = p.u16();
        // Height precedes width, as in the other records that give a size.
        const double height = p.s16();
        const double width = p.s16();
        if (p.ok())
            s.frameRegion(region, brush, width, height);
        break;
    }
    case PaintRegion:
    case InvertRegion: {
        const int region = p.u16();
        if (!p.ok())
            break;
        if (rec.type == PaintRegion)
            s.paintRegion(region);
        else
            s.invertRegion(region);
        break;
    }

    // Printer escapes, flood fills (they need the device's pixels), layout and mapper flags,
    // justification and everything unknown are skipped.
    default:
        break;
    }
}

} // namespace wmf
