/*
 * Runs the file, colour and print dialogs modally and turns the user's cancelling into an empty
 * result or false. Each run function first looks for a replacement handler; when one is set, its
 * answer is returned unchanged and no dialog is built. The handlers are shared by the whole
 * program, start empty and stay set until replaced.
 */
#include "platform/ui/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

FileDialogHandler& fileHandler()
{
    // Created on first use, so a handler can be set even during static initialisation.
    static FileDialogHandler h;
    return h;
}

ColorDialogHandler& colorHandler()
{
    static ColorDialogHandler h;
    return h;
}

PrintDialogHandler& printHandler()
{
    static PrintDialogHandler h;
    return h;
}

} // namespace

FileDialogHandler setFileDialogHandler(FileDialogHandler handler)
{
    // The old handler is moved out before the new one takes its place, so the caller can hand it
    // back later to restore it.
    FileDialogHandler old = std::move(fileHandler());
    fileHandler() = std::move(handler);
    return old;
}

ColorDialogHandler setColorDialogHandler(ColorDialogHandler handler)
{
    ColorDialogHandler old = std::move(colorHandler());
    colorHandler() = std::move(handler);
    return old;
}

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogSettings& settings)
{
    if (fileHandler())
        return fileHandler()(parent, settings);

    QFileDialog dialog(parent, settings.title, settings.initialFolder, settings.filter);
    const bool open = settings.mode == FileDialogSettings::Mode::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Saving accepts a new name in an existing folder; opening may insist on an existing file.
    dialog.setFileMode(open && settings.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(settings.defaultSuffix);
    // Qt's option is the negative of the setting: confirmOverwrite false turns
    // DontConfirmOverwrite on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.confirmOverwrite);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<int> runColorDialog(QWidget* parent, int rgb)
{
    if (colorHandler())
        return colorHandler()(parent, rgb);

    // Red is in the lowest byte, the reverse of Qt's own QRgb order. For 0x336699, red is 0x99,
    // green 0x66 and blue 0x33; bits above the third byte are ignored.
    const QColor initial(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // getColor reports cancelling through an invalid colour, which must be caught before its
    // components are read.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler)
{
    PrintDialogHandler old = std::move(printHandler());
    printHandler() = std::move(handler);
    return old;
}

bool runPrintDialog(QWidget* parent, QPrinter& printer)
{
    if (printHandler())
        return printHandler()(parent, printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
