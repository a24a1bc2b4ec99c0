#pragma once
#include <QImage>
#include <QWidget>

// A picture control: shows an image at its own size from the top-left corner, or stretched to
// the whole control. Drawing goes into image(), which is made on first use as a white image of
// the control's size and kept between drawings; call update() to show a change.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }

    // Replaces the picture (shown at its own size unless stretched).
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_image.isNull(); }

    QImage& image();
    const QImage& currentImage() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_stretch = false;
};
