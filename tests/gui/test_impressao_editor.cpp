#include "common/uteis.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/imagebox.h"
#include "platform/storage/inifile.h"
#include "platform/drawing/printer.h"
#include "platform/ui/timer.h"
#include "printed/cprint.h"
#include "printed/impressao.h"
#include "printed/visualizaimpressao.h"
#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The card printed in these tests: a red cover, a blue text page and a green back cover, each
// picture filling its place, the texts at the bottom of the inner pages.
constexpr const char* Cartao =
    "[0]\r\nImagem=1\r\nTexto=Natal\r\n"
    "[1]\r\nBorda=2\r\nTexto=Dentro\r\nPosicaoVertical=100\r\n"
    "[2]\r\nBorda=1\r\nTexto=Fora\r\nPosicaoVertical=100\r\n";

class ImpressaoEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "cliparts");
        std::filesystem::create_directories(dir / "bordas");
        writeBytes(dir / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
        writeBytes(dir / "bordas" / "B1.wmf", metafileSolido(0x00FF00));
        writeBytes(dir / "bordas" / "B2.wmf", metafileSolido(0xFF0000));
        writeBytes(dir / "cartao.pcd", Cartao);
        DefinePastaPrograma(dir.path());
        m_dialogoAnterior = setPrintDialogHandler([this](QWidget*, QPrinter& printer) {
            ++dialogos;
            printer.setResolution(300);
            printer.setPageSize(QPageSize(QPageSize::A4));
            medidas = measuresOf(printer);
            if (respostaDialogo)
                respostaDialogo(printer);
            return confirma;
        });
        m_arquivoAnterior = setFileDialogHandler([this](QWidget*, const FileDialogSettings&) {
            return std::optional<QString>(QString::fromStdString((dir / "cartao.pcd").string()));
        });
    }
    void TearDown() override
    {
        setPrintDialogHandler(std::move(m_dialogoAnterior));
        setFileDialogHandler(std::move(m_arquivoAnterior));
    }

    // The editor shown, with the card opened.
    std::unique_ptr<TformImpresso> editor()
    {
        auto form = std::make_unique<TformImpresso>();
        form->show();
        form->buttonAbrir->click();
        return form;
    }

    // Where a point of the card frame lands on a page rendered at 'dpi'.
    QPoint naPagina(int x, int y, int dpi) const
    {
        return {(medidas.offsetX + x) * dpi / medidas.dpi, (medidas.offsetY + y) * dpi / medidas.dpi};
    }

    TempDir dir;
    MessageRecorder mensagens;
    int dialogos = 0;
    bool confirma = true;
    std::function<void(QPrinter&)> respostaDialogo;
    DeviceMeasures medidas;

private:
    PrintDialogHandler m_dialogoAnterior;
    FileDialogHandler m_arquivoAnterior;
};

} // namespace

TEST_F(ImpressaoEditor, PrintingIntoAFileWritesBothSidesAsOneTwoPagePdf)
{
    const auto pdf = dir / "cartao.pdf";
    respostaDialogo = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
    };
    auto form = editor();
    ASSERT_TRUE(form->buttonImprime->isEnabled());
    form->buttonImprime->click();

    EXPECT_EQ(dialogos, 1);
    // No sheet to turn: no message at all.
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    constexpr int dpi = 75;
    const std::vector<QImage> paginas = paginasPdf(pdf, dpi);
    ASSERT_EQ(paginas.size(), 2u);
    const AreaImpressao area = CalculaArea(medidas);
    const Moldura m = CalculaMoldura(area, AspectoPreview);
    const int w = m.largura;
    const auto cor = [&](const QImage& img, int x, int y) { return img.pixel(naPagina(x, y, dpi)) & 0xFFFFFF; };
    // Side 1: the red cover on the right panel, the left panel blank.
    EXPECT_EQ(cor(paginas[0], m.dobra + w / 2, m.topo + m.altura / 3), 0xFF0000u);
    EXPECT_EQ(cor(paginas[0], m.dobra - w / 2, m.topo + m.altura / 3), 0xFFFFFFu);
    // Side 2: the green back cover on the left panel, the blue text page on the right.
    EXPECT_EQ(cor(paginas[1], m.dobra - w / 2, m.topo + m.altura / 3), 0x00FF00u);
    EXPECT_EQ(cor(paginas[1], m.dobra + w / 2, m.topo + m.altura / 3), 0x0000FFu);
    // The fold between them is left by the 5-pixel insets: white on both sides of it.
    EXPECT_EQ(cor(paginas[1], m.dobra, m.topo + m.altura / 3), 0xFFFFFFu);
    // Both sides carry the marks: the fold above the card, the top edge left of it.
    for (const QImage& pagina : paginas) {
        const QPoint dobra = naPagina(m.dobra, m.topo - Arredonda<double>(2.5 * area.qy), dpi);
        EXPECT_LT(maisEscuro(pagina, dobra.x(), dobra.y()), 128);
        const QPoint topo = naPagina(m.dobra - w - Arredonda<double>(2.5 * area.qx), m.topo, dpi);
        EXPECT_LT(maisEscuro(pagina, topo.x(), topo.y()), 128);
        // Nothing along the card's top edge between the marks.
        const QPoint meio = naPagina(m.dobra - w / 2, m.topo - 2, dpi);
        EXPECT_GT(maisEscuro(pagina, meio.x(), meio.y(), 0), 200);
    }
}

TEST_F(ImpressaoEditor, CancellingPrintsNothingAndStillRedraws)
{
    auto form = editor();
    QTest::keyClicks(form->memoTexto, "!");
    ASSERT_TRUE(form->timerUpdate->isEnabled());
    confirma = false;
    respostaDialogo = [&](QPrinter&) {
        // The pending typing (at the start of the text, where the cursor is) is stored before the
        // dialog opens.
        EXPECT_EQ(IniFile(dir / "TEMP.TMP").readString("0", "Texto", ""), "!Natal");
        EXPECT_FALSE(form->timerUpdate->isEnabled());
        // A change made while the dialog is open is stored by the redraw at the end.
        QTest::keyClicks(form->memoTexto, "?");
    };
    form->buttonImprime->click();
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(IniFile(dir / "TEMP.TMP").readString("0", "Texto", ""), "!?Natal");
    EXPECT_FALSE(form->timerUpdate->isEnabled());
    for (const auto& entrada : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entrada.path().extension(), ".pdf") << entrada.path();
}

TEST_F(ImpressaoEditor, APictureThatCannotBeLoadedStopsWithOneErrorAndNoOutput)
{
    const auto pdf = dir / "cartao.pdf";
    respostaDialogo = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        // The back cover's border is spoilt after the card was opened.
        writeBytes(dir / "bordas" / "B1.wmf", "no metafile");
    };
    auto form = editor();
    form->buttonImprime->click();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].caption, "Lumiral");
    EXPECT_TRUE(mensagens.messages[0].text.contains("B1.wmf")) << mensagens.messages[0].text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form->timerUpdate->isEnabled());
}

// The preview shows the two sheets that the printing code draws on the default printer's paper at
// the view's resolution, pixel for pixel on the screen, and uses no paper; a larger window draws
// them again at a finer resolution.
TEST_F(ImpressaoEditor, ThePrintPreviewShowsBothSidesWithoutPrinting)
{
    auto form = editor();
    std::vector<int> resolucoes;
    QTimer::singleShot(0, [&] {
        QWidget* janela = QApplication::activeModalWidget();
        ASSERT_NE(janela, nullptr);
        auto* vista = janela->findChild<VistaFolhas*>(QStringLiteral("previewImpressao"));
        ASSERT_NE(vista, nullptr);
        for (const QSize tamanho : {QSize(760, 560), QSize(1100, 800)}) {
            janela->resize(tamanho);
            QApplication::processEvents();
            resolucoes.push_back(vista->Dpi());
            const QPrinter printer(QPrinter::HighResolution);
            const auto esperadas = FolhasImpressas(printer.pageLayout(), PrintSides::OneSided, vista->Dpi(),
                                                   IniFile(dir / "TEMP.TMP"), IniFile(ArquivoPrograma("BORDAS\\BORDAS.INI")),
                                                   static_cast<double>(form->imageWorkPlace->height()) / form->imageWorkPlace->width());
            const QImage tela = vista->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int lado = 1; lado <= 2; ++lado) {
                SCOPED_TRACE(lado);
                const QImage& folha = vista->Folhas()[static_cast<std::size_t>(lado - 1)];
                EXPECT_EQ(folha, esperadas[static_cast<std::size_t>(lado - 1)]);
                const QRect lugar = vista->LugarDaFolha(lado);
                EXPECT_TRUE(vista->rect().contains(lugar));
                EXPECT_EQ(tela.copy(lugar), folha) << "shown unscaled";
            }
        }
        janela->findChild<QPushButton*>(QStringLiteral("buttonFechaVisualizacao"))->click();
    });
    form->buttonImprimeVisualizaClick();
    ASSERT_EQ(resolucoes.size(), 2u);
    EXPECT_GT(resolucoes[0], 20);
    EXPECT_GT(resolucoes[1], resolucoes[0]);
    EXPECT_EQ(dialogos, 0);
    EXPECT_TRUE(mensagens.messages.empty());
}

// A print queue that does not take a side's job: the job cannot begin (the queue is gone, as when
// it is deleted while the box between the sides is up) or is not handed over when it ends. The
// editor says which side was not printed, starts no further job, and comes back with the normal
// cursor, enabled, its pending redraw done, as after any printing.
TEST_F(ImpressaoEditor, ASideThatThePrinterDoesNotTakeIsReported)
{
    enum class Falha { Nenhuma, Comeco, Fim };
    const struct {
        int lado;   // the side whose job fails
        Falha falha;
        std::vector<QString> mensagens;   // the boxes, in order, by their first words
        int jobs;                         // jobs begun
    } casos[] = {
        {0, Falha::Nenhuma, {"Insira novamente"}, 2},
        {1, Falha::Comeco, {"O lado 1 do cartão (a capa) não foi impresso"}, 1},
        {1, Falha::Fim, {"O lado 1 do cartão (a capa) não foi impresso"}, 1},
        {2, Falha::Comeco, {"Insira novamente", "O lado 2 do cartão (a contracapa e a página de texto) não foi impresso"}, 2},
        {2, Falha::Fim, {"Insira novamente", "O lado 2 do cartão (a contracapa e a página de texto) não foi impresso"}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("side " + std::to_string(c.lado) + (c.falha == Falha::Comeco ? " cannot begin" : " does not end"));
        mensagens.messages.clear();
        int jobs = 0;
        std::vector<QImage> paginas;
        paginas.reserve(3);
        const PrintQueueHandler anterior = setPrintQueueHandler({
            [&](const QString&, const QString& titulo) -> QPaintDevice* {
                ++jobs;
                EXPECT_EQ(titulo, QString::fromUtf8("Cartão de Natal"));
                EXPECT_NE(QGuiApplication::overrideCursor(), nullptr) << "the hourglass while a side prints";
                if (jobs == c.lado && c.falha == Falha::Comeco)
                    return nullptr;
                paginas.emplace_back(200, 200, QImage::Format_RGB32);
                paginas.back().fill(Qt::white);
                return &paginas.back();
            },
            [&](const QString&) { return !(jobs == c.lado && c.falha == Falha::Fim); },
        });
        bool cursorNormalNasMensagens = true;
        mensagens.onMessage = [&](const MessageRecorder::Message&) {
            cursorNormalNasMensagens = cursorNormalNasMensagens && QGuiApplication::overrideCursor() == nullptr;
        };
        auto form = editor();
        QTest::keyClicks(form->memoTexto, "!");   // a redraw pending when the button is pressed
        form->buttonImprime->click();
        setPrintQueueHandler(anterior);

        EXPECT_EQ(jobs, c.jobs);
        ASSERT_EQ(mensagens.messages.size(), c.mensagens.size());
        for (std::size_t i = 0; i < c.mensagens.size(); ++i)
            EXPECT_TRUE(mensagens.messages[i].text.startsWith(c.mensagens[i])) << mensagens.messages[i].text.toStdString();
        if (c.lado != 0) {
            const auto& aviso = mensagens.messages.back();
            EXPECT_EQ(aviso.caption, QString::fromUtf8("Imprimindo cartão"));
            EXPECT_EQ(aviso.icon, MessageIcon::Warning);
            EXPECT_TRUE(aviso.text.contains(QString::fromUtf8("não recebeu o trabalho"))) << aviso.text.toStdString();
        }
        EXPECT_TRUE(cursorNormalNasMensagens);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form->isEnabled());
        EXPECT_TRUE(form->buttonImprime->isEnabled());
        EXPECT_FALSE(form->timerUpdate->isEnabled());
        EXPECT_EQ(IniFile(dir / "TEMP.TMP").readString("0", "Texto", ""), "!Natal");
    }
}

// Into a file, both sides are one document: a file that cannot be written is told as both sides
// not printed, naming the file, and leaves nothing behind.
TEST_F(ImpressaoEditor, AFileThatCannotBeWrittenIsReportedForBothSides)
{
    const auto pdf = dir / "falta" / "cartao.pdf";
    respostaDialogo = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
    };
    auto form = editor();
    form->buttonImprime->click();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    const auto& aviso = mensagens.messages[0];
    EXPECT_TRUE(aviso.text.startsWith(QString::fromUtf8("Os dois lados do cartão não foram impressos"))) << aviso.text.toStdString();
    EXPECT_TRUE(aviso.text.contains(QString::fromStdString(pdf.string()))) << aviso.text.toStdString();
    EXPECT_EQ(aviso.caption, QString::fromUtf8("Imprimindo cartão"));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->isEnabled());
}

// A clip-art damaged in any of these ways gives the loading error when the editor draws the cover,
// as printing and print-pdf give it.
TEST_F(ImpressaoEditor, ADamagedClipArtGivesTheLoadingErrorInTheEditor)
{
    const std::string inteiro = metafileSolido(0x0000FF);
    const std::pair<const char*, std::string> casos[] = {
        {"cut where a record ends", inteiro.substr(0, inteiro.size() - 6)},
        {"cut inside a record", inteiro.substr(0, inteiro.size() - 9)},
        {"empty", ""},
        {"another kind of file", "GIF89a and more bytes after the header"},
    };
    for (const auto& [porque, bytes] : casos) {
        SCOPED_TRACE(porque);
        mensagens.messages.clear();
        writeBytes(dir / "cliparts" / "Anjo.wmf", bytes);
        auto form = editor();
        ASSERT_FALSE(mensagens.messages.empty());
        const QString erro = mensagens.messages.back().text;
        EXPECT_TRUE(erro.startsWith("Metarquivo inválido " + QString::fromStdString((dir / "cliparts" / "Anjo.wmf").string()) + ": "))
            << erro.toStdString();
    }
}
