/*
 * Asks for a password in a modal dialog built for each call, with an optional checkbox for
 * remembering it. A handler, when set, answers instead and no dialog appears. Accepting yields the
 * password and the state of the checkbox; cancelling yields nothing. The text field is emptied on
 * both ways out, and each answer wipes its password when destroyed.
 */
#include "platform/ui/passworddialog.h"
#include "platform/base/wipe.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {
PasswordDialogHandler& handler()
{
    static PasswordDialogHandler h;
    return h;
}
} // namespace

PasswordAnswer::~PasswordAnswer()
{
    // Runs for every PasswordAnswer, temporary ones included, so a caller needing the password
    // longer must keep the answer alive.
    wipeSecret(password);
}

PasswordDialogHandler setPasswordDialogHandler(PasswordDialogHandler newHandler)
{
    PasswordDialogHandler old = std::move(handler());
    handler() = std::move(newHandler);
    return old;
}

std::optional<PasswordAnswer> runPasswordDialog(QWidget* parent, const PasswordRequest& request)
{
    if (handler())
        return handler()(parent, request);
    QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(request.title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(request.prompt, &dialog);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("password"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    QCheckBox* remember = nullptr;
    // Without a text there is no checkbox and the pointer stays null. When remembering is not
    // allowed, the box is still shown but disabled, with the reason as its tooltip.
    if (!request.rememberText.isEmpty()) {
        remember = new QCheckBox(request.rememberText, &dialog);
        remember->setObjectName(QStringLiteral("remember"));
        remember->setEnabled(request.rememberAllowed);
        if (!request.rememberAllowed)
            remember->setToolTip(request.rememberUnavailable);
        layout->addWidget(remember);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    // Cancel and Escape both end in reject(), so exec() reports them alike.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Shown over a window that may be disabled while it waits: the dialog itself takes input.
    dialog.setEnabled(true);
    if (dialog.exec() != QDialog::Accepted) {
        edit->clear();
        return std::nullopt;
    }
    // The pointer is tested first because the checkbox may not exist. A disabled checkbox counts
    // as no, whatever its check state. The password is converted to UTF-8, and must be read before
    // the field is cleared.
    PasswordAnswer answer(edit->text().toStdString(), remember && remember->isEnabled() && remember->isChecked());
    edit->clear();
    return answer;
}
