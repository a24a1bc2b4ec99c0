#pragma once
#include <QString>
#include <exception>
#include <utility>

class QWidget;

// The application's error handling: shows an error's text in a message box captioned "Lumiral"
// with the error icon. The program goes on.
void showError(QWidget* parent, const QString& text);

// Every event handler runs through here, so that an exception abandons the handler, is shown to
// the user, and never reaches Qt's event loop. Returns false when the handler failed.
template <class Handler>
bool guarded(QWidget* parent, Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& e) {
        showError(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        showError(parent, QStringLiteral("Erro inesperado"));
    }
    return false;
}
