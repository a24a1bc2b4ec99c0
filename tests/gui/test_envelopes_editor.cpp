/*
 * Runs the envelope and label printing of the printed editor end to end, with no user present. The
 * fixture replaces four dialogs with handlers whose answers are plain members, so a test sets
 * those members, calls ImprimeEnvelopesDoEditor and then examines the PDF it left. The handlers
 * read the members at call time, which lets one test run the command several times with different
 * answers. Counters show how often the sender question and the print dialog came up.
 */
#include "common/uteis.h"
#include "contacts/catalogo.h"
#include "platform/ui/dialogs.h"
#include "printed/dialogoenvelopes.h"
#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"

#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

// The printed editor's "Imprimir envelopes…" from the ticked contacts to the printer, with the
// user's answers given by the dialogs' handlers.
namespace {

// The contacts differ in name and city only. Both are read as UTF-8, so accented literals survive.
Contato Pessoa(const char* nome, const char* cidade)
{
    Contato c;
    c.nome = QString::fromUtf8(nome);
    c.endereco.logradouro = QStringLiteral("Rua das Flores");
    c.endereco.numero = QStringLiteral("10");
    c.endereco.cidade = QString::fromUtf8(cidade);
    c.endereco.estado = QStringLiteral("SP");
    c.endereco.cep = QStringLiteral("01000-000");
    return c;
}

class EnvelopesEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gtest builds a new fixture for each test, so the program folder is a fresh temporary one
        // every time.
        DefinePastaPrograma(dir.path());
        // Each set…Handler call returns the handler it replaced, which is kept for TearDown.
        m_escolha = setEscolhaContatosHandler([this](QWidget*, Escolha escolha, const QList<Contato>&) {
            EXPECT_EQ(escolha, Escolha::PorEndereco);
            return escolhidos;
        });
        m_remetente = setRemetenteHandler([this](QWidget*, const Contato&) {
            ++perguntasRemetente;
            return respostaRemetente;
        });
        // Calls through the member instead of storing a copy of it, so a test can assign
        // respostaPedido after SetUp.
        m_pedido = setPedidoEnvelopesHandler([this](DialogoEnvelopes& d) { return respostaPedido(d); });
        m_impressao = setPrintDialogHandler([this](QWidget*, QPrinter& printer) {
            ++dialogosImpressao;
            // The same 150 dpi that the tests pass to paginasPdf, so millimetres and inches
            // convert directly to pixels of the page images.
            printer.setResolution(150);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            // A paper the dialog had from before: the envelope chosen is what gets printed.
            printer.setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
    }
    // The installed handlers hold this fixture's address, so the earlier ones must be back before
    // it is destroyed.
    void TearDown() override
    {
        setEscolhaContatosHandler(std::move(m_escolha));
        setRemetenteHandler(std::move(m_remetente));
        setPedidoEnvelopesHandler(std::move(m_pedido));
        setPrintDialogHandler(std::move(m_impressao));
    }

    TempDir dir;
    // Declared after dir because its initializer uses it; members are built in declaration order.
    std::filesystem::path pdf = dir / "envelopes.pdf";
    // Empty stands for a cancelled choice, as it does for the two answers below.
    std::optional<QList<Contato>> escolhidos;
    std::optional<Contato> respostaRemetente;
    // By default the dialog is accepted with the values it opened with.
    std::function<std::optional<PedidoEnvelopes>(DialogoEnvelopes&)> respostaPedido = [](DialogoEnvelopes& d) {
        return std::optional(d.pedido());
    };
    int perguntasRemetente = 0;
    int dialogosImpressao = 0;

private:
    EscolhaContatosHandler m_escolha;
    RemetenteHandler m_remetente;
    PedidoEnvelopesHandler m_pedido;
    PrintDialogHandler m_impressao;
};

TEST_F(EnvelopesEditor, SenderIsAskedOnceAndEnvelopesArePrintedOnTheChosenSize)
{
    escolhidos = QList<Contato>{Pessoa("Ana", "Santos"), Pessoa("Bia", "Campinas")};
    respostaRemetente = Pessoa("Família Lima", "Curitiba");
    respostaPedido = [](DialogoEnvelopes& d) {
        // The label already carries the answer, so the sender has to be asked before this dialog
        // is handled.
        EXPECT_EQ(d.labelRemetente->text(), QString::fromUtf8("Remetente: Família Lima, Rua das Flores, 10, 01000-000  Curitiba – SP"));
        d.radioC6->setChecked(true);
        EXPECT_FALSE(d.spinInicio->isEnabled());
        return std::optional(d.pedido());
    };
    ImprimeEnvelopesDoEditor(nullptr);
    EXPECT_EQ(perguntasRemetente, 1);
    EXPECT_EQ(dialogosImpressao, 1);
    const auto paginas = paginasPdf(pdf, 150);
    ASSERT_EQ(paginas.size(), 2u);
    // C6 across: 162 × 114 mm.
    EXPECT_NEAR(paginas[0].width(), 162 * 150 / 25.4, 2);
    // 114 mm at 150 dpi is about 673 pixels; 2 pixels are allowed for rounding.
    EXPECT_NEAR(paginas[0].height(), 114 * 150 / 25.4, 2);
    // The sender is kept: not asked again, and on the envelope's top left.
    const std::optional<Contato> guardado = LeRemetente();
    ASSERT_TRUE(guardado);
    EXPECT_EQ(guardado->nome, QString::fromUtf8("Família Lima"));
    bool tintaNoTopo = false;
    // Looks for one dark pixel in the top left ninth of the page and stops at the first.
    for (int y = 0; y < paginas[0].height() / 3 && !tintaNoTopo; ++y)
        for (int x = 0; x < paginas[0].width() / 3 && !tintaNoTopo; ++x)
            tintaNoTopo = qGray(paginas[0].pixel(x, y)) < 128;
    EXPECT_TRUE(tintaNoTopo);

    // With the first PDF gone, the file found at the end can only come from the second run.
    std::filesystem::remove(pdf);
    ImprimeEnvelopesDoEditor(nullptr);
    EXPECT_EQ(perguntasRemetente, 1);
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(EnvelopesEditor, LabelsFromTheChosenLabelAndNothingWhenCancelled)
{
    escolhidos = QList<Contato>{Pessoa("Ana", "Santos")};
    respostaRemetente.reset();   // "Cancelar": no sender, and not asked again
    respostaPedido = [](DialogoEnvelopes& d) {
        d.radioCarta->setChecked(true);
        EXPECT_TRUE(d.spinInicio->isEnabled());
        EXPECT_EQ(d.spinInicio->maximum(), 30);
        d.spinInicio->setValue(30);
        return std::optional(d.pedido());
    };
    ImprimeEnvelopesDoEditor(nullptr);
    EXPECT_EQ(perguntasRemetente, 1);
    const auto paginas = paginasPdf(pdf, 150);
    ASSERT_EQ(paginas.size(), 1u);
    // Letter upright, the address on the last label (bottom right) only.
    EXPECT_NEAR(paginas[0].width(), 8.5 * 150, 2);
    const QImage& p = paginas[0];
    // Both start at the far edge and shrink to the leftmost and topmost dark pixel.
    int esquerda = p.width();
    int topo = p.height();
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (qGray(p.pixel(x, y)) < 128) {
                esquerda = std::min(esquerda, x);
                topo = std::min(topo, y);
            }
    EXPECT_GT(esquerda, p.width() * 2 / 3);
    // Letter is 1650 pixels high here, so the last tenth starts at 1485; half an inch (75) of
    // slack gives 1410.
    EXPECT_GT(topo, p.height() * 9 / 10 - 150 / 2);

    // Cancelled at any step: no print dialog, no file.
    std::filesystem::remove(pdf);
    // The first run already opened the print dialog, so the cancelled runs are compared with this
    // count.
    const int antes = dialogosImpressao;
    respostaPedido = [](DialogoEnvelopes&) { return std::optional<PedidoEnvelopes>(); };
    ImprimeEnvelopesDoEditor(nullptr);
    escolhidos.reset();
    ImprimeEnvelopesDoEditor(nullptr);
    EXPECT_EQ(dialogosImpressao, antes);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(perguntasRemetente, 1);
}

// The dialog names the contacts whose address would be cut on the size chosen, as the user picks it
// (a name of 300 characters fits on a DL envelope, over several rows, not on a Letter label); the
// message after printing names them again.
TEST_F(EnvelopesEditor, TheDialogWarnsOfAddressesThatWillBeCut)
{
    std::string longo = "Bartolomeu";
    // Twelve additions of 24 characters give 298, so a thirteenth is made and the name ends at
    // 322.
    while (longo.size() < 300)
        longo += " Albuquerque Vasconcelos";
    escolhidos = QList<Contato>{Pessoa(longo.c_str(), "Santos"), Pessoa("Ana", "Campinas")};
    respostaRemetente.reset();
    const QString nome = QString::fromStdString(longo);
    respostaPedido = [&nome](DialogoEnvelopes& d) {
        // A child of a hidden window is never visible, so without this the isVisible checks would
        // mean nothing.
        d.show();
        EXPECT_FALSE(d.labelNaoCabem->isVisible()) << d.labelNaoCabem->text().toStdString();
        d.radioCarta->click();
        EXPECT_TRUE(d.labelNaoCabem->isVisible());
        EXPECT_TRUE(d.labelNaoCabem->text().contains(nome));
        EXPECT_FALSE(d.labelNaoCabem->text().contains(QStringLiteral("Ana")));
        EXPECT_TRUE(d.labelNaoCabem->text().contains(QString::fromUtf8("não cabe na etiqueta")));
        d.radioDL->click();
        EXPECT_FALSE(d.labelNaoCabem->isVisible());
        // Goes back to the label that cuts the name, so that printing has something to warn about.
        d.radioCarta->click();
        return std::optional(d.pedido());
    };
    MessageRecorder mensagens;
    ImprimeEnvelopesDoEditor(nullptr);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_TRUE(mensagens.messages[0].text.contains(nome));
    EXPECT_EQ(mensagens.messages[0].icon, MessageIcon::Warning);
    // The warning does not stop the printing.
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

} // namespace
