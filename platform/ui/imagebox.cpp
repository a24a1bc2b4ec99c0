#include "platform/ui/imagebox.h"

#include <QPainter>

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

void ImageBox::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void ImageBox::setPicture(const QImage& picture)
{
    m_image = picture.convertToFormat(QImage::Format_RGB32);
    update();
}

QImage& ImageBox::image()
{
    if (m_image.isNull()) {
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    return m_image;
}

void ImageBox::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    if (m_stretch)
        painter.drawImage(rect(), m_image);
    else
        painter.drawImage(QPoint(0, 0), m_image);
}
