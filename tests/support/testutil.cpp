#include "tests/support/testutil.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumiral-test-XXXXXX").string();
    // mkdtemp replaces the six X's inside the string itself, so pattern holds the real name only
    // after this call.
    if (!::mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may have taken the owner's rights off the folder, which would stop its removal. The
    // error_code overloads keep file system errors from throwing out of a destructor.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

MessageRecorder::MessageRecorder()
{
    m_previous = setMessageBoxHandler([this](QWidget*, const QString& text, const QString& caption, MessageIcon icon) {
        // The box is recorded before the callback runs, so the callback already finds it in
        // messages.
        messages.push_back({text, caption, icon});
        if (onMessage)
            onMessage(messages.back());
    });
    m_previousDetail = setMessageBoxDetailHandler(
        [this](QWidget*, const QString& text, const QString& caption, MessageIcon icon, const QString& detail) {
            messages.push_back({text, caption, icon, detail});
            if (onMessage)
                onMessage(messages.back());
        });
    m_previousQuestion = setQuestionBoxHandler([this](QWidget*, const Question& question) {
        questions.push_back(question);
        QStringList asBefore = {QStringLiteral("Sim"), QString::fromUtf8("Não gravar"), QStringLiteral("Descartar")};
        if (answer) {
            const auto index = question.buttons.indexOf(answer(question));
            EXPECT_GE(index, 0) << "no such button in: " << question.text.toStdString();
            return index >= 0 ? static_cast<int>(index) : question.escapeButton;
        }
        // The first button in the box's own order that matches wins: with "Cancelar" and "Sim" the
        // result is 1. A box with none of the three texts fails the test and is answered with its
        // escape button.
        for (qsizetype i = 0; i < question.buttons.size(); ++i)
            if (asBefore.contains(question.buttons.at(i)))
                return static_cast<int>(i);
        ADD_FAILURE() << "unexpected question: " << question.text.toStdString();
        return question.escapeButton;
    });
}

MessageRecorder::~MessageRecorder()
{
    setMessageBoxHandler(std::move(m_previous));
    setMessageBoxDetailHandler(std::move(m_previousDetail));
    setQuestionBoxHandler(std::move(m_previousQuestion));
}

std::vector<QString> MessageRecorder::questionTexts() const
{
    std::vector<QString> out;
    for (const Question& q : questions)
        out.push_back(q.text);
    return out;
}

std::vector<QString> MessageRecorder::texts() const
{
    std::vector<QString> out;
    for (const Message& m : messages)
        out.push_back(m.text);
    return out;
}

void copyAssets(const std::filesystem::path& target, std::string_view only)
{
    const std::filesystem::path source = std::filesystem::path(LUMIRAL_ASSETS) / std::string(only);
    // A named part keeps its relative place: "netimg" lands in target/netimg, while an empty name
    // spreads the whole assets folder directly into target.
    const std::filesystem::path dest = only.empty() ? target : target / std::string(only);
    std::filesystem::create_directories(dest);
    std::filesystem::copy(source, dest, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

int runAsNobody(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Without root the body simply runs as the current user.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

int writesOf(const std::filesystem::path& folder, const std::string& name, const std::function<void()>& body)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    // The watch must exist before body runs; the kernel then queues the events, which are read
    // afterwards.
    if (::inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        ::close(fd);
        return -1;
    }
    body();
    int count = 0;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The descriptor does not block, so an emptied queue ends the loop with an error instead
        // of waiting.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name)
                ++count;
            // Events vary in length: len counts the name with its padding, and is 0 when there is
            // no name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(fd);
    return count;
}

SmallDisk::SmallDisk(std::size_t bytes)
{
    // Mode 0777 lets a process without root write here too.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    m_mounted = ::mount("tmpfs", m_dir.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk()
{
    // This runs before m_dir is destroyed, so the folder is unmounted by the time it is removed.
    // MNT_DETACH works even while files on it are still open.
    if (m_mounted)
        ::umount2(m_dir.path().c_str(), MNT_DETACH);
}

std::size_t SmallDisk::freeBlocks() const
{
    struct statvfs st {};
    if (::statvfs(m_dir.path().c_str(), &st) != 0)
        return 0;
    return static_cast<std::size_t>(st.f_bavail);
}

std::size_t SmallDisk::blockSize() const
{
    struct statvfs st {};
    if (::statvfs(m_dir.path().c_str(), &st) != 0)
        return 0;
    return static_cast<std::size_t>(st.f_bsize);
}

void SmallDisk::fillLeaving(std::size_t blocks)
{
    const std::size_t now = freeBlocks();
    if (now < blocks)
        return;
    // With 10 blocks free, 3 to leave and 4096-byte blocks, the filler is 7 × 4096 = 28672 bytes.
    writeBytes(m_dir / ".enchimento", std::string((now - blocks) * blockSize(), 'x'));
}

void escolhe(QComboBox* combo, int indice)
{
    combo->setCurrentIndex(indice);
    // setCurrentIndex does not emit activated, which Qt keeps for the user's own picks, so it is
    // emitted here, even when the index stays the same.
    emit combo->activated(indice);
}

void digita(QWidget* widget, const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QStringList itens(const QComboBox* combo)
{
    QStringList lista;
    for (int i = 0; i < combo->count(); ++i)
        lista += combo->itemText(i);
    return lista;
}

std::vector<long> soundStarts(const std::vector<int16_t>& stereo, int sampleRate, int quietMs)
{
    int loudest = 0;
    for (const int16_t s : stereo)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    // In pure silence the threshold is 0 and no frame exceeds it, so the result is empty.
    const int threshold = loudest / 4;
    const long quiet = static_cast<long>(sampleRate) * quietMs / 1000;
    std::vector<long> starts;
    // Starts far enough back that a loud frame 0 counts as a beginning.
    long lastLoud = -quiet - 1;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        const long frame = static_cast<long>(i / 2);
        if (std::max(std::abs(static_cast<int>(stereo[i])), std::abs(static_cast<int>(stereo[i + 1]))) <= threshold)
            continue;
        // At 44100 Hz and 500 ms, quiet is 22050: after a loud frame 0, one at 22050 continues the
        // sound and one at 22051 starts a new one.
        if (frame - lastLoud > quiet)
            starts.push_back(frame);
        lastLoud = frame;
    }
    return starts;
}

Dialogos::Dialogos()
{
    m_arquivo = setFileDialogHandler([this](QWidget*, const FileDialogSettings& s) {
        pedidos.push_back(s);
        // Read when the dialog is asked for, so a test can change the answer between two dialogs.
        return respostaArquivo;
    });
    m_cor = setColorDialogHandler([this](QWidget*, int rgb) {
        coresIniciais.push_back(rgb);
        return respostaCor;
    });
}

Dialogos::~Dialogos()
{
    setFileDialogHandler(std::move(m_arquivo));
    setColorDialogHandler(std::move(m_cor));
}
