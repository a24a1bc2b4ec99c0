/*
 * Gives modal windows a common start and a common way with the keyboard: each showing by the
 * program centres the window and then runs the derived class's shown(), and Escape is swallowed.
 */
#include "platform/ui/modalwindow.h"

#include "platform/ui/guard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

ModalWindow::ModalWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
}

void ModalWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centerOnScreen(*this);
    guarded(this, [this] { shown(); });
}

void ModalWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape by rejecting the dialog, so the key must not reach it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void centerOnScreen(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame's rectangle is used because move() places the corner of the frame, not that of
        // the contents.
        QRect area = window.frameGeometry();
        area.moveCenter(screen->availableGeometry().center());
        window.move(area.topLeft());
    }
}
