/*
 * Checks what stands at an output path before it is written, and compares option values.
 */
#include "app/cli_saida.h"

#include "platform/base/errors.h"

#include <QLatin1String>
#include <QString>

#include <cerrno>
#include <string>
#include <sys/stat.h>

void VerificaSaida(const std::filesystem::path& saida, const std::filesystem::path& entrada)
{
    const std::string nome = saida.string();
    struct stat alvo {};
    // stat follows links, so a link is judged by its target; a dangling one gives ENOENT and
    // passes as a new file.
    if (::stat(saida.c_str(), &alvo) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return;   // a new file, or a folder missing on the way (refused when written)
        // With any other error, such as EACCES, what stands there is unknown, so it is refused.
        throw Error(formatMessage("Unable to write to %s", nome));
    }
    const char* tipo = S_ISDIR(alvo.st_mode)   ? "a folder"
                       : S_ISCHR(alvo.st_mode) ? "a character device"
                       : S_ISBLK(alvo.st_mode) ? "a block device"
                       : S_ISFIFO(alvo.st_mode) ? "a FIFO"
                       : S_ISSOCK(alvo.st_mode) ? "a socket"
                       : S_ISREG(alvo.st_mode)  ? nullptr
                                                : "not a regular file";
    if (tipo)
        throw Error(formatMessage("Unable to write to %s: it is ", nome) + tipo + ", not a regular file");
    // Device and inode together identify a file, so the card is recognised under another path or a
    // hard link too.
    struct stat origem {};
    if (::stat(entrada.c_str(), &origem) == 0 && origem.st_dev == alvo.st_dev && origem.st_ino == alvo.st_ino)
        throw Error(formatMessage("Unable to write to %s: it is the card being printed", nome));
}

bool IgualSemCaixa(const std::string& valor, const char* nome)
{
    // valor is read as UTF-8, nome as Latin-1; "a4" matches "A4", "a4 " does not.
    return QString::fromStdString(valor).compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
}
