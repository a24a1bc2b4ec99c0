/*
 * Tests the HTML page made for sending a card in its three kinds: the default one, one whose audio
 * control points at the site, and a self-contained one that carries its files as data: addresses.
 * The fixture builds a small program folder and makes it the current one, because the lists, the
 * pages and the site export draw on it. Most checks set a page from PaginaParaEnvio against the
 * one PaginaDoCartao gives for the same card. Two helpers take results apart, one decoding
 * embedded data and one reading a stream's length. Further tests cover the melody renderer, the
 * exported site and the ini switches.
 */
#include "common/uteis.h"
#include "internet/configuracao.h"
#include "internet/exportasite.h"
#include "internet/listas.h"
#include "internet/musicaweb.h"
#include "internet/paginacartao.h"
#include "internet/paginacompleta.h"
#include "platform/base/errors.h"
#include "platform/sound/midifile.h"
#include "platform/pictures/picture.h"
#include "tests/support/testutil.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using Linhas = std::vector<std::string>;

// Ends in a slash because the expected addresses are built by plain concatenation, as in kSite +
// "cartoes/natal/musicas/curta.ogg".
const std::string kSite = "http://127.0.0.1:8000/";
const auto kAssets = std::filesystem::path(LUMIRAL_ASSETS);

// Two notes of half a second at 120 bpm: one second of melody.
const std::string kCurta = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) +
                           std::string("MTrk\0\0\0\x17", 8) +
                           std::string("\x00\xC0\x00\x00\x90\x48\x64\x60\x80\x48\x40\x00\x90\x4C\x64\x60\x80\x4C\x40"
                                       "\x00\xFF\x2F\x00",
                                       23);

// A program folder: the background, two shipped pictures, a short melody and a damaged one
// (listed as "Nenhuma", "Curta", "Quebrada").
class PaginaParaEnvioTest : public ::testing::Test {
protected:
    // The folder must be filled and set before the lists are read. The two ASSERTs pin the
    // positions that the tests pass as bare numbers: melody 0 is none, 1 plays and 2 is damaged. A
    // fatal failure here keeps the test body from running, so a changed order is reported as such
    // and not as a difference between pages.
    void SetUp() override
    {
        const auto programa = dir / "programa";
        std::filesystem::create_directories(programa / "site");
        std::filesystem::create_directories(programa / "netimg");
        std::filesystem::create_directories(programa / "netmidi");
        std::filesystem::copy_file(kAssets / "site" / "fundo.jpg", programa / "site" / "fundo.jpg");
        std::filesystem::copy_file(kAssets / "netimg" / "Presentes.jpg", programa / "netimg" / "Presentes.jpg");
        std::filesystem::copy_file(kAssets / "netimg" / "Velas Acesas.jpg", programa / "netimg" / "Velas Acesas.jpg");
        writeBytes(programa / "netmidi" / "Curta.mid", kCurta);
        // Keeps 30 of the 45 bytes: the 14-byte file header, the 8-byte track header and 8 bytes
        // of events. The track header still announces 23 bytes, so the track breaks off early, yet
        // the file is listed like the others.
        writeBytes(programa / "netmidi" / "Quebrada.mid", kCurta.substr(0, 30));
        DefinePastaPrograma(programa);
        ASSERT_EQ(ListaMusicas(), (Linhas{"Nenhuma", "Curta", "Quebrada"}));
        ASSERT_EQ(ListaImagens(), (Linhas{"Presentes", "Velas Acesas"}));
    }

    // The melody number counts "Nenhuma" as entry 0, but the picture list has no such entry:
    // imagem = 1 is its second file, "Velas Acesas". Tests that look for that picture rely on
    // this.
    static CartaoNet cartao(int musica)
    {
        CartaoNet c;
        c.texto = {"Feliz Natal!", "", "Boas festas"};
        c.corTexto = 0x0000FF;
        c.musica = musica;
        c.imagem = 1;
        return c;
    }

    // Starts from the program's defaults, so the pages compared differ by the two switches alone.
    static ConfiguracaoInternet config(bool completa, bool audio)
    {
        ConfiguracaoInternet c = PadraoConfiguracaoInternet();
        c.enderecoSite = kSite;
        c.paginaCompleta = completa;
        c.audioNoSite = audio;
        return c;
    }

    // Reads both lists anew at each call, so files that a test has removed or overwritten after
    // SetUp are taken as they now stand.
    Linhas pagina(int musica, bool completa, bool audio)
    {
        return PaginaParaEnvio(cartao(musica), ListaImagens(), ListaMusicas(), config(completa, audio));
    }

    // The reference page. It takes no configuration, only the site's address, so the switches
    // cannot affect it.
    Linhas padrao(int musica) { return PaginaDoCartao(cartao(musica), ListaImagens(), ListaMusicas(), kSite); }

    // GoogleTest makes a new fixture object for each test, so one test may delete or ruin files
    // here without disturbing the next.
    TempDir dir;
};

// The bytes of a data: address of the given type found in 'linha' after 'marca', or nothing.
std::optional<std::string> dados(const std::string& linha, const std::string& marca, const std::string& tipo)
{
    // 'marca' has to end with the quote that opens the attribute, as in <img src=", since the
    // address must follow it directly. The data then runs up to the next quote.
    const std::string inicio = marca + "data:" + tipo + ";base64,";
    const auto de = linha.find(inicio);
    if (de == std::string::npos)
        return std::nullopt;
    const auto b64 = de + inicio.size();
    const auto ate = linha.find('"', b64);
    // With this option a character outside the Base64 alphabet gives an empty result, where the
    // default would skip it and hide a damaged address.
    return QByteArray::fromBase64(QByteArray::fromStdString(linha.substr(b64, ate - b64)),
                                  QByteArray::AbortOnBase64DecodingErrors)
        .toStdString();
}

// The Ogg Opus stream's length in milliseconds: the last page's granule position (48 kHz samples)
// less the pre-skip of the identification header.
long long duracaoOpusMs(const std::string& ogg)
{
    const auto cabecalho = ogg.find("OpusHead");
    const auto ultima = ogg.rfind("OggS");
    // The granule position takes bytes 6 to 13 of a page, so 14 bytes must follow the start of the
    // last one. The -1 given otherwise is below any melody's length and fails the callers' lower
    // bound.
    if (cabecalho == std::string::npos || ultima == std::string::npos || ultima + 14 > ogg.size())
        return -1;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned long long>(static_cast<unsigned char>(ogg[i])); };
    // Stored least significant byte first, hence the loop from the last byte down.
    unsigned long long granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = (granule << 8) | byte(ultima + 6 + i);
    // The pre-skip stands after the 8-byte "OpusHead", the version and the channel count, also low
    // byte first. With a granule position of 48312 and a pre-skip of 312, the length is 48000 *
    // 1000 / 48000 = 1000 ms.
    const unsigned long long preSkip = byte(cabecalho + 10) | (byte(cabecalho + 11) << 8);
    return static_cast<long long>((granule - preSkip) * 1000 / 48000);
}

TEST_F(PaginaParaEnvioTest, WithoutTheSwitchesThePageIsTheDefaultOne)
{
    // The damaged melody is included: the default page treats it like any other, as nothing is
    // rendered for it.
    for (int musica : {0, 1, 2}) {
        SCOPED_TRACE(musica);
        EXPECT_EQ(pagina(musica, false, false), padrao(musica));
    }
}

// The table and the picture of the pages that are not the default one fit a narrow window.
const std::string kTabelaAjustada =
    "<CENTER><TABLE BORDER=0 WIDTH=\"375\" STYLE=\"max-width:100%;overflow-wrap:anywhere;word-break:break-word\">";
// Begins with a space because it is inserted straight after the closing quote of the picture's
// address.
const std::string kEstiloImagem = " STYLE=\"max-width:calc(100vw - 32px);height:auto\"";

// The default page with that table and picture.
Linhas ajustada(Linhas linhas)
{
    // Works on its own copy and finds the two lines by their content, not by their index, because
    // a page with a melody has them eight lines further down than one without.
    for (std::string& linha : linhas) {
        if (linha == "<CENTER><TABLE BORDER=0 WIDTH=\"375\">")
            linha = kTabelaAjustada;
        // The 5 steps over .jpg and its quote, so the style lands between the address and the
        // closing bracket.
        if (linha.rfind("<TR><TD><CENTER><img src=", 0) == 0)
            linha.insert(linha.find(".jpg\"") + 5, kEstiloImagem);
    }
    return linhas;
}

TEST_F(PaginaParaEnvioTest, AudioNoSiteAddsTheControlUnderThePicture)
{
    Linhas esperado = padrao(1);
    ASSERT_EQ(esperado[10], "<TR><TD><CENTER><img src=\"" + kSite + "cartoes/natal/imagens/velas_acesas.jpg\"></CENTER></TD></TR>");
    // Row 11 is the place right after the picture. Inserting there leaves rows 9 and 10 where they
    // were, so they can still be replaced by index below.
    esperado.insert(esperado.begin() + 11, LinhaAudioCartao(kSite + "cartoes/natal/musicas/curta.ogg"));
    esperado[9] = kTabelaAjustada;
    esperado[10] = "<TR><TD><CENTER><img src=\"" + kSite + "cartoes/natal/imagens/velas_acesas.jpg\"" + kEstiloImagem +
                   "></CENTER></TD></TR>";
    EXPECT_EQ(pagina(1, false, true), esperado);
    EXPECT_NE(esperado[11].find("<audio controls loop src=\"http://127.0.0.1:8000/cartoes/natal/musicas/curta.ogg\">"),
              std::string::npos);
    EXPECT_NE(esperado[11].find("Ou&ccedil;a a m&uacute;sica do cart&atilde;o"), std::string::npos);
    // No melody, or one that does not play: no control, nothing else changes.
    EXPECT_EQ(pagina(0, false, true), ajustada(padrao(0)));
    EXPECT_EQ(pagina(2, false, true), ajustada(padrao(2)));
}

TEST_F(PaginaParaEnvioTest, TheCompletePageCarriesEverythingItShows)
{
    // The page must come out the same with both switches on: the self-contained kind wins, and its
    // audio is embedded, not linked.
    for (const bool audioTambem : {false, true}) {
        SCOPED_TRACE(audioTambem);
        const Linhas completa = pagina(1, true, audioTambem);
        const Linhas site = padrao(1);
        // Line by line: the background and the picture are data, the MIDI script is gone, the
        // audio row follows the picture; everything else is the default page's.
        ASSERT_EQ(completa.size(), site.size() - 8 + 1);
        // EXPECT_TRUE on a comparison, here and below, reports only that it failed; EXPECT_EQ
        // would print the whole binary. An absent address compares unequal to any bytes.
        EXPECT_TRUE(dados(completa[0], "BACKGROUND=\"", "image/jpeg") == readBytes(kAssets / "site" / "fundo.jpg"));
        EXPECT_EQ(completa[0].substr(0, completa[0].find("data:")), site[0].substr(0, site[0].find("http:")));
        // The table as it was, but for a word too long for it, which breaks inside.
        EXPECT_EQ(site[9], "<CENTER><TABLE BORDER=0 WIDTH=\"375\">");
        // Site rows 1 to 8 are the script and have no counterpart, so site row 9 is row 1 here,
        // site row 10 is row 2, row 3 is the new audio, and site row 11 onwards matches row 4
        // onwards.
        EXPECT_EQ(completa[1], kTabelaAjustada);
        EXPECT_TRUE(dados(completa[2], "<img src=\"", "image/jpeg") == readBytes(kAssets / "netimg" / "Velas Acesas.jpg"));
        EXPECT_EQ(completa[2].substr(completa[2].find("\" STYLE")), '"' + kEstiloImagem + "></CENTER></TD></TR>");
        const std::optional<std::string> ogg = dados(completa[3], "<audio controls loop src=\"", "audio/ogg");
        ASSERT_TRUE(ogg);
        EXPECT_TRUE(*ogg == MusicaWeb(dir / "programa" / "netmidi" / "Curta.mid"));
        EXPECT_TRUE(completa[3] == LinhaAudioCartao("data:audio/ogg;base64," + QByteArray::fromStdString(*ogg).toBase64().toStdString()));
        EXPECT_EQ(Linhas(completa.begin() + 4, completa.end()), Linhas(site.begin() + 11, site.end()));
        // Nothing left to fetch: the only address is the footer's link.
        for (std::size_t i = 0; i + 2 < completa.size(); ++i)
            EXPECT_EQ(completa[i].find("http"), std::string::npos) << i;
    }
}

TEST_F(PaginaParaEnvioTest, TheCompletePageWithoutAPlayingMelodyHasNoAudio)
{
    for (int musica : {0, 2}) {
        SCOPED_TRACE(musica);
        const Linhas completa = pagina(musica, true, false);
        const Linhas site = padrao(musica);
        // Melody 0 has no script to lose, so the sizes agree. Melody 2 has one in the default page
        // and loses its eight lines here, with no audio row in exchange.
        ASSERT_EQ(completa.size(), site.size() - (musica > 0 ? 8 : 0));
        for (const std::string& linha : completa)
            EXPECT_EQ(linha.find("<audio"), std::string::npos);
        EXPECT_TRUE(dados(completa[2], "<img src=\"", "image/jpeg"));
    }
}

TEST_F(PaginaParaEnvioTest, TheCompletePageNeedsItsPictureAndBackground)
{
    std::filesystem::remove(dir / "programa" / "site" / "fundo.jpg");
    EXPECT_THROW(pagina(1, true, false), Error);
    EXPECT_NO_THROW(pagina(1, false, true));   // the site page only names it
}

// The chosen picture is read before any page is made: one that the preview cannot show stops
// every kind of page with the preview's own error, which names the file.
TEST_F(PaginaParaEnvioTest, APictureThatCannotBeReadStopsEveryPage)
{
    // The picture that cartao() chooses; each ruin overwrites the one before it at the same path.
    const auto arquivo = dir / "programa" / "netimg" / "Velas Acesas.jpg";
    const struct {
        const char* why;
        std::string bytes;
    } ruins[] = {
        {"an empty file", ""},
        {"text", "Feliz Natal!"},
        {"a photo cut before its picture data", readBytes(kAssets / "netimg" / "Presentes.jpg").substr(0, 200)},
        {"a metafile, which browsers do not show", readBytes(std::filesystem::path(LUMIRAL_TESTDATA) / "wmf" / "wmfjs__rect.wmf")},
    };
    for (const auto& c : ruins) {
        writeBytes(arquivo, c.bytes);
        std::string preview;
        try {
            // Takes the preview's own message for this file. If the preview can load it, the text
            // stays empty and only the file's path is looked for in the page's error.
            Picture().loadFromFile(arquivo, QSize(260, 223));
        } catch (const Error& e) {
            preview = e.what();
        }
        for (const auto& [completa, audio] : {std::pair{false, false}, {false, true}, {true, false}}) {
            SCOPED_TRACE(std::string(c.why) + (completa ? ", self-contained" : audio ? ", audio on the site" : ", default"));
            try {
                pagina(1, completa, audio);
                ADD_FAILURE() << "a page was made";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(std::filesystem::absolute(arquivo).string()), std::string::npos)
                    << e.what();
                if (!preview.empty()) {
                    EXPECT_EQ(e.what(), preview) << "the preview's error";
                }
            }
        }
    }
}

// A PNG, even one named ".jpg", goes into the self-contained page with its own type.
TEST_F(PaginaParaEnvioTest, APngIsEmbeddedAsAPng)
{
    QImage imagem(30, 20, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(imagem.save(&buffer, "PNG"));
    writeBytes(dir / "programa" / "netimg" / "Velas Acesas.jpg", png.toStdString());

    const Linhas completa = pagina(1, true, false);
    EXPECT_FALSE(dados(completa[2], "<img src=\"", "image/jpeg"));
    const std::optional<std::string> embutida = dados(completa[2], "<img src=\"", "image/png");
    ASSERT_TRUE(embutida);
    EXPECT_TRUE(*embutida == png.toStdString());
    // The default page only names the picture, so the changed content leaves it as it was.
    EXPECT_EQ(pagina(1, false, false), padrao(1));
}

TEST(MusicaWeb, IsTheWholeMelodyAsOggOpus)
{
    TempDir dir;
    const auto arquivo = kAssets / "netmidi" / "Noite Feliz.mid";
    const std::string ogg = MusicaWeb(arquivo);
    EXPECT_EQ(ogg.substr(0, 4), "OggS");
    EXPECT_NE(ogg.find("OpusHead"), std::string::npos);
    const long long melodia = MidiFile::load(arquivo).lengthMs();
    const long long duracao = duracaoOpusMs(ogg);
    EXPECT_GE(duracao, melodia);
    EXPECT_LE(duracao, melodia + 2100);   // the decay of the last notes, at most two seconds
    // About 48 kbit/s.
    EXPECT_GT(ogg.size() * 8 / duracao, 30u);
    // Bits per millisecond are the same as kbit/s: 60000 bytes over 10000 ms give 48.
    EXPECT_LT(ogg.size() * 8 / duracao, 70u);

    // A file that changes is rendered again.
    writeBytes(dir / "m.mid", kCurta);
    const std::string curta = MusicaWeb(dir / "m.mid");
    EXPECT_GE(duracaoOpusMs(curta), 1000);
    EXPECT_LE(duracaoOpusMs(curta), 3100);
    // The same path now holds another melody. A result remembered by path alone would still be the
    // short one.
    writeBytes(dir / "m.mid", readBytes(arquivo));
    EXPECT_TRUE(MusicaWeb(dir / "m.mid") == ogg) << "the same melody gives the same bytes";

    writeBytes(dir / "quebrada.mid", kCurta.substr(0, 30));
    EXPECT_THROW(MusicaWeb(dir / "quebrada.mid"), Error);
    // A well-formed file whose only event is the end of the track: no note, hence nothing to
    // render. The explicit length 26 is needed because the literal contains zero bytes.
    writeBytes(dir / "vazia.mid", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26));
    EXPECT_THROW(MusicaWeb(dir / "vazia.mid"), Error);
}

TEST_F(PaginaParaEnvioTest, ExportaSiteWritesTheWebMelodyBesideEachMidiFile)
{
    std::vector<std::string> avisos;
    const Linhas escritos = ExportaSite(dir / "site", &avisos);
    // The damaged melody is still exported as MIDI; only its .ogg is absent, and that is a
    // warning, not a failure of the export.
    EXPECT_EQ(escritos, (Linhas{"cartoes/natal/imagens/fundo.jpg", "cartoes/natal/imagens/presentes.jpg",
                                "cartoes/natal/imagens/velas_acesas.jpg", "cartoes/natal/musicas/curta.mid",
                                "cartoes/natal/musicas/curta.ogg", "cartoes/natal/musicas/quebrada.mid"}));
    EXPECT_TRUE(readBytes(dir / "site" / "cartoes" / "natal" / "musicas" / "curta.ogg") ==
                MusicaWeb(dir / "programa" / "netmidi" / "Curta.mid"));
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].rfind("no .ogg for the melody \"Quebrada\": O arquivo MIDI ", 0), 0u) << avisos[0];
}

TEST(ConfiguracaoInternet, TheSwitchesOfThePage)
{
    // Key names ignore letter case, any integer but zero switches on, and hexadecimal is accepted.
    const struct {
        const char* linhas;
        bool completa;
        bool audio;
    } cases[] = {
        {"", false, false},
        {"PaginaCompleta=1\r\n", true, false},
        {"AudioNoSite=1\r\n", false, true},
        {"paginacompleta=2\r\naudionosite=0x1\r\n", true, true},
        {"PaginaCompleta=0\r\nAudioNoSite=sim\r\n", false, false},   // not an integer: the default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linhas);
        TempDir dir;
        writeBytes(dir / "lumiral.ini", std::string("[Internet]\r\n") + c.linhas);
        const ConfiguracaoInternet config = LeConfiguracaoInternet(dir / "lumiral.ini");
        EXPECT_EQ(config.paginaCompleta, c.completa);
        EXPECT_EQ(config.audioNoSite, c.audio);
    }
}

} // namespace
