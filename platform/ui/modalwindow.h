#pragma once
#include <QDialog>

class QWidget;

// A window of fixed layout that its owner shows modally any number of times, each showing a fresh
// start. It has a title bar without a close button and is left only through its own buttons:
// Escape does not close it. Each showing by the program (not the window system's showing it again
// after a minimise) centres it on the screen, then runs shown() through the error guard, so a
// failure is shown over the window and the window stays open.
class ModalWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModalWindow(QWidget* parent = nullptr);

protected:
    virtual void shown() = 0;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Moves a top-level window, its frame included, to the middle of the primary screen's available
// area. Without a screen the window stays where it is.
void centerOnScreen(QWidget& window);
