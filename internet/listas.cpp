#include "internet/listas.h"

#include "common/uteis.h"
#include "platform/base/cp1252.h"
#include "platform/storage/files.h"

#include <QString>

namespace {

// The masks are four ASCII characters long after the "*", so cutting four bytes of the UTF-8 name
// drops exactly the extension with its dot.
std::vector<std::string> entradas(const char* pasta, std::string_view mascara)
{
    std::vector<std::string> lista;
    for (const std::string& nome : listFiles(ArquivoPrograma(pasta), mascara)) {
        const std::string_view semExtensao = std::string_view(nome).substr(0, nome.size() >= 4 ? nome.size() - 4 : 0);
        lista.push_back(toCp1252(QString::fromUtf8(semExtensao.data(), static_cast<qsizetype>(semExtensao.size()))));
    }
    return lista;
}

// The entry is one file name: a backslash in it (possible on Linux) is part of the name, not a folder.
std::filesystem::path arquivo(const char* pasta, std::string_view entrada, const char* extensao)
{
    const QByteArray utf8 = fromCp1252(entrada).toUtf8();
    const std::string nome = std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())) + extensao;
    const std::filesystem::path dentro = ArquivoPrograma(pasta);
    if (nome.find_first_of("\\/") != std::string::npos)
        return dentro / nome;
    return resolveRelative(dentro, nome);
}

} // namespace

std::vector<std::string> ListaImagens()
{
    return entradas(PastaImagensNet, "*.jpg");
}

std::vector<std::string> ListaMusicas()
{
    std::vector<std::string> lista{NenhumaMusica};
    for (std::string& entrada : entradas(PastaMusicasNet, "*.mid"))
        lista.push_back(std::move(entrada));
    return lista;
}

std::filesystem::path ArquivoImagem(std::string_view entrada)
{
    return arquivo(PastaImagensNet, entrada, ".jpg");
}

std::filesystem::path ArquivoMusica(std::string_view entrada)
{
    return arquivo(PastaMusicasNet, entrada, ".mid");
}
