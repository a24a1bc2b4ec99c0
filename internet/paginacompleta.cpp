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
#include <algorithm>
#include <array>
#include <cstdint>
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
// instead of widening the table and pushing the picture off the screen, and the table is never
// wider than the window.
constexpr std::string_view kInicioTabelaQuebra = "<CENTER><TABLE BORDER=0 WIDTH=\"375\" "
                                                 "STYLE=\"max-width:100%;overflow-wrap:anywhere;word-break:break-word\">";
// The picture at its own size, but never wider than the window (less the page's margins): a
// photo of 1 200 pixels fits a phone's screen whole.
constexpr std::string_view kEstiloImagem = " STYLE=\"max-width:calc(100vw - 32px);height:auto\"";

// The table and the picture of a page that is not the default one fit the window.
void ajustaAJanela(std::vector<std::string>& linhas)
{
    for (std::string& linha : linhas) {
        if (linha == kInicioTabela)
            linha = kInicioTabelaQuebra;
        if (linha.rfind(kMarcaImagem, 0) == 0) {
            const auto fimSrc = linha.find('"', kMarcaImagem.size());
            if (fimSrc == std::string::npos)
                throw Error("The card's page has no picture row");
            linha.insert(fimSrc + 1, kEstiloImagem);
        }
    }
}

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

// [SECTION] Pictures without their metadata

unsigned char byteEm(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }

// The TIFF structure of an EXIF that records only the orientation 'o' (big-endian, one entry).
std::string tiffSoOrientacao(int o)
{
    return std::string("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) + static_cast<char>(o) +
           std::string("\0\0\0\0\0\0", 6);
}

std::string jpegSemMetadados(std::string_view jpeg)
{
    std::string out(jpeg.substr(0, 2));
    std::size_t pos = 2;
    bool imagem = false;   // the image data was reached
    while (pos + 2 <= jpeg.size() && byteEm(jpeg, pos) == 0xFF) {
        const unsigned marca = byteEm(jpeg, pos + 1);
        if (marca == 0xFF) {   // a fill byte before a marker
            ++pos;
            continue;
        }
        if (marca == 0xDA || marca == 0xD9) {
            imagem = true;
            break;
        }
        const std::size_t tamanho = (std::size_t(byteEm(jpeg, pos + 2)) << 8) | byteEm(jpeg, pos + 3);
        if (pos + 4 > jpeg.size() || tamanho < 2 || pos + 2 + tamanho > jpeg.size())
            return out;
        const std::string_view dados = jpeg.substr(pos + 4, tamanho - 2);
        const auto comeca = [&](std::string_view assinatura) { return dados.substr(0, assinatura.size()) == assinatura; };
        const std::string_view exif("Exif\0\0", 6);
        if (marca == 0xE1 && comeca(exif)) {
            if (const int o = exifOrientation(dados); o != 1) {
                const std::string tiff = tiffSoOrientacao(o);
                const std::size_t n = 2 + exif.size() + tiff.size();
                out += std::string{'\xFF', '\xE1', static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)};
                out += exif;
                out += tiff;
            }
        } else {
            const bool aplicacao = (marca >= 0xE0 && marca <= 0xEF) || marca == 0xFE;   // APPn, comment
            const bool guarda = !aplicacao || (marca == 0xE0 && comeca(std::string_view("JFIF\0", 5))) ||
                                (marca == 0xE2 && comeca(std::string_view("ICC_PROFILE\0", 12))) ||
                                (marca == 0xEE && comeca("Adobe"));
            if (guarda)
                out.append(jpeg.substr(pos, 2 + tamanho));
        }
        pos += 2 + tamanho;
    }
    if (!imagem)
        return out;
    // The scans up to the end of the image; what some cameras put after it (more pictures, their
    // own records) stays behind. Inside the scans 0xFF is always followed by 0x00 or a restart.
    const std::size_t fim = jpeg.find("\xFF\xD9", pos);
    out.append(jpeg.substr(pos, fim == std::string_view::npos ? std::string_view::npos : fim + 2 - pos));
    return out;
}

std::uint32_t crcPng(std::string_view bytes)
{
    static const std::array<std::uint32_t, 256> tabela = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = tabela[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string bigEndian32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string pngSemMetadados(std::string_view png)
{
    static const std::array<std::string_view, 16> guardados = {
        "IHDR", "PLTE", "IDAT", "IEND", "tRNS", "cHRM", "gAMA", "iCCP",
        "sBIT", "sRGB", "cICP", "bKGD", "pHYs", "acTL", "fcTL", "fdAT"};
    std::string out(png.substr(0, 8));
    std::size_t pos = 8;
    while (pos + 12 <= png.size()) {
        std::uint32_t tamanho = 0;
        for (int i = 0; i < 4; ++i)
            tamanho = (tamanho << 8) | byteEm(png, pos + std::size_t(i));
        if (tamanho > png.size() - pos - 12)
            break;
        const std::string_view tipo = png.substr(pos + 4, 4);
        if (tipo == "eXIf") {
            // The orientation is read as in a JPEG's EXIF, whose TIFF structure this chunk holds.
            const std::string exif = std::string("Exif\0\0", 6) + std::string(png.substr(pos + 8, tamanho));
            if (const int o = exifOrientation(exif); o != 1) {
                const std::string chunk = "eXIf" + tiffSoOrientacao(o);
                out += bigEndian32(static_cast<std::uint32_t>(chunk.size() - 4)) + chunk + bigEndian32(crcPng(chunk));
            }
        } else if (std::find(guardados.begin(), guardados.end(), tipo) != guardados.end()) {
            out.append(png.substr(pos, 12 + tamanho));
        }
        pos += 12 + std::size_t(tamanho);
        if (tipo == "IEND")
            break;
    }
    return out;
}

} // namespace

std::string ImagemSemMetadados(std::string_view bytes)
{
    if (looksLikeJpeg(bytes.substr(0, 6)))
        return jpegSemMetadados(bytes);
    if (looksLikePng(bytes.substr(0, 8)))
        return pngSemMetadados(bytes);
    return std::string(bytes);
}

std::string ImagemDoArquivoSemMetadados(const std::filesystem::path& arquivo)
{
    return ImagemSemMetadados(readFile(arquivo));
}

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
        ajustaAJanela(linhas);
        return linhas;
    }

    // Everything the page shows, inside it.
    const std::string fundo = enderecoDados("image/jpeg", ImagemDoArquivoSemMetadados(ArquivoPrograma("site\\fundo.jpg")));
    const std::string imagem = enderecoDados(tipoImagem.c_str(), ImagemDoArquivoSemMetadados(arquivoImagem));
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
        if (linha.find(kMarcaFundo) != std::string::npos && !trocaAtributo(linha, kMarcaFundo, fundo))
            throw Error("The card's page has no background");
        const bool ehImagem = linha.rfind(kMarcaImagem, 0) == 0;
        if (ehImagem && !trocaAtributo(linha, kMarcaImagem, imagem))
            throw Error("The card's page has no picture row");
        completa.push_back(std::move(linha));
        if (ehImagem && audio)
            completa.push_back(LinhaAudioCartao(*audio));
    }
    ajustaAJanela(completa);
    return completa;
}
