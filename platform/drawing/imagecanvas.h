#pragma once
#include "platform/base/pixelratio.h"
#include "platform/drawing/paintercanvas.h"

#include <QPainter>
#include <memory>

class QImage;
class QSize;


// A canvas on an image (the preview, the menu picture). The image must outlive the canvas; the
// drawing is in the image when the canvas is destroyed.
//
// Pictures are antialiased: on a screen-sized image a border drawn pixel by pixel looks jagged,
// and the smoothing costs well under a millisecond on the preview. The printer canvas, at several
// hundred dots per inch, draws them crisp.
//
// An image with a device pixel ratio (made for a screen at 150 % or 200 %) is drawn in its
// logical pixels: every coordinate and measure is the same as on an image of ratio 1, each one
// covering ratio × ratio device pixels, so texts and metafiles come out with the finer pixels.
// While the canvas lives the image's ratio reads 1 (the canvas scales by itself); it is set back
// when the canvas goes.
class ImageCanvas : public PainterCanvas {
public:
    explicit ImageCanvas(QImage& image, int dpi = 96);
    ~ImageCanvas() override;

private:
    struct Opened {
        std::unique_ptr<QPainter> painter;
        QImage* image;
        qreal ratio;
    };
    static Opened open(QImage& image);
    ImageCanvas(Opened opened, int dpi);

    std::unique_ptr<QPainter> m_owned;
    QImage* m_image;
    qreal m_ratio;
};
