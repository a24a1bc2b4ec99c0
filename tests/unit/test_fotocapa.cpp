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

    // The embedded image: one image on page 1, of the cropped photo's size.
    const QString lista = saida({QStringLiteral("-list"), QString::fromStdString(pdf.string())}, "pdfimages");
    const QStringList linhas = lista.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(linhas.size(), 3) << lista.toStdString();
    const QStringList campos = linhas[2].simplified().split(u' ');
    EXPECT_EQ(campos[0], "1") << "page";
    EXPECT_EQ(campos[3].toInt(), r.width()) << lista.toStdString();
    EXPECT_EQ(campos[4].toInt(), r.height()) << lista.toStdString();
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

TEST_F(FotoCapa, APhotoThatHasGoneIsPrintedAsNoPicture)
{
    writeBytes(dir / "cliparts" / "Anjo.wmf", "not even read");
    writeBytes(dir / "TEMP.TMP", cartaoComFoto("fotos/sumiu.jpg", Ajustar) + "ImagemArquivo=Anjo.wmf\r\n");
    const LadoImpresso lado = PreparaLado(IniFile(dir / "TEMP.TMP"), IniFile(dir / "bordas" / "BORDAS.INI"), 1);
    EXPECT_TRUE(lado.paginas[0].foto.isNull());
    EXPECT_TRUE(lado.paginas[0].figura.empty()) << "the photo's place stays empty; no clip-art instead";
}

} // namespace
