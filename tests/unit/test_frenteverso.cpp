#include "common/uteis.h"
#include "platform/storage/inifile.h"
#include "platform/drawing/printer.h"
#include "printed/impressao.h"
#include "tests/support/folhavirada.h"
#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <string>

// Both sides of the card on one sheet, checked as a person checks the printed sheet: the two pages
// of the PDF rendered, side 2 turned as the sheet is turned (by a printer that prints both sides,
// or by hand between the two passes), laid behind side 1; each panel of side 1 must then be backed
// by its panel of side 2: the cover by the back cover, the blank panel by the text page.
namespace {

constexpr QRgb Vermelho = 0xFF0000;   // the cover's picture
constexpr QRgb Verde = 0x00FF00;      // the back cover's border
constexpr QRgb Azul = 0x0000FF;       // the text page's border
constexpr int Dpi = 50;

class FrenteVerso : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "cliparts");
        std::filesystem::create_directories(dir / "bordas");
        writeBytes(dir / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
        writeBytes(dir / "bordas" / "B1.wmf", metafileSolido(0x00FF00));
        writeBytes(dir / "bordas" / "B2.wmf", metafileSolido(0xFF0000));
        // No text: only the pictures mark the panels.
        writeBytes(dir / "TEMP.TMP", "[0]\r\nImagem=1\r\nTexto=\r\n[1]\r\nBorda=2\r\nTexto=\r\n[2]\r\nBorda=1\r\nTexto=\r\n");
        DefinePastaPrograma(dir.path());
    }

    // The card printed into a PDF for a printer with these sides, on A4 with these unprintable
    // strips (points); the pages rendered, and the printable area in the rendered pixels.
    std::vector<QImage> imprime(PrintSides lados, bool paisagem, const QMarginsF& faixas, QRect& imprimivel)
    {
        const auto pdf = dir / "cartao.pdf";
        QPrinter qprinter(QPrinter::HighResolution);
        qprinter.setResolution(300);
        qprinter.setOutputFormat(QPrinter::PdfFormat);
        qprinter.setOutputFileName(QString::fromStdString(pdf.string()));
        qprinter.setPageSize(QPageSize(QPageSize::A4));
        qprinter.setPageOrientation(paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
        qprinter.setPageMargins(faixas, QPageLayout::Point);
        const QRectF pontos = qprinter.pageLayout().paintRect(QPageLayout::Point);
        // The pixels that lie wholly inside it.
        imprimivel = QRect(QPoint(qCeil(pontos.left() * Dpi / 72), qCeil(pontos.top() * Dpi / 72)),
                           QPoint(qFloor(pontos.right() * Dpi / 72) - 1, qFloor(pontos.bottom() * Dpi / 72) - 1));
        Printer impressora(qprinter);
        impressora.setSides(lados);
        const IniFile trabalho(dir / "TEMP.TMP");
        const IniFile bordas(dir / "bordas" / "BORDAS.INI");
        ImprimeDoisLadosNumDocumento(impressora, trabalho, bordas);
        return paginasPdf(pdf, Dpi);
    }

    TempDir dir;
};

} // namespace

TEST_F(FrenteVerso, EachPanelIsBackedByItsPanelOnceTheSheetIsTurned)
{
    const struct {
        QMarginsF faixas;
        const char* nome;
    } folhas[] = {
        {QMarginsF(10, 10, 10, 10), "strips of 10 pt all round"},
        {QMarginsF(60, 12, 12, 12), "60 pt at the left, 12 pt at the right"},
        {QMarginsF(12, 12, 60, 55), "60 pt at the right, 55 pt (19 mm) at the bottom"},
    };
    const struct {
        PrintSides lados;
        Virada virada;
        const char* nome;
    } modos[] = {
        {PrintSides::OneSided, Virada::ComoLivro, "two passes, the sheet put back as the message says"},
        {PrintSides::LongEdge, Virada::BordaLonga, "both sides, turned about the long edge"},
        {PrintSides::ShortEdge, Virada::BordaCurta, "both sides, turned about the short edge"},
    };
    for (const auto& folha : folhas) {
        for (const bool paisagem : {false, true}) {
            for (const auto& modo : modos) {
                SCOPED_TRACE(std::string(folha.nome) + (paisagem ? ", landscape, " : ", portrait, ") + modo.nome);
                QRect imprimivel;
                const std::vector<QImage> paginas = imprime(modo.lados, paisagem, folha.faixas, imprimivel);
                ASSERT_EQ(paginas.size(), 2u);
                const QImage& lado1 = paginas[0];
                const QImage virado = viraFolha(paginas[1], modo.virada);

                const QRect capa = regiaoDaCor(lado1, Vermelho);
                const QRect contracapa = regiaoDaCor(virado, Verde);
                const QRect texto = regiaoDaCor(virado, Azul);
                ASSERT_FALSE(capa.isEmpty());
                ASSERT_FALSE(contracapa.isEmpty());
                ASSERT_FALSE(texto.isEmpty());

                // The cover backed by the back cover: the same panel, to a pixel (0.5 mm). The
                // back cover's border reaches lower: the cover's picture fills four fifths.
                EXPECT_NEAR(capa.left(), contracapa.left(), 1);
                EXPECT_NEAR(capa.right(), contracapa.right(), 1);
                EXPECT_NEAR(capa.top(), contracapa.top(), 1);
                EXPECT_GT(contracapa.bottom(), capa.bottom());
                EXPECT_GE(pixelsAtras(lado1, Vermelho, virado, Verde), capa.width() * capa.height() * 95 / 100);
                // The blank panel backed by the text page: a panel as large, beside it across the fold,
                // and nothing of the text page behind the cover.
                EXPECT_EQ(pixelsAtras(lado1, Vermelho, virado, Azul), 0);
                EXPECT_NEAR(texto.width(), contracapa.width(), 1);
                EXPECT_NEAR(texto.top(), contracapa.top(), 1);
                EXPECT_NEAR(texto.bottom(), contracapa.bottom(), 1);
                EXPECT_GT(contracapa.left(), texto.right());
                EXPECT_LE(contracapa.left() - texto.right(), 3) << "the two panels meet at the fold";
                // The fold on the sheet's centre line, where the turned sheet puts the other side's.
                EXPECT_NEAR((capa.left() + texto.right() + 1) / 2.0, lado1.width() / 2.0, 1.5);
                // Both sides inside the printable area, as the page came out of the printer.
                EXPECT_TRUE(imprimivel.contains(capa)) << "side 1";
                const QRect lado2 = regiaoDaCor(paginas[1], Verde) | regiaoDaCor(paginas[1], Azul);
                EXPECT_TRUE(imprimivel.contains(lado2)) << "side 2";
            }
        }
    }
}

TEST(FrenteVersoLados, OnlyTheEndOverEndTurnsNeedSide2TurnedByHalf)
{
    EXPECT_FALSE(VersoMeiaVolta(PrintSides::OneSided, false));
    EXPECT_FALSE(VersoMeiaVolta(PrintSides::OneSided, true));
    EXPECT_FALSE(VersoMeiaVolta(PrintSides::LongEdge, false));
    EXPECT_TRUE(VersoMeiaVolta(PrintSides::LongEdge, true));
    EXPECT_TRUE(VersoMeiaVolta(PrintSides::ShortEdge, false));
    EXPECT_FALSE(VersoMeiaVolta(PrintSides::ShortEdge, true));
}

// ---------------------------------------------------------------------------------------------
// What reaches the PDF: pictures as drawings, bitmaps at their own size and smoothed, text as text

namespace {

// The output of a poppler tool run on a file.
QString roda(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A metafile that stretches a 4 × 4 bitmap (24 bits, a red and white chequer) over its 100 × 100
// window.
std::string metafileComBitmap()
{
    std::vector<std::uint16_t> dib = {40, 0, 4, 0, 4, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int y = 0; y < 4; ++y) {
        std::string linha;
        for (int x = 0; x < 4; ++x) {
            const bool branco = (x + y) % 2 != 0;
            linha += static_cast<char>(branco ? 0xFF : 0x00);   // blue
            linha += static_cast<char>(branco ? 0xFF : 0x00);   // green
            linha += static_cast<char>(0xFF);                   // red
        }
        for (std::size_t i = 0; i < linha.size(); i += 2)
            dib.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(linha[i]) |
                                                     (static_cast<unsigned char>(linha[i + 1]) << 8)));
    }
    std::vector<std::uint16_t> registro = {0, 0, 0x0F43, 0x0020, 0x00CC, 0, 4, 4, 0, 0, 100, 100, 0, 0};
    registro.insert(registro.end(), dib.begin(), dib.end());
    registro[0] = static_cast<std::uint16_t>(registro.size());
    return metafileDeRegistros({
        {5, 0, 0x020B, 0, 0},
        {5, 0, 0x020C, 100, 100},
        registro,
        {3, 0, 0x0000},
    });
}

} // namespace

TEST_F(FrenteVerso, APdfHoldsTheBitmapOfAMetafileAtItsOwnSizeAndTheTextAsText)
{
    writeBytes(dir / "cliparts" / "Anjo.wmf", metafileComBitmap());
    writeBytes(dir / "TEMP.TMP", "[0]\r\nImagem=1\r\nTexto=Feliz Natal!\r\n[1]\r\nBorda=2\r\nTexto=\r\n[2]\r\nBorda=1\r\nTexto=\r\n");
    QRect imprimivel;
    const std::vector<QImage> paginas = imprime(PrintSides::OneSided, false, QMarginsF(10, 10, 10, 10), imprimivel);
    ASSERT_EQ(paginas.size(), 2u);
    const QString pdf = QString::fromStdString((dir / "cartao.pdf").string());

    // page num type width height color comp bpc enc interp ...: one picture, the clip-art's 4 × 4
    // bitmap as it is, not a copy rasterised at the printer's resolution; the borders, drawings,
    // are no pictures.
    QStringList imagens = roda(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(imagens.size(), 2);
    imagens = imagens.mid(2);
    ASSERT_EQ(imagens.size(), 1) << imagens.join('\n').toStdString();
    const QStringList campos = imagens[0].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(campos.size(), 10);
    EXPECT_EQ(campos[3], QStringLiteral("4")) << imagens[0].toStdString();
    EXPECT_EQ(campos[4], QStringLiteral("4")) << imagens[0].toStdString();
    // Its own pixels (not a JPEG of them), smoothed wherever it is enlarged.
    EXPECT_EQ(campos[8], QStringLiteral("image")) << imagens[0].toStdString();
    EXPECT_EQ(campos[9], QStringLiteral("yes")) << imagens[0].toStdString();

    // The text is text: a font embedded, and the words read back from the page.
    const QString fontes = roda(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fontes.contains(QLatin1String("CID TrueType"))) << fontes.toStdString();
    EXPECT_TRUE(fontes.contains(QRegularExpression(QStringLiteral("\\n[A-Z]{6}\\+\\S+ +CID TrueType +Identity-H +yes +yes"))))
        << "embedded as a subset:\n" << fontes.toStdString();
    const QString texto = roda(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                            QStringLiteral("1"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QLatin1String("Feliz Natal!"))) << texto.toStdString();
}
