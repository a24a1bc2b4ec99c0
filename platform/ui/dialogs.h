#pragma once
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// The platform's file and colour dialogs, configured the way the windows ask for them. Tests
// answer them through a handler instead of on the screen, as with message boxes.

struct FileDialogSettings {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString filter;            // Qt's form: "Cartões Impressos (*.PCD)"
    QString defaultSuffix;     // added to a name typed without an extension: "PCD"
    QString initialFolder;
    bool fileMustExist = false;       // open: only an existing file is accepted
    bool confirmOverwrite = false;    // save: ask before replacing an existing file
};

// Runs the dialog modally over 'parent'. The chosen file's full name, or nothing when the user
// cancelled.
std::optional<QString> runFileDialog(QWidget* parent, const FileDialogSettings& settings);

// Runs the colour dialog starting at 'rgb' (red + 256 × green + 65536 × blue). The chosen colour,
// or nothing when the user cancelled.
std::optional<int> runColorDialog(QWidget* parent, int rgb);

// Runs the print dialog (the platform's, default options) over 'parent' on 'printer'. True when the
// user confirmed: the printer then holds the chosen device, paper, orientation and resolution, or a
// file name when the user chose to print into a file.
bool runPrintDialog(QWidget* parent, QPrinter& printer);

// Handlers that answer the dialogs in place of the user. Each returns the handler that was set
// before; an empty handler restores the real dialog.
using FileDialogHandler = std::function<std::optional<QString>(QWidget* parent, const FileDialogSettings& settings)>;
using ColorDialogHandler = std::function<std::optional<int>(QWidget* parent, int rgb)>;
using PrintDialogHandler = std::function<bool(QWidget* parent, QPrinter& printer)>;
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);
ColorDialogHandler setColorDialogHandler(ColorDialogHandler handler);
PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler);
