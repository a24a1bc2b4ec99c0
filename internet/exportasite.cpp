#include "internet/exportasite.h"

#include "common/uteis.h"
#include "internet/listas.h"
#include "internet/musicaweb.h"
#include "internet/paginacompleta.h"
#include "internet/paginacartao.h"
#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"

#include <QString>
#include <map>
#include <optional>

namespace {

struct Copia {
    std::filesystem::path origem;
    std::string destino;   // relative, UTF-8, "/" separated
    std::optional<std::string> bytes;   // read from 'origem' unless made here
};

std::string utf8(std::string_view cp1252)
{
    return fromCp1252(cp1252).toStdString();
}

// The web name as a file name of the site, or an Error when it could name something else.
std::string nomeArquivoWeb(std::string_view entrada, const char* tipo)
{
    const std::string web = NomeWeb(entrada);
    bool simples = !web.empty() && web != "." && web != "..";
    for (const char c : web)
        simples = simples && c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (!simples)
        throw Error(std::string("The ") + tipo + " \"" + utf8(entrada) + "\" has the web name \"" + utf8(web) +
                    "\", which is not a plain file name");
    return utf8(web);
}

// The lists hold Windows-1252 names: a file whose name has a character outside it gets an entry
// that names no file, and the card could never refer to it.
void verificaNomesArquivos(const char* pasta, const char* mascara, const char* tipo)
{
    const std::filesystem::path dentro = ArquivoPrograma(pasta);
    for (const std::string& nome : listFiles(dentro, mascara)) {
        const QString unicode = QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size()));
        if (fromCp1252(toCp1252(unicode)) != unicode)
            throw Error(std::string("The ") + tipo + " file " + (dentro / nome).string() +
                        " has a name with characters outside Windows-1252; rename it");
    }
}

// Makes the folders of 'relativo' under 'base' one at a time, never through a link: creating
// "cartoes/natal" through a link "cartoes" would make folders wherever the link points.
void criaPastas(const std::filesystem::path& base, std::string_view relativo)
{
    std::filesystem::path pasta = base;
    for (const auto& parte : std::filesystem::path(relativo)) {
        if (parte.empty())
            continue;
        pasta /= parte;
        std::error_code ec;
        const auto estado = std::filesystem::symlink_status(pasta, ec);
        if (std::filesystem::is_symlink(estado))
            throw Error("The folder " + pasta.string() + " is a link; the site is only written into real folders");
        if (std::filesystem::is_directory(estado))
            continue;
        if (!std::filesystem::create_directory(pasta, ec) || ec)
            throw Error(formatMessage("Unable to write to %s", pasta.string()));
    }
}

} // namespace

std::vector<std::string> ExportaSite(const std::filesystem::path& destino, std::vector<std::string>* avisos)
{
    if (destino.empty())
        throw Error("No folder was given for the site");
    verificaNomesArquivos(PastaImagensNet, "*.jpg", "picture");
    verificaNomesArquivos(PastaMusicasNet, "*.mid", "melody");

    std::vector<Copia> copias;
    copias.push_back({ArquivoPrograma("site\\fundo.jpg"), CaminhoFundoSite, std::nullopt});

    // Site name -> what goes there, to refuse two files on one name (Anjo.jpg and anjo.jpg, or a
    // picture called "fundo").
    std::map<std::string, std::string> usados{{CaminhoFundoSite, "the background"}};
    const auto acrescenta = [&](const std::string& entrada, const char* tipo, std::filesystem::path origem,
                                const char* caminho, const char* extensao) {
        const std::string nome = std::string(caminho) + nomeArquivoWeb(entrada, tipo) + extensao;
        const std::string quem = std::string("the ") + tipo + " \"" + utf8(entrada) + "\"";
        const auto [onde, novo] = usados.emplace(nome, quem);
        if (!novo)
            throw Error(quem + " and " + onde->second + " would both be " + nome + " on the site");
        copias.push_back({std::move(origem), nome, std::nullopt});
    };
    for (const std::string& imagem : ListaImagens())
        acrescenta(imagem, "picture", ArquivoImagem(imagem), CaminhoImagensSite, ".jpg");
    const std::vector<std::string> musicas = ListaMusicas();
    for (std::size_t i = 1; i < musicas.size(); ++i) {
        acrescenta(musicas[i], "melody", ArquivoMusica(musicas[i]), CaminhoMusicasSite, ".mid");
        // The same melody for the browsers of today, beside it; one that does not play is left out.
        try {
            std::string ogg = MusicaWeb(ArquivoMusica(musicas[i]));
            acrescenta(musicas[i], "melody", ArquivoMusica(musicas[i]), CaminhoMusicasSite, ExtensaoMusicaWeb);
            copias.back().bytes = std::move(ogg);
        } catch (const Error& e) {
            if (avisos)
                avisos->push_back(std::string("no ") + ExtensaoMusicaWeb + " for the melody \"" + utf8(musicas[i]) +
                                  "\": " + e.what());
        }
    }

    // Every file read before the first one is written: a file that cannot be read stops the
    // export with nothing written. So does a picture that a card's page could not show.
    for (const std::string& imagem : ListaImagens())
        TipoImagemCartao(ArquivoImagem(imagem));
    // Pictures go without what their files may tell about where and with what they were taken.
    for (Copia& copia : copias)
        if (!copia.bytes)
            copia.bytes = copia.destino.rfind(CaminhoImagensSite, 0) == 0 ? ImagemDoArquivoSemMetadados(copia.origem)
                                                                          : readFile(copia.origem);

    std::error_code ec;
    std::filesystem::create_directories(destino, ec);
    const std::filesystem::path base = std::filesystem::canonical(destino, ec);
    if (ec)
        throw Error(formatMessage("Unable to write to %s", std::filesystem::absolute(destino).string()));
    criaPastas(base, CaminhoImagensSite);
    criaPastas(base, CaminhoMusicasSite);

    std::vector<std::string> escritos;
    for (const Copia& copia : copias) {
        // The file itself is replaced by a rename, so a link at its name is never followed.
        writeFileAtomically(base / copia.destino, *copia.bytes, LinkHandling::Replace);
        escritos.push_back(copia.destino);
    }
    return escritos;
}
