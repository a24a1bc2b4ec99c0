/*
 * Shows a modal message with a single OK button, or hands the same four arguments to a replacement
 * handler if one is set. The handler sits in one shared slot, swapped by the setter and read on
 * each call.
 */
#include "platform/messagebox.h"

#include <QMessageBox>

namespace {
MessageBoxHandler& handler()
{
    static MessageBoxHandler h;
    return h;
}
} // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler newHandler)
{
    // A moved-from std::function holds an unspecified value, so the slot must be assigned again
    // straight away.
    MessageBoxHandler old = std::move(handler());
    handler() = std::move(newHandler);
    return old;
}

void messageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)
{
    if (handler()) {
        handler()(parent, text, caption, icon);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    box.exec();
}
