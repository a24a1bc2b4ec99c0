#include "printed/fotocapa.h"

#include "common/uteis.h"
#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "platform/pictures/jpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>
#include <system_error>

PosicaoFoto PosicionaFoto(QSize imagem, const Rect& r, int ajuste)
{
    if (imagem.isEmpty() || r.width() <= 0 || r.height() <= 0)
        return {};
    const double iw = imagem.width(), ih = imagem.height();
    if (ajuste == Ajustar) {
        const double s = std::min(r.width() / iw, r.height() / ih);
        const int w = std::clamp(static_cast<int>(std::lround(iw * s)), 1, r.width());
        const int h = std::clamp(static_cast<int>(std::lround(ih * s)), 1, r.height());
        const int x = r.left + (r.width() - w) / 2;
        const int y = r.top + (r.height() - h) / 2;
        return {{0, 0, imagem.width(), imagem.height()}, {x, y, x + w, y + h}};
    }
    const double s = std::max(r.width() / iw, r.height() / ih);
    const int w = std::clamp(static_cast<int>(std::lround(r.width() / s)), 1, imagem.width());
    const int h = std::clamp(static_cast<int>(std::lround(r.height() / s)), 1, imagem.height());
    const int x = (imagem.width() - w) / 2;
    const int y = (imagem.height() - h) / 2;
    return {{x, y, x + w, y + h}, r};
}

QSize TamanhoDesenhado(QSize propria, const Rect& r, int ajuste, bool limitaAPropria)
{
    if (propria.isEmpty() || r.width() <= 0 || r.height() <= 0)
        return {1, 1};
    const double pw = propria.width(), ph = propria.height();
    double s = ajuste == Ajustar ? std::min(r.width() / pw, r.height() / ph) : std::max(r.width() / pw, r.height() / ph);
    if (limitaAPropria)
        s = std::min(s, 1.0);
    return {std::max(1, static_cast<int>(std::ceil(pw * s - 1e-9))), std::max(1, static_cast<int>(std::ceil(ph * s - 1e-9)))};
}

namespace {

std::string NaoLida(const std::string& nome, const char* motivo)
{
    return "Não foi possível ler a foto " + nome + ": " + motivo;
}

// Width and height from the first frame header, and the EXIF orientation, walking the segments
// before the image data; every length checked against the bytes.
std::optional<QSize> TamanhoJpeg(std::string_view b)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    int orientacao = 1;
    bool exif = false;
    std::size_t pos = 2;
    while (pos + 4 <= b.size() && byte(pos) == 0xFF) {
        const unsigned marca = byte(pos + 1);
        if (marca == 0xFF) {   // fill byte
            ++pos;
            continue;
        }
        const std::size_t comprimento = (byte(pos + 2) << 8) | byte(pos + 3);
        if (comprimento < 2 || pos + 2 + comprimento > b.size() || marca == 0xDA)
            return std::nullopt;
        const std::string_view dados = b.substr(pos + 4, comprimento - 2);
        if (marca == 0xE1 && !exif && dados.substr(0, 6) == std::string_view("Exif\0\0", 6)) {
            exif = true;
            orientacao = exifOrientation(dados);
        }
        const bool quadro = marca >= 0xC0 && marca <= 0xCF && marca != 0xC4 && marca != 0xC8 && marca != 0xCC;
        if (quadro) {
            if (dados.size() < 5)
                return std::nullopt;
            const auto u = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(dados[i])); };
            const int altura = (u(1) << 8) | u(2);
            const int largura = (u(3) << 8) | u(4);
            if (largura == 0 || altura == 0)
                return std::nullopt;
            return orientacao >= 5 ? QSize(altura, largura) : QSize(largura, altura);
        }
        pos += 2 + comprimento;
    }
    return std::nullopt;
}

QImageReader* LeitorQt(QBuffer& buffer)
{
    buffer.open(QIODevice::ReadOnly);
    auto* leitor = new QImageReader(&buffer);
    leitor->setAutoTransform(true);
    return leitor;
}

} // namespace

QSize TamanhoDaFoto(std::string_view bytes, const std::string& nome)
{
    if (looksLikeJpeg(bytes)) {
        if (const auto tamanho = TamanhoJpeg(bytes))
            return *tamanho;
        throw Error(NaoLida(nome, "o arquivo está danificado ou incompleto"));
    }
    QByteArray dados(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&dados);
    std::unique_ptr<QImageReader> leitor(LeitorQt(buffer));
    QSize tamanho = leitor->size();
    if (!tamanho.isValid() || tamanho.isEmpty())
        throw Error(NaoLida(nome, "não é uma foto JPEG nem PNG"));
    if (leitor->transformation() & QImageIOHandler::TransformationRotate90)
        tamanho.transpose();
    return tamanho;
}

QImage LeFotoPara(const std::filesystem::path& arquivo, const Rect& r, int ajuste)
{
    const std::string nome = std::filesystem::absolute(arquivo).string();
    const std::string bytes = readFile(arquivo);
    const QSize propria = TamanhoDaFoto(bytes, nome);
    if (static_cast<long long>(propria.width()) * propria.height() > kMaxJpegPixels)
        throw Error(NaoLida(nome, "a foto é grande demais"));
    const QSize alvo = TamanhoDesenhado(propria, r, ajuste, true);
    if (looksLikeJpeg(bytes)) {
        JpegImage jpeg = decodeJpeg(bytes, alvo == propria ? QSize() : alvo, nome);
        // A photo cut short would be printed grey where it ends.
        if (jpeg.damaged)
            throw Error(NaoLida(nome, "o arquivo está danificado ou incompleto"));
        return std::move(jpeg.image);
    }
    QByteArray dados(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&dados);
    std::unique_ptr<QImageReader> leitor(LeitorQt(buffer));
    // The reader scales before turning: its scaled size is the stored one.
    const bool gira = leitor->transformation() & QImageIOHandler::TransformationRotate90;
    if (alvo != propria)
        leitor->setScaledSize(gira ? alvo.transposed() : alvo);
    QImage imagem = leitor->read();
    if (imagem.isNull())
        throw Error(NaoLida(nome, "o arquivo está danificado ou incompleto"));
    return imagem;
}

std::filesystem::path ArquivoDaFoto(std::string_view foto)
{
    const QString nome = fromCp1252(foto);
    const QString soNome = nome.mid(std::max(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\')) + 1);
    return resolveRelative(ArquivoPrograma(PastaFotos), soNome.toStdString());
}

void DesenhaFoto(Canvas& canvas, const Rect& r, const QImage& foto, int ajuste)
{
    canvas.setBrushColor(0xFFFFFF);
    canvas.fillRect(r);
    const PosicaoFoto posicao = PosicionaFoto(foto.size(), r, ajuste);
    if (posicao.destino.width() > 0 && posicao.destino.height() > 0)
        canvas.copyRect(posicao.destino, foto, posicao.origem);
}

std::string CopiaFotoParaPrograma(const std::filesystem::path& origem)
{
    const std::string bytes = readFile(origem);
    const QString nomeOriginal = QString::fromStdString(origem.filename().string());
    // The key holds Windows-1252: a name it cannot carry would not be found again.
    if (fromCp1252(toCp1252(nomeOriginal)) != nomeOriginal)
        throw Error("Não foi possível usar a foto " + std::filesystem::absolute(origem).string() +
                    ": o nome do arquivo tem letras que um cartão não guarda; dê outro nome à foto");
    const std::filesystem::path pasta = ArquivoPrograma(PastaFotos);
    std::filesystem::create_directories(pasta);
    const std::string base = origem.stem().string(), extensao = origem.extension().string();
    std::string nome = base + extensao;
    for (int n = 2;; ++n) {
        std::error_code ec;
        const std::filesystem::path existente = resolveRelative(pasta, nome);
        if (!std::filesystem::exists(std::filesystem::symlink_status(existente, ec)))
            break;
        if (std::filesystem::is_regular_file(existente, ec) && readFileIfExists(existente) == bytes)
            return toCp1252(QString::fromStdString(std::string(PastaFotos) + "/" + nome));
        nome = base + " (" + std::to_string(n) + ")" + extensao;
    }
    writeFileAtomically(pasta / nome, bytes);
    return toCp1252(QString::fromStdString(std::string(PastaFotos) + "/" + nome));
}

const QImage* FotoDaPrevia::Foto(std::string_view foto, const Rect& r, int ajuste)
{
    const std::filesystem::path arquivo = ArquivoDaFoto(foto);
    Chave nova{std::string(foto), r.width(), r.height(), ajuste};
    std::error_code ec;
    const auto tamanho = std::filesystem::file_size(arquivo, ec);
    if (!ec) {
        nova.tamanho = static_cast<long long>(tamanho);
        nova.modificado = std::filesystem::last_write_time(arquivo, ec).time_since_epoch().count();
    }
    if (chave && *chave == nova)
        return &imagem;
    // A photo that failed is told about once, whatever fit or size it is asked for next, until
    // its file changes.
    const Chave arquivoFalho{nova.foto, 0, 0, 0, nova.tamanho, nova.modificado};
    if (falha && *falha == arquivoFalho)
        return nullptr;
    chave.reset();
    imagem = QImage();
    try {
        if (nova.tamanho < 0)
            throw Error("A foto da capa não foi encontrada: " + std::filesystem::absolute(arquivo).string());
        imagem = LeFotoPara(arquivo, r, ajuste);
    } catch (...) {
        falha = arquivoFalho;
        throw;
    }
    falha.reset();
    chave = nova;
    return &imagem;
}

void FotoDaPrevia::Esquece()
{
    chave.reset();
    falha.reset();
    imagem = QImage();
}
