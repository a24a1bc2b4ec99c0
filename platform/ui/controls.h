#pragma once
#include "platform/ui/guard.h"

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// The editors' controls, built at the fixed positions their windows were drawn with. Texts are
// UTF-8, as the windows' sources write them.

// A label sized to its text, with its top-left corner at (x, y).
QLabel* placeLabel(QWidget* parent, const char* text, int x, int y);

// A push button at (x, y, w, h). It never becomes the default button: Enter in a text box does
// not press it.
QPushButton* placeButton(QWidget* parent, const char* text, int x, int y, int w, int h);

// A drop-down list at (x, y, w, h) that offers only its items (no typing).
QComboBox* placeList(QWidget* parent, int x, int y, int w, int h);

// A slot that runs one of the window's handlers through the guard, so that an error is shown in
// a message box over the window and never reaches the event loop.
template <class Window>
auto guardedHandler(Window* window, void (Window::*handler)())
{
    return [window, handler] { guarded(window, [window, handler] { (window->*handler)(); }); };
}
