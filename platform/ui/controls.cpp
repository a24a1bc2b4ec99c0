/*
 * Creates labels, push buttons and drop-down lists at fixed coordinates, without a layout. Each
 * control belongs to the parent it is given, which deletes it.
 */
#include "platform/ui/controls.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

QLabel* placeLabel(QWidget* parent, const char* text, int x, int y)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // No layout sizes the label, so this must be done here; it happens once, and a longer text set
    // later does not widen it.
    label->adjustSize();
    label->move(x, y);
    return label;
}

QPushButton* placeButton(QWidget* parent, const char* text, int x, int y, int w, int h)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setGeometry(x, y, w, h);
    button->setAutoDefault(false);
    return button;
}

QComboBox* placeList(QWidget* parent, int x, int y, int w, int h)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->setGeometry(x, y, w, h);
    return combo;
}
