#pragma once
#include <string_view>

class Picture;
class QImage;

// A rectangle in device pixels: left and top inside, right and bottom just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

// A drawing surface in device pixels, origin at the top-left, y growing downward. The same
// drawing code serves the screen preview (an image at 96 dpi), the printer (its own resolution)
// and tests (a recording device).
//
// Colours are Windows RGB values: red + 256 × green + 65536 × blue.
// Texts and font names are Windows-1252 bytes.
class Canvas {
public:
    virtual ~Canvas() = default;

    // Dots per inch of the device: font sizes in points become pixels at this resolution.
    virtual int dpi() const = 0;

    // Setting the brush colour also makes the brush solid again.
    virtual void setBrushColor(int rgb) = 0;
    // Text is then drawn without a background box.
    virtual void setBrushClear() = 0;
    // A pen 'width' device pixels wide (at least one). A line of a wider pen covers the pixels the
    // one-pixel line covers, the same length along it, and widens across it, (width - 1) / 2 pixels
    // to the left or above and the rest to the right or below.
    virtual void setPen(int rgb, PenStyle style, int width = 1) = 0;

    // Fills the rectangle completely with the brush.
    virtual void fillRect(const Rect& r) = 0;
    virtual void moveTo(int x, int y) = 0;
    // A line from the current point toward (x, y); (x, y) becomes the current point.
    virtual void lineTo(int x, int y) = 0;

    // An empty name leaves the font as it was. The style stays regular.
    virtual void setFontName(std::string_view name) = 0;
    virtual void setFontSize(int points) = 0;
    virtual void setFontColor(int rgb) = 0;
    // Width of the text in pixels, and height of its cell (ascent + descent), in the current font.
    virtual int textWidth(std::string_view text) = 0;
    virtual int textHeight(std::string_view text) = 0;
    // Draws the text with the top-left corner of its cell at (x, y).
    virtual void textOut(int x, int y, std::string_view text) = 0;

    // Draws the picture scaled to fill the rectangle exactly, each axis on its own.
    virtual void stretchDraw(const Rect& r, const Picture& picture) = 0;
    // Copies pixels of 'source' unscaled.
    virtual void copyRect(const Rect& dest, const QImage& source, const Rect& sourceRect) = 0;
};
