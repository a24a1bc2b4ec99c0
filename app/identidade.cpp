/*
 * Sets two application-wide names; LUMIRAL_ID must expand to a string literal.
 */
#include "app/identidade.h"

#include <QGuiApplication>

void DefineIdentidade()
{
    QGuiApplication::setApplicationName(QStringLiteral("Lumiral"));
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMIRAL_ID));
}
