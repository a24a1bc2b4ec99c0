/*
 * Asks for a password with a modal dialog built on the stack for each call, unless a handler is
 * set, in which case its answer is returned unchanged. Both paths give an optional, so callers can
 * tell a cancelled request from an empty password.
 */
#include "platform/passworddialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
PasswordDialogHandler& handler()
{
    static PasswordDialogHandler h;
    return h;
}
} // namespace

PasswordDialogHandler setPasswordDialogHandler(PasswordDialogHandler newHandler)
{
    PasswordDialogHandler old = std::move(handler());
    handler() = std::move(newHandler);
    return old;
}

std::optional<std::string> runPasswordDialog(QWidget* parent, const QString& title, const QString& prompt)
{
    if (handler())
        return handler()(parent, prompt);
    // CustomizeWindowHint turns off the default title bar buttons, leaving just the title; Escape
    // still rejects the dialog.
    QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(&dialog);
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Shown over a window that may be disabled while it waits: the dialog itself takes input.
    dialog.setEnabled(true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // OK on an empty field returns an empty string, not nullopt. The text must be copied before
    // the field is cleared.
    std::string password = edit->text().toStdString();
    edit->clear();
    return password;
}
