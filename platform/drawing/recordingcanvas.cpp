/*
 * Turns drawing calls into lines of text, so that a drawing can be compared as a string. Setters
 * only store state; brush, pen and font lines are written when a drawing call needs them and they
 * differ from the last ones written. The output thus shows the settings in effect, not each setter
 * call. Text is measured either by a fixed rule or with real fonts, as the metric given at
 * construction says.
 */
#include "platform/drawing/recordingcanvas.h"

#include "platform/base/cp1252.h"
#include "platform/drawing/fontcache.h"
#include "platform/pictures/picture.h"

#include <QImage>
#include <cstdio>

namespace {

// Keeps the low 24 bits, so 255 gives 0x0000FF and -1 gives 0xFFFFFF.
std::string hexColor(int rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(rgb) & 0xFFFFFFu);
    return text;
}

std::string rectText(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

const char* styleName(PenStyle style)
{
    switch (style) {
    case PenStyle::Solid: return "Solid";
    case PenStyle::Dash: return "Dash";
    case PenStyle::Dot: return "Dot";
    case PenStyle::DashDot: return "DashDot";
    case PenStyle::DashDotDot: return "DashDotDot";
    case PenStyle::Clear: return "Clear";
    }
    return "?";
}

} // namespace

RecordingCanvas::RecordingCanvas(int dpi, TextMetric metric) : m_dpi(dpi), m_metric(metric) {}

std::string RecordingCanvas::text() const
{
    std::string all;
    for (const std::string& line : m_lines)
        all += line + "\n";
    return all;
}

// Forgets what was written but keeps the current settings, so the next drawing call states its
// brush, pen or font again.
void RecordingCanvas::clear()
{
    m_lines.clear();
    m_writtenBrush.clear();
    m_writtenPen.clear();
    m_writtenFont.clear();
}

void RecordingCanvas::add(std::string line)
{
    m_lines.push_back(std::move(line));
}

// Two fills with the same brush give one Brush line; changing the colour and changing it back
// between them adds none.
void RecordingCanvas::writeBrush()
{
    if (m_brush != m_writtenBrush) {
        add(m_brush);
        m_writtenBrush = m_brush;
    }
}

void RecordingCanvas::setBrushColor(int rgb)
{
    m_brush = "Brush " + hexColor(rgb);
}

void RecordingCanvas::setBrushClear()
{
    m_brush = "Brush clear";
}

void RecordingCanvas::setPen(int rgb, PenStyle style, int width)
{
    m_pen = "Pen " + hexColor(rgb) + " " + styleName(style);
    // Widths of 1 or less are left out, so they all record the same pen.
    if (width > 1)
        m_pen += " " + std::to_string(width) + "px";
}

void RecordingCanvas::fillRect(const Rect& r)
{
    writeBrush();
    add("FillRect " + rectText(r));
}

void RecordingCanvas::moveTo(int x, int y)
{
    add("MoveTo " + std::to_string(x) + "," + std::to_string(y));
}

void RecordingCanvas::lineTo(int x, int y)
{
    // The pen is written here and not in moveTo, so a changed pen appears between the MoveTo and
    // LineTo lines.
    if (m_pen != m_writtenPen) {
        add(m_pen);
        m_writtenPen = m_pen;
    }
    add("LineTo " + std::to_string(x) + "," + std::to_string(y));
}

void RecordingCanvas::setFontName(std::string_view name)
{
    // An empty name keeps the font set before.
    if (!name.empty())
        m_fontName = std::string(name);
}

void RecordingCanvas::setFontSize(int points)
{
    m_fontPoints = points;
}

void RecordingCanvas::setFontColor(int rgb)
{
    m_fontColor = rgb;
}

int RecordingCanvas::textWidth(std::string_view text)
{
    const int px = pointsToPixels(m_fontPoints, m_dpi);
    // Each byte counts as one font height wide: 5 bytes at 13 pixels give 65, whatever fonts are
    // installed.
    if (m_metric == TextMetric::Fixed)
        return static_cast<int>(text.size()) * px;
    return FontCache::images().get(m_fontName, px).metrics.horizontalAdvance(fromCp1252(text));
}

int RecordingCanvas::textHeight(std::string_view)
{
    const int px = pointsToPixels(m_fontPoints, m_dpi);
    if (m_metric == TextMetric::Fixed)
        return px;
    return FontCache::images().get(m_fontName, px).metrics.height();
}

void RecordingCanvas::textOut(int x, int y, std::string_view text)
{
    writeBrush();
    const std::string font = "Font \"" + m_fontName + "\" " + std::to_string(m_fontPoints) + "pt " + hexColor(m_fontColor);
    if (font != m_writtenFont) {
        add(font);
        m_writtenFont = font;
    }
    add("TextOut " + std::to_string(x) + "," + std::to_string(y) + " \"" + std::string(text) + "\"");
}

void RecordingCanvas::stretchDraw(const Rect& r, const Picture& picture)
{
    // Neither brush nor pen is written, as the line depends on neither.
    add("StretchDraw " + rectText(r) + " " + (picture.empty() ? std::string("(empty)") : picture.fileName()));
}

// Records the source's size but not its pixels, so different images of equal size give the same
// line.
void RecordingCanvas::copyRect(const Rect& dest, const QImage& source, const Rect& sourceRect)
{
    add("CopyRect " + rectText(dest) + " <- " + rectText(sourceRect) + " " + std::to_string(source.width()) + "x" +
        std::to_string(source.height()));
}
