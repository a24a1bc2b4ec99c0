#pragma once
#include <QStringList>

class QWidget;

// The labels and buttons of a window (those shown at the moment) whose caption does not fit:
// wider than its label or than the inside of its button, or reaching past the window or a parent
// that cuts it off. One line for each, naming the caption and what it needs; empty when all fit.
QStringList captionsThatDoNotFit(const QWidget& window);
