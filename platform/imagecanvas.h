#pragma once
#include "platform/paintercanvas.h"

#include <QPainter>
#include <memory>

class QImage;

// A canvas on an image (the preview, the menu picture). The image must outlive the canvas; the
// drawing is in the image when the canvas is destroyed (or after painter().end()).
class ImageCanvas : public PainterCanvas {
public:
    explicit ImageCanvas(QImage& image, int dpi = 96);
    ~ImageCanvas() override;

private:
    std::unique_ptr<QPainter> m_owned;
    ImageCanvas(std::unique_ptr<QPainter> painter, int dpi);
};
