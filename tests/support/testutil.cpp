#include "tests/support/testutil.h"

#include <QComboBox>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumiral-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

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
}

MessageRecorder::~MessageRecorder()
{
    setMessageBoxHandler(std::move(m_previous));
    setMessageBoxDetailHandler(std::move(m_previousDetail));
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
    const std::filesystem::path dest = only.empty() ? target : target / std::string(only);
    std::filesystem::create_directories(dest);
    std::filesystem::copy(source, dest, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

int runAsNobody(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

void escolhe(QComboBox* combo, int indice)
{
    combo->setCurrentIndex(indice);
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

Dialogos::Dialogos()
{
    m_arquivo = setFileDialogHandler([this](QWidget*, const FileDialogSettings& s) {
        pedidos.push_back(s);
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
