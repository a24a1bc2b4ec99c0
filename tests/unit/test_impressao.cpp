/*
 * Exercises the printing of a folded card from page geometry to finished PDF. Device measures go
 * through CalculaArea and CalculaMoldura to give the margins and card frame, from which crop
 * marks, picture rectangles and text origins are checked against figures worked out by hand. Page
 * settings are read from a working INI file, prepared with PreparaPagina or PreparaLado, and drawn
 * on a canvas that records its calls as text or paints an image. The fixture gives each test its
 * own folder of pictures and borders, and a test writes the working file before opening it. The
 * last tests drive a real QPrinter.
 */
#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "platform/drawing/printer.h"
#include "platform/drawing/recordingcanvas.h"
#include "printed/impressao.h"
#include "printed/previa.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QRegion>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// A4 at 300 dpi as a printer driver reports it: printable area 2380 × 3408 pixels, 202 × 289 mm,
// 50 pixels from the paper's top-left corner, paper 2480 × 3508.
const DeviceMeasures A4_300{2380, 3408, 202, 289, 50, 50, 2480, 3508, 300};

// The same sheet measured exactly at a resolution: printable area inside a margin of 'margem'
// pixels all round.
DeviceMeasures Folha(int larguraMm10, int alturaMm10, int dpi, int margem)
{
    // Sizes come in tenths of a millimetre, so an inch is 254 of them, and the added half makes
    // the cast round to the nearest pixel: 2100 at 300 dpi is 2480.3, hence 2480.
    const int fisW = static_cast<int>(larguraMm10 * dpi / 254.0 + 0.5);
    const int fisH = static_cast<int>(alturaMm10 * dpi / 254.0 + 0.5);
    DeviceMeasures m;
    m.pageWidth = fisW - 2 * margem;
    m.pageHeight = fisH - 2 * margem;
    // The millimetres are worked back from the whole pixels, so pixels per millimetre come out as
    // dpi / 25.4 on both axes. A4_300 behaves differently: its whole millimetres give 11.782
    // across and 11.792 down.
    m.widthMm = m.pageWidth * 25.4 / dpi;
    m.heightMm = m.pageHeight * 25.4 / dpi;
    m.offsetX = m.offsetY = margem;
    m.paperWidth = fisW;
    m.paperHeight = fisH;
    m.dpi = dpi;
    return m;
}

// The lines of a recording that the test is about.
std::vector<std::string> Filtra(const RecordingCanvas& canvas, std::initializer_list<std::string_view> prefixos)
{
    // Matching lines keep their recorded order, which the callers rely on when they index the
    // result. A line is added once per matching prefix, so the prefixes passed must not overlap or
    // the counts go wrong.
    std::vector<std::string> saida;
    for (const std::string& linha : canvas.lines())
        for (std::string_view p : prefixos)
            if (linha.rfind(p, 0) == 0)
                saida.push_back(linha);
    return saida;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The layout of an A4 sheet at 300 dpi, worked out by hand

TEST(ImpressaoLayout, A4At300DpiToThePixel)
{
    // The margin is 15 mm from the paper's edge, not from the printable area: 15 × 11.782 = 176.7,
    // so 177 pixels, less the 50 the printer cannot reach, leaves 127. The usable width is then
    // 2380 - 2 × 127 = 2126.
    const AreaImpressao area = CalculaArea(A4_300);
    EXPECT_NEAR(area.qx, 11.782, 0.001);
    EXPECT_NEAR(area.qy, 11.792, 0.001);
    EXPECT_EQ(area.esquerda, 127);
    EXPECT_EQ(area.topo, 127);
    EXPECT_EQ(area.direita, 127);
    EXPECT_EQ(area.baixo, 127);
    EXPECT_EQ(area.largura, 2126);
    EXPECT_EQ(area.altura, 3154);

    // The five numbers are panel width, height, fold, top and base. Half of 2126 is 1063, the fold
    // lies at 127 + 1063 = 1190 and the base at 127 + 1340 = 1467.
    const Moldura m = CalculaMoldura(area, AspectoPreview);
    EXPECT_EQ(m, (Moldura{1063, 1340, 1190, 127, 1467}));

    // 59 pixels = 5 mm; the card spans x 127 … 2253 and y 127 … 1467.
    const std::array<Traco, 10> esperadas{{
        {{1190, 68}, {1190, 127}},
        {{127, 68}, {127, 127}},
        {{2253, 68}, {2253, 127}},
        {{1190, 1467}, {1190, 1526}},
        {{127, 1467}, {127, 1526}},
        {{2253, 1467}, {2253, 1526}},
        {{68, 1467}, {127, 1467}},
        {{2253, 1467}, {2312, 1467}},
        {{68, 127}, {127, 127}},
        {{2253, 127}, {2312, 127}},
    }};
    // The order of the marks is part of the check: ASideDrawsMarksThenItsPagesInOrder expects the
    // same first and last mark in the recording.
    const auto marcas = MarcasDeCorte(m, area);
    for (std::size_t i = 0; i < marcas.size(); ++i)
        EXPECT_EQ(marcas[i], esperadas[i]) << "mark " << i + 1;

    // The cover picture takes 80 % of the height, 1340 × 0.8 = 1072, and is inset 5 pixels on each
    // side, so it ends at 127 + 1072 - 5 = 1194. The 268 pixels below it are the height limit for
    // the cover's text.
    EXPECT_EQ(RetanguloFiguraImpressa(m, Capa, {}), (Rect{1195, 132, 2248, 1194}));
    EXPECT_EQ(LimitesImpressos(m, Capa, 100), (LimitesTexto{268, 1063}));
    // A text page limits its text to the size percentage of the whole panel: 1340 × 0.7 = 938 high
    // and 1063 × 0.7 = 744.1, so 744 wide.
    EXPECT_EQ(LimitesImpressos(m, PaginaTexto, 70), (LimitesTexto{938, 744}));
    EXPECT_EQ(RetanguloFiguraImpressa(m, PaginaTexto, {false, 30}), (Rect{1195, 132, 1504, 524}));
    // From the bottom-right corner the percentage sets where the picture starts, not how big it
    // is: at 30 it begins 319 + 5 pixels into the panel and covers about the remaining 70 %.
    EXPECT_EQ(RetanguloFiguraImpressa(m, PaginaTexto, {true, 30}), (Rect{1514, 534, 2248, 1462}));
}

TEST(ImpressaoLayout, BorderRectanglesOnBothPanels)
{
    // This is the frame worked out above for A4 at 300 dpi. The left panel starts at 1190 - 1063 =
    // 127 and the right one at the fold, 1190.
    const Moldura m{1063, 1340, 1190, 127, 1467};
    const struct {
        int pagina;
        PosicaoBorda posicao;
        Rect esperado;
        const char* porque;
    } casos[] = {
        {PaginaTexto, {false, 100}, {1195, 132, 2248, 1462}, "100 fills the right panel, inset 5"},
        {ContraCapa, {true, 100}, {132, 132, 1185, 1462}, "100 fills the left panel, whatever the corner"},
        {ContraCapa, {false, 250}, {132, 132, 1185, 1462}, "more than 100 too"},
        {PaginaTexto, {false, 99}, {1195, 132, 1190 + 1052 - 5, 127 + 1327 - 5}, "99: W × 0.99 = 1052.37, H × 0.99 = 1326.6"},
        {ContraCapa, {true, 99}, {127 + 1052 + 5, 127 + 1327 + 5, 1185, 1462}, "99 from the bottom-right: a small corner"},
        {ContraCapa, {false, 30}, {132, 132, 127 + 319 - 5, 524}, "30 % from the top-left of the left panel"},
        {ContraCapa, {true, 30}, {127 + 319 + 5, 534, 1185, 1462}, "30 % from the bottom-right of the left panel"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RetanguloFiguraImpressa(m, c.pagina, c.posicao), c.esperado) << c.porque;
}

TEST(ImpressaoLayout, BottomRightBorderRoundsTheHalfDifferentlyOnTheTwoPages)
{
    // W × 0.5 = 533.5: the text page rounds it alone (534, even), the back cover rounds
    // PL + 533.5 + 5 as a whole (PL = 120: 658.5 → 658, even).
    const Moldura m{1067, 1340, 1187, 127, 1467};
    // Halves round to the even neighbour, so the place where the rounding happens decides the
    // pixel. Merging the two formulas into one would move one of these borders by a pixel.
    EXPECT_EQ(RetanguloFiguraImpressa(m, ContraCapa, {true, 50}).left, 658);
    EXPECT_EQ(RetanguloFiguraImpressa(m, PaginaTexto, {true, 50}).left, 1187 + 534 + 5);
    // The top is nearest(T + H × s) + 5 on both: 127 + 670 + 5.
    EXPECT_EQ(RetanguloFiguraImpressa(m, ContraCapa, {true, 50}).top, 802);
    EXPECT_EQ(RetanguloFiguraImpressa(m, PaginaTexto, {true, 50}).top, 802);
}

TEST(ImpressaoLayout, MarginsFrameAndFoldForOtherDevices)
{
    // The area's numbers run qx, qy, left, top, right, bottom, width, height. In the first case
    // the left strip of 200 pixels already exceeds 15 mm, so the left margin is 0; the right strip
    // is 2480 - 2380 - 200 = -100, and a margin of 300 brings the card's edge to 200 pixels from
    // the paper's. That leaves 2380 - 300 = 2080 pixels, 1040 for each panel.
    const struct {
        DeviceMeasures medidas;
        AreaImpressao area;   // qx and qy are not compared
        Moldura moldura;
        const char* porque;
    } casos[] = {
        {{2380, 3408, 202, 289, 200, 50, 2480, 3508, 300},
         {0, 0, 0, 127, 300, 127, 2080, 3154},
         {1040, 1311, 1040, 127, 1438},
         "an offset of 17 mm: no left margin; the strips differ (the right one is -100), so the right margin "
         "lies 200 pixels from its edge too and the fold at 200 + 1040 is the sheet's centre line"},
        {{2180, 3408, 2180 * 25.4 / 300, 3408 * 25.4 / 300, 250, 50, 2480, 3508, 300},
         {0, 0, 0, 127, 200, 127, 1980, 3154},
         {990, 1248, 990, 127, 1375},
         "strips of 60 and 12 points (250 and 50 pixels): both sides of the card 250 pixels from their edges, "
         "the fold at 250 + 990 = 1240 on the sheet's centre line, not 3 mm to the right of it"},
        {{2380, 3408, 202, 289, 50, 50, 2480, 3708, 300},
         {0, 0, 127, 127, 127, 0, 2126, 3281},
         {1063, 1340, 1190, 127, 1467},
         "an unprintable strip of 250 pixels (21 mm) at the bottom: no bottom margin"},
        {{2380, 1000, 202, 85, 50, 50, 2480, 1100, 300},
         {0, 0, 127, 126, 127, 126, 2126, 748},
         {593, 748, 1190, 126, 874},
         "a printable height of 748 decides: W = nearest(748 / aspect) = 593, the fold stays in the middle"},
        {Folha(2970, 2100, 300, 42),
         {0, 0, 135, 135, 135, 135, 3154, 2126},
         {1577, 1988, 1712, 135, 2123},
         "A4 landscape, printable area 42 pixels in from the edge"},
        {Folha(2159, 2794, 600, 84),
         {0, 0, 270, 270, 270, 270, 4392, 5892},
         {2196, 2768, 2466, 270, 3038},
         "Letter at 600 dpi: the same 15 mm margins, twice the pixels"},
    };
    for (const auto& c : casos) {
        AreaImpressao area = CalculaArea(c.medidas);
        // The comparison takes in all fields, so the two scales are cleared to match the zeros in
        // the table.
        area.qx = area.qy = 0;
        EXPECT_EQ(area, c.area) << c.porque;
        // The area is worked out afresh here because the local copy has lost its scales, and the
        // frame needs them to limit the card to 940 mm.
        EXPECT_EQ(CalculaMoldura(CalculaArea(c.medidas), AspectoPreview), c.moldura) << c.porque;
    }
}

TEST(ImpressaoLayout, MarginsAndMarksAreTheSameOnPaperAtAnyResolution)
{
    for (const int dpi : {72, 150, 300, 600, 1200, 2400}) {
        // The unprintable strip of dpi / 7 pixels is about 3.6 mm, well under 15 mm, so a real
        // margin remains on each side at each of these resolutions.
        const DeviceMeasures medidas = Folha(2100, 2970, dpi, dpi / 7);
        const AreaImpressao area = CalculaArea(medidas);
        const Moldura m = CalculaMoldura(area, AspectoPreview);
        // Pixels per millimetre. Its inverse is the size of one pixel, used below as the
        // tolerance: 0.35 mm at 72 dpi but 0.01 mm at 2400.
        const double mm = dpi / 25.4;
        // 15 mm from the paper's edge, within a pixel.
        EXPECT_NEAR((medidas.offsetX + area.esquerda) / mm, 15, 1 / mm + 1e-9) << dpi;
        EXPECT_NEAR((medidas.offsetY + area.topo) / mm, 15, 1 / mm + 1e-9) << dpi;
        // The card is centred on the sheet and every mark is 5 mm long.
        EXPECT_NEAR((medidas.offsetX + m.dobra) / mm, 105, 1 / mm + 1e-9) << dpi;
        // A mark is either upright or level, so one of the two differences is zero and their sum
        // is its length. Rounding one length allows half a pixel of error: at 72 dpi, 5 mm is
        // 14.17 pixels and is drawn as 14.
        for (const Traco& t : MarcasDeCorte(m, area))
            EXPECT_NEAR((std::abs(t.ate.x - t.de.x) + std::abs(t.ate.y - t.de.y)) / mm, 5, 0.5 / mm + 1e-9) << dpi;
    }
}

TEST(ImpressaoLayout, APrintableWidthOf1880MmOrMoreGivesThe940MmCard)
{
    // A banner roll at 100 dpi: 2000 mm of printable width, 1524 mm high.
    const DeviceMeasures medidas{7874, 6000, 2000, 1524, 0, 0, 7874, 6000, 100};
    const AreaImpressao area = CalculaArea(medidas);
    const Moldura m = CalculaMoldura(area, AspectoPreview);
    // The scale is 7874 / 2000 = 3.937 pixels per millimetre, so 940 mm is 3700.8, rounded to
    // 3701. Integer division then gives panels of 1850 pixels, while the usable width would have
    // allowed far more.
    const int cartao = Arredonda<double>(940 * area.qx);   // 3701 pixels
    EXPECT_EQ(m.largura, cartao / 2);
    EXPECT_EQ(m.dobra, area.esquerda + cartao / 2);
    // The frame is worked out again for the second side from the same area: the same card.
    EXPECT_EQ(CalculaMoldura(area, AspectoPreview), m);
    // Just below the limit the card is as wide as the printable area.
    const DeviceMeasures menor{7401, 6000, 1880, 1524, 0, 0, 7401, 6000, 100};
    const AreaImpressao areaMenor = CalculaArea(menor);
    // Guards the check that follows: the usable width, margins already taken off, must stay under
    // twice 940 mm, or the fixed card width would apply and the last expectation would test the
    // wrong case.
    ASSERT_LT(areaMenor.largura, Arredonda<double>(940 * areaMenor.qx * 2));
    EXPECT_EQ(CalculaMoldura(areaMenor, AspectoPreview).largura, areaMenor.largura / 2);
}

TEST(ImpressaoLayout, TextLimitsAndOrigins)
{
    // An AjusteTexto holds the size, the line pitch, the block's height and its widest line. For
    // the greeting of three lines at size 43 the pitch is 43 × 1.1 = 47.3, so 47, the height 3 ×
    // 47 = 141 and the width 17 characters × 43 = 731.
    const Moldura m{1063, 1340, 1190, 127, 1467};
    ConfigPagina config;
    config.posicaoHorizontal = 50;
    config.posicaoVertical = 50;
    const struct {
        int pagina;
        int ph;
        int pv;
        AjusteTexto ajuste;
        Ponto esperado;
        const char* porque;
    } casos[] = {
        {Capa, 0, 0, {88, 97, 97, 1056}, {1194, 1285}, "cover: (1063 - 1056) / 2 = 3.5 → 4; (268 - 97) / 2 = 85.5 → 86"},
        {Capa, 0, 0, {3, 3, 0, 0}, {1190 + 532, 127 + 1072 + 134}, "cover, no text: 531.5 → 532, 134"},
        {PaginaTexto, 50, 50, {43, 47, 141, 731}, {1356, 727}, "centre of the right panel: 599.5 → 600"},
        {ContraCapa, 50, 50, {43, 47, 141, 731}, {127 + 166, 727}, "centre of the left panel"},
        {ContraCapa, 0, 100, {43, 47, 141, 731}, {127, 127 + 1199}, "left edge, bottom edge"},
        {PaginaTexto, 100, 0, {43, 47, 141, 731}, {1190 + 332, 127}, "right edge, top edge"},
        {PaginaTexto, 50, 50, {3, 3, 2000, 2000}, {1190 - 468, 127 - 330}, "too big at size 3: the block runs over the panel (-468.5 → -468)"},
    };
    for (const auto& c : casos) {
        // A position is a percentage of the space the block leaves free, not of the panel, so 100
        // puts the block flush with the far edge: 1063 - 731 = 332 pixels from the panel's left.
        // The cover rows pass 0 and 0 yet expect centred text, because the cover does not use the
        // stored position.
        config.posicaoHorizontal = c.ph;
        config.posicaoVertical = c.pv;
        EXPECT_EQ(OrigemImpressa(m, c.pagina, config, c.ajuste), c.esperado) << c.porque;
    }
    // The cover and the text page share the right panel, which starts at the fold. They are
    // printed on different sides of the sheet, so they do not collide.
    EXPECT_EQ(PainelDaPagina(m, Capa), 1190);
    EXPECT_EQ(PainelDaPagina(m, PaginaTexto), 1190);
    EXPECT_EQ(PainelDaPagina(m, ContraCapa), 127);
}

// ---------------------------------------------------------------------------------------------
// Drawing the pages from the working file

class ImpressaoPaginas : public ::testing::Test {
protected:
    // Builds the folders that the picture numbers refer to. The listing is sorted ignoring case
    // and counted from 1, so Anjo is 1, Estrela 2 and sino 3, and the tests depend on exactly this
    // order.
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "cliparts");
        std::filesystem::create_directories(dir / "bordas");
        // The colours carry red in the lowest byte, so 0x0000FF is a solid red picture; the
        // preview test looks for that red on the cover.
        writeBytes(dir / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
        writeBytes(dir / "cliparts" / "Estrela.wmf", metafileSolido(0x00FF00));
        // The capital extension is deliberate data: this file is the default cover picture, so the
        // listing must accept WMF in either case.
        writeBytes(dir / "cliparts" / "sino.WMF", metafileSolido(0xFF0000));
        // A file that is no picture must get no number, which a test checks by asking for entry 4.
        writeBytes(dir / "cliparts" / "leia-me.txt", "not a picture");
        for (int i = 1; i <= 7; ++i)
            writeBytes(dir / "bordas" / ("B" + std::to_string(i) + ".wmf"), metafileSolido(0xFF0000));
        // B4 to B7 have no section, so they use the defaults: B6 is expected to fill its panel
        // from the top-left, just as a scale of 100 does. B1 is the one border placed from the
        // bottom-right corner.
        writeBytes(dir / "bordas" / "BORDAS.INI",
                   "[B1]\r\nAbaixoDireita=1\r\nEscala=30\r\n"
                   "[B2]\r\nEscala=99\r\n"
                   "[B3]\r\nEscala=100\r\n");
        // PreparaPagina is handed just the two INI files, so the picture folders must be known
        // through the program folder. It is set for each test because each has its own temporary
        // directory.
        DefinePastaPrograma(dir.path());
    }

    void trabalho(std::string_view conteudo) { writeBytes(dir / "TEMP.TMP", conteudo); }

    // The page drawn on the worked example's frame with the fixed metric at 72 dpi (s points =
    // s pixels high, s pixels per character).
    std::vector<std::string> desenha(int pagina, std::initializer_list<std::string_view> prefixos = {"StretchDraw", "TextOut", "Font"})
    {
        // Both files are opened anew on each call, so a test can rewrite the working file with
        // trabalho and draw again to see the new settings.
        const IniFile t(dir / "TEMP.TMP");
        const IniFile b(dir / "bordas" / "BORDAS.INI");
        // With the fixed metric a text's width is its character count times the point size, which
        // keeps the expected coordinates free of the fonts installed on the machine.
        RecordingCanvas canvas(72, RecordingCanvas::TextMetric::Fixed);
        DesenhaPaginaImpressa(canvas, moldura, PreparaPagina(t, b, pagina));
        return Filtra(canvas, prefixos);
    }

    // GoogleTest builds a new fixture for each test, so files that one test overwrites or removes
    // are back in place for the next.
    TempDir dir;
    const Moldura moldura{1063, 1340, 1190, 127, 1467};
};

TEST_F(ImpressaoPaginas, DefaultsOfAnEmptyWorkingFile)
{
    // The greeting on the cover gets the largest size that fits: 12 characters × 88 = 1056 within
    // 1063, while 89 would need 1068. On the text page 17 characters × 43 = 731 fits the 744 limit
    // and 44 would need 748. Shorter lines are centred within the widest one: 13 characters are
    // 559 wide, so they start (731 - 559) / 2 = 86 pixels further right, at 1442.
    trabalho("");
    // Cover: clip-art 3 ("sino.WMF", sorted ignoring case), "Feliz Natal!" at 88 points.
    EXPECT_EQ(desenha(Capa), (std::vector<std::string>{
                                 "StretchDraw 1195,132,2248,1194 sino.WMF",
                                 "Font \"Times New Roman\" 88pt 0x000000",
                                 "TextOut 1194,1285 \"Feliz Natal!\"",
                             }));
    // Text page: border 6, the three-line greeting at 43 points centred in the panel.
    EXPECT_EQ(desenha(PaginaTexto), (std::vector<std::string>{
                                        "StretchDraw 1195,132,2248,1462 B6.wmf",
                                        "Font \"Times New Roman\" 43pt 0x000000",
                                        "TextOut 1356,727 \"A Editora Vandrel\"",
                                        "TextOut 1442,774 \"deseja a voc\xEA\"",
                                        "TextOut 1399,821 \"um Feliz Natal!\"",
                                    }));
    // Back cover: no border, no text.
    EXPECT_EQ(desenha(ContraCapa), std::vector<std::string>{});
}

TEST_F(ImpressaoPaginas, SettingsComeFromTheWorkingFile)
{
    // The byte 0xFE separates lines in a stored text. The literal is split before B because B is a
    // hexadecimal digit and would otherwise be read into the escape. Short texts stop at 200
    // points even where more would fit: two characters could reach 372 within the width of 744.
    const struct {
        int pagina;
        std::string secao;
        std::vector<std::string> esperado;
        const char* porque;
    } casos[] = {
        {PaginaTexto, "[1]\r\nTexto=ab\xFEWW\r\nAlinhamento=1\r\nBorda=0\r\n",
         // 2 lines × 1.1 × s ≤ 938 and 2 s ≤ 744: s = 200 → 220 × 2 = 440, 400 wide.
         {"Font \"Times New Roman\" 200pt 0x000000", "TextOut 1522,577 \"ab\"", "TextOut 1522,797 \"WW\""},
         "right-aligned at X0 = 1190 + nearest(331.5); with the fixed metric \"WW\" is as wide as \"ab\""},
        {PaginaTexto, "[1]\r\nTexto=A\xFE\xFE" "B\xFE\r\nAlinhamento=0\r\nBorda=0\r\nPosicaoVertical=0\r\nPosicaoHorizontal=0\r\n",
         {"Font \"Times New Roman\" 200pt 0x000000", "TextOut 1190,127 \"A\"", "TextOut 1190,347 \"\"", "TextOut 1190,567 \"B\""},
         "a final 0xFE adds no line; two in a row give an empty line that still takes its pitch"},
        {PaginaTexto, "[1]\r\nTexto=\r\nBorda=0\r\n", {}, "an empty text: no line at all"},
        {PaginaTexto, "[1]\r\nTexto=Natal\r\nAlinhamento=3\r\nBorda=1\r\n",
         {"StretchDraw 1514,534,2248,1462 B1.wmf"}, "an alignment outside 0..2: the picture without its text"},
        {PaginaTexto, "[1]\r\nTexto=\r\nBorda=2\r\n", {"StretchDraw 1195,132,2237,1449 B2.wmf"}, "Escala 99"},
        {PaginaTexto, "[1]\r\nTexto=\r\nBorda=3\r\n", {"StretchDraw 1195,132,2248,1462 B3.wmf"}, "Escala 100"},
        {PaginaTexto, "[1]\r\nTexto=\r\nBorda=8\r\n", {}, "entry 8 of 7 borders: no picture"},
        {PaginaTexto, "[1]\r\nTexto=\r\nBorda=-1\r\n", {}, "no entry chosen: no picture"},
        {Capa, "[0]\r\nTexto=\r\nImagem=4\r\n", {}, "the text file is not in the listing"},
        {Capa, "[0]\r\nTexto=Oi\r\nImagem=1\r\nCorTexto=255\r\nFonte=Arial\r\nTamanhoTexto=10\r\n",
         // widthLimit nearest(1063 × 10 / 100) = 106: 2 s ≤ 106 → s = 53, pitch 58; 478.5 → 478.
         {"StretchDraw 1195,132,2248,1194 Anjo.wmf", "Font \"Arial\" 53pt 0x0000FF", "TextOut 1668,1304 \"Oi\""},
         "font, colour and size from the file"},
        {ContraCapa, "[2]\r\nTexto=Fim\r\nBorda=1\r\nPosicaoHorizontal=0\r\nPosicaoVertical=100\r\n",
         {"StretchDraw 451,534,1185,1462 B1.wmf", "Font \"Times New Roman\" 200pt 0x000000", "TextOut 127,1247 \"Fim\""},
         "the back cover on the left panel, its border from the bottom-right"},
    };
    for (const auto& c : casos) {
        // Each case replaces the whole working file, so keys left out fall back to their defaults
        // rather than to values from the case before.
        trabalho(c.secao);
        EXPECT_EQ(desenha(c.pagina), c.esperado) << c.porque;
    }
}

// Both lines have two characters, so the choice by character count is a tie and the first one
// wins. The block's width is then that of "ab", and a wider line sticks out of the block to the
// left.
TEST_F(ImpressaoPaginas, TheFirstLongestLineIsMeasuredNotTheWidest)
{
    // With real font measures "WW" is wider than "ab", but "ab" comes first and is measured:
    // right-aligned, "ab" starts at X0 and "WW" left of it; centred, "WW" too starts left of X0.
    for (const int alinhamento : {1, 2}) {
        trabalho("[1]\r\nTexto=ab\xFEWW\r\nBorda=0\r\nAlinhamento=" + std::to_string(alinhamento) + "\r\n");
        const IniFile t(dir / "TEMP.TMP");
        const IniFile b(dir / "bordas" / "BORDAS.INI");
        // The fixed metric would give both lines the same width and hide the effect, so this test
        // measures with a real font. It therefore compares positions with each other rather than
        // with fixed numbers.
        RecordingCanvas canvas(300, RecordingCanvas::TextMetric::Font);
        DesenhaPaginaImpressa(canvas, moldura, PreparaPagina(t, b, PaginaTexto));
        const auto linhas = Filtra(canvas, {"TextOut"});
        ASSERT_EQ(linhas.size(), 2u);
        // "TextOut " is eight characters long, so the number that follows is x, and stoi stops at
        // the comma.
        const int xAb = std::stoi(linhas[0].substr(8));
        const int xWw = std::stoi(linhas[1].substr(8));
        EXPECT_LT(xWw, xAb) << alinhamento;
        if (alinhamento == 1) {
            // X0 = PL + nearest((W - maxW) × 50 / 100) with maxW the width of "ab".
            const int maxW = canvas.textWidth("ab");
            // The halving stands for the default horizontal position of 50, since the section sets
            // none. The width is asked of the canvas after drawing, while it still holds the font
            // and size chosen for the page.
            EXPECT_EQ(xAb, 1190 + Arredonda<double>((1063.0 - maxW) / 2));
        }
    }
}

TEST_F(ImpressaoPaginas, ASideDrawsMarksThenItsPagesInOrder)
{
    trabalho("[1]\r\nTexto=dentro\r\nBorda=0\r\n[2]\r\nTexto=fora\r\nBorda=0\r\n");
    const IniFile t(dir / "TEMP.TMP");
    const IniFile b(dir / "bordas" / "BORDAS.INI");
    const AreaImpressao area = CalculaArea(A4_300);

    RecordingCanvas lado2(72, RecordingCanvas::TextMetric::Fixed);
    DesenhaLado(lado2, area, AspectoPreview, PreparaLado(t, b, 2));
    const auto linhas = Filtra(lado2, {"Pen", "MoveTo", "LineTo", "TextOut"});
    // One pen line, ten marks with a MoveTo and a LineTo each, and two texts. The count is
    // asserted first because the fixed indexes below would otherwise read past the end.
    ASSERT_EQ(linhas.size(), 1u + 20u + 2u);
    EXPECT_EQ(linhas[0], "MoveTo 1190,68");
    // The pen appears after the first MoveTo because moving draws nothing; it is recorded when the
    // first line needs it. From the second mark on, mark n is therefore found at indexes 2n - 1
    // and 2n, which puts the tenth at 19 and 20.
    EXPECT_EQ(linhas[1], "Pen 0x000000 Solid 2px");
    EXPECT_EQ(linhas[2], "LineTo 1190,127");
    EXPECT_EQ(linhas[19], "MoveTo 2253,127");
    EXPECT_EQ(linhas[20], "LineTo 2312,127");
    // The back cover (left panel) before the text page (right panel).
    EXPECT_EQ(linhas[21].rfind("TextOut ", 0), 0u);
    EXPECT_NE(linhas[21].find("\"fora\""), std::string::npos);
    EXPECT_LT(std::stoi(linhas[21].substr(8)), 1190);
    EXPECT_NE(linhas[22].find("\"dentro\""), std::string::npos);
    EXPECT_GE(std::stoi(linhas[22].substr(8)), 1190);

    // Side 1 has the same marks and the cover only.
    RecordingCanvas lado1(72, RecordingCanvas::TextMetric::Fixed);
    DesenhaLado(lado1, area, AspectoPreview, PreparaLado(t, b, 1));
    const auto marcas1 = Filtra(lado1, {"MoveTo", "LineTo"});
    const auto marcas2 = Filtra(lado2, {"MoveTo", "LineTo"});
    EXPECT_EQ(marcas1, marcas2);
    // The working file has no section for the cover, so the default greeting appears, at the same
    // origin as in the test of the defaults.
    EXPECT_EQ(Filtra(lado1, {"TextOut"}), (std::vector<std::string>{"TextOut 1194,1285 \"Feliz Natal!\""}));
}

TEST_F(ImpressaoPaginas, APictureThatCannotBeLoadedFailsBeforeAnythingIsDrawn)
{
    // B6 is the text page's default border, so an empty working file is enough to select the
    // damaged picture.
    writeBytes(dir / "bordas" / "B6.wmf", "this is no metafile");
    trabalho("");
    const IniFile t(dir / "TEMP.TMP");
    const IniFile b(dir / "bordas" / "BORDAS.INI");
    // Side 1 holds the cover alone, which uses a clip-art and no border, so the damaged file does
    // not affect it. Side 2 fails while it is being prepared, when no canvas is involved yet.
    EXPECT_NO_THROW(PreparaLado(t, b, 1));
    EXPECT_THROW(PreparaLado(t, b, 2), Error);
}

// A card keeps its pictures by name: saved, then a picture added to each folder that sorts before
// the chosen ones, and opened again, it prints the same clip-art and the same border. Once the
// named file has gone, the stored position chooses, as for a card that holds no names.
TEST_F(ImpressaoPaginas, ACardKeepsItsPicturesByNameAndFallsBackOnThePosition)
{
    trabalho("");
    {
        // Name and position agree at this point: Estrela is entry 2 and B5 is entry 5. Both INI
        // objects go out of scope at the end of this block, before the card is opened again.
        IniFile t(dir / "TEMP.TMP");
        ConfigPagina capa = PadraoPagina(Capa, Leitor::Editor);
        capa.figura = 2;
        capa.arquivoFigura = "Estrela.wmf";
        GravaPagina(t, Capa, capa);
        ConfigPagina texto = PadraoPagina(PaginaTexto, Leitor::Editor);
        texto.figura = 5;
        texto.arquivoFigura = "B5.wmf";
        GravaPagina(t, PaginaTexto, texto);
        IniFile cartao(dir / "c.PCD");
        CopiaPaginas(t, cartao);
    }
    // Copies the card into the working file as opening it does, then draws one page. Using at(0)
    // makes a page without a picture fail the test with an exception instead of reading past the
    // end.
    const auto abreEDesenha = [&](int pagina) {
        IniFile t(dir / "TEMP.TMP");
        CopiaPaginas(IniFile(dir / "c.PCD"), t);
        return desenha(pagina, {"StretchDraw"}).at(0);
    };
    EXPECT_EQ(abreEDesenha(Capa), "StretchDraw 1195,132,2248,1194 Estrela.wmf");
    EXPECT_EQ(abreEDesenha(PaginaTexto), "StretchDraw 1195,132,2248,1462 B5.wmf");

    // The new files shift the numbering: entry 2 becomes Anjo and entry 5 becomes B4. Getting
    // Estrela and B5 again therefore shows that the name is used before the position.
    writeBytes(dir / "cliparts" / "Abeto.wmf", metafileSolido(0x00FFFF));   // before "Anjo"
    writeBytes(dir / "bordas" / "A0.wmf", metafileSolido(0x00FFFF));
    EXPECT_EQ(abreEDesenha(Capa), "StretchDraw 1195,132,2248,1194 Estrela.wmf");
    EXPECT_EQ(abreEDesenha(PaginaTexto), "StretchDraw 1195,132,2248,1462 B5.wmf");

    // With the named files gone, the stored numbers are looked up in the present listings: Abeto,
    // Anjo, sino gives Anjo for 2, and A0, B1, B2, B3, B4 gives B4 for 5.
    std::filesystem::remove(dir / "cliparts" / "Estrela.wmf");
    std::filesystem::remove(dir / "bordas" / "B5.wmf");
    EXPECT_EQ(abreEDesenha(Capa), "StretchDraw 1195,132,2248,1194 Anjo.wmf");      // entry 2 now
    EXPECT_EQ(abreEDesenha(PaginaTexto), "StretchDraw 1195,132,2248,1462 B4.wmf"); // entry 5 now
}

// ---------------------------------------------------------------------------------------------
// The width of the marks

// Where a mark's pixels are, as the one-pixel line draws it and as a pen of 'largura' widens it.
QRect Faixa(const Traco& t, int largura)
{
    // The extra pixels are shared around the one-pixel line, and an odd one goes to the right or
    // below: width 2 adds none before and one after, width 3 one on each side, width 5 two on each
    // side.
    const int antes = (largura - 1) / 2;
    // A line leaves out its end point, so from 68 to 127 it covers rows 68 to 126, 59 pixels.
    // Drawn the other way it would cover 69 to 127, which is why one is added when the end comes
    // before the start.
    if (t.de.x == t.ate.x)
        return QRect(t.de.x - antes, std::min(t.de.y, t.ate.y) + (t.ate.y < t.de.y), largura, std::abs(t.ate.y - t.de.y));
    return QRect(std::min(t.de.x, t.ate.x) + (t.ate.x < t.de.x), t.de.y - antes, std::abs(t.ate.x - t.de.x), largura);
}

TEST(ImpressaoMarcas, MarksAreATenthOfAMillimetreWideAtAnyResolution)
{
    // A tenth of a millimetre is dpi / 254 pixels, rounded up: 300 dpi gives 1.18 and so 2, 1200
    // gives 4.72 and so 5. At 254 dpi it is exactly one pixel, and a rounding error must not push
    // it to two.
    const struct {
        int dpi;
        int largura;   // the next whole pixel from 0.1 mm
    } casos[] = {{72, 1}, {254, 1}, {300, 2}, {600, 3}, {1200, 5}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi");
        // A small sheet (60 × 80 mm) keeps the image of 1200 dpi small.
        const DeviceMeasures folha = Folha(600, 800, c.dpi, c.dpi / 10);
        const AreaImpressao area = CalculaArea(folha);
        const Moldura m = CalculaMoldura(area, AspectoPreview);
        const auto marcas = MarcasDeCorte(m, area);
        EXPECT_EQ(LarguraMarca(area), c.largura);
        EXPECT_GE(c.largura * 25.4 / c.dpi, 0.1 - 1e-12);

        // What a side draws: the pen, then the marks at the points and lengths they always had.
        RecordingCanvas gravado(c.dpi, RecordingCanvas::TextMetric::Fixed);
        // A side without pages draws nothing but its marks, so the whole recording can be compared
        // and not just selected lines.
        DesenhaLado(gravado, area, AspectoPreview, LadoImpresso{1, {}});
        std::vector<std::string> esperado;
        for (const Traco& t : marcas) {
            esperado.push_back("MoveTo " + std::to_string(t.de.x) + "," + std::to_string(t.de.y));
            // The list holds one entry only after the first MoveTo, which is where the pen is
            // recorded. A pen one pixel wide is recorded without a width.
            if (esperado.size() == 1)
                esperado.push_back(c.largura > 1 ? "Pen 0x000000 Solid " + std::to_string(c.largura) + "px"
                                                 : "Pen 0x000000 Solid");
            esperado.push_back("LineTo " + std::to_string(t.ate.x) + "," + std::to_string(t.ate.y));
        }
        EXPECT_EQ(gravado.lines(), esperado);

        // What lands in the pixels: each mark a band of that many pixels across, over the pixels
        // of the one-pixel line, exactly as long; white all round.
        QImage imagem(folha.pageWidth, folha.pageHeight, QImage::Format_RGB32);
        imagem.fill(Qt::white);
        {
            // The canvas lives in a block of its own so that painting has ended before the pixels
            // are read.
            ImageCanvas canvas(imagem, c.dpi);
            DesenhaLado(canvas, area, AspectoPreview, LadoImpresso{1, {}});
        }
        // Marks come together near the card's corners, so the frame checked around one band can
        // contain ink from its neighbour. The union of all bands tells such ink from a stray
        // pixel.
        QRegion tinta;
        for (const Traco& t : marcas)
            tinta += Faixa(t, c.largura);
        int marca = 0;
        for (const Traco& t : marcas) {
            ++marca;
            const QRect faixa = Faixa(t, c.largura);
            EXPECT_TRUE(faixa.contains(Faixa(t, 1))) << "mark " << marca;
            // The scan goes one pixel beyond the band on each side, so a mark that is too wide or
            // too long is caught as well as one with gaps.
            for (int y = faixa.top() - 1; y <= faixa.bottom() + 1; ++y)
                for (int x = faixa.left() - 1; x <= faixa.right() + 1; ++x) {
                    const bool escuro = qGray(imagem.pixel(x, y)) < 128;
                    if (escuro != tinta.contains(QPoint(x, y))) {
                        ADD_FAILURE() << "mark " << marca << " at " << x << "," << y << (escuro ? " dark" : " white");
                        // Moves both counters past their limits to leave the two loops, so a
                        // misplaced mark reports once instead of for each pixel.
                        x = faixa.right() + 2;
                        y = faixa.bottom() + 2;
                    }
                }
        }
    }
}

// The print preview's sheets at a screen's resolutions: every mark of both sides is on the sheet
// where the printer puts it, dark over its whole band, side 2 turned end over end for a printer
// that turns the sheet so; the unequal margins show a turn that is not where it should be.
TEST_F(ImpressaoPaginas, ThePreviewSheetsShowEveryMarkOfBothSides)
{
    trabalho("[0]\r\nImagem=1\r\n[1]\r\nBorda=2\r\n[2]\r\nBorda=1\r\n");
    const IniFile t(dir / "TEMP.TMP");
    const IniFile b(dir / "bordas" / "BORDAS.INI");
    const struct {
        QPageLayout::Orientation orientacao;
        PrintSides lados;
        int dpi;
        // The half turn is needed when the sheet flips over its top or bottom edge. That is the
        // short edge of a portrait page and the long edge of a landscape one; the other pairings
        // flip sideways and stay upright.
        bool vira;   // side 2 drawn turned by half a turn
    } casos[] = {
        {QPageLayout::Portrait, PrintSides::OneSided, 40, false},
        {QPageLayout::Portrait, PrintSides::LongEdge, 57, false},
        {QPageLayout::Portrait, PrintSides::ShortEdge, 72, true},
        {QPageLayout::Landscape, PrintSides::LongEdge, 50, true},
        {QPageLayout::Landscape, PrintSides::ShortEdge, 96, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, sides " + std::to_string(static_cast<int>(c.lados)));
        const QPageLayout pagina(QPageSize(QPageSize::A4), c.orientacao, QMarginsF(4, 6, 9, 12), QPageLayout::Millimeter);
        const DeviceMeasures m = measuresOf(pagina, c.dpi);
        // The turn is passed into the area as well, and both sides are then checked against this
        // one set of marks.
        const AreaImpressao area = CalculaArea(m, c.vira);
        const auto marcas = MarcasDeCorte(CalculaMoldura(area, AspectoPreview), area);
        const auto folhas = FolhasImpressas(pagina, c.lados, c.dpi, t, b);
        for (int lado = 1; lado <= 2; ++lado) {
            const QImage& folha = folhas[static_cast<std::size_t>(lado - 1)];
            ASSERT_EQ(folha.size(), QSize(m.paperWidth, m.paperHeight));
            const bool virada = lado == 2 && c.vira;
            int marca = 0;
            for (const Traco& traco : marcas) {
                ++marca;
                const QRect faixa = Faixa(traco, LarguraMarca(area));
                int claros = 0;
                for (int y = faixa.top(); y <= faixa.bottom(); ++y)
                    for (int x = faixa.left(); x <= faixa.right(); ++x) {
                        // Marks are measured from the printable area, so the offset is added to
                        // reach the paper. A half turn maps pixel p of a sheet to size - 1 - p: on
                        // paper 100 wide with an offset of 10, x = 5 lies at 15 and, turned, at
                        // 84.
                        const QPoint p = virada ? QPoint(m.paperWidth - m.offsetX - 1 - x, m.paperHeight - m.offsetY - 1 - y)
                                                : QPoint(m.offsetX + x, m.offsetY + y);
                        // Counting the light pixels gives one result per mark, and the message
                        // sets it against the band's size to show how much is missing.
                        claros += qGray(folha.pixel(p)) >= 128;
                    }
                EXPECT_EQ(claros, 0) << "side " << lado << ", mark " << marca << " of " << faixa.width() * faixa.height()
                                     << " pixels";
            }
        }
        // The pictures: red cover on side 1, green back cover and red text page on side 2.
        const Moldura moldura = CalculaMoldura(area, AspectoPreview);
        // Halfway across the right panel and a third of the way down lies inside the cover
        // picture, which fills the top 80 %, and clear of the text below it.
        const QPoint capa(moldura.dobra + moldura.largura / 2, moldura.topo + moldura.altura / 3);
        EXPECT_EQ(folhas[0].pixelColor(capa + QPoint(m.offsetX, m.offsetY)), QColor(Qt::red));
    }
}

TEST_F(ImpressaoPaginas, At300DpiASideDiffersOnlyInTheWidthOfItsMarks)
{
    trabalho("[1]\r\nTexto=dentro\r\nBorda=1\r\n[2]\r\nTexto=fora\r\nBorda=2\r\n");
    const IniFile t(dir / "TEMP.TMP");
    const IniFile b(dir / "bordas" / "BORDAS.INI");
    const AreaImpressao area = CalculaArea(A4_300);
    const Moldura m = CalculaMoldura(area, AspectoPreview);
    const auto marcas = MarcasDeCorte(m, area);
    ASSERT_EQ(LarguraMarca(area), 2);
    for (const int lado : {1, 2}) {
        SCOPED_TRACE(lado);
        const LadoImpresso impresso = PreparaLado(t, b, lado);
        // The side as it was drawn with one-pixel marks.
        const auto antigo = [&](Canvas& canvas) {
            // Pages are drawn by the same code in both versions and in the same order as
            // DesenhaLado draws them, so the pen's width is the one thing that can differ.
            DesenhaMarcas(canvas, marcas, 1);
            for (const PaginaImpressa& pagina : impresso.paginas)
                DesenhaPaginaImpressa(canvas, m, pagina);
        };

        RecordingCanvas novo(300), velho(300);
        DesenhaLado(novo, area, AspectoPreview, impresso);
        antigo(velho);
        // Equal lengths are required before the line-by-line comparison, because a single extra
        // line would shift the rest and make them all appear changed.
        ASSERT_EQ(novo.lines().size(), velho.lines().size());
        for (std::size_t i = 0; i < novo.lines().size(); ++i) {
            if (novo.lines()[i] != velho.lines()[i]) {
                EXPECT_EQ(velho.lines()[i], "Pen 0x000000 Solid");
                EXPECT_EQ(novo.lines()[i], "Pen 0x000000 Solid 2px");
            }
        }

        QImage imagemNova(A4_300.pageWidth, A4_300.pageHeight, QImage::Format_RGB32);
        // QImage shares its pixels between copies until one is written to, so the two fills below
        // give each image its own data.
        QImage imagemVelha = imagemNova;
        imagemNova.fill(Qt::white);
        imagemVelha.fill(Qt::white);
        {
            ImageCanvas canvasNovo(imagemNova, 300), canvasVelho(imagemVelha, 300);
            DesenhaLado(canvasNovo, area, AspectoPreview, impresso);
            antigo(canvasVelho);
        }
        QRegion faixas;
        for (const Traco& traco : marcas)
            faixas += Faixa(traco, 2);
        int diferentes = 0;
        for (int y = 0; y < imagemNova.height(); ++y) {
            // Format_RGB32 stores one QRgb per pixel, so a scan line can be read as an array. That
            // matters here: the page has 2380 × 3408, over eight million, pixels to compare twice.
            const auto* a = reinterpret_cast<const QRgb*>(imagemNova.constScanLine(y));
            const auto* v = reinterpret_cast<const QRgb*>(imagemVelha.constScanLine(y));
            for (int x = 0; x < imagemNova.width(); ++x) {
                if (a[x] == v[x])
                    continue;
                ++diferentes;
                if (!faixas.contains(QPoint(x, y)) || qGray(a[x]) >= 128) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " differs outside the marks";
                    // Setting y to the height ends the outer loop and the break ends the inner
                    // one, so the first stray pixel is the last one reported.
                    y = imagemNova.height();
                    break;
                }
            }
        }
        // Each of the ten marks, 59 pixels long, gains one row or column of pixels (fewer where
        // a mark's new row meets another mark at a corner), every pixel of its band dark.
        EXPECT_GT(diferentes, 10 * 58);
        // Ten marks gaining one row or column of 59 pixels make 590 at the most. The strict lower
        // bound of 580 leaves room for the few pixels lost where marks overlap at a corner.
        EXPECT_LE(diferentes, 10 * 59);
        for (const QRect& faixa : faixas)
            for (int y = faixa.top(); y <= faixa.bottom(); ++y)
                for (int x = faixa.left(); x <= faixa.right(); ++x)
                    ASSERT_LT(qGray(imagemNova.pixel(x, y)), 128) << x << "," << y;
    }
}

// Values out of their ranges: the printing draws a page as the editor would hold it after loading
// it (sizes 10 … 100, positions 0 … 100), and so does the preview of a card file. Any 32-bit value
// is drawn without overflowing the layout arithmetic.
TEST_F(ImpressaoPaginas, ValuesOutOfRangeAreDrawnAsTheEditorClampsThem)
{
    const struct {
        int pagina;
        const char* chave;
        int minimo;
        int maximo;
    } chaves[] = {
        {PaginaTexto, "PosicaoHorizontal", 0, 100},
        {PaginaTexto, "PosicaoVertical", 0, 100},
        {PaginaTexto, "TamanhoTexto", 10, 100},
        {ContraCapa, "PosicaoHorizontal", 0, 100},
        {ContraCapa, "PosicaoVertical", 0, 100},
        {ContraCapa, "TamanhoTexto", 10, 100},
        {Capa, "TamanhoTexto", 10, 100},
    };
    // The extremes would overflow 32-bit arithmetic if multiplied as they are. 101 lies just past
    // the upper limit, and 5 is a valid position but too small a text size.
    const int valores[] = {-1, 250, INT_MAX, INT_MIN, 5, 101};
    const QStringList fontes{QStringLiteral("Times New Roman")};
    for (const auto& k : chaves) {
        for (const int valor : valores) {
            // The reference is the same page with the value already clamped, drawn through the
            // same code. The test thus needs no coordinates of its own: -1 as a text size must
            // look exactly like 10.
            const int ajustado = std::clamp(valor, k.minimo, k.maximo);
            SCOPED_TRACE(std::string(k.chave) + "=" + std::to_string(valor) + " on page " + std::to_string(k.pagina));
            const auto secao = [&](int v) {
                return "[" + SecaoPagina(k.pagina) + "]\r\nTexto=Feliz\xFENatal de todos\r\nAlinhamento=1\r\n" +
                       (k.pagina == Capa ? "Imagem=0\r\n" : "Borda=1\r\n") + k.chave + "=" + std::to_string(v) + "\r\n";
            };
            trabalho(secao(ajustado));
            const auto esperado = desenha(k.pagina, {"StretchDraw", "TextOut", "Font"});
            // The preview takes a different route from the printing, so it is compared too, as a
            // whole image.
            const QImage previaEsperada = PreviewDaPagina(IniFile(dir / "TEMP.TMP"), k.pagina, fontes);
            trabalho(secao(valor));
            EXPECT_EQ(desenha(k.pagina, {"StretchDraw", "TextOut", "Font"}), esperado);
            EXPECT_EQ(PreviewDaPagina(IniFile(dir / "TEMP.TMP"), k.pagina, fontes), previaEsperada);
        }
    }
}

TEST(ImpressaoLayout, ExtremeValuesStayInsideThePixelRange)
{
    const Moldura m{1063, 1340, 1190, 127, 1467};
    const AjusteTexto ajuste{200, 220, 440, 400};
    for (const int valor : {INT_MIN, -1, 250, INT_MAX}) {
        SCOPED_TRACE(valor);
        ConfigPagina config;
        // The raw values go straight into the layout functions here, without the clamping that
        // applies when a page is read. The functions must therefore hold their results within
        // LimitePixel by themselves.
        config.posicaoHorizontal = valor;
        config.posicaoVertical = valor;
        config.tamanhoTexto = valor;
        for (const int pagina : {Capa, PaginaTexto, ContraCapa}) {
            const Ponto origem = OrigemImpressa(m, pagina, config, ajuste);
            const LimitesTexto limites = LimitesImpressos(m, pagina, valor);
            for (const int v : {origem.x, origem.y, limites.altura, limites.largura}) {
                EXPECT_GE(v, -LimitePixel);
                EXPECT_LE(v, LimitePixel);
            }
            // The cover is left out because its text is centred whatever position is stored.
            if (pagina != Capa) {
                // Past the right or bottom edge for large values, past the left or top for negative.
                EXPECT_EQ(origem.x > PainelDaPagina(m, pagina) + m.largura, valor > 100);
                // A limited result must still fall on the correct side of the card: at 250 the
                // origin is (1340 - 440) × 2.5 = 2250 below the top, past the base, while negative
                // values stay above it.
                EXPECT_EQ(origem.y > m.base, valor > 100);
            }
            for (const bool abaixoDireita : {false, true}) {
                const Rect r = RetanguloFiguraImpressa(m, pagina, PosicaoBorda{abaixoDireita, valor});
                EXPECT_GE(std::min({r.left, r.top, r.right, r.bottom}), -LimitePixel);
                EXPECT_LE(std::max({r.left, r.top, r.right, r.bottom}), LimitePixel);
            }
        }
        const Ponto previa = OrigemBorda(LarguraPreview, AlturaPreview, valor, valor, AjusteTexto{20, 22, 44, 40});
        EXPECT_EQ(previa.x > LarguraPreview, valor > 100);
        EXPECT_EQ(previa.y > AlturaPreview, valor > 100);
        const Rect borda = RetanguloBorda(LarguraPreview, AlturaPreview, PosicaoBorda{true, valor});
        EXPECT_GE(borda.left, -LimitePixel);
        // Right alignment adds the block's width less the line's own to the start, which here
        // comes to three times LimitePixel; centring in the next check comes to minus twice it.
        // Both must stop at the limit instead of overflowing.
        EXPECT_EQ(XLinha(LimitePixel, LimitePixel, -LimitePixel, 1), LimitePixel);
        EXPECT_EQ(XLinha(-LimitePixel, -LimitePixel, LimitePixel, 2), -LimitePixel);
    }
}

// ---------------------------------------------------------------------------------------------
// Both sides into one PDF

TEST_F(ImpressaoPaginas, BothSidesIntoOneTwoPagePdf)
{
    trabalho("");
    const IniFile t(dir / "TEMP.TMP");
    const IniFile b(dir / "bordas" / "BORDAS.INI");
    const auto pdf = dir / "cartao.pdf";
    QPrinter qprinter(QPrinter::HighResolution);
    qprinter.setResolution(300);
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setOutputFileName(QString::fromStdString(pdf.string()));
    qprinter.setPageSize(QPageSize(QPageSize::A4));
    Printer impressora(qprinter);
    ImprimeDoisLadosNumDocumento(impressora, t, b);
    // Both sides belong to one job, so the printer ends a single document and is idle afterwards.
    EXPECT_EQ(impressora.jobsEnded(), 1);
    EXPECT_FALSE(impressora.printing());
    const std::string bytes = readBytes(pdf);
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    // Two pages, titled for the card.
    std::size_t paginas = 0;
    // The line break in the search text matters: without it the page tree, whose type is /Pages,
    // would be counted as well.
    for (std::size_t p = bytes.find("/Type /Page\n"); p != std::string::npos; p = bytes.find("/Type /Page\n", p + 1))
        ++paginas;
    EXPECT_EQ(paginas, 2u);
}

TEST_F(ImpressaoPaginas, ABrokenPictureLeavesNoPdfBehind)
{
    // The default border is on side 2. The file can be absent only if both sides are prepared
    // before the job starts, or the job is abandoned when the second one fails.
    writeBytes(dir / "bordas" / "B6.wmf", "this is no metafile");
    trabalho("");
    const IniFile t(dir / "TEMP.TMP");
    const IniFile b(dir / "bordas" / "BORDAS.INI");
    const auto pdf = dir / "cartao.pdf";
    QPrinter qprinter(QPrinter::HighResolution);
    qprinter.setResolution(300);
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setOutputFileName(QString::fromStdString(pdf.string()));
    Printer impressora(qprinter);
    EXPECT_THROW(ImprimeDoisLadosNumDocumento(impressora, t, b), Error);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // The count covers jobs brought to their end, and a print run that threw must not add to it.
    EXPECT_EQ(impressora.jobsEnded(), 0);
}

TEST(ImpressaoPrinter, AnAbortedFileJobLeavesNoFile)
{
    TempDir dir;
    const auto pdf = dir / "meio.pdf";
    QPrinter qprinter(QPrinter::HighResolution);
    qprinter.setResolution(300);
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setOutputFileName(QString::fromStdString(pdf.string()));
    {
        Printer impressora(qprinter);
        Canvas& canvas = impressora.beginDoc();
        canvas.moveTo(0, 0);
        canvas.lineTo(100, 100);
        // Something has already been drawn, so the abort has to discard a job under way and remove
        // its output file, not just close it.
        impressora.abort();
        EXPECT_FALSE(impressora.printing());
        EXPECT_FALSE(std::filesystem::exists(pdf));
        // A job left open when the printer goes is aborted too.
        impressora.beginDoc();
    }
    // The printer object went at the end of the block with its second job still open, while the
    // QPrinter lives on, so the missing file shows the work of the destructor.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(ImpressaoPrinter, MeasuresOfAQPrinter)
{
    QPrinter qprinter(QPrinter::HighResolution);
    qprinter.setResolution(300);
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setPageSize(QPageSize(QPageSize::A4));
    // One point is 300 / 72 pixels at this resolution: the left margin of 10 points is 41.67, so
    // 42, and the top one of 20 points is 83.33, so 83.
    const QMarginsF margens(10, 20, 30, 40);   // points
    qprinter.setPageMargins(margens, QPageLayout::Point);
    const DeviceMeasures m = measuresOf(qprinter);
    EXPECT_EQ(m.dpi, 300);
    // Qt's A4 is 595 × 842 points.
    EXPECT_EQ(m.paperWidth, 2479);
    EXPECT_EQ(m.paperHeight, 3508);
    EXPECT_EQ(m.offsetX, 42);
    EXPECT_EQ(m.offsetY, 83);
    EXPECT_EQ(m.pageWidth, qprinter.width());
    EXPECT_EQ(m.pageHeight, qprinter.height());
    // The millimetres must follow from the pixel width without rounding, so that the scale is the
    // exact resolution. Whole millimetres would fail this tolerance.
    EXPECT_NEAR(m.pageWidth / m.widthMm, 300 / 25.4, 1e-9);

    // Turning the page swaps the paper's sides. The measures are taken again because they are a
    // snapshot of the QPrinter's settings at the time of the call.
    qprinter.setPageOrientation(QPageLayout::Landscape);
    const DeviceMeasures paisagem = measuresOf(qprinter);
    EXPECT_EQ(paisagem.paperWidth, 3508);
    EXPECT_EQ(paisagem.paperHeight, 2479);
    EXPECT_EQ(paisagem.pageWidth, qprinter.width());
}
