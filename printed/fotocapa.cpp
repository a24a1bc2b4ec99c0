/*
 * Stores, finds, decodes and draws the cover photo. CopiaFotoParaPrograma puts a picked file into
 * the photo folder and returns its key; ArquivoDaFoto turns that key back into a path, and
 * LeFotoPara decodes the file at about the size it will be drawn. DesenhaFoto then places the
 * reduced image with PosicionaFoto, which works from proportions and so takes an image of any
 * size. FotoDaPrevia joins lookup and decoding behind a cache of one photo that also remembers the
 * last failure.
 */
#include "printed/fotocapa.h"

#include "common/uteis.h"
#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "platform/pictures/photo.h"

#include <QByteArray>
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
        // The smaller scale lets both sides fit: 4000 × 3000 in 200 × 200 gives 0.05, so 200 × 150
        // placed 25 below the top. The clamps keep a very thin picture at least one pixel wide.
        const double s = std::min(r.width() / iw, r.height() / ih);
        const int w = std::clamp(static_cast<int>(std::lround(iw * s)), 1, r.width());
        const int h = std::clamp(static_cast<int>(std::lround(ih * s)), 1, r.height());
        const int x = r.left + (r.width() - w) / 2;
        const int y = r.top + (r.height() - h) / 2;
        return {{0, 0, imagem.width(), imagem.height()}, {x, y, x + w, y + h}};
    }
    // The larger scale covers both sides, and dividing by it gives the part of the picture to
    // take: 4000 × 3000 in 200 × 200 takes 3000 × 3000 starting at x = 500.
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
    // Rounding up keeps the decoded photo from falling short of the rectangle; the small
    // subtraction stops a floating-point excess over a whole number from adding a pixel.
    return {std::max(1, static_cast<int>(std::ceil(pw * s - 1e-9))), std::max(1, static_cast<int>(std::ceil(ph * s - 1e-9)))};
}

QSize TamanhoDaFoto(std::string_view bytes, const std::string& nome)
{
    return photoSize(bytes, nome);
}

QImage LeFotoPara(const std::filesystem::path& arquivo, const Rect& r, int ajuste)
{
    const std::string nome = std::filesystem::absolute(arquivo).string();
    const std::string bytes = readFile(arquivo);
    const QSize alvo = TamanhoDesenhado(photoSize(bytes, nome), r, ajuste, true);
    return decodePhoto(bytes, alvo, nome);
}

std::filesystem::path ArquivoDaFoto(std::string_view foto)
{
    const QString nome = fromCp1252(foto);
    // Only the part after the last separator of either kind counts, so "fotos/praia.jpg" gives
    // "praia.jpg". With no separator both searches return -1 and the whole name is kept.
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
        // symlink_status does not follow links, so a link whose target is gone still counts as a
        // taken name. If another photo holds "praia.jpg", the next name tried is "praia (2).jpg".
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
    // tamanho stays -1 when the file's size cannot be read, which below means that the photo was
    // not found.
    Chave nova{std::string(foto), r.width(), r.height(), ajuste};
    std::error_code ec;
    const auto tamanho = std::filesystem::file_size(arquivo, ec);
    if (!ec) {
        nova.tamanho = static_cast<long long>(tamanho);
        nova.modificado = std::filesystem::last_write_time(arquivo, ec).time_since_epoch().count();
    }
    // The pointer leads to the member itself, so its contents change with the next decoding or
    // Esquece.
    if (chave && *chave == nova)
        return &imagem;
    // A photo that failed is told about once, whatever fit or size it is asked for next, until
    // its file changes.
    const Chave arquivoFalho{nova.foto, 0, 0, 0, nova.tamanho, nova.modificado};
    if (falha && *falha == arquivoFalho)
        return nullptr;
    // The old key goes before decoding starts, so a failure cannot leave it paired with an emptied
    // image.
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
    // Clearing falha as well lets a photo that already failed be tried, and reported, again.
    chave.reset();
    falha.reset();
    imagem = QImage();
}
