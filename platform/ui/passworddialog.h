#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

// What the password dialog asks. With rememberText, a checkbox under the password offers to
// remember it; when remembering is not possible here, the checkbox is shown greyed out, with
// rememberUnavailable as its tip.
struct PasswordRequest {
    QString title;
    QString prompt;
    QString rememberText;          // empty: no checkbox
    bool rememberAllowed = false;
    QString rememberUnavailable;
};

// The password as UTF-8 (wiped when the answer goes), and whether the user ticked the checkbox.
struct PasswordAnswer {
    PasswordAnswer() = default;
    PasswordAnswer(std::string p, bool r) : password(std::move(p)), remember(r) {}
    PasswordAnswer(const PasswordAnswer&) = default;
    PasswordAnswer(PasswordAnswer&&) = default;
    PasswordAnswer& operator=(const PasswordAnswer&) = default;
    PasswordAnswer& operator=(PasswordAnswer&&) = default;
    ~PasswordAnswer();

    std::string password;
    bool remember = false;
};

// Asks for a password in a small modal dialog (the typed characters hidden). Nothing when the
// user cancelled. The password is never shown, logged or stored here.
std::optional<PasswordAnswer> runPasswordDialog(QWidget* parent, const PasswordRequest& request);

// Tests answer the dialog here. Returns the handler set before; an empty one restores the dialog.
using PasswordDialogHandler = std::function<std::optional<PasswordAnswer>(QWidget* parent, const PasswordRequest& request)>;
PasswordDialogHandler setPasswordDialogHandler(PasswordDialogHandler handler);
