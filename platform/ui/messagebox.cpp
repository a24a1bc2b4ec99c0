#include "platform/ui/messagebox.h"

#include <QMessageBox>

namespace {
MessageBoxHandler& handler()
{
    static MessageBoxHandler h;
    return h;
}
MessageBoxDetailHandler& detailHandler()
{
    static MessageBoxDetailHandler h;
    return h;
}
} // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler newHandler)
{
    MessageBoxHandler old = std::move(handler());
    handler() = std::move(newHandler);
    return old;
}

MessageBoxDetailHandler setMessageBoxDetailHandler(MessageBoxDetailHandler newHandler)
{
    MessageBoxDetailHandler old = std::move(detailHandler());
    detailHandler() = std::move(newHandler);
    return old;
}

namespace {
void setIcon(QMessageBox& box, MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
}
} // namespace

void noticeBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)
{
    if (handler()) {
        handler()(parent, text, caption, icon);
        return;
    }
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(caption);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    setIcon(*box, icon);
    box->show();
    box->raise();
    box->activateWindow();
}

void messageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)
{
    messageBox(parent, text, caption, icon, QString());
}

void messageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon, const QString& detail)
{
    if (!detail.isEmpty() && detailHandler()) {
        detailHandler()(parent, text, caption, icon, detail);
        return;
    }
    if (handler()) {
        handler()(parent, text, caption, icon);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setInformativeText(detail);
    box.setStandardButtons(QMessageBox::Ok);
    setIcon(box, icon);
    box.exec();
}
