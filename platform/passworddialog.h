#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

// Asks for a password in a small modal dialog (the typed characters hidden). The password as
// UTF-8, or nothing when the user cancelled. The password is never shown, logged or stored here.
std::optional<std::string> runPasswordDialog(QWidget* parent, const QString& title, const QString& prompt);

// Tests answer the dialog here. Returns the handler set before; an empty one restores the dialog.
using PasswordDialogHandler = std::function<std::optional<std::string>(QWidget* parent, const QString& prompt)>;
PasswordDialogHandler setPasswordDialogHandler(PasswordDialogHandler handler);
