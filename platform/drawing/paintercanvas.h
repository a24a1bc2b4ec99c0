#pragma once
#include "platform/drawing/canvas.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <string>

class FontCache;
class QPainter;

// A canvas that draws with a QPainter in device pixels (the painter's transform is left as the
// device gives it). Shared by the image and the printer devices.
//
// Starting state: a solid white brush, a solid black pen, the font "Arial" at 8 points in black,
// pictures drawn without antialiasing.
class PainterCanvas : public Canvas {
public:
    PainterCanvas(QPainter& painter, int dpi, FontCache& fonts);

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

    QPainter& painter() { return m_painter; }

    // Whether stretchDraw smooths the edges of a picture's shapes. Only the pictures: rectangles,
    // lines and text are drawn as before either way.
    void setSmoothPictures(bool smooth) { m_smoothPictures = smooth; }
    bool smoothPictures() const { return m_smoothPictures; }

    // Smooths 'picture' onto white ahead of time, unless it is so already: a later stretchDraw of
    // it into the white rectangle 'r' of a 'format' image drawn at the pixel ratio 'scale' (see
    // ImageCanvas), with smoothing on, copies the result instead of playing the picture. Kept
    // while the picture is held somewhere, among the most recently used.
    static void prepareSmoothLayer(const Picture& picture, const Rect& r, qreal scale, QImage::Format format);
    // The same at ratio 1, where the place of the rectangle does not matter, only its size.
    static void prepareSmoothLayer(const Picture& picture, QSize size, QImage::Format format)
    {
        prepareSmoothLayer(picture, Rect{0, 0, size.width(), size.height()}, 1, format);
    }
    // How many times a picture has been smoothed onto a layer since start-up.
    static int smoothLayersPlayed();

private:
    bool stretchDrawFromLayer(const Rect& r, const Picture& picture);

    QPainter& m_painter;
    int m_dpi;
    FontCache& m_fonts;
    QColor m_brush = Qt::white;
    bool m_brushClear = false;
    int m_penWidth = 1;
    int m_x = 0;
    int m_y = 0;
    std::string m_fontName = "Arial";
    int m_fontPoints = 8;
    QColor m_fontColor = Qt::black;
    bool m_smoothPictures = false;
};

// Windows RGB (red + 256 × green + 65536 × blue) to a QColor; the top byte is ignored.
QColor colorFromRgb(int rgb);
