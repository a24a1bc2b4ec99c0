#include "common/dialogofoto.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString PastaFotosDoUsuario()
{
    // Qt answers with the XDG setting, or ~/Pictures when there is none, whether it exists or not.
    const QString imagens = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!imagens.isEmpty() && QFileInfo(imagens).isDir())
        return imagens;
    return QDir::homePath();
}

FileDialogSettings DialogoFoto(const QString& titulo)
{
    FileDialogSettings settings;
    settings.mode = FileDialogSettings::Mode::Open;
    settings.title = titulo;
    settings.filter = QStringLiteral("Fotos (*.jpg *.jpeg *.png)");
    settings.initialFolder = PastaFotosDoUsuario();
    settings.fileMustExist = true;
    return settings;
}
