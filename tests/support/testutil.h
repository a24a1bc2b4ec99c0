#pragma once
#include "platform/ui/dialogs.h"
#include "platform/ui/messagebox.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QWidget;

// A fresh folder under /tmp, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / std::string(name); }

private:
    std::filesystem::path m_path;
};

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, std::string_view bytes);

// Records the message boxes shown while it lives instead of showing them.
class MessageRecorder {
public:
    struct Message {
        QString text;
        QString caption;
        MessageIcon icon;
        QString detail = {};   // the line under the text, when the box has one
    };
    MessageRecorder();
    ~MessageRecorder();
    std::vector<Message> messages;
    // The texts of the boxes shown so far, in order.
    std::vector<QString> texts() const;
    // Called as each box is shown, while the code that shows it waits for OK.
    std::function<void(const Message&)> onMessage;

    // The questions asked (a box with several buttons), in order. Each is answered with the
    // button whose text 'answer' gives; without 'answer', with the one that does what the program
    // did before it asked: "Sim" (replace), "Não gravar" (leave), "Descartar" (start anew).
    std::vector<Question> questions;
    std::function<QString(const Question&)> answer;
    std::vector<QString> questionTexts() const;

private:
    MessageBoxHandler m_previous;
    MessageBoxDetailHandler m_previousDetail;
    QuestionBoxHandler m_previousQuestion;
};

// Copies the repository's assets (or a part of them) into a folder, to make a program folder.
void copyAssets(const std::filesystem::path& target, std::string_view only = {});

// Where sounds begin in 16-bit stereo audio (left and right interleaved), in frames: each frame
// louder than a quarter of the loudest that follows at least 'quietMs' without such a frame.
std::vector<long> soundStarts(const std::vector<int16_t>& stereo, int sampleRate, int quietMs = 500);

// Becomes an unprivileged user in a child process to run 'body'; returns its exit code.
// Root ignores file permissions, so tests of unwritable files run their writes this way.
int runAsNobody(const std::function<int()>& body);

// How many times the file 'name' in 'folder' was written while 'body' ran: each rename of a
// finished file onto that name and each close of that name after writing counts once (inotify).
// -1 when the folder cannot be watched.
int writesOf(const std::filesystem::path& folder, const std::string& name, const std::function<void()>& body);

// A file system of a few kilobytes (tmpfs), mounted on a fresh folder and unmounted with the
// object, for tests of a full disk. Mounting needs root (CAP_SYS_ADMIN): where it is not
// permitted, mounted() is false and the test skips.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    const std::filesystem::path& path() const { return m_dir.path(); }
    std::filesystem::path operator/(std::string_view name) const { return m_dir / name; }
    // Blocks (and their size in bytes) still free for files.
    std::size_t freeBlocks() const;
    std::size_t blockSize() const;
    // Fills the disk with a file of its own until exactly 'blocks' blocks are left free.
    void fillLeaving(std::size_t blocks);

private:
    TempDir m_dir;
    bool m_mounted = false;
};

// ---------------------------------------------------------------------------------------------
// Driving windows as a user would

// What a user's pick in a list does: the selection changes and the list says it was activated.
void escolhe(QComboBox* combo, int indice);

// Typing: each character as a key press of the keyboard (characters beyond ASCII as text).
void digita(QWidget* widget, const QString& texto);

// The texts of a list's entries, in order.
QStringList itens(const QComboBox* combo);

// Answers the file and colour dialogs while it lives, and remembers how they were asked for.
class Dialogos {
public:
    Dialogos();
    ~Dialogos();
    Dialogos(const Dialogos&) = delete;
    Dialogos& operator=(const Dialogos&) = delete;
    std::optional<QString> respostaArquivo;
    std::optional<int> respostaCor;
    std::vector<FileDialogSettings> pedidos;
    std::vector<int> coresIniciais;

private:
    FileDialogHandler m_arquivo;
    ColorDialogHandler m_cor;
};
