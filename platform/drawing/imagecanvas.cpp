#include "platform/drawing/imagecanvas.h"

#include "platform/drawing/fontcache.h"

#include <QImage>
#include <cmath>

ImageCanvas::Opened ImageCanvas::open(QImage& image)
{
    // The scale is the canvas's own world transform rather than Qt's device scaling, so that a
    // prepared picture layer can be copied pixel for pixel (see PainterCanvas::stretchDraw).
    const qreal ratio = image.devicePixelRatio();
    if (ratio != 1)
        image.setDevicePixelRatio(1);
    auto painter = std::make_unique<QPainter>(&image);
    if (ratio != 1)
        painter->scale(ratio, ratio);
    return {std::move(painter), &image, ratio};
}

ImageCanvas::ImageCanvas(QImage& image, int dpi) : ImageCanvas(open(image), dpi) {}

ImageCanvas::ImageCanvas(Opened opened, int dpi)
    : PainterCanvas(*opened.painter, dpi, FontCache::images()), m_owned(std::move(opened.painter)),
      m_image(opened.image), m_ratio(opened.ratio)
{
    setSmoothPictures(true);
}

ImageCanvas::~ImageCanvas()
{
    m_owned->end();
    if (m_ratio != 1)
        m_image->setDevicePixelRatio(m_ratio);
}
