#include "platform/drawing/imagecanvas.h"

#include "platform/drawing/fontcache.h"

#include <QImage>

ImageCanvas::ImageCanvas(QImage& image, int dpi) : ImageCanvas(std::make_unique<QPainter>(&image), dpi) {}

ImageCanvas::ImageCanvas(std::unique_ptr<QPainter> painter, int dpi)
    : PainterCanvas(*painter, dpi, FontCache::images()), m_owned(std::move(painter))
{
    setSmoothPictures(true);
}

ImageCanvas::~ImageCanvas() = default;
