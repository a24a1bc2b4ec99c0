/*
 * Checks how a preview page is laid out and drawn, from the rounding rules up to the whole
 * sequence of drawing calls. The first tests take the steps singly: picture rectangles, the limits
 * for the text, the font size that fits them, the origin of the block and the x of a line. The
 * DesenhoPreview tests run these steps together through DesenhaPreview on a recording canvas and
 * compare the calls as text. Since one step feeds the next, a change in rounding also moves the
 * coordinates expected there. The closing tests cover the editor's lists of fonts and pictures.
 */
#include "platform/base/errors.h"
#include "platform/storage/inifile.h"
#include "platform/pictures/picture.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/drawing/printercanvas.h"
#include "platform/drawing/recordingcanvas.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/paginas.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

// At 72 dpi the fixed metric of the recording canvas makes a font of s points exactly s pixels
// high and s pixels wide per character, so sizes and positions can be worked out by hand.
namespace {

RecordingCanvas medidaFixa()
{
    return RecordingCanvas(72, RecordingCanvas::TextMetric::Fixed);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Numbers

TEST(DesenhoNumeros, RoundsHalvesToEven)
{
    // A tie goes to the even neighbour, so 1.5 and 2.5 both give 2, and −17.5 gives −18. Anything
    // off the tie goes to the nearest integer, as 0.49 and 0.51 show. Many coordinates below end
    // in .5 and depend on this.
    const struct {
        long double x;
        int esperado;
    } casos[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {132.5L, 132}, {133.5L, 134},
        {-0.5L, 0}, {-1.5L, -2}, {-17.5L, -18}, {0.49L, 0}, {0.51L, 1}, {-2.6L, -3},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Arredonda(c.x), c.esperado) << static_cast<double>(c.x);
}

TEST(DesenhoNumeros, HalvingTruncatesTowardZero)
{
    // Integer division drops the fraction, so −5 gives −2. An arithmetic shift or a floor would
    // give −3 and move centred lines that are wider than their block by one pixel.
    EXPECT_EQ(MetadeTrunca(-5), -2);
    EXPECT_EQ(MetadeTrunca(5), 2);
    EXPECT_EQ(MetadeTrunca(-1), 0);
    EXPECT_EQ(MetadeTrunca(0), 0);
}

TEST(DesenhoNumeros, LinePitchFromTheHeightOfH)
{
    // The pitch is 1.1 times the height of an H, rounded half to even. Odd multiples of 5 are the
    // heights that produce ties: 15 gives 16.5 and goes down to 16, 25 gives 27.5 and goes up to
    // 28.
    const struct {
        int alturaH;
        int passo;
        const char* porque;
    } casos[] = {
        {25, 28, "27.5 goes to the even 28"},
        {15, 16, "16.5 goes to the even 16"},
        {55, 60, "60.5 goes to the even 60 in extended precision"},
        {10, 11, "11 exactly"},
        {19, 21, "20.9"},
        {0, 0, "an empty font"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PassoLinha(c.alturaH), c.passo) << c.porque;
    // In double precision 1.1 × 55 is a little above 60.5: the precision is part of the rule.
    EXPECT_EQ(PassoLinha<double>(55), 61);
    // Here the precision makes no difference: whether the product is exactly 27.5 or a trace above
    // it, the result is 28.
    EXPECT_EQ(PassoLinha<double>(25), 28);
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEST(DesenhoFiguras, CoverPictureTakesTheTopEightyPercent)
{
    // The picture takes the full width, and its bottom edge is 80 % of the height: 334 gives
    // 267.2, hence 267. The cover's text starts at that same 267.
    EXPECT_EQ(RetanguloCapa(265, 334), (Rect{0, 0, 265, 267}));
    EXPECT_EQ(RetanguloCapa(100, 10), (Rect{0, 0, 100, 8}));
}

TEST(DesenhoFiguras, BorderRectangles)
{
    // Rectangles are left, top, right, bottom. From the top-left the scale sets the far corner,
    // but from the bottom-right it sets where the picture begins, so there a larger scale means a
    // smaller picture: 30 gives 79.5 → 80 and 100.2 → 100, while 99 leaves only 3 × 3 pixels. From
    // 100 upwards the picture covers the page with either corner. Negative scales are not clamped:
    // −10 gives −26.5 → −26 and −33.4 → −33.
    const struct {
        bool abaixoDireita;
        int escala;
        Rect esperado;
        const char* porque;
    } casos[] = {
        {true, 30, {80, 100, 265, 334}, "from 30 % across and down to the corner"},
        {false, 50, {0, 0, 132, 167}, "132.5 rounds to 132"},
        {false, 99, {0, 0, 262, 331}, "99 % of the page"},
        {true, 99, {262, 331, 265, 334}, "a 3 × 3 corner"},
        {false, 100, {0, 0, 265, 334}, "100 covers the page"},
        {true, 100, {0, 0, 265, 334}, "whatever the corner"},
        {true, 250, {0, 0, 265, 334}, "more than 100 too"},
        {true, 0, {0, 0, 265, 334}, "0 from the bottom-right is the whole page"},
        {false, 0, {0, 0, 0, 0}, "0 from the top-left is empty"},
        {false, -10, {0, 0, -26, -33}, "a negative scale is taken as it stands"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RetanguloBorda(265, 334, PosicaoBorda{c.abaixoDireita, c.escala}), c.esperado) << c.porque;
}

TEST(DesenhoFiguras, CatalogueEntries)
{
    TempDir dir;
    // Each section leaves out or spoils a different key, so that the two defaults, no corner and
    // scale 100, are seen separately. The 250 of Folhas comes back unchanged, because limiting it
    // to the page is the work of RetanguloBorda.
    writeBytes(dir / "BORDAS.INI",
               "[Estrelas]\r\nAbaixoDireita=1\r\nEscala=30\r\n"
               "[Fitas]\r\nEscala=abc\r\nAbaixoDireita=x\r\n"
               "[Sinos]\r\nAbaixoDireita=0x10\r\n"
               "[Folhas]\r\nEscala=250\r\n");
    const IniFile bordas(dir / "BORDAS.INI");
    const struct {
        const char* nome;
        PosicaoBorda esperado;
        const char* porque;
    } casos[] = {
        {"Estrelas", {true, 30}, "both keys"},
        {"ESTRELAS", {true, 30}, "section names ignore case"},
        {"Fitas", {false, 100}, "values that are no numbers give the defaults"},
        {"Sinos", {true, 100}, "a hexadecimal Boolean, no scale"},
        {"Folhas", {false, 250}, "no corner"},
        {"Anjos", {false, 100}, "no section"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LePosicaoBorda(bordas, c.nome), c.esperado) << c.porque;

    // A catalogue that does not exist acts like an empty one: opening it raises no error and each
    // picture gets the defaults.
    const IniFile semArquivo(dir / "nada.ini");
    EXPECT_EQ(LePosicaoBorda(semArquivo, "Estrelas"), (PosicaoBorda{false, 100}));
}

TEST(DesenhoFiguras, PictureNameFromThePath)
{
    // The name begins after the last slash, backslash or colon, whichever comes latest, so the
    // colon in the folder x:y does no harm. The ending is cut whatever its letter case. A file
    // name too short to hold such an ending, like ab, gives an empty name, which then counts as no
    // picture.
    const struct {
        const char* caminho;
        const char* nome;
    } casos[] = {
        {"C:\\LUMIRAL\\cliparts\\Anjo.wmf", "Anjo"},
        {"/opt/lumiral/bordas/Fitas Vermelhas.wmf", "Fitas Vermelhas"},
        {"/opt/lumiral/cliparts/.wmf", ""},
        {"A:Sino.wmf", "Sino"},
        {"/opt/x:y/Sino.wmf", "Sino"},
        {"/a\\b/c\\Anjo.WMF", "Anjo"},
        {"Nenhuma.wmf", "Nenhuma"},
        {"/x/ab", ""},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NomeFigura(c.caminho), c.nome) << c.caminho;

    // The comparison is exact, including case and trailing spaces. This keeps a real file called
    // nenhuma.wmf usable as a picture, which the preview tests rely on.
    EXPECT_TRUE(SemFigura(""));
    EXPECT_TRUE(SemFigura("Nenhuma"));
    EXPECT_FALSE(SemFigura("nenhuma"));
    EXPECT_FALSE(SemFigura("NENHUMA"));
    EXPECT_FALSE(SemFigura("Nenhuma "));
}

// ---------------------------------------------------------------------------------------------
// Text

TEST(DesenhoTexto, LongestLineByCharacters)
{
    // The line chosen here is the only one measured when the text is fitted, and its width becomes
    // the width of the block. With a proportional font a line of fewer characters can therefore be
    // wider than the block.
    const struct {
        std::vector<std::string> linhas;
        std::string esperada;
        const char* porque;
    } casos[] = {
        {{}, "", "no lines"},
        {{"", ""}, "", "only empty lines"},
        {{"ab", "cd"}, "ab", "of equal lengths the first"},
        {{"a", "abc", "xyz", "b"}, "abc", "a later line must be strictly longer"},
        {{"WWW", "iiii"}, "iiii", "characters, not pixels"},
        {{"", "x"}, "x", "after an empty line"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LinhaMaisLonga(c.linhas), c.esperada) << c.porque;
}

TEST(DesenhoTexto, Limits)
{
    // The limits hold height first and width second, the reverse of the page arguments. On the
    // cover the height is the fifth below the picture, 66.8 → 67, and the percentage narrows only
    // the width. On inner pages it applies to both: 70 % of 185.5 / 0.7 = 265 is 185.5, a tie that
    // goes to the even 186.
    EXPECT_EQ(LimitesCapa(265, 334, 100), (LimitesTexto{67, 265}));
    EXPECT_EQ(LimitesCapa(265, 334, 10), (LimitesTexto{67, 26}));   // 26.5 → 26
    EXPECT_EQ(LimitesBorda(265, 334, 70), (LimitesTexto{234, 186}));   // 233.8 and 185.5
    EXPECT_EQ(LimitesBorda(265, 334, 100), (LimitesTexto{334, 265}));
}

TEST(DesenhoTexto, FittingTakesTheFirstSizeThatFits)
{
    // The expected values are size, pitch, block height and width. In the second row 21 points
    // give a pitch of 23.1 → 23 and three lines need 69, over the limit of 67; 20 points give 22
    // and 66, which fits. If nothing fits, the result is still size 3 with its true measures, so a
    // caller can receive a block larger than the limits.
    const struct {
        std::string maisLonga;
        int linhas;
        int inicio;
        LimitesTexto limites;
        AjusteTexto esperado;
        const char* porque;
    } casos[] = {
        {"abcd", 1, 100, {67, 100}, {25, 28, 28, 100}, "the width decides: 4 × 25 = 100"},
        {"abcd", 3, 100, {67, 265}, {20, 22, 66, 80}, "the height decides: 3 × 22 = 66"},
        {"abcd", 0, 100, {67, 265}, {66, 73, 0, 264}, "no lines: the width alone"},
        {"", 0, 100, {67, 265}, {100, 110, 0, 0}, "an empty box fits at once"},
        {"", 0, 200, {67, 265}, {200, 220, 0, 0}, "from wherever the fitting starts"},
        {"abcd", 1, 100, {1, 1}, {3, 3, 3, 12}, "nothing fits: size 3 with its measures"},
        {"abcd", 2, 100, {5, 1000}, {3, 3, 6, 12}, "two lines of pitch 3 do not fit 5 pixels"},
    };
    for (const auto& c : casos) {
        // A new canvas for each row keeps the font size left by one fitting out of the next.
        RecordingCanvas canvas = medidaFixa();
        EXPECT_EQ(AjustaTexto(canvas, c.maisLonga, c.linhas, c.inicio, c.limites), c.esperado) << c.porque;
        // The chosen size stays set on the canvas, so the text can be measured and drawn right
        // after the fitting without setting it again.
        EXPECT_EQ(canvas.fontSize(), c.esperado.tamanho) << "the font stays at the size taken: " << c.porque;
        EXPECT_TRUE(canvas.lines().empty()) << "fitting only measures";
    }
}

// The fitting looks for the tallest block that fits before it measures widths, by guesses, doubling
// and halving; on real fonts, on the screen and on a 600 dpi PDF page, it must take the size that
// measuring every size from the top takes.
TEST(DesenhoTexto, FittingRealFontsTakesWhatTheFullScanTakes)
{
    // Reference for the comparison: it tries each size from the start downwards and stops at the
    // first that fits. If none does, the loop runs out with the measures of TamanhoMinimo still in
    // place, which is also what AjustaTexto returns.
    const auto varredura = [](Canvas& canvas, const std::string& maisLonga, int linhas, int inicio,
                              const LimitesTexto& limites) {
        AjusteTexto ajuste;
        for (int tamanho = inicio; tamanho >= TamanhoMinimo; --tamanho) {
            canvas.setFontSize(tamanho);
            ajuste.tamanho = tamanho;
            // Both sides of the comparison use double. Mixed precisions could differ by a pixel of
            // pitch, as a height of 55 shows with 61 against 60, and the sizes chosen could then
            // differ too.
            ajuste.passo = PassoLinha<double>(canvas.textHeight("H"));
            ajuste.altura = linhas * ajuste.passo;
            ajuste.largura = canvas.textWidth(maisLonga);
            if (ajuste.altura <= limites.altura && ajuste.largura <= limites.largura)
                break;
        }
        return ajuste;
    };
    // Limits in 96 dpi pixels, as on the preview; scaled with the page's resolution.
    const struct {
        const char* fonte;
        std::string maisLonga;
        int linhas;
        LimitesTexto limites;
        const char* porque;
    } casos[] = {
        {"Liberation Serif", "Feliz Natal!", 1, {67, 265}, "a cover: the height decides"},
        {"Dancing Script", "Que o Natal traga paz e alegria", 6, {234, 186}, "a text page: the width decides"},
        {"Kaushan Script", "Boas Festas", 2, {300, 40}, "narrow and tall"},
        {"Liberation Sans", "WWWWWWWWWWWWWWWWWWWW", 1, {5, 5}, "nothing fits: size 3"},
        {"Liberation Serif", "", 0, {67, 265}, "an empty block fits at the first size"},
    };
    QImage tela(400, 400, QImage::Format_RGB32);
    ImageCanvas naTela(tela);
    // The order of these declarations matters, since objects are destroyed in reverse: the painter
    // ends first, then the writer closes its file, and only then is the folder removed.
    QTemporaryDir pasta;
    QPdfWriter pdf(pasta.filePath(QStringLiteral("medidas.pdf")));
    // Set before the painter starts on the page, so that the page has the same 600 dpi that the
    // canvas is given.
    pdf.setResolution(600);
    QPainter pintor(&pdf);
    PrinterCanvas noPapel(pintor, 600);
    for (Canvas* canvas : {static_cast<Canvas*>(&naTela), static_cast<Canvas*>(&noPapel)}) {
        // Integer division makes this 6 at 600 dpi. Below 96 dpi it would be 0, and the limits
        // would shrink to nothing without the std::max further down.
        const int escala = canvas->dpi() / 96;
        const int inicio = escala > 1 ? 200 : 100;
        for (const auto& c : casos) {
            const LimitesTexto limites{c.limites.altura * std::max(escala, 1), c.limites.largura * std::max(escala, 1)};
            canvas->setFontName(c.fonte);
            const AjusteTexto esperado = varredura(*canvas, c.maisLonga, c.linhas, inicio, limites);
            EXPECT_EQ(AjustaTexto<double>(*canvas, c.maisLonga, c.linhas, inicio, limites), esperado)
                << c.porque << " at " << canvas->dpi() << " dpi";
        }
        // Every width from a few letters to a page: a width that shrank as the size grew, kerning
        // rounded against the advances, would show here as a size the halving missed.
        for (const char* fonte : {"Liberation Serif", "Dancing Script", "Kaushan Script", "Liberation Sans"}) {
            canvas->setFontName(fonte);
            for (int largura = 10; largura <= 400; largura += 7) {
                // A height of 1000 is far more than one line needs at these sizes, so the width
                // alone decides and each step of 7 pixels tests the search by width.
                const LimitesTexto limites{1000 * std::max(escala, 1), largura * std::max(escala, 1)};
                const std::string texto = "Um Feliz Natal, AVATAR! To Wa Yo LT";
                EXPECT_EQ(AjustaTexto<double>(*canvas, texto, 1, inicio, limites),
                          varredura(*canvas, texto, 1, inicio, limites))
                    << fonte << ", " << largura << " pixels wide at " << canvas->dpi() << " dpi";
            }
        }
    }
}

TEST(DesenhoTexto, BlockOrigin)
{
    // Cover: 267 + round((66.8 − B) / 2), round((265 − w) / 2).
    EXPECT_EQ(OrigemCapa(265, 334, AjusteTexto{22, 24, 24, 264}), (Ponto{0, 288}));      // 0.5 → 0, 21.4 → 21
    // The width leaves 265 − 81 = 184, half of which is exactly 92.
    EXPECT_EQ(OrigemCapa(265, 334, AjusteTexto{20, 22, 66, 81}), (Ponto{92, 267}));      // 0.4 → 0
    EXPECT_EQ(OrigemCapa(265, 334, AjusteTexto{3, 3, 99, 300}), (Ponto{-18, 251}));      // −17.5 → −18, −16.1 → −16
    // Inner pages: round((H − B) × PV/100), round((W − w) × PH/100).
    const struct {
        // The percentages share out the space left around the block: 0 puts it at the left or top
        // edge, 100 at the right or bottom. A block larger than the page leaves a negative space,
        // so at 50 it sticks out on both sides: 265 − 300 = −35 gives −17.5 → −18.
        int ph;
        int pv;
        AjusteTexto ajuste;
        Ponto esperado;
    } casos[] = {
        {50, 50, {25, 28, 28, 100}, {82, 153}},     // 82.5 → 82
        {0, 0, {25, 28, 28, 100}, {0, 0}},
        {100, 100, {25, 28, 28, 100}, {165, 306}},
        {50, 50, {3, 3, 400, 300}, {-18, -33}},     // −17.5 → −18
        {33, 67, {25, 28, 28, 101}, {54, 205}},     // 54.12, 205.02
    };
    for (const auto& c : casos)
        EXPECT_EQ(OrigemBorda(265, 334, c.ph, c.pv, c.ajuste), c.esperado) << c.ph << "/" << c.pv;
}

TEST(DesenhoTexto, LineXByAlignment)
{
    // The block starts at 10 and is 20 wide. A line of 12 leaves 8: right alignment adds it all
    // and gives 18, centring adds half and gives 14. A line of 25 leaves −5, so it starts at 5 or
    // at 8. For an alignment outside 0 to 2 there is no x at all, and the preview then draws no
    // text.
    const struct {
        int alinhamento;
        int larguraLinha;
        std::optional<int> x;
        const char* porque;
    } casos[] = {
        {0, 12, 10, "left: the block's x"},
        {1, 12, 18, "right"},
        {2, 12, 14, "centred"},
        {2, 13, 13, "centred, odd difference truncated"},
        {1, 25, 5, "a wider line starts left of the block"},
        {2, 25, 8, "−5 div 2 is −2"},
        {-1, 12, std::nullopt, "no alignment selected"},
        {3, 12, std::nullopt, "not an entry of the list"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(XLinha(10, 20, c.larguraLinha, c.alinhamento), c.x) << c.porque;
}

// ---------------------------------------------------------------------------------------------
// The whole preview, recorded

class DesenhoPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders must exist before the files are written into them.
        std::filesystem::create_directories(dir / "cliparts");
        std::filesystem::create_directories(dir / "bordas");
        writeBytes(dir / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
        // Differs from the reserved name "Nenhuma" only in its first letter, to show that the file
        // is drawn and not mistaken for the entry without a picture.
        writeBytes(dir / "cliparts" / "nenhuma.wmf", metafileSolido(0x00FF00));
        writeBytes(dir / "bordas" / "Fitas.wmf", metafileSolido(0xFF0000));
        writeBytes(dir / "bordas" / "Canto.wmf", metafileSolido(0xFF0000));
        // The section is in lower case while the file is Canto.wmf, so finding it depends on the
        // lookup ignoring case. Fitas has no section and gets the defaults.
        writeBytes(dir / "bordas" / "BORDAS.INI", "[canto]\r\nAbaixoDireita=1\r\nEscala=30\r\n");
    }
    // Draws on a 265 × 334 page and returns the recorded calls as text. Canvas, catalogue and
    // picture are new on each call, so a picture loaded earlier cannot hide a failed load.
    std::string desenha(int pagina, const ConfigPagina& config, const std::filesystem::path& figura)
    {
        RecordingCanvas canvas = medidaFixa();
        const IniFile bordas(dir / "bordas" / "BORDAS.INI");
        Picture picture;
        DesenhaPreview(canvas, 265, 334, pagina, config, figura, bordas, picture);
        return canvas.text();
    }
    // Basic settings that the inner page tests also start from, changing what they need. The two
    // positions are not set here because the cover ignores them. Colour 255 is recorded as
    // 0x0000FF.
    static ConfigPagina capa(std::vector<std::string> linhas, int alinhamento = 2)
    {
        ConfigPagina config;
        config.fonte = "Arial";
        config.tamanhoTexto = 100;
        config.alinhamento = alinhamento;
        config.corTexto = 255;
        config.linhas = std::move(linhas);
        return config;
    }

    // The test framework builds a new fixture for each test, so each one gets its own folder and
    // files.
    TempDir dir;
};

TEST_F(DesenhoPreview, CoverWithPictureAndCentredText)
{
    // 12 characters fit 265 pixels up to 22 points (264 wide); pitch round(24.2) = 24;
    // y0 = 267 + round((66.8 − 24) / 2) = 288, x0 = round(0.5) = 0.
    EXPECT_EQ(desenha(Capa, capa({"Feliz Natal!"}), dir / "cliparts" / "Anjo.wmf"),
              "Brush 0xFFFFFF\n"
              "FillRect 0,0,265,334\n"
              "StretchDraw 0,0,265,267 Anjo.wmf\n"
              "Brush clear\n"
              "Font \"Arial\" 22pt 0x0000FF\n"
              "TextOut 0,288 \"Feliz Natal!\"\n");
}

TEST_F(DesenhoPreview, CoverIgnoresPositionsAndAlignsLinesInTheBlock)
{
    // Right alignment works within the block, not the page. The block runs from 92 to 172, so
    // "ab", 40 wide, starts at 132 and "abc", 60 wide, at 112. The y grows by the pitch of 22.
    ConfigPagina config = capa({"ab", "abcd", "abc"}, 1);
    // Extreme values, chosen so that using them would show: the block would move to x = 0 and y =
    // 334 − 66 = 268.
    config.posicaoHorizontal = 0;
    config.posicaoVertical = 100;
    // Three lines of pitch p fit 67: p = 22 at 20 points (3 × 22 = 66); w = 4 × 20 = 80.
    // y0 = 267 + round(0.4) = 267; x0 = round(185 / 2) = 92 (92.5 → 92).
    EXPECT_EQ(desenha(Capa, config, dir / "cliparts" / "Nenhuma.wmf"),
              "Brush 0xFFFFFF\n"
              "FillRect 0,0,265,334\n"
              "Brush clear\n"
              "Font \"Arial\" 20pt 0x0000FF\n"
              "TextOut 132,267 \"ab\"\n"
              "TextOut 92,289 \"abcd\"\n"
              "TextOut 112,311 \"abc\"\n");
}

TEST_F(DesenhoPreview, PictureEntriesThatDrawNothing)
{
    // Without lines the text step records nothing, not even the clear brush or the font, so the
    // expected text ends with the picture.
    const ConfigPagina config = capa({});
    const std::string fundo = "Brush 0xFFFFFF\nFillRect 0,0,265,334\n";
    // "Nenhuma" needs no file; the empty name (no entry selected) neither.
    EXPECT_EQ(desenha(Capa, config, dir / "cliparts" / "Nenhuma.wmf"), fundo);
    // SetUp writes no file of this name, so an attempt to load it would raise an error instead of
    // giving the plain background.
    EXPECT_EQ(desenha(Capa, config, dir / "cliparts" / ".wmf"), fundo);
    // Another letter case is a picture like any other.
    EXPECT_EQ(desenha(Capa, config, dir / "cliparts" / "nenhuma.wmf"), fundo + "StretchDraw 0,0,265,267 nenhuma.wmf\n");
}

TEST_F(DesenhoPreview, NoAlignmentDrawsNoText)
{
    // Without an alignment the brush and font calls disappear along with the text, but the
    // background and picture are drawn as usual.
    EXPECT_EQ(desenha(Capa, capa({"Feliz Natal!"}, -1), dir / "cliparts" / "Anjo.wmf"),
              "Brush 0xFFFFFF\nFillRect 0,0,265,334\nStretchDraw 0,0,265,267 Anjo.wmf\n");
}

TEST_F(DesenhoPreview, BordersArePlacedByTheCatalogue)
{
    ConfigPagina config = capa({"abcd"}, 0);
    config.tamanhoTexto = 70;
    config.posicaoHorizontal = 0;
    // The block touches the bottom edge: one line of pitch 51 on a height of 334 gives y = 334 −
    // 51 = 283.
    config.posicaoVertical = 100;
    // Three different bytes, so that a swapped order of the colour channels would show in the
    // recorded font line.
    config.corTexto = 0x102030;
    // Limits 234 × 186: 4 characters fit up to 46 points (184 wide), pitch round(50.6) = 51.
    const std::string texto = "Brush clear\nFont \"Arial\" 46pt 0x102030\nTextOut 0,283 \"abcd\"\n";
    // The catalogue places Canto from 30 % across and down to the bottom-right corner, giving
    // 80,100 as its start. The text is the same on both pages, since the border's rectangle has no
    // influence on the text limits.
    EXPECT_EQ(desenha(PaginaTexto, config, dir / "bordas" / "Canto.wmf"),
              "Brush 0xFFFFFF\nFillRect 0,0,265,334\nStretchDraw 80,100,265,334 Canto.wmf\n" + texto);
    EXPECT_EQ(desenha(ContraCapa, config, dir / "bordas" / "Fitas.wmf"),
              "Brush 0xFFFFFF\nFillRect 0,0,265,334\nStretchDraw 0,0,265,334 Fitas.wmf\n" + texto);
}

TEST_F(DesenhoPreview, TextThatFitsOnlyAtSizeThreeRunsOverTheEdges)
{
    ConfigPagina config = capa({std::string(100, 'x')}, 0);
    config.tamanhoTexto = 10;
    config.posicaoHorizontal = 50;
    // The pitch at 3 points is 3, so y = (334 − 3) / 2 = 165.5, a tie that goes to the even 166.
    config.posicaoVertical = 50;
    // Width limit 26: even 3 points give 300 pixels. x0 = round((265 − 300) / 2) = −18.
    EXPECT_EQ(desenha(PaginaTexto, config, dir / "bordas" / "Nenhuma.wmf"),
              "Brush 0xFFFFFF\nFillRect 0,0,265,334\nBrush clear\nFont \"Arial\" 3pt 0x0000FF\nTextOut -18,166 \"" +
                  std::string(100, 'x') + "\"\n");
}

TEST_F(DesenhoPreview, AWiderShorterLineStartsLeftOfTheBlock)
{
    // With a real font "WWW" is wider than "iiii", which is the longest line by characters and so
    // sets the block's width.
    for (const int alinhamento : {1, 2}) {
        // The fixed metric gives every character the same width, so a line with fewer characters
        // could never be the wider one. Only real font measures can produce this case.
        RecordingCanvas canvas(96, RecordingCanvas::TextMetric::Font);
        const IniFile bordas(dir / "bordas" / "BORDAS.INI");
        Picture picture;
        ConfigPagina config = capa({"WWW", "iiii"}, alinhamento);
        config.fonte = "Times New Roman";
        DesenhaPreview(canvas, 265, 334, Capa, config, dir / "cliparts" / "Nenhuma.wmf", bordas, picture);
        // Two brush calls, the background, the font and two lines of text make six. The indices
        // below rely on this, so the test stops here if the count differs.
        ASSERT_EQ(canvas.lines().size(), 6u) << canvas.text();
        const int tamanho = canvas.fontSize();
        canvas.setFontSize(tamanho);
        const int w = canvas.textWidth("iiii");
        const int tw = canvas.textWidth("WWW");
        // Precondition of the test: if the font found on the system made "iiii" as wide as "WWW",
        // the checks below would say nothing.
        ASSERT_GT(tw, w);
        int x0 = 0, y0 = 0, xW = 0, xi = 0, yi = 0;
        ASSERT_EQ(canvas.lines()[3].rfind("Font", 0), 0u) << canvas.text();
        // The result is 2 only if both coordinates were read, which also confirms that this entry
        // is a TextOut.
        ASSERT_EQ(std::sscanf(canvas.lines()[4].c_str(), "TextOut %d,%d", &xW, &y0), 2) << canvas.text();
        ASSERT_EQ(std::sscanf(canvas.lines()[5].c_str(), "TextOut %d,%d", &xi, &yi), 2) << canvas.text();
        x0 = xi;   // "iiii" is as wide as the block: it starts at x0 with either alignment
        EXPECT_EQ(x0, Arredonda((265.0L - w) / 2));
        // The difference w − tw is negative here. Right alignment applies it whole, centring only
        // half of it, so the wide line starts further left when aligned right.
        if (alinhamento == 1)
            EXPECT_EQ(xW, x0 + w - tw);
        else
            EXPECT_EQ(xW, x0 - (tw - w) / 2) << "the negative half is truncated toward zero";
        EXPECT_LT(xW, x0);
        EXPECT_GT(yi, y0);
    }
}

TEST_F(DesenhoPreview, AnUnreadablePictureLeavesTheBackgroundOnly)
{
    // The canvas is created here and not through desenha, because its contents must still be
    // readable after the error is thrown.
    RecordingCanvas canvas = medidaFixa();
    const IniFile bordas(dir / "bordas" / "BORDAS.INI");
    Picture picture;
    const auto caminho = dir / "cliparts" / "Sumiu.wmf";
    try {
        DesenhaPreview(canvas, 265, 334, Capa, capa({"Feliz Natal!"}), caminho, bordas, picture);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + caminho.string());
    }
    // The background is drawn before the picture is loaded and stays after the error. The text
    // comes later and is never reached.
    EXPECT_EQ(canvas.text(), "Brush 0xFFFFFF\nFillRect 0,0,265,334\n");
}

// ---------------------------------------------------------------------------------------------
// The editor's lists

TEST(EscolhasEditor, FontListTakesEachNameOnceAndSorts)
{
    // Names that differ only in case count as one, and the first spelling met is kept: "arial"
    // comes before "Arial" and stays. Sorting ignores case as well, otherwise "arial" would land
    // after all the capitalised names.
    const QStringList instaladas = {"Liberation Serif", "arial", "Times New Roman", "DejaVu Sans", "Arial",
                                    "TIMES NEW ROMAN", "Comfortaa", "dejavu sans"};
    EXPECT_EQ(ListaFontes(instaladas),
              (QStringList{"arial", "Comfortaa", "DejaVu Sans", "Liberation Serif", "Times New Roman"}));
    EXPECT_TRUE(ListaFontes({}).isEmpty());
}

TEST(EscolhasEditor, FontEntryMatchesExactly)
{
    const QStringList lista = {"Arial", "Comfortaa", "Times New Roman"};
    // The search respects case, unlike the removal of duplicates above. A name not found, or an
    // empty one, selects the first entry, and only an empty list gives −1, as it has no entry to
    // select.
    EXPECT_EQ(IndiceFonte(lista, "Times New Roman"), 2);
    EXPECT_EQ(IndiceFonte(lista, "times new roman"), 0);
    EXPECT_EQ(IndiceFonte(lista, "Wingdings"), 0);
    EXPECT_EQ(IndiceFonte(lista, ""), 0);
    EXPECT_EQ(IndiceFonte({}, "Arial"), -1);
}

TEST(EscolhasEditor, PictureEntries)
{
    // The entry for no picture comes first and is there even when the folder is empty, so the list
    // always offers a choice. Its text must match the name that SemFigura recognises.
    EXPECT_EQ(EntradasFiguras({}), QStringList{"Nenhuma"});
    // The ending is removed in either letter case, and accented names pass through unchanged.
    EXPECT_EQ(EntradasFiguras({"Anjo.wmf", "Árvore.WMF", "Sino de Natal.wmf"}),
              (QStringList{"Nenhuma", "Anjo", QString::fromUtf8("Árvore"), "Sino de Natal"}));
}
