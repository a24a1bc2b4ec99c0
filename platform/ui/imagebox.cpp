#include "platform/ui/imagebox.h"

#include "platform/base/pixelratio.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

ImageBox::ImageBox(QWidget* parent) : QWidget(parent), m_ratio(devicePixelRatioF()) {}

void ImageBox::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void ImageBox::setPicture(const QImage& picture)
{
    m_image = picture.convertToFormat(QImage::Format_RGB32);
    m_made = false;
    update();
}

qreal ImageBox::pixelRatio() const
{
    return devicePixelRatioF();
}

QImage& ImageBox::image()
{
    const qreal ratio = pixelRatio();
    if (m_image.isNull() || (m_made && m_image.devicePixelRatio() != ratio)) {
        m_made = true;
        m_image = QImage(devicePixelSize(size(), ratio), QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::white);
    }
    return m_image;
}

bool ImageBox::event(QEvent* event)
{
    // Qt tells a widget that its window went to another screen with this event; a screen whose
    // own ratio changes is caught by the paint event below.
    if (event->type() == QEvent::ScreenChangeInternal)
        QTimer::singleShot(0, this, &ImageBox::checkPixelRatio);
    return QWidget::event(event);
}

void ImageBox::checkPixelRatio()
{
    const qreal ratio = pixelRatio();
    if (ratio == m_ratio)
        return;
    m_ratio = ratio;
    emit pixelRatioChanged(ratio);
}

void ImageBox::paintEvent(QPaintEvent*)
{
    // The owner draws again from the event loop, not inside this paint.
    if (m_ratio != pixelRatio())
        QTimer::singleShot(0, this, &ImageBox::checkPixelRatio);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // A picture made for another pixel ratio (art drawn at twice the size, on a screen at 150 %)
    // is scaled smoothly; one made for this screen is copied pixel for pixel.
    if (m_image.devicePixelRatio() != pixelRatio())
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_stretch)
        painter.drawImage(rect(), m_image);
    else
        painter.drawImage(QPoint(0, 0), m_image);
}
