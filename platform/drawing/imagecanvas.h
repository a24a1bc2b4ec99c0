#pragma once
#include "platform/drawing/paintercanvas.h"

#include <QPainter>
#include <memory>

class QImage;

// A canvas on an image (the preview, the menu picture). The image must outlive the canvas; the
// drawing is in the image when the canvas is destroyed (or after painter().end()).
//
// Pictures are antialiased: on a screen-sized image a border drawn pixel by pixel looks jagged,
// and the smoothing costs well under a millisecond on the preview. The printer canvas, at several
// hundred dots per inch, draws them crisp.
class ImageCanvas : public PainterCanvas {
public:
    explicit ImageCanvas(QImage& image, int dpi = 96);
    ~ImageCanvas() override;

private:
    std::unique_ptr<QPainter> m_owned;
    ImageCanvas(std::unique_ptr<QPainter> painter, int dpi);
};
