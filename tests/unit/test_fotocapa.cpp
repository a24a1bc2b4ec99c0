// The sender's photo on the printed card's cover: where it lands, how it is read, what the card
// file keeps, and what reaches a PDF.
#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "platform/drawing/printer.h"
#include "printed/desenho.h"
#include "printed/fotocapa.h"
#include "printed/impressao.h"
#include "printed/paginas.h"
#include "tests/support/fotos.h"
#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPageSize>
#include <QColor>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class FotoCapa : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "cliparts");
        std::filesystem::create_directories(dir / "bordas");
        std::filesystem::create_directories(dir / "fotos");
        writeBytes(dir / "bordas" / "BORDAS.INI", "");
        DefinePastaPrograma(dir.path());
    }
    std::filesystem::path arquivo(const std::string& nome, const std::string& bytes)
    {
        writeBytes(dir / "fotos" / nome, bytes);
        return dir / "fotos" / nome;
    }
    TempDir dir;
};

// [SECTION] Where the photo lands

// The upright photo's corners (top-left, top-right, bottom-left, bottom-right) for each EXIF
// orientation of the stored R G / B Y quadrants, worked out by hand from the orientation's meaning.
struct Orientacao {
    int valor;
    const char* cantos;   // TL TR BL BR
    bool deitada;          // upright, the photo is wider than tall
    const char* porque;
};
const Orientacao orientacoes[] = {
    {1, "RGBY", true, "as stored"},
    {2, "GRYB", true, "mirrored left to right"},
    {3, "YBGR", true, "turned half round"},
    {4, "BYRG", true, "mirrored top to bottom"},
    {5, "RBGY", false, "mirrored across the top-left diagonal"},
    {6, "BRYG", false, "turned a quarter clockwise"},
    {7, "YGBR", false, "mirrored across the top-right diagonal"},
    {8, "GYRB", false, "turned a quarter anticlockwise"},
};

// A 1600 × 800 JPEG (decoded at a DCT scale, not whole) with each orientation, in each fit, drawn
// into a 300 × 200 rectangle: the marked corners land where the upright photo has them; "Preencher"
// covers the whole rectangle, "Ajustar" leaves white bands on the sides that the photo does not reach.
TEST_F(FotoCapa, EveryOrientationInEveryFitPutsTheCornersWhereTheyBelong)
{
    const Rect r{10, 10, 310, 210};
    const QImage armazenada = quadrantes(1600, 800, Qt::yellow);
    for (const Orientacao& o : orientacoes) {
        for (const bool png : {false, true}) {
            // A PNG carries its orientation in an eXIf chunk.
            const auto foto = arquivo("o" + std::to_string(o.valor) + (png ? ".png" : ".jpg"),
                                      png ? comExifPng(codifica(armazenada, "PNG"), exifOrientacao(o.valor))
                                          : comExif(codifica(armazenada, "JPG"), exifOrientacao(o.valor)));
            for (const int ajuste : {Preencher, Ajustar}) {
                SCOPED_TRACE(std::string(o.porque) + (png ? ", PNG" : ", JPEG") + (ajuste == Preencher ? ", Preencher" : ", Ajustar"));
                const QImage lida = LeFotoPara(foto, r, ajuste);
                // Decoded at the drawn size, not the photo's own.
                EXPECT_LE(lida.width(), 600);
                QImage pagina(320, 220, QImage::Format_RGB32);
                pagina.fill(QColor(0, 0, 0));
                {
                    ImageCanvas canvas(pagina);
                    DesenhaFoto(canvas, r, lida, ajuste);
                }
                // Where the photo is: the whole rectangle, or the centred band of its proportions.
                Rect d = r;
                if (ajuste == Ajustar)
                    d = o.deitada ? Rect{10, 35, 310, 185} : Rect{110, 10, 210, 210};
                const std::string cantos = cor(pagina, d.left + 4, d.top + 4) + cor(pagina, d.right - 5, d.top + 4) +
                                           cor(pagina, d.left + 4, d.bottom - 5) + cor(pagina, d.right - 5, d.bottom - 5);
                EXPECT_EQ(cantos, o.cantos);
                if (ajuste == Ajustar) {
                    const std::string faixas = o.deitada ? cor(pagina, 160, 14) + cor(pagina, 160, 205)
                                                         : cor(pagina, 14, 110) + cor(pagina, 305, 110);
                    EXPECT_EQ(faixas, "WW") << "white bands";
                } else {
                    int brancos = 0;
                    for (int y = r.top; y < r.bottom; ++y)
                        for (int x = r.left; x < r.right; ++x)
                            brancos += cor(pagina, x, y) == "W";
                    EXPECT_EQ(brancos, 0) << "the photo covers the whole rectangle";
                }
                EXPECT_EQ(cor(pagina, 5, 5), "?") << "nothing outside the rectangle";
            }
        }
    }
}

TEST_F(FotoCapa, APngIsReadThroughQtAndPlacedTheSameWay)
{
    const auto foto = arquivo("quadro.png", codifica(quadrantes(200, 400, Qt::yellow), "PNG"));
    const Rect r{0, 0, 300, 200};
    QImage pagina(300, 200, QImage::Format_RGB32);
    {
        ImageCanvas canvas(pagina);
        DesenhaFoto(canvas, r, LeFotoPara(foto, r, Ajustar), Ajustar);
    }
    EXPECT_EQ(cor(pagina, 104, 4) + cor(pagina, 195, 4) + cor(pagina, 104, 195) + cor(pagina, 195, 195), "RGBY");
    EXPECT_EQ(cor(pagina, 50, 100) + cor(pagina, 250, 100), "WW");
}

TEST(PosicionaFoto, CropsAtTheCentreOrFitsInside)
{
    const struct {
        QSize imagem;
        Rect r;
        int ajuste;
        PosicaoFoto esperada;
        const char* porque;
    } casos[] = {
        {{400, 200}, {0, 0, 200, 200}, Preencher, {{100, 0, 300, 200}, {0, 0, 200, 200}}, "wide photo, square place: sides cut"},
        {{200, 400}, {0, 0, 200, 200}, Preencher, {{0, 100, 200, 300}, {0, 0, 200, 200}}, "tall photo: top and bottom cut"},
        {{400, 200}, {0, 0, 200, 200}, Ajustar, {{0, 0, 400, 200}, {0, 50, 200, 150}}, "wide photo: bands above and below"},
        {{200, 400}, {10, 20, 210, 220}, Ajustar, {{0, 0, 200, 400}, {60, 20, 160, 220}}, "tall photo: bands left and right"},
        {{300, 200}, {0, 0, 150, 100}, Preencher, {{0, 0, 300, 200}, {0, 0, 150, 100}}, "same proportions: whole"},
        {{0, 0}, {0, 0, 150, 100}, Preencher, {}, "no picture: nothing"},
        {{300, 200}, {0, 0, 0, 100}, Ajustar, {}, "no room: nothing"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PosicionaFoto(c.imagem, c.r, c.ajuste), c.esperada) << c.porque;
}

// [SECTION] Bad photos

// A photo that libjpeg decodes whole with no more than a warning is a cover photo like any other.
TEST_F(FotoCapa, IntactJpegsThatLibjpegWarnsAboutAreAccepted)
{
    const std::string limpa = codifica(quadrantes(640, 480, Qt::yellow), "JPG");
    const Rect r{0, 0, 300, 200};
    for (const auto& [nome, bytes] : {std::pair{"soltos.jpg", comBytesSoltos(limpa)}, std::pair{"ff00.jpg", comFF00NoInicio(limpa)},
                                      std::pair{"mjpeg.jpg", comoQuadroMjpeg(limpa)}}) {
        SCOPED_TRACE(nome);
        const auto foto = arquivo(nome, bytes);
        try {
            EXPECT_EQ(TamanhoDaFoto(bytes, nome), QSize(640, 480));
            QImage pagina(300, 200, QImage::Format_RGB32);
            {
                ImageCanvas canvas(pagina);
                DesenhaFoto(canvas, r, LeFotoPara(foto, r, Preencher), Preencher);
            }
            EXPECT_EQ(cor(pagina, 4, 4) + cor(pagina, 295, 4) + cor(pagina, 4, 195) + cor(pagina, 295, 195), "RGBY");
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Each bad photo is refused with an error that names its file; none crashes.
TEST_F(FotoCapa, BadPhotosAreRefusedWithTheirName)
{
    const std::string bom = codifica(quadrantes(640, 480, Qt::yellow), "JPG");
    // A frame header that claims 20000 × 20000 pixels (over 2^27).
    std::string enorme = bom;
    const std::size_t sof = enorme.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    for (int i : {5, 7})
        enorme[sof + i] = char(0x4E), enorme[sof + i + 1] = char(0x20);
    const struct {
        const char* nome;
        std::string bytes;
        const char* porque;
    } casos[] = {
        {"cortada.jpg", bom.substr(0, bom.size() / 2), "truncated in its image data"},
        {"so-cabeca.jpg", bom.substr(0, 40), "ends before its frame header"},
        {"texto.jpg", "this is no photo at all", "not a picture"},
        {"enorme.jpg", enorme, "declares 400 million pixels"},
        {"cortada.png", codifica(quadrantes(300, 300, Qt::yellow), "PNG").substr(0, 200), "a PNG cut short"},
    };
    for (const auto& c : casos) {
        const auto foto = arquivo(c.nome, c.bytes);
        try {
            LeFotoPara(foto, {0, 0, 265, 267}, Preencher);
            ADD_FAILURE() << c.porque << ": no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.nome), std::string::npos) << c.porque << ": " << e.what();
        }
    }
    EXPECT_THROW(LeFotoPara(dir / "fotos" / "nao-existe.jpg", {0, 0, 265, 267}, Preencher), Error);
}

// [SECTION] The card file

TEST_F(FotoCapa, TheKeysRoundTripAndImagemIsStillWritten)
{
    IniFile trabalho(dir / "TEMP.TMP");
    ConfigPagina capa = PadraoPagina(Capa, Leitor::Editor);
    capa.figura = 3;
    capa.arquivoFigura = "Sino.wmf";
    capa.foto = "fotos/F\xE9rias (2).jpg";
    capa.fotoAjuste = Ajustar;
    GravaPagina(trabalho, Capa, capa);
    const auto pares = trabalho.readSectionValues("0");
    std::vector<std::string> chaves;
    for (const auto& [k, v] : pares)
        chaves.push_back(k);
    EXPECT_EQ(chaves, (std::vector<std::string>{"Fonte", "TamanhoTexto", "Alinhamento", "Imagem", "CorTexto", "Texto",
                                                "ImagemArquivo", "Foto", "FotoAjuste"}));
    EXPECT_EQ(trabalho.readString("0", "Imagem", ""), "3");
    const ConfigPagina lida = LePagina(trabalho, Capa, Leitor::Editor);
    EXPECT_EQ(lida.foto, capa.foto);
    EXPECT_EQ(lida.fotoAjuste, Ajustar);
    EXPECT_EQ(lida.figura, 3);

    // Without a photo the cover is written as before; a fit outside the list reads as "Preencher".
    capa.foto.clear();
    GravaPagina(trabalho, Capa, capa);
    EXPECT_EQ(trabalho.readString("0", "Foto", "(none)"), "(none)");
    EXPECT_EQ(trabalho.readString("0", "FotoAjuste", "(none)"), "(none)");
    trabalho.writeString("0", "Foto", "fotos/a.jpg");
    trabalho.writeString("0", "FotoAjuste", "7");
    EXPECT_EQ(LePagina(trabalho, Capa, Leitor::Impressao).fotoAjuste, Preencher);
    // Inner pages carry no photo.
    trabalho.writeString("1", "Foto", "fotos/a.jpg");
    EXPECT_EQ(LePagina(trabalho, PaginaTexto, Leitor::Editor).foto, "");
}

TEST_F(FotoCapa, ThePhotoIsCopiedUnderItsOwnNameOrAFreeOne)
{
    std::filesystem::create_directories(dir / "meu");
    writeBytes(dir / "meu" / "Natal.jpg", "one");
    EXPECT_EQ(CopiaFotoParaPrograma(dir / "meu" / "Natal.jpg"), "fotos/Natal.jpg");
    EXPECT_EQ(readBytes(dir / "fotos" / "Natal.jpg"), "one");
    EXPECT_EQ(CopiaFotoParaPrograma(dir / "meu" / "Natal.jpg"), "fotos/Natal.jpg") << "the same photo again";
    writeBytes(dir / "meu" / "Natal.jpg", "two");
    EXPECT_EQ(CopiaFotoParaPrograma(dir / "meu" / "Natal.jpg"), "fotos/Natal (2).jpg");
    writeBytes(dir / "meu" / "natal.JPG", "three");
    EXPECT_EQ(CopiaFotoParaPrograma(dir / "meu" / "natal.JPG"), "fotos/natal (3).JPG") << "letter case ignored";
    EXPECT_EQ(readBytes(dir / "fotos" / "Natal.jpg"), "one");
    EXPECT_EQ(readBytes(dir / "fotos" / "Natal (2).jpg"), "two");
    // The card file's text is Windows-1252: the name is kept in it.
    writeBytes(dir / "meu" / "Férias.jpg", "four");
    EXPECT_EQ(CopiaFotoParaPrograma(dir / "meu" / "Férias.jpg"), "fotos/F\xE9rias.jpg");
    EXPECT_EQ(ArquivoDaFoto("fotos/F\xE9rias.jpg"), dir / "fotos" / "Férias.jpg");
}

// [SECTION] Printing

std::string cartaoComFoto(const char* foto, int ajuste)
{
    return std::string("[0]\r\nFonte=Times New Roman\r\nTamanhoTexto=50\r\nAlinhamento=2\r\nImagem=0\r\nCorTexto=0\r\n"
                       "Texto=Boas Festas\r\nFoto=") + foto + "\r\nFotoAjuste=" + std::to_string(ajuste) + "\r\n";
}

QString saida(const QStringList& args, const char* programa)
{
    QProcess p;
    p.start(QString::fromLatin1(programa), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The printed cover shows the photo from the full file at the printer's resolution (not the
// preview's copy), in a PDF that poppler reads back.
TEST_F(FotoCapa, APrintedCoverCarriesThePhoto)
{
    arquivo("retrato.jpg", comExif(codifica(quadrantes(2400, 1600, Qt::yellow), "JPG"), exifOrientacao(6)));
    writeBytes(dir / "TEMP.TMP", cartaoComFoto("fotos/retrato.jpg", Preencher));
    const IniFile t(dir / "TEMP.TMP");
    const IniFile b(dir / "bordas" / "BORDAS.INI");
    const auto pdf = dir / "cartao.pdf";
    QPrinter qprinter(QPrinter::HighResolution);
    qprinter.setResolution(300);
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setOutputFileName(QString::fromStdString(pdf.string()));
    qprinter.setPageSize(QPageSize(QPageSize::A4));
    Printer impressora(qprinter);
    const AreaImpressao area = CalculaArea(impressora.measures());
    const Moldura moldura = CalculaMoldura(area, AspectoPreview);
    const Rect r = RetanguloFiguraImpressa(moldura, Capa, {});
    const LadoImpresso lado = PreparaLado(t, b, 1, &moldura);
    // Decoded for the printed rectangle: as many pixels as it has, up to the photo's own.
    // Orientation 6 makes it 1600 × 2400; covering a rectangle about as wide as tall, it is drawn
    // as wide as the rectangle.
    EXPECT_EQ(lado.paginas[0].foto.width(), r.width());
    EXPECT_EQ(lado.paginas[0].foto.height(), (r.width() * 3 + 1) / 2);
    ImprimeDoisLadosNumDocumento(impressora, t, b);

    // The embedded image: one image on page 1, of the cropped photo's size: the photo's place with
    // its bleed, at the printer's 300 dpi.
    const Rect d = RetanguloFotoImpressa(moldura, area, Preencher);
    const QString lista = saida({QStringLiteral("-list"), QString::fromStdString(pdf.string())}, "pdfimages");
    const QStringList linhas = lista.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(linhas.size(), 3) << lista.toStdString();
    const QStringList campos = linhas[2].simplified().split(u' ');
    EXPECT_EQ(campos[0], "1") << "page";
    EXPECT_NEAR(campos[3].toInt(), d.width(), 1) << lista.toStdString();
    EXPECT_NEAR(campos[4].toInt(), d.height(), 1) << lista.toStdString();
    EXPECT_EQ(campos[2], "image") << "a photo, not a mask";
    EXPECT_EQ(campos[8], "jpeg") << "embedded as JPEG (DCT), not as a raw bitmap";

    // Rendered: the upright photo's corners (orientation 6: blue, red / yellow, green).
    const auto paginas = paginasPdf(pdf, 100);
    ASSERT_EQ(paginas.size(), 2u);
    const double k = 100.0 / 300.0;
    // Device pixels start at the printable area's corner.
    const QPoint canto = qprinter.pageLayout().paintRectPixels(300).topLeft();
    const auto em = [&](int x, int y) {
        return cor(paginas[0], static_cast<int>((x + canto.x()) * k), static_cast<int>((y + canto.y()) * k));
    };
    EXPECT_EQ(em(r.left + 30, r.top + 30) + em(r.right - 30, r.top + 30) + em(r.left + 30, r.bottom - 30) +
                  em(r.right - 30, r.bottom - 30),
              "BRYG");
}

// A card printed into a PDF the way lumiral-cli print-pdf makes it (A4, 10-point margins) at 'dpi'.
struct PdfDaCapa {
    std::filesystem::path arquivo;
    AreaImpressao area;
    Moldura moldura;
    QPointF origem;   // device pixel (0, 0) on the page, points
    int dpi = 0;
    // A length in device pixels from the page's top-left corner, in pixels of a rendering at 'r' dpi.
    double x(double pixels, int r) const { return (origem.x() / 72 + pixels / dpi) * r; }
    double y(double pixels, int r) const { return (origem.y() / 72 + pixels / dpi) * r; }
};

PdfDaCapa ImprimeCapa(const std::filesystem::path& pasta, int dpi)
{
    PdfDaCapa r;
    r.arquivo = pasta / ("capa-" + std::to_string(dpi) + ".pdf");
    r.dpi = dpi;
    QBuffer memoria;
    memoria.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&memoria);
    pdf.setResolution(dpi);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    Printer impressora(pdf, memoria, QString::fromStdString(r.arquivo.string()));
    r.area = CalculaArea(impressora.measures());
    r.moldura = CalculaMoldura(r.area, AspectoPreview);
    r.origem = pdf.pageLayout().paintRectPoints().topLeft();
    ImprimeDoisLadosNumDocumento(impressora, IniFile(pasta / "TEMP.TMP"), IniFile(pasta / "bordas" / "BORDAS.INI"));
    writeBytes(r.arquivo, memoria.data().toStdString());
    return r;
}

// Part of the first page rendered at 'dpi' by poppler, its top-left corner at (x, y) of the rendering.
QImage Recorte(const std::filesystem::path& pdf, int dpi, QRect parte)
{
    TempDir tmp;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-aa", "no", "-aaVector", "no", "-x",
             QString::number(parte.x()), "-y", QString::number(parte.y()), "-W", QString::number(parte.width()), "-H",
             QString::number(parte.height()), "-png", QString::fromStdString(pdf.string()),
             QString::fromStdString((tmp / "r").string())});
    p.waitForFinished(60000);
    return QImage(QString::fromStdString((tmp / "r.png").string())).convertToFormat(QImage::Format_RGB32);
}

bool Azul(const QImage& im, int x, int y)
{
    return im.valid(x, y) && cor(im, x, y) == "B";
}

// "Preencher" at any resolution of the drawing: the photo starts on the fold (not a pixel onto the
// back cover's panel), covers the card's top and right edges and runs 2 mm beyond them with no white
// gap anywhere; the marks stay on top. Read at 600 dpi, a pixel there being 0.04 mm.
TEST_F(FotoCapa, AFillingPhotoReachesTheFoldAndBleedsBeyondTheCutLines)
{
    QImage azul(1800, 1500, QImage::Format_RGB32);
    azul.fill(QColor(0, 0, 255));
    arquivo("azul.png", codifica(azul, "PNG"));
    writeBytes(dir / "TEMP.TMP", cartaoComFoto("fotos/azul.png", Preencher));
    constexpr int R = 600;
    const double mm = R / 25.4;
    for (const int dpi : {72, 100, 300, 600}) {
        SCOPED_TRACE(dpi);
        const PdfDaCapa c = ImprimeCapa(dir.path(), dpi);
        const Moldura& m = c.moldura;
        const Rect figura = RetanguloFiguraImpressa(m, Capa, {});
        const double dobra = c.x(m.dobra, R), direita = c.x(m.dobra + m.largura, R);
        const double topo = c.y(m.topo, R), baseFoto = c.y(figura.bottom, R);
        // The rendering from 5 mm left of the fold and 7 mm above the card to past the photo.
        const QPoint canto(static_cast<int>(dobra - 5 * mm), static_cast<int>(topo - 7 * mm));
        const QImage im = Recorte(c.arquivo, R, QRect(canto, QPoint(static_cast<int>(direita + 7 * mm),
                                                                      static_cast<int>(baseFoto + 5 * mm))));
        ASSERT_FALSE(im.isNull());
        const auto px = [&](double v, int origem) { return static_cast<int>(std::lround(v)) - origem; };
        // Half a device pixel of rounding, and a pixel of the rendering.
        const double folga = 0.5 * R / dpi + 1.5;

        // Across, 10 mm under the top edge: blue from the fold to 2 mm past the right edge, no gap.
        const int linha = px(topo + 10 * mm, canto.y());
        int primeiro = -1, ultimo = -1, brancos = 0;
        for (int x = 0; x < im.width(); ++x)
            if (Azul(im, x, linha)) {
                if (primeiro < 0)
                    primeiro = x;
                ultimo = x;
            }
        for (int x = primeiro; x <= ultimo; ++x)
            brancos += !Azul(im, x, linha);
        EXPECT_NEAR(primeiro, px(dobra, canto.x()), 1.5) << "the photo starts on the fold";
        EXPECT_NEAR(ultimo + 1, px(direita + 2 * mm, canto.x()), folga) << "2 mm past the right cut line";
        EXPECT_EQ(brancos, 0);

        // Down the middle of the panel: from 2 mm above the top edge to the picture's bottom.
        const int coluna = px((dobra + direita) / 2, canto.x());
        int acima = -1, abaixo = -1;
        for (int y = 0; y < im.height(); ++y)
            if (Azul(im, coluna, y)) {
                if (acima < 0)
                    acima = y;
                abaixo = y;
            }
        EXPECT_NEAR(acima, px(topo - 2 * mm, canto.y()), folga) << "2 mm above the top cut line";
        EXPECT_NEAR(abaixo + 1, px(baseFoto, canto.y()), folga);
        for (int y = acima; y <= abaixo; ++y)
            ASSERT_TRUE(Azul(im, coluna, y)) << "a white gap at " << y;

        // The marks over the bleed: at the fold above the card and right of the top edge, 1 mm out.
        EXPECT_LT(maisEscuro(im, px(dobra, canto.x()), px(topo - 1 * mm, canto.y()), 2), 80) << "fold mark";
        EXPECT_LT(maisEscuro(im, px(direita + 1 * mm, canto.x()), px(topo, canto.y()), 2), 80) << "top-right mark";
    }
}

// A photo goes into a PDF at 300 pixels per inch of paper whatever the drawing's resolution, or at
// its own size when it has fewer pixels than that.
TEST_F(FotoCapa, APhotoInAPdfIsEmbeddedAt300PpiOrItsOwnResolution)
{
    QImage grande(1800, 1500, QImage::Format_RGB32);
    grande.fill(QColor(0, 0, 255));
    arquivo("grande.png", codifica(grande, "PNG"));
    QImage pequena(240, 200, QImage::Format_RGB32);
    pequena.fill(QColor(0, 160, 0));
    arquivo("pequena.png", codifica(pequena, "PNG"));
    const struct {
        const char* foto;
        int dpi;
        double ppiMin, ppiMax;
    } casos[] = {
        {"fotos/grande.png", 72, 295, 305},
        {"fotos/grande.png", 150, 295, 305},
        {"fotos/grande.png", 600, 295, 305},
        {"fotos/grande.png", 1200, 295, 305},
        {"fotos/pequena.png", 72, 40, 80},    // 200 pixels over about 93 mm
        {"fotos/pequena.png", 600, 40, 80},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.foto) + " at " + std::to_string(c.dpi));
        writeBytes(dir / "TEMP.TMP", cartaoComFoto(c.foto, Preencher));
        const PdfDaCapa pdf = ImprimeCapa(dir.path(), c.dpi);
        const QStringList linhas =
            saida({QStringLiteral("-list"), QString::fromStdString(pdf.arquivo.string())}, "pdfimages")
                .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(linhas.size(), 3) << "one image";
        const QStringList campos = linhas[2].simplified().split(u' ');
        EXPECT_GE(campos[12].toDouble(), c.ppiMin) << linhas[2].toStdString();
        EXPECT_LE(campos[12].toDouble(), c.ppiMax) << linhas[2].toStdString();
        EXPECT_GE(campos[13].toDouble(), c.ppiMin) << linhas[2].toStdString();
        EXPECT_LE(campos[13].toDouble(), c.ppiMax) << linhas[2].toStdString();
    }
}

// A job for a printer's queue gets the photo at the printer's resolution (150 dpi here), not at the
// 300 pixels per inch of a PDF file. The queue stands in as a PDF writer of its own.
TEST_F(FotoCapa, APrintersJobKeepsThePrintersResolution)
{
    QImage grande(1800, 1500, QImage::Format_RGB32);
    grande.fill(QColor(0, 0, 255));
    arquivo("grande.png", codifica(grande, "PNG"));
    writeBytes(dir / "TEMP.TMP", cartaoComFoto("fotos/grande.png", Preencher));
    QBuffer memoria;
    memoria.open(QIODevice::WriteOnly);
    {
        QPdfWriter fila(&memoria);
        fila.setResolution(150);
        fila.setPageSize(QPageSize(QPageSize::A4));
        const PrintQueueHandler anterior = setPrintQueueHandler(
            {[&fila](const QString&, const QString&) -> QPaintDevice* { return &fila; }, [](const QString&) { return true; }});
        QPrinter qprinter(QPrinter::HighResolution);
        qprinter.setResolution(150);
        qprinter.setPrinterName(QStringLiteral("Fila"));
        qprinter.setPageSize(QPageSize(QPageSize::A4));
        Printer impressora(qprinter);
        impressora.setSides(PrintSides::LongEdge);
        EXPECT_FALSE(impressora.printsToFile());
        ImprimeDoisLadosNumDocumento(impressora, IniFile(dir / "TEMP.TMP"), IniFile(dir / "bordas" / "BORDAS.INI"));
        setPrintQueueHandler(anterior);
    }
    writeBytes(dir / "fila.pdf", memoria.data().toStdString());
    const QStringList linhas = saida({QStringLiteral("-list"), QString::fromStdString((dir / "fila.pdf").string())},
                                     "pdfimages")
                                   .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 3);
    const QStringList campos = linhas[2].simplified().split(u' ');
    EXPECT_NEAR(campos[12].toDouble(), 150, 3) << linhas[2].toStdString();
    EXPECT_NEAR(campos[13].toDouble(), 150, 3) << linhas[2].toStdString();
}

TEST_F(FotoCapa, APhotoThatHasGoneIsPrintedAsNoPicture)
{
    writeBytes(dir / "cliparts" / "Anjo.wmf", "not even read");
    writeBytes(dir / "TEMP.TMP", cartaoComFoto("fotos/sumiu.jpg", Ajustar) + "ImagemArquivo=Anjo.wmf\r\n");
    const LadoImpresso lado = PreparaLado(IniFile(dir / "TEMP.TMP"), IniFile(dir / "bordas" / "BORDAS.INI"), 1);
    EXPECT_TRUE(lado.paginas[0].foto.isNull());
    EXPECT_TRUE(lado.paginas[0].figura.empty()) << "the photo's place stays empty; no clip-art instead";
}

} // namespace
