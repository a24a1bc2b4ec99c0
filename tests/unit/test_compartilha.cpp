/*
 * Produces videos and pictures from cards and judges the finished files from outside, with ffprobe
 * and ffmpeg for the videos and with Qt and byte searches for the pictures. The fixture builds a
 * small program folder, points the lists at it and redirects the loading of the video module,
 * which TearDown undoes. Lossy coding alters exact values, so frames are compared by Psnr and
 * sound by CorrelacaoMaxima, against thresholds. The failure tests share one pattern: provoke the
 * error, compare its message, then look for leftovers in the output folder.
 */
#include "common/uteis.h"
#include "compartilhar/compartilha.h"
#include "platform/base/dynlib.h"
#include "platform/pictures/picture.h"
#include "platform/sound/midiplayer.h"
#include "platform/storage/inifile.h"
#include "platform/video/gravadormp4.h"
#include "printed/paginas.h"
#include "tests/support/testutil.h"

#include <QImage>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace fs = std::filesystem;

// Used both for filling the program folder and for rendering the reference sound, so the two are
// sure to be the same melody.
const char* const Melodia = "Joy to the World.mid";

// The stdout of a program run to its end; the test fails when it does not end well.
QByteArray Executa(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    // The wait is limited to two minutes and also fails when the program cannot be started. These
    // checks do not stop the test, so a caller may receive empty or partial output.
    EXPECT_TRUE(p.waitForFinished(120000)) << programa.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QJsonObject Sonda(const fs::path& video)
{
    // Output that is not valid JSON gives an empty object, and the callers' check on the number of
    // streams then fails.
    return QJsonDocument::fromJson(Executa("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams",
                                                       "-show_format", QString::fromStdString(video.string())}))
        .object();
}

// The decoded frame shown at 'segundos', as RGB.
QImage QuadroDecodificado(const fs::path& video, double segundos, QSize tamanho)
{
    // With -ss after the input, ffmpeg decodes from the beginning and discards frames up to the
    // wanted time. This is slower than seeking in the file but does not depend on where the key
    // frames lie.
    const QByteArray rgb = Executa("ffmpeg", {"-v", "error", "-i", QString::fromStdString(video.string()), "-ss",
                                              QString::number(segundos), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                                              "rgb24", "-"});
    EXPECT_EQ(rgb.size(), tamanho.width() * tamanho.height() * 3);
    // A short buffer must not be wrapped as an image, since reading its last rows would run past
    // the end. At 480 by 600 the frame takes 864000 bytes.
    if (rgb.size() != tamanho.width() * tamanho.height() * 3)
        return {};
    // The image at first borrows the memory of rgb, which is freed on return; copy() gives it its
    // own. The row length is passed because QImage otherwise expects rows aligned to 4 bytes.
    return QImage(reinterpret_cast<const uchar*>(rgb.constData()), tamanho.width(), tamanho.height(), tamanho.width() * 3,
                  QImage::Format_RGB888)
        .copy();
}

std::vector<int16_t> SomDecodificado(const fs::path& video)
{
    // Forces interleaved 16-bit stereo at 44100 Hz, the layout that the position arithmetic in the
    // tests relies on: second t starts at sample 2 * 44100 * t.
    const QByteArray pcm = Executa("ffmpeg", {"-v", "error", "-i", QString::fromStdString(video.string()), "-f", "s16le",
                                              "-ac", "2", "-ar", "44100", "-"});
    std::vector<int16_t> amostras(static_cast<std::size_t>(pcm.size()) / 2);
    std::memcpy(amostras.data(), pcm.constData(), amostras.size() * 2);
    return amostras;
}

// Gives the likeness of two images in decibels, higher being closer. A mean squared error of
// 65.025 yields 10 * log10(65025 / 65.025) = 30, the limit used for video frames. Images of
// different size score 0.
double Psnr(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size())
        return 0;
    double soma = 0;
    for (int j = 0; j < x.height(); ++j) {
        // Rows are fetched one by one because QImage may pad them at the end.
        const uchar* p = x.constScanLine(j);
        const uchar* q = y.constScanLine(j);
        for (int i = 0; i < x.width() * 3; ++i)
            soma += (p[i] - q[i]) * (p[i] - q[i]);
    }
    const double mse = soma / (x.width() * x.height() * 3.0);
    // Identical images would divide by zero, so they get the fixed score 99, which a later test
    // uses to recognise an exact match.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The highest normalised correlation of 'trecho' (mono, from 'inicio' in 'referencia') against
// 'sinal' at shifts of up to 'desvio' frames either way.
double CorrelacaoMaxima(const std::vector<int16_t>& referencia, const std::vector<int16_t>& sinal, std::size_t inicio,
                        std::size_t quadros, int desvio)
{
    // Averages the left and right samples of a frame. Positions past the end count as silence, so
    // a shifted window may overrun the signal.
    const auto mono = [](const std::vector<int16_t>& s, std::size_t i) {
        return 2 * i + 1 < s.size() ? (s[2 * i] + s[2 * i + 1]) / 2.0 : 0.0;
    };
    double energiaRef = 0;
    for (std::size_t i = 0; i < quadros; ++i)
        energiaRef += mono(referencia, inicio + i) * mono(referencia, inicio + i);
    double melhor = -1;
    // The work is the number of shifts times the window length: 4097 shifts over 3 s of 132300
    // frames make about 542 million steps for one call. Wider limits make the tests slower in
    // proportion.
    for (int d = -desvio; d <= desvio; d += 1) {
        double cruzado = 0;
        double energia = 0;
        for (std::size_t i = 0; i < quadros; ++i) {
            const double v = mono(sinal, static_cast<std::size_t>(static_cast<long>(inicio + i) + d));
            cruzado += mono(referencia, inicio + i) * v;
            energia += v * v;
        }
        // Dividing by both energies makes the score independent of volume. Silent windows are
        // skipped to avoid dividing by zero, and if none can be scored the result stays at -1.
        if (energia > 0 && energiaRef > 0)
            melhor = std::max(melhor, cruzado / std::sqrt(energia * energiaRef));
    }
    return melhor;
}

class Compartilha : public ::testing::Test {
protected:
    void SetUp() override
    {
        // copy_file does not create folders, so these must exist before the assets are copied.
        fs::create_directories(pasta / "netimg");
        fs::create_directories(pasta / "netmidi");
        fs::create_directories(pasta / "site");
        fs::copy_file(fs::path(LUMIRAL_ASSETS) / "netimg" / "Presentes.jpg", pasta / "netimg" / "Presentes.jpg");
        fs::copy_file(fs::path(LUMIRAL_ASSETS) / "netmidi" / Melodia, pasta / "netmidi" / Melodia);
        fs::copy_file(fs::path(LUMIRAL_ASSETS) / "site" / "fundo.jpg", pasta / "site" / "fundo.jpg");
        DefinePastaPrograma(pasta.path());
        // The video module lies beside the programs, not beside the tests.
        replaceLibraryForTests((PastaExecutavel() / kModuloVideo).string(), fs::path(LUMIRAL_BUILD_DIR) / kModuloVideo);
        cartao.texto = {"Feliz Natal!", "Paz e alegria a todos"};
        cartao.corTexto = 0x0000C0;
        // The folder has one picture, at position 0. Melody 0 is the entry for none, so 1 selects
        // the copied file.
        cartao.imagem = 0;
        cartao.musica = 1;
    }
    // The replacement is held outside the fixture object, so it has to be withdrawn explicitly or
    // it would reach tests that run later.
    void TearDown() override { replaceLibraryForTests((PastaExecutavel() / kModuloVideo).string(), ""); }

    TempDir pasta;
    // Kept apart from the program folder so that tests can count the entries here and notice any
    // leftover file.
    TempDir saida;
    CartaoNet cartao;
};

// [SECTION] The video

TEST_F(Compartilha, TheVideoShowsTheCanvasDrawingAndSoundsTheEditorsMelody)
{
    const fs::path video = saida / "Feliz Natal.mp4";
    OpcoesVideo opcoes;
    opcoes.largura = 480;
    GravaVideoCartaoNet(cartao, video, opcoes);
    const DesenhoCartaoNet desenho(cartao, 480);
    const long long duracao = DuracaoVideoMs(cartao, 0);
    // The video runs at 30 frames a second, so a length of 10000 ms means 300 frames.
    const int total = static_cast<int>(duracao * 30 / 1000);

    const QJsonObject sonda = Sonda(video);
    const QJsonArray fluxos = sonda["streams"].toArray();
    // The indexed checks below need both streams, hence an assertion that stops the test.
    ASSERT_EQ(fluxos.size(), 2);
    EXPECT_EQ(fluxos[0]["codec_name"].toString(), "h264");
    EXPECT_EQ(fluxos[0]["width"].toInt(), 480);
    EXPECT_EQ(fluxos[0]["height"].toInt(), 600);
    EXPECT_EQ(fluxos[1]["codec_name"].toString(), "aac");

    // At 3 s the picture has grown a little and the text is there in full.
    const QImage aos3 = QuadroDecodificado(video, 3.0, desenho.tamanho());
    // Frame 90 is the one shown at 3.0 s. It is drawn again by the same routine and compared with
    // the decoded picture.
    EXPECT_GE(Psnr(aos3, QuadroDoVideo(desenho, 90, total)), 30);
    // The comparison tells moments apart: the first frame has no text yet.
    EXPECT_LT(Psnr(aos3, QuadroDoVideo(desenho, 0, total)), 30);

    // The sound is the melody as render-midi plays it (before the fade at the end).
    const std::vector<int16_t> referencia = renderMelody(pasta / "netmidi" / Melodia, 44100);
    const std::vector<int16_t> som = SomDecodificado(video);
    // Guarantees 10 s of stereo sound, which also keeps the later cut of 5 s within the vector.
    ASSERT_GT(som.size(), 2u * 44100 * 10);
    EXPECT_GE(CorrelacaoMaxima(referencia, som, 2 * 44100, 3 * 44100, 2048), 0.9);
    // A second window 10 s further on would reveal a wrong speed. The permitted shift of 2048
    // frames is about 46 ms, enough for a fixed codec delay but not for a growing drift.
    EXPECT_GE(CorrelacaoMaxima(referencia, som, 12 * 44100, 3 * 44100, 2048), 0.9);
    // A part of the melody from elsewhere is not taken for it.
    const std::vector<int16_t> deslocado(som.begin() + 2 * 44100 * 5, som.end());
    EXPECT_LT(CorrelacaoMaxima(referencia, deslocado, 2 * 44100, 3 * 44100, 2048), 0.9);
}

TEST_F(Compartilha, WithoutAMelodyTheVideoLastsTenSecondsWithASilentSoundTrack)
{
    cartao.musica = 0;
    const fs::path video = saida / "silencio.mp4";
    OpcoesVideo opcoes;
    opcoes.largura = 240;
    GravaVideoCartaoNet(cartao, video, opcoes);
    const QJsonObject sonda = Sonda(video);
    const QJsonArray fluxos = sonda["streams"].toArray();
    ASSERT_EQ(fluxos.size(), 2);
    EXPECT_EQ(fluxos[1]["codec_name"].toString(), "aac");
    // ffprobe gives the duration as a string, hence the detour through toString. The tolerance
    // leaves room for sound being coded in whole blocks.
    EXPECT_NEAR(sonda["format"].toObject()["duration"].toString().toDouble(), 10.0, 0.1);
    const std::vector<int16_t> som = SomDecodificado(video);
    ASSERT_GT(som.size(), 2u * 44100 * 9);
    int maximo = 0;
    for (const int16_t s : som)
        maximo = std::max(maximo, std::abs(static_cast<int>(s)));
    // Lossy coding may turn pure silence into tiny values, so the limit is a few steps out of
    // 32767 instead of exactly zero.
    EXPECT_LT(maximo, 8);
}

TEST_F(Compartilha, TheSoundFadesOutAtTheEndAndTheLengthFollowsTheRequest)
{
    EXPECT_EQ(DuracaoVideoMs(cartao, 12.5), 12500);
    // Lengths of 9 s and 61 s fall outside the accepted range and raise an error; they are not
    // adjusted to the nearest limit.
    EXPECT_THROW(DuracaoVideoMs(cartao, 9), Error);
    EXPECT_THROW(DuracaoVideoMs(cartao, 61), Error);
    const std::vector<int16_t> som = SomDoVideo(cartao, 12000);
    ASSERT_EQ(som.size(), 2u * 44100 * 12);
    // Returns the highest absolute sample between two times in seconds. The time is cut to a whole
    // frame before doubling, so the range starts on a left sample.
    const auto pico = [&](double de, double ate) {
        int m = 0;
        for (std::size_t i = static_cast<std::size_t>(de * 44100) * 2; i < static_cast<std::size_t>(ate * 44100) * 2; ++i)
            m = std::max(m, std::abs(static_cast<int>(som[i])));
        return m;
    };
    EXPECT_GT(pico(10, 10.5), 1000);   // still loud before the fade
    // Compares the last 50 ms with a passage before the fade instead of using a fixed level, so
    // the check follows the loudness of the melody.
    EXPECT_LT(pico(11.95, 12), pico(10, 10.5) / 10);
}

// A video that fails or is stopped leaves nothing at its name nor beside it; a file that was there
// stays as it was.
TEST_F(Compartilha, ACancelledVideoLeavesNoFileAndKeepsTheOldOne)
{
    cartao.musica = 0;
    const fs::path video = saida / "Feliz Natal.mp4";
    writeBytes(video, "antigo");
    OpcoesVideo opcoes;
    opcoes.largura = 240;
    int chamadas = 0;
    std::string mensagem;
    try {
        // Returning false asks for a stop. A silent card gives 300 frames, so the answer turns
        // false when feitos reaches 150; the count of 150 calls shows that feitos starts at 1 and
        // that no call follows the refusal.
        GravaVideoCartaoNet(cartao, video, opcoes, [&](int feitos, int total) {
            ++chamadas;
            return feitos < total / 2;
        });
    } catch (const VideoCancelado& e) {
        mensagem = e.what();
    }
    EXPECT_EQ(chamadas, 150);
    EXPECT_NE(mensagem.find(video.string()), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("cancelada"), std::string::npos) << mensagem;
    EXPECT_EQ(readBytes(video), "antigo");
    // The one entry is the old video, so the interrupted work left no partial file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(saida.path()), fs::directory_iterator()), 1);
}

TEST_F(Compartilha, AFullDiskIsToldAndLeavesNoFile)
{
    SmallDisk disco(96 * 1024);
    if (!disco.mounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    const fs::path video = disco / "Feliz Natal.mp4";
    OpcoesVideo opcoes;
    opcoes.largura = 480;
    opcoes.segundos = 10;
    try {
        GravaVideoCartaoNet(cartao, video, opcoes);
        ADD_FAILURE() << "a video of 10 s fitted into 96 KB";
    } catch (const VideoCancelado&) {
        ADD_FAILURE() << "cancelled";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível gravar o vídeo \"" + video.string() + "\": o disco está cheio.");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(disco.path()), fs::directory_iterator()), 0);
}

// Root writes into any folder whatever its permissions: the folder here is on a file system
// mounted read-only. (lumiral-cli is checked against a folder of mode 0555 as another user.)
TEST_F(Compartilha, AFolderThatCannotBeWrittenIsToldAndLeavesNoFile)
{
    SmallDisk disco(1024 * 1024);
    if (!disco.mounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    // The disk is made read-only after it is mounted. Where the system refuses this, the test is
    // skipped, as the condition it needs cannot be set up.
    QProcess remonta;
    remonta.start("mount", {"-o", "remount,ro", QString::fromStdString(disco.path().string())});
    if (!remonta.waitForFinished(30000) || remonta.exitCode() != 0)
        GTEST_SKIP() << "the tmpfs cannot be made read-only here";
    const fs::path video = disco / "Feliz Natal.mp4";
    cartao.musica = 0;
    try {
        OpcoesVideo opcoes;
        opcoes.largura = 240;
        GravaVideoCartaoNet(cartao, video, opcoes);
        ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível gravar o vídeo \"" + video.string() + "\": a pasta não permite gravar.");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(disco.path()), fs::directory_iterator()), 0);
}

TEST_F(Compartilha, MissingVideoLibrariesAreToldNamingTheFile)
{
    // Overrides the replacement made in SetUp for the same library path; TearDown withdraws this
    // one as well.
    replaceLibraryForTests((PastaExecutavel() / kModuloVideo).string(), (pasta / "nao-existe.so").string());
    cartao.musica = 0;
    const fs::path video = saida / "x.mp4";
    try {
        OpcoesVideo opcoes;
        opcoes.largura = 240;
        GravaVideoCartaoNet(cartao, video, opcoes);
        ADD_FAILURE() << "made a video without its module";
    } catch (const Error& e) {
        const std::string texto = e.what();
        // Just the start of the message is compared, because what follows describes the failed
        // loading and may vary between systems.
        EXPECT_TRUE(texto.starts_with("Não foi possível gravar o vídeo \"" + video.string() + "\": A biblioteca")) << texto;
    }
    EXPECT_FALSE(fs::exists(video));
}

// [SECTION] The pictures

// The text's place holds all of it however long it is: a long text is written smaller, and the
// drawing outside the text's place does not change with the text.
TEST_F(Compartilha, LongTextsWrapAndShrinkInsideTheirPlace)
{
    const DesenhoCartaoNet curto(cartao, 1080);
    CartaoNet longo = cartao;
    longo.texto.clear();
    for (int i = 0; i < 14; ++i)
        longo.texto.push_back("Que o Natal traga paz, amor e muita alegria para toda a fam\xEDlia e os amigos, linha " +
                              std::to_string(i));
    // A word without spaces cannot be wrapped between words, so it tests that the text still stays
    // inside its place.
    longo.texto.push_back("Supercalifragilisticexpialidocious-Natalino-Sem-Espacos-Para-Quebrar-Em-Lugar-Nenhum-Mesmo");
    const DesenhoCartaoNet comprido(longo, 1080);
    EXPECT_EQ(curto.tamanho(), QSize(1080, 1350));
    EXPECT_LT(comprido.tamanhoFonte(), curto.tamanhoFonte() / 2);

    for (const DesenhoCartaoNet* d : {&curto, &comprido}) {
        const QImage com = d->imagem();
        // With 0 as the second argument the frame carries no text, so the pixels that differ from
        // the full image are those the text touched.
        const QImage sem = d->quadro(1, 0);
        // Grows into the smallest rectangle around all differing pixels. If that lies within the
        // text's place, so does every pixel that changed.
        QRect mudou;
        for (int y = 0; y < com.height(); ++y)
            for (int x = 0; x < com.width(); ++x)
                if (com.pixel(x, y) != sem.pixel(x, y))
                    mudou |= QRect(x, y, 1, 1);
        // Guards against a drawing with no text at all, which would have nothing outside its place
        // and prove nothing.
        EXPECT_FALSE(mudou.isEmpty());
        EXPECT_TRUE(d->retanguloTexto().contains(mudou)) << mudou.x() << "," << mudou.y() << " " << mudou.width() << "x"
                                                         << mudou.height();
        EXPECT_FALSE(d->retanguloTexto().intersects(d->retanguloImagem()));
    }
}

// JPEG and PNG: the size asked for, the sRGB profile, and nothing else about the file.
TEST_F(Compartilha, PicturesCarryTheColourProfileAndNoOtherMetadata)
{
    const QImage imagem = DesenhoCartaoNet(cartao, 1080).imagem();
    struct Caso {
        const char* extensao;
        const char* perfil;
        // Byte sequences that mark other metadata. In compressed JPEG data a 0xFF byte is followed
        // by a zero or a restart marker, so the comment marker does not turn up there by chance.
        std::vector<std::string> proibidos;
    };
    const Caso casos[] = {
        {"jpg", "ICC_PROFILE", {"Exif", "http://ns.adobe.com/xap", "\xFF\xFE"}},   // APP1 EXIF or XMP, a comment
        {"png", "iCCP", {"eXIf", "tEXt", "iTXt", "zTXt", "tIME"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.extensao);
        const fs::path arquivo = saida / (std::string("cartao.") + caso.extensao);
        GravaImagemCompartilhada(imagem, arquivo);
        const std::string bytes = readBytes(arquivo);
        EXPECT_NE(bytes.find(caso.perfil), std::string::npos);
        for (const std::string& proibido : caso.proibidos)
            EXPECT_EQ(bytes.find(proibido), std::string::npos) << proibido;
        const QImage lida(QString::fromStdString(arquivo.string()));
        EXPECT_EQ(lida.size(), QSize(1080, 1350));
        // Rereading shows that the file is a working picture. The limit of 35 allows for JPEG loss
        // and applies to PNG as well.
        EXPECT_GE(Psnr(lida, imagem), 35);
    }
    EXPECT_THROW(BytesDaImagem(imagem, "gif"), Error);
}

TEST_F(Compartilha, PrintedCardPicturesShowTheCoverOrTheOpenCard)
{
    TempDir dir;
    copyAssets(dir.path());
    // Replaces the small program folder from SetUp with a full copy of the assets, because this
    // test needs a printed card model.
    DefinePastaPrograma(dir.path());
    const fs::path arquivo = dir / "modelos" / "Natal em família.PCD";
    IniFile com(arquivo);
    const QImage capa = ImagemCartaoImpresso(com, false, 1080);
    const QImage aberto = ImagemCartaoImpresso(com, true, 1080);
    EXPECT_EQ(capa.height(), 1080);
    // The longer side gets the 1080 pixels. The cover is 265 by 334, giving a width of 856; the
    // open card is twice as wide, 530 by 334, giving a height of 680. One pixel of tolerance
    // covers rounding.
    EXPECT_NEAR(capa.width(), 1080 * 265 / 334, 1);
    EXPECT_NEAR(aberto.width(), 1080, 1);
    EXPECT_NEAR(aberto.height(), 1080 * 334 / 530, 1);

    // The text present: the same card with its texts emptied differs where they were.
    fs::copy_file(arquivo, dir / "sem texto.PCD");
    IniFile sem(dir / "sem texto.PCD");
    // Empties the texts page by page in a copy of the card, keeping the rest of each page's
    // settings, so the pictures should differ by the text alone.
    for (int pagina = 0; pagina < NumeroPaginas; ++pagina) {
        ConfigPagina config = LePagina(sem, pagina, Leitor::Editor);
        config.linhas = {""};
        GravaPagina(sem, pagina, config);
    }
    EXPECT_LT(Psnr(capa, ImagemCartaoImpresso(sem, false, 1080)), 25);
    EXPECT_LT(Psnr(aberto, ImagemCartaoImpresso(sem, true, 1080)), 25);
    // Drawing the same card twice must give identical pixels. Without that, the differences
    // measured above could come from the drawing itself.
    EXPECT_GE(Psnr(capa, ImagemCartaoImpresso(com, false, 1080)), 99);
}

TEST(NomeArquivoCompartilhado, TheNameComesFromTheFirstLineThatSaysSomething)
{
    struct Caso {
        std::vector<std::string> linhas;
        const char* extensao;
        std::string esperado;
    };
    // Forbidden characters and outer punctuation go, repeated blanks shrink to one, and the name
    // is converted to UTF-8. Lines with nothing usable are passed over, down to a fixed name. The
    // long row would take 61 characters with its second word, so it is cut back to the first whole
    // word of 30. Path parts such as ".." do not survive.
    const Caso casos[] = {
        {{"Feliz Natal!"}, "mp4", "Feliz Natal.mp4"},
        {{"", "  ", "Boas/Festas: 2026?"}, "jpg", "Boas Festas 2026.jpg"},
        {{"\xD3 noite feliz \"santa\""}, "png", "\xC3\x93 noite feliz santa.png"},
        {{"!!!", ""}, "jpg", "Cart\xC3\xA3o de Natal.jpg"},
        {{}, "mp4", "Cart\xC3\xA3o de Natal.mp4"},
        {{std::string(30, 'a') + " " + std::string(30, 'b') + " cc"}, "jpg", std::string(30, 'a') + ".jpg"},
        {{"..\\..\\etc"}, "jpg", "etc.jpg"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NomeArquivoCompartilhado(c.linhas, c.extensao), c.esperado);
}

} // namespace
