#include "platform/ui/guard.h"

#include "platform/ui/messagebox.h"

void showError(QWidget* parent, const QString& text)
{
    try {
        messageBox(parent, text, QStringLiteral("Lumiral"), MessageIcon::Error);
    } catch (...) {
        // Nothing sensible is left to do when even the message cannot be shown.
    }
}
