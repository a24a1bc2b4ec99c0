/*
 * Turns an internet card into a video with sound, a printed card into a picture, and pictures into
 * encoded bytes and files. DesenhoCartaoNet paints background, picture and text once as separate
 * layers, and quadro combines them for each frame. GravaVideoCartaoNet settles the duration and
 * renders the whole sound first, then feeds the video module one frame and its slice of sound at a
 * time. The output grows in a hidden file that takes the final name only after everything has
 * succeeded, so a failure or a cancellation leaves an existing video as it was.
 */
#include "compartilhar/compartilha.h"

#include "common/uteis.h"
#include "internet/listas.h"
#include "platform/base/cp1252.h"
#include "platform/base/dynlib.h"
#include "platform/drawing/fonts.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/pictures/picture.h"
#include "platform/sound/midiplayer.h"
#include "platform/storage/files.h"
#include "platform/storage/inifile.h"
#include "platform/video/gravadormp4.h"
#include "printed/escolhas.h"
#include "printed/previa.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFont>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The text's words broken into lines no wider than 'largura' in 'fonte'; a word wider than that
// alone is broken between its letters. The card's own line breaks stay.
QStringList QuebraLinhas(const QStringList& linhas, const QFontMetrics& medidas, int largura)
{
    QStringList saida;
    for (const QString& linha : linhas) {
        const QStringList palavras = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A line of nothing but blanks still yields an empty line, so the spacing between verses
        // stays. Elsewhere, runs of blanks shrink to one.
        if (palavras.isEmpty()) {
            saida.push_back(QString());
            continue;
        }
        QString atual;
        for (QString palavra : palavras) {
            const QString junto = atual.isEmpty() ? palavra : atual + QLatin1Char(' ') + palavra;
            if (medidas.horizontalAdvance(junto) <= largura) {
                atual = junto;
                continue;
            }
            if (!atual.isEmpty())
                saida.push_back(atual);
            atual.clear();
            while (medidas.horizontalAdvance(palavra) > largura && palavra.size() > 1) {
                // Starting at one letter makes each turn consume something, even when a single
                // letter is wider than the line. If four letters fit, "estrelinha" gives "estr"
                // and "elin", and "ha" stays open for the words that follow.
                int cabe = 1;
                while (cabe < palavra.size() && medidas.horizontalAdvance(palavra.left(cabe + 1)) <= largura)
                    ++cabe;
                saida.push_back(palavra.left(cabe));
                palavra = palavra.mid(cabe);
            }
            atual = palavra;
        }
        saida.push_back(atual);
    }
    return saida;
}

QFont FonteDoTexto(int pixels)
{
    // The card page writes its text in bold Arial (or the face with its measures).
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    fonte.setPixelSize(pixels);
    return fonte;
}

std::string Aspas(const std::filesystem::path& arquivo)
{
    // The full path in quotes, for use in messages.
    return "\"" + std::filesystem::absolute(arquivo).string() + "\"";
}

} // namespace

DesenhoCartaoNet::DesenhoCartaoNet(const CartaoNet& cartao, int largura)
{
    const std::vector<std::string> imagens = ListaImagens();
    // The negative test comes before the cast, which would turn -1 into a huge position.
    if (cartao.imagem < 0 || static_cast<std::size_t>(cartao.imagem) >= imagens.size())
        throw Error("Nenhuma imagem do cartão está selecionada");
    Picture figura;
    figura.loadFromFile(ArquivoImagem(imagens[static_cast<std::size_t>(cartao.imagem)]));

    // Clearing the lowest bit makes both sides even. A width of 1080 gives a height of 1350 and a
    // margin of 64; 541 gives 540 by 674.
    const int L = largura & ~1;
    const int A = (L * 5 / 4) & ~1;
    const int margem = L * 6 / 100;

    // The background: the page's tile, at twice its size, as a phone shows the page.
    base = QImage(L, A, QImage::Format_RGB32);
    base.fill(Qt::white);
    {
        ImageCanvas canvas(base);
        Picture fundo;
        try {
            fundo.loadFromFile(ArquivoPrograma("site\\fundo.jpg"));
        } catch (const Error&) {
            // Without the site's tile the card stands on white.
        }
        // A tile without width or height would leave the loops below with a step of zero, and they
        // would never end.
        if (!fundo.empty() && fundo.size().width() > 0 && fundo.size().height() > 0) {
            // Whole factors only: 1080 gives 2 and 720 gives 1. Below 540 the division gives 0,
            // which is raised to 1 to keep the steps positive.
            const int escala = std::max(1, L / 540);
            const int tw = fundo.size().width() * escala;
            const int th = fundo.size().height() * escala;
            canvas.setSmoothPictures(true);
            for (int y = 0; y < A; y += th)
                for (int x = 0; x < L; x += tw)
                    canvas.stretchDraw(Rect{x, y, x + tw, y + th}, fundo);
        }
    }

    // The picture, as large as the width and 58 % of the height allow, centred at the top.
    const QSize natural = figura.size().isEmpty() ? QSize(4, 3) : figura.size();
    const QSize cabe = natural.scaled(L - 2 * margem, A * 58 / 100, Qt::KeepAspectRatio);
    lugarImagem = QRect((L - cabe.width()) / 2, margem, cabe.width(), cabe.height());
    // The picture is rendered once at the size needed for the strongest zoom. Later frames then
    // only shrink it or cut from it, and never have to enlarge it.
    const QSize maior(static_cast<int>(std::ceil(cabe.width() * ZoomFinalVideo)),
                      static_cast<int>(std::ceil(cabe.height() * ZoomFinalVideo)));
    imagemMaior = QImage(maior, QImage::Format_RGB32);
    imagemMaior.fill(Qt::white);
    {
        ImageCanvas canvas(imagemMaior);
        canvas.setSmoothPictures(true);
        canvas.painter().setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.stretchDraw(Rect{0, 0, maior.width(), maior.height()}, figura);
    }

    // The text below it, centred, in the largest size at which it fits.
    lugarTexto = QRect(margem, lugarImagem.bottom() + 1 + margem / 2, L - 2 * margem, 0);
    lugarTexto.setBottom(A - margem);
    QStringList linhas;
    for (const std::string& linha : cartao.texto)
        linhas.push_back(fromCp1252(linha));
    // Blank lines at the end would count in the height, making the letters smaller and pushing the
    // text above the middle. Those between lines of text are kept.
    while (!linhas.isEmpty() && linhas.back().trimmed().isEmpty())
        linhas.pop_back();
    QStringList quebradas;
    int pixels = std::max(8, L * 7 / 100);
    // Starts at 7 % of the width (75 pixels for 1080) and breaks the lines anew at each size,
    // since smaller letters put more words on a line. It stops at 6 pixels even when the text is
    // still too tall, so the loop is bounded; 'quebradas' then holds the lines for the chosen
    // size.
    for (;; --pixels) {
        const QFontMetrics medidas(FonteDoTexto(pixels));
        quebradas = QuebraLinhas(linhas, medidas, lugarTexto.width());
        if (pixels <= 6 || static_cast<int>(quebradas.size()) * medidas.lineSpacing() <= lugarTexto.height())
            break;
    }
    pixelsFonte = pixels;
    // The layer is as large as the frame, so the text is placed in frame coordinates and quadro
    // can copy the same rectangle from it. Its transparent ground lets the background show through
    // at any opacity.
    camadaTexto = QImage(L, A, QImage::Format_ARGB32_Premultiplied);
    camadaTexto.fill(Qt::transparent);
    {
        QPainter p(&camadaTexto);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(FonteDoTexto(pixels));
        p.setPen(colorFromRgb(cartao.corTexto));
        const QFontMetrics medidas(p.font());
        const int altura = static_cast<int>(quebradas.size()) * medidas.lineSpacing();
        int y = lugarTexto.top() + std::max(0, (lugarTexto.height() - altura) / 2);
        for (const QString& linha : quebradas) {
            p.drawText(QRect(lugarTexto.left(), y, lugarTexto.width(), medidas.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop,
                       linha);
            y += medidas.lineSpacing();
        }
    }
}

QImage DesenhoCartaoNet::quadro(double zoom, double opacidadeTexto) const
{
    // Each frame starts from its own copy, so the layers stay untouched and frames can be drawn in
    // any order.
    QImage imagem = base.copy();
    {
        ImageCanvas canvas(imagem);
        QPainter& p = canvas.painter();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The part of the enlarged picture that the place shows at this zoom, about its centre.
        const double z = std::clamp(zoom, 1.0, ZoomFinalVideo);
        // The place on the frame is fixed and only the source rectangle shrinks. At zoom 1 the
        // whole enlarged picture is squeezed into the place; at ZoomFinalVideo the centre piece
        // has about the place's own size.
        const double w = imagemMaior.width() / z;
        const double h = imagemMaior.height() / z;
        const QRectF origem((imagemMaior.width() - w) / 2, (imagemMaior.height() - h) / 2, w, h);
        p.drawImage(QRectF(lugarImagem), imagemMaior, origem);
        if (opacidadeTexto > 0) {
            p.setOpacity(std::min(1.0, opacidadeTexto));
            p.drawImage(lugarTexto.topLeft(), camadaTexto, lugarTexto);
        }
    }
    return imagem;
}

double ZoomNoInstante(double segundos, double duracao)
{
    if (duracao <= 0)
        return 1;
    // Grows evenly with time: halfway through, the zoom is midway between 1 and ZoomFinalVideo.
    // Instants outside the video get the nearest end.
    return 1 + (ZoomFinalVideo - 1) * std::clamp(segundos / duracao, 0.0, 1.0);
}

double OpacidadeTextoNoInstante(double segundos)
{
    // Hidden during the first second, then fading in over the next: 1.25 s gives 0.25, and from 2
    // s on the text is fully opaque.
    return std::clamp(segundos - 1, 0.0, 1.0);
}

QImage QuadroDoVideo(const DesenhoCartaoNet& desenho, int indice, int total)
{
    // A frame shows the instant at which it begins. Of 300 frames the last has index 299, so its
    // zoom is 299/300 of the way to the final one.
    const double t = static_cast<double>(indice) / QuadrosPorSegundoVideo;
    const double duracao = static_cast<double>(total) / QuadrosPorSegundoVideo;
    return desenho.quadro(ZoomNoInstante(t, duracao), OpacidadeTextoNoInstante(t));
}

namespace {

// The melody file of the card, or nothing for "Nenhuma" (or a position outside the list).
std::filesystem::path MelodiaDoCartao(const CartaoNet& cartao)
{
    const std::vector<std::string> musicas = ListaMusicas();
    // Position 0 is the entry for no melody, so it is refused along with the negative ones.
    if (cartao.musica <= 0 || static_cast<std::size_t>(cartao.musica) >= musicas.size())
        return {};
    return ArquivoMusica(musicas[static_cast<std::size_t>(cartao.musica)]);
}

} // namespace

long long DuracaoVideoMs(const CartaoNet& cartao, double segundosPedidos)
{
    // Zero asks for a duration taken from the melody. Any other value must lie within the range,
    // and the negated test also refuses NaN, for which both comparisons are false.
    if (segundosPedidos != 0) {
        if (!(segundosPedidos >= 10 && segundosPedidos <= 60))
            throw Error("O vídeo tem de 10 a 60 segundos");
        return std::llround(segundosPedidos * 1000);
    }
    const std::filesystem::path melodia = MelodiaDoCartao(cartao);
    if (melodia.empty())
        return DuracaoMinimaVideoMs;
    const auto player = MidiPlayer::inMemory(TaxaAudioVideo);
    player->fileName = melodia;
    player->open();
    // A melody shorter than the minimum still gets the minimum; SomDoVideo fills the difference by
    // looping.
    return std::clamp(player->length(), DuracaoMinimaVideoMs, DuracaoMaximaVideoMs);
}

std::vector<std::int16_t> SomDoVideo(const CartaoNet& cartao, long long duracaoMs)
{
    // The sound has two interleaved samples per sound frame, so frame q occupies positions 2q and
    // 2q + 1. Without a melody the zeros are returned as silence.
    const std::size_t quadros = static_cast<std::size_t>(duracaoMs * TaxaAudioVideo / 1000);
    std::vector<std::int16_t> som(2 * quadros, 0);
    const std::filesystem::path melodia = MelodiaDoCartao(cartao);
    if (melodia.empty())
        return som;
    const auto player = MidiPlayer::inMemory(TaxaAudioVideo);
    player->fileName = melodia;
    player->setLooping(true);
    player->open();
    player->play();
    som = player->pull(static_cast<int>(quadros));
    // Brings the buffer to exactly the promised length, with silence if fewer samples came; the
    // video loop cuts its slices from that length.
    som.resize(2 * quadros, 0);
    // The sound fades out over the last second and a half.
    const std::size_t queda = std::min<std::size_t>(quadros, TaxaAudioVideo * 3 / 2);
    for (std::size_t i = 0; i < queda; ++i) {
        const std::size_t q = quadros - queda + i;
        const double ganho = static_cast<double>(queda - i) / static_cast<double>(queda);
        for (int c = 0; c < 2; ++c)
            som[2 * q + c] = static_cast<std::int16_t>(std::lround(som[2 * q + c] * ganho));
    }
    return som;
}

namespace {

// The video module beside the executables, opened at the first video.
EntradaModuloVideo EntradaVideo()
{
    const std::filesystem::path pasta = PastaExecutavel();
    // This text begins in lower case and has no full stop because GravaVideoCartaoNet puts it
    // after a colon in its own message.
    if (pasta.empty())
        throw Error("a pasta do programa, onde fica o módulo de vídeo, não foi encontrada");
    const std::string caminho = (pasta / kModuloVideo).string();
    // Static, so the library stays loaded while the returned function and the objects it creates
    // are in use. If opening throws, the variable remains uninitialised and the next video tries
    // again.
    static const DynamicLibrary modulo(caminho.c_str(), "lumiral");
    return modulo.function<EntradaModuloVideo>(kEntradaModuloVideo);
}

// The hidden file the video is made in, beside its final name; removed unless it was renamed.
class ArquivoParcial {
public:
    // "natal.mp4" is made in ".natal.mp4.parcial". Being in the same folder keeps both names on
    // one file system, which rename needs to replace the target in a single step.
    explicit ArquivoParcial(const std::filesystem::path& saida)
        : caminho(saida.parent_path() / ("." + saida.filename().string() + ".parcial"))
    {
    }
    ~ArquivoParcial()
    {
        if (!entregue) {
            // Runs while an exception may be passing through, so a failed removal must not throw
            // another one.
            std::error_code ec;
            std::filesystem::remove(caminho, ec);
        }
    }
    ArquivoParcial(const ArquivoParcial&) = delete;
    ArquivoParcial& operator=(const ArquivoParcial&) = delete;

    // Syncs the file to the disk and gives it the final name at once; returns errno or 0.
    int entrega(const std::filesystem::path& saida)
    {
        const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        // errno is saved here because close may change it. The contents are synced before the
        // rename; otherwise a crash could leave the final name on an incomplete file.
        const int sync = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (sync != 0)
            return sync;
        if (::rename(caminho.c_str(), saida.c_str()) != 0)
            return errno;
        entregue = true;
        // Syncing the folder makes the new name itself last through a crash. The video is already
        // in place by now, so a failure here is not reported.
        const int pasta = ::open(saida.parent_path().empty() ? "." : saida.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (pasta >= 0) {
            ::fsync(pasta);
            ::close(pasta);
        }
        return 0;
    }

    std::filesystem::path caminho;

private:
    bool entregue = false;
};

std::string MotivoErrno(int erro)
{
    // Each reason is a fragment without a full stop, to fit the sentence that the caller's 'falha'
    // builds.
    if (erro == ENOSPC || erro == EDQUOT)
        return "o disco está cheio";
    if (erro == EACCES || erro == EPERM || erro == EROFS)
        return "a pasta não permite gravar";
    if (erro == ENOENT || erro == ENOTDIR)
        return "a pasta não existe";
    return std::strerror(erro);
}

} // namespace

void GravaVideoCartaoNet(const CartaoNet& cartao, const std::filesystem::path& saida, const OpcoesVideo& opcoes,
                         const ProgressoVideo& progresso)
{
    if (opcoes.largura < 240 || opcoes.largura > 1080)
        throw Error("O vídeo tem de 240 a 1080 pixels de largura");
    const std::filesystem::path destino = std::filesystem::absolute(saida);
    // Builds the error without throwing it, so each use needs its own throw.
    const auto falha = [&](const std::string& motivo) {
        return Error("Não foi possível gravar o vídeo " + Aspas(destino) + ": " + motivo + ".");
    };
    std::error_code ec;
    if (std::filesystem::is_directory(destino, ec))
        throw falha("é uma pasta");

    // Drawing, duration and sound come before the hidden file and outside the try block, so their
    // errors reach the caller in their own words and nothing has been written yet.
    const DesenhoCartaoNet desenho(cartao, opcoes.largura);
    const long long duracao = DuracaoVideoMs(cartao, opcoes.segundos);
    // Rounded down to whole frames: at 30 a second, 12345 ms gives 370.
    const int total = static_cast<int>(duracao * QuadrosPorSegundoVideo / 1000);
    const std::vector<std::int16_t> som = SomDoVideo(cartao, duracao);

    FormatoMp4 formato;
    formato.largura = desenho.tamanho().width();
    formato.altura = desenho.tamanho().height();
    formato.quadrosPorSegundo = QuadrosPorSegundoVideo;
    formato.taxaAudio = TaxaAudioVideo;

    ArquivoParcial parcial(destino);
    try {
        // The writer lives inside the try block, so it is destroyed before the file is synced and
        // renamed.
        const std::unique_ptr<GravadorMp4> gravador(EntradaVideo()(parcial.caminho.c_str(), formato));
        const std::size_t quadrosSom = som.size() / 2;
        for (int i = 0; i < total; ++i) {
            const QImage q = QuadroDoVideo(desenho, i, total);
            gravador->quadro(q.constBits(), static_cast<int>(q.bytesPerLine()));
            // The sound of this frame's thirtieth of a second; the last frame takes what is left.
            const std::size_t de = quadrosSom * static_cast<std::size_t>(i) / static_cast<std::size_t>(total);
            const std::size_t ate = quadrosSom * static_cast<std::size_t>(i + 1) / static_cast<std::size_t>(total);
            gravador->audio(som.data() + 2 * de, static_cast<int>(ate - de));
            // The callback may be empty. It hears of each frame once written, counted from 1, and
            // answering false stops the work.
            if (progresso && !progresso(i + 1, total))
                throw VideoCancelado("A gravação do vídeo " + Aspas(destino) + " foi cancelada; nenhum arquivo foi gravado.");
        }
        gravador->termina();
    } catch (const VideoCancelado&) {
        throw;
    } catch (const std::exception& e) {
        throw falha(e.what());
    }
    if (const int erro = parcial.entrega(destino))
        throw falha(MotivoErrno(erro));
}

QImage ImagemCartaoImpresso(const IniFile& cartao, bool aberto, int ladoMaior)
{
    const QStringList fontes = ListaFontes(screenFontNames());
    // The preview's page is 265 × 334 logical pixels.
    constexpr int L = 265;
    constexpr int A = 334;
    if (!aberto) {
        // The cover is taller than wide, so the requested side is its height: 668 gives a ratio of
        // 2.
        QImage capa = PreviewDaPagina(cartao, 0, fontes, static_cast<qreal>(ladoMaior) / A);
        capa.setDevicePixelRatio(1);
        return capa;
    }
    // Open, the two pages make the width the longer side: 1060 over 530 gives a ratio of 2, and
    // each page is about 530 by 668.
    const qreal razao = static_cast<qreal>(ladoMaior) / (2 * L);
    QImage verso = PreviewDaPagina(cartao, 2, fontes, razao);
    QImage texto = PreviewDaPagina(cartao, 1, fontes, razao);
    // Otherwise the painter would honour the ratio and draw a page with ratio 2 at half its size.
    verso.setDevicePixelRatio(1);
    texto.setDevicePixelRatio(1);
    QImage aberta(verso.width() + texto.width(), std::max(verso.height(), texto.height()), QImage::Format_RGB32);
    aberta.fill(Qt::white);
    QPainter p(&aberta);
    p.drawImage(0, 0, verso);
    p.drawImage(verso.width(), 0, texto);
    // The fold, a thin grey line as the light shows it on an open card.
    p.setPen(QColor(0xC8, 0xC8, 0xC8));
    // Drawn after the pages, over the first column of the right one, so that neither covers it.
    p.drawLine(verso.width(), 0, verso.width(), aberta.height() - 1);
    return aberta;
}

std::string BytesDaImagem(const QImage& imagem, std::string_view extensao)
{
    std::string ext(extensao);
    // The extension comes without its dot and in either case, so "JPG" is accepted. tolower is
    // undefined for negative values, hence the unsigned parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool png = ext == "png";
    if (!png && ext != "jpg" && ext != "jpeg")
        throw Error("Uma imagem se grava em .jpg ou .png, não em ." + ext);
    QImage saida = imagem.convertToFormat(QImage::Format_RGB32);
    // Labels the pixels as sRGB without converting them.
    saida.setColorSpace(QColorSpace::SRgb);
    saida.setDevicePixelRatio(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, png ? "png" : "jpeg");
    if (!png)
        escritor.setQuality(90);
    if (!escritor.write(saida))
        throw Error("A imagem não pôde ser codificada: " + escritor.errorString().toStdString());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void GravaImagemCompartilhada(const QImage& imagem, const std::filesystem::path& saida)
{
    const std::string extensao = saida.extension().string();
    // The dot is cut off only when there is an extension, since substr(1) on an empty string
    // throws. Encoding stays outside the try block, so a refused format is not reported as a
    // folder or disk problem.
    const std::string bytes = BytesDaImagem(imagem, extensao.empty() ? extensao : extensao.substr(1));
    try {
        writeFileAtomically(saida, bytes);
    } catch (const Error&) {
        const std::filesystem::path pasta = std::filesystem::absolute(saida).parent_path();
        std::error_code ec;
        // The general reason stands unless a check finds a more exact one: a missing folder first,
        // then permission, then free space below the size of the bytes plus 4096.
        std::string motivo = "a pasta não permite gravar ou o disco está cheio";
        if (!std::filesystem::is_directory(pasta, ec))
            motivo = "a pasta não existe";
        else if (::access(pasta.c_str(), W_OK) != 0)
            motivo = "a pasta não permite gravar";
        else if (const auto espaco = std::filesystem::space(pasta, ec); !ec && espaco.available < bytes.size() + 4096)
            motivo = "o disco está cheio";
        throw Error("Não foi possível gravar a imagem " + Aspas(saida) + ": " + motivo + ".");
    }
}

std::string NomeArquivoCompartilhado(const std::vector<std::string>& linhas, std::string_view extensao)
{
    QString nome;
    for (const std::string& linha : linhas) {
        QString texto = fromCp1252(linha);
        QString limpo;
        for (const QChar c : texto) {
            // Letters, digits, blanks, hyphens and commas stay; anything else a file name or an
            // app may refuse ("/", ":", "?", "*", quotes…) becomes a blank.
            if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(','))
                limpo.push_back(c);
            else
                limpo.push_back(QLatin1Char(' '));
        }
        // Runs of blanks become one, then loose signs at both ends go: "- Feliz Natal! -" ends as
        // "Feliz Natal". A line with nothing left is passed over, and the first usable one gives
        // the name.
        limpo = limpo.simplified();
        while (limpo.endsWith(QLatin1Char(',')) || limpo.endsWith(QLatin1Char('-')) || limpo.endsWith(QLatin1Char(' ')))
            limpo.chop(1);
        while (limpo.startsWith(QLatin1Char('-')) || limpo.startsWith(QLatin1Char(',')) || limpo.startsWith(QLatin1Char(' ')))
            limpo.remove(0, 1);
        if (!limpo.isEmpty()) {
            nome = limpo;
            break;
        }
    }
    if (nome.size() > 60) {
        nome.truncate(60);
        // Cuts at the last blank to keep whole words, unless that would leave 20 characters or
        // fewer: a blank at 57 shortens the name to 57, one at 12 leaves all 60.
        const int espaco = static_cast<int>(nome.lastIndexOf(QLatin1Char(' ')));
        if (espaco > 20)
            nome.truncate(espaco);
        nome = nome.trimmed();
    }
    if (nome.isEmpty())
        nome = QString::fromUtf8("Cartão de Natal");
    return nome.toStdString() + "." + std::string(extensao);
}
