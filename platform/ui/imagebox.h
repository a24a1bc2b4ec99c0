#pragma once
#include <QImage>
#include <QWidget>

// A picture control: shows an image at its own size from the top-left corner, or stretched to
// the whole control. Drawing goes into image(), which is made on first use as a white image of
// the control's size and kept between drawings; call update() to show a change.
//
// Pixel ratio: on a screen that shows one logical pixel with several device pixels (a laptop at
// 150 % or 200 %), image() is made with as many device pixels as the control covers there, its
// device pixel ratio set, so that a painter on it draws in the control's logical pixels and the
// control shows it unscaled. A picture given to setPicture is shown at its own logical size
// (pixel size ÷ its device pixel ratio). When the control's window reaches a screen of another
// ratio, pixelRatioChanged() tells the owner to draw its picture again.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }

    // Replaces the picture (shown at its own size unless stretched).
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_image.isNull(); }

    // The image to draw into: the picture given, or one made white when there is none yet. A
    // made one is made anew when the control's pixel ratio is no longer the one it was made at.
    QImage& image();
    const QImage& currentImage() const { return m_image; }

    // Device pixels per logical pixel where the control is shown now (1 on an ordinary screen).
    qreal pixelRatio() const;

signals:
    void pixelRatioChanged(qreal ratio);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void checkPixelRatio();

    QImage m_image;
    bool m_stretch = false;
    bool m_made = false;   // m_image was made here, not given
    qreal m_ratio;   // the ratio last told (at first, the one the control was made at)
};
