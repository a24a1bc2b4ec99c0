#include "internet/paginacompleta.h"

#include "common/uteis.h"
#include "internet/listas.h"
#include "internet/musicaweb.h"
#include "internet/paginacartao.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "platform/pictures/jpeg.h"
#include "platform/sound/midifile.h"
#include "platform/pictures/picture.h"

#include <QByteArray>
#include <optional>

namespace {

std::string enderecoDados(const char* tipo, const std::string& bytes)
{
    return std::string("data:") + tipo + ";base64," +
           QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Replaces the value of the attribute that starts right after 'marca' (up to its closing quote).
bool trocaAtributo(std::string& linha, std::string_view marca, const std::string& valor)
{
    const auto inicio = linha.find(marca);
    if (inicio == std::string::npos)
        return false;
    const auto de = inicio + marca.size();
    const auto ate = linha.find('"', de);
    if (ate == std::string::npos)
        return false;
    linha.replace(de, ate - de, valor);
    return true;
}

constexpr std::string_view kMarcaFundo = "<BODY BACKGROUND=\"";
constexpr std::string_view kMarcaImagem = "<TR><TD><CENTER><img src=\"";
constexpr std::string_view kInicioScript = "<script language=\"JavaScript\">";
constexpr std::string_view kFimScript = "</script>";
constexpr std::string_view kInicioTabela = "<CENTER><TABLE BORDER=0 WIDTH=\"375\">";
// A word longer than the table (a hand-written card file may hold one) breaks where it must
// instead of widening the table and pushing the picture off the screen.
constexpr std::string_view kInicioTabelaQuebra =
    "<CENTER><TABLE BORDER=0 WIDTH=\"375\" STYLE=\"overflow-wrap:anywhere;word-break:break-word\">";

std::size_t linhaDaImagem(const std::vector<std::string>& linhas)
{
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].rfind(kMarcaImagem, 0) == 0)
            return i;
    throw Error("The card's page has no picture row");
}

// The chosen melody's file, when there is one that plays.
std::optional<std::filesystem::path> musicaQueToca(const CartaoNet& cartao, const std::vector<std::string>& listaMusicas)
{
    if (cartao.musica <= 0 || static_cast<std::size_t>(cartao.musica) >= listaMusicas.size())
        return std::nullopt;
    const std::filesystem::path arquivo = ArquivoMusica(listaMusicas[static_cast<std::size_t>(cartao.musica)]);
    try {
        MidiFile::load(arquivo);
    } catch (const Error&) {
        return std::nullopt;
    }
    return arquivo;
}

// The web name as it goes into the page's addresses, taken from the page's own MIDI line so that
// the two addresses always agree.
std::string enderecoOggNoSite(const std::vector<std::string>& linhas)
{
    constexpr std::string_view marca = "{document.writeln('<embed src=\"";
    for (const std::string& linha : linhas) {
        if (linha.rfind(marca, 0) != 0)
            continue;
        const auto de = marca.size();
        const auto ate = linha.find(".mid\"", de);
        if (ate != std::string::npos)
            return linha.substr(de, ate - de) + ExtensaoMusicaWeb;
    }
    throw Error("The card's page has no melody");
}

} // namespace

std::string TipoImagemCartao(const std::filesystem::path& arquivo)
{
    // Read at the preview's size: the same verdict as the preview, and in the editor the picture
    // that the preview already decoded.
    Picture figura;
    figura.loadFromFile(arquivo, QSize(260, 223));
    const std::string inicio = readFile(arquivo).substr(0, 6);
    if (looksLikePng(inicio))
        return "image/png";
    if (looksLikeJpeg(inicio))
        return "image/jpeg";
    throw Error(formatMessage("A imagem %s não é uma foto JPEG ou PNG, que os navegadores mostram",
                              std::filesystem::absolute(arquivo).string()));
}

std::string LinhaAudioCartao(const std::string& endereco)
{
    return "<TR><TD><CENTER><FONT FACE=\"Arial\" SIZE=\"-1\"><B>&#9835; Ou&ccedil;a a m&uacute;sica do "
           "cart&atilde;o</B></FONT><BR><audio controls loop src=\"" +
           endereco +
           "\">Seu navegador n&atilde;o toca a m&uacute;sica do cart&atilde;o.</audio></CENTER></TD></TR>";
}

std::vector<std::string> PaginaParaEnvio(const CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                                         const std::vector<std::string>& listaMusicas,
                                         const ConfiguracaoInternet& config)
{
    std::vector<std::string> linhas = PaginaDoCartao(cartao, listaImagens, listaMusicas, config.enderecoSite);
    const std::filesystem::path arquivoImagem = ArquivoImagem(listaImagens[static_cast<std::size_t>(cartao.imagem)]);
    const std::string tipoImagem = TipoImagemCartao(arquivoImagem);
    if (!config.paginaCompleta && !config.audioNoSite)
        return linhas;

    const std::optional<std::filesystem::path> musica = musicaQueToca(cartao, listaMusicas);
    if (!config.paginaCompleta) {
        if (musica)
            linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(linhaDaImagem(linhas)) + 1,
                          LinhaAudioCartao(enderecoOggNoSite(linhas)));
        return linhas;
    }

    // Everything the page shows, inside it.
    const std::string fundo = enderecoDados("image/jpeg", readFile(ArquivoPrograma("site\\fundo.jpg")));
    const std::string imagem = enderecoDados(tipoImagem.c_str(), readFile(arquivoImagem));
    std::optional<std::string> audio;
    if (musica) {
        try {
            audio = enderecoDados(TipoMusicaWeb, MusicaWeb(*musica));
        } catch (const Error&) {
            // A melody that does not play leaves the card without its control, as the editor
            // leaves it silent.
        }
    }

    std::vector<std::string> completa;
    bool noScript = false;
    for (std::string& linha : linhas) {
        if (linha == kInicioScript)
            noScript = true;
        if (noScript) {
            noScript = linha != kFimScript;
            continue;
        }
        if (linha == kInicioTabela)
            linha = kInicioTabelaQuebra;
        if (linha.find(kMarcaFundo) != std::string::npos && !trocaAtributo(linha, kMarcaFundo, fundo))
            throw Error("The card's page has no background");
        const bool ehImagem = linha.rfind(kMarcaImagem, 0) == 0;
        if (ehImagem && !trocaAtributo(linha, kMarcaImagem, imagem))
            throw Error("The card's page has no picture row");
        completa.push_back(std::move(linha));
        if (ehImagem && audio)
            completa.push_back(LinhaAudioCartao(*audio));
    }
    return completa;
}
