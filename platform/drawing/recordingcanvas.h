#pragma once
#include "platform/drawing/canvas.h"

#include <string>
#include <vector>

// A canvas for tests: each drawing call becomes one line of text, to be compared as text.
//
//   FillRect 0,0,265,334            (l,t,r,b)
//   MoveTo 10,20    LineTo 30,20
//   TextOut 10,20 "Feliz Natal!"
//   StretchDraw 0,0,265,267 Anjo.wmf      (the picture's file name; "(empty)" for none)
//   CopyRect 0,0,10,10 <- 5,5,15,15 40x30 (source rectangle, then the source image's size)
//
// Pen, brush and font settings are not lines of their own: before a drawing call that uses them,
// the state in force is written when it differs from the state written last:
//
//   Brush 0xFFFFFF  or  Brush clear       (before FillRect and TextOut)
//   Pen 0x000000 Solid                    (before LineTo; a wider pen: "Pen 0x000000 Solid 3px")
//   Font "Arial" 12pt 0x0000FF            (before TextOut; colour as a Windows RGB value)
//
// so that a test sees what is drawn, not how often a size was tried. Measurements are not recorded.
//
// Text is measured in one of two ways:
//  - TextMetric::Font: the real font, at the canvas' dpi, as an image device measures it;
//  - TextMetric::Fixed: a simple metric for exact arithmetic. With px = the font size in pixels
//    (points × dpi / 72, rounded), textHeight = px and textWidth = number of characters × px.
//    At dpi 72, a 12-point "abc" is 36 × 12.
class RecordingCanvas : public Canvas {
public:
    enum class TextMetric { Font, Fixed };
    explicit RecordingCanvas(int dpi = 96, TextMetric metric = TextMetric::Font);

    const std::vector<std::string>& lines() const { return m_lines; }
    // All lines, each ended by "\n".
    std::string text() const;
    void clear();

    int dpi() const override { return m_dpi; }
    void setBrushColor(int rgb) override;
    void setBrushClear() override;
    void setPen(int rgb, PenStyle style, int width = 1) override;
    void fillRect(const Rect& r) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void setFontName(std::string_view name) override;
    void setFontSize(int points) override;
    void setFontColor(int rgb) override;
    int textWidth(std::string_view text) override;
    int textHeight(std::string_view text) override;
    void textOut(int x, int y, std::string_view text) override;
    void stretchDraw(const Rect& r, const Picture& picture) override;
    void copyRect(const Rect& dest, const QImage& source, const Rect& sourceRect) override;

    // The current settings, for tests that check them directly.
    const std::string& fontName() const { return m_fontName; }
    int fontSize() const { return m_fontPoints; }
    int fontColor() const { return m_fontColor; }

private:
    void writeBrush();
    void add(std::string line);

    int m_dpi;
    TextMetric m_metric;
    std::vector<std::string> m_lines;
    std::string m_brush = "Brush 0xFFFFFF";
    std::string m_pen = "Pen 0x000000 Solid";
    std::string m_fontName = "Arial";
    int m_fontPoints = 8;
    int m_fontColor = 0;
    std::string m_writtenBrush;
    std::string m_writtenPen;
    std::string m_writtenFont;
};
