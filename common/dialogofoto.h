#pragma once
#include "platform/ui/dialogs.h"

#include <QString>

// The file dialog in which a user picks one of their own photos: JPEG and PNG files, starting in
// the desktop's pictures folder (XDG "PICTURES") when it exists, else in the home folder.
FileDialogSettings DialogoFoto(const QString& titulo);

// That starting folder.
QString PastaFotosDoUsuario();
