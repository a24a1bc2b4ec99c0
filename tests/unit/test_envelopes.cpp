#include "platform/drawing/printer.h"
#include "printed/envelopes.h"
#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"

#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

// Envelopes and label sheets read back from their PDF at 300 dpi, as a person checks a sheet: where
// the ink is, page by page.
namespace {

constexpr int Dpi = 300;

int px(double mm)
{
    return static_cast<int>(std::lround(mm * Dpi / 25.4));
}

QRect Pixels(const QRectF& mm)
{
    return QRect(QPoint(px(mm.left()), px(mm.top())), QPoint(px(mm.right()) - 1, px(mm.bottom()) - 1));
}

// The smallest rectangle holding every dark pixel of 'area' (empty when there is none).
QRect Tinta(const QImage& img, const QRect& area)
{
    QRect r;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x)
            if (qGray(linha[x]) < 128)
                r |= QRect(x, y, 1, 1);
    }
    return r;
}

// The rows of text in 'area': runs of rows with ink, parted by rows without.
int LinhasDeTexto(const QImage& img, const QRect& area)
{
    int linhas = 0;
    bool naLinha = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool tinta = !Tinta(img, QRect(area.left(), y, area.width(), 1)).isEmpty();
        if (tinta && !naLinha)
            ++linhas;
        naLinha = tinta;
    }
    return linhas;
}

Contato Pessoa(QString nome, QString rua, QString numero, QString complemento, QString bairro, QString cidade,
               QString uf, QString cep)
{
    Contato c;
    c.nome = std::move(nome);
    c.endereco = {std::move(rua), std::move(numero), std::move(complemento), std::move(bairro), std::move(cidade),
                  std::move(uf), std::move(cep)};
    return c;
}

Contato Ana()
{
    return Pessoa("Ana Beatriz Souza", "Rua das Flores", "123", "Apto 42", "Jardim Paulista", "São Paulo", "SP",
                  "01234-567");
}

Contato Remetente()
{
    return Pessoa("Família Oliveira", "Avenida Brasil", "500", "", "Centro", "Curitiba", "PR", "80000-000");
}

struct Folhas {
    ResultadoEnvelopes resultado;
    std::vector<QImage> paginas;
    int jobs = 0;
};

Folhas Imprime(const QList<Contato>& contatos, const std::optional<Contato>& remetente, const PedidoEnvelopes& pedido)
{
    TempDir dir;
    const auto pdf = dir / "saida.pdf";
    Folhas f;
    {
        QPrinter qprinter(QPrinter::HighResolution);
        qprinter.setResolution(Dpi);
        qprinter.setOutputFormat(QPrinter::PdfFormat);
        qprinter.setOutputFileName(QString::fromStdString(pdf.string()));
        // Margins a printer's dialog may have left: the envelope is still laid out on the whole sheet.
        qprinter.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        PreparaPapel(qprinter, pedido);
        Printer impressora(qprinter);
        f.resultado = ImprimeEnvelopes(impressora, contatos, remetente, pedido);
        f.jobs = impressora.jobsEnded();
    }
    if (std::filesystem::exists(pdf))
        f.paginas = paginasPdf(pdf, Dpi);
    return f;
}

TEST(Envelopes, AddressLinesAsThePostReadsThem)
{
    struct Caso {
        Contato contato;
        QStringList linhas;
    } casos[] = {
        {Ana(),
         {"Ana Beatriz Souza", "Rua das Flores, 123", "Apto 42", "Jardim Paulista",
          QString::fromUtf8("01234-567  São Paulo – SP")}},
        {Pessoa("João", "Rua Um", "", "", "", "Recife", "PE", "50000-000"),
         {QString::fromUtf8("João"), "Rua Um", QString::fromUtf8("50000-000  Recife – PE")}},
        {Pessoa("Rita", "", "", "", "", "Natal", "", ""), {"Rita", "Natal"}},
        {Pessoa("Caio", "Rua Dois", "s/n", "", "Boa Vista", "", "RR", "69300-000"),
         {"Caio", "Rua Dois, s/n", "Boa Vista", QString::fromUtf8("69300-000  RR")}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LinhasEndereco(c.contato), c.linhas) << c.contato.nome.toStdString();
}

// Each envelope size: the sheet's size, the recipient's five lines inside the recipient's block in
// the lower right part, the sender's inside the top left block, and no ink elsewhere.
TEST(Envelopes, EachSizePlacesRecipientAndSender)
{
    for (FormatoEnvelope formato : {FormatoEnvelope::DL, FormatoEnvelope::C5, FormatoEnvelope::C6}) {
        SCOPED_TRACE(static_cast<int>(formato));
        PedidoEnvelopes pedido;
        pedido.envelope = formato;
        const Folhas f = Imprime({Ana()}, Remetente(), pedido);
        ASSERT_EQ(f.paginas.size(), 1u);
        const QImage& pagina = f.paginas[0];
        const QSizeF t = TamanhoEnvelope(formato);
        EXPECT_NEAR(pagina.width(), px(t.width()), 2);
        EXPECT_NEAR(pagina.height(), px(t.height()), 2);

        const QRect destino = Pixels(AreaDestinatario(formato));
        const QRect origem = Pixels(AreaRemetente(formato));
        EXPECT_GT(destino.left(), pagina.width() * 0.35);
        EXPECT_GT(destino.top(), pagina.height() * 0.4);
        EXPECT_LT(origem.right(), pagina.width() / 2);
        EXPECT_LT(origem.bottom(), pagina.height() / 2);

        const QRect tintaDestino = Tinta(pagina, destino);
        ASSERT_FALSE(tintaDestino.isEmpty());
        // The block starts at the area's top left (a letter's side bearing and ascent apart).
        EXPECT_NEAR(tintaDestino.left(), destino.left(), px(1.5));
        EXPECT_NEAR(tintaDestino.top(), destino.top(), px(3));
        EXPECT_EQ(LinhasDeTexto(pagina, destino), 5);
        const QRect tintaOrigem = Tinta(pagina, origem);
        ASSERT_FALSE(tintaOrigem.isEmpty());
        EXPECT_NEAR(tintaOrigem.left(), origem.left(), px(1.5));
        EXPECT_EQ(LinhasDeTexto(pagina, origem), 4);
        // The sender is written smaller than the recipient.
        EXPECT_LT(tintaOrigem.height() / 4.0, tintaDestino.height() / 5.0);
        // Nothing outside the two blocks.
        EXPECT_EQ(Tinta(pagina, pagina.rect()), tintaDestino | tintaOrigem);
    }
}

TEST(Envelopes, OneEnvelopePerContactWithAnAddressInTheGivenOrder)
{
    Contato semEndereco;
    semEndereco.nome = QStringLiteral("Zé Sem Endereço");
    semEndereco.emails = {QStringLiteral("ze@example.com")};
    Contato bruno = Pessoa("Bruno", "Rua Três", "3", "", "", "Belém", "PA", "66000-000");
    const Folhas f = Imprime({Ana(), semEndereco, bruno}, std::nullopt, PedidoEnvelopes{});
    EXPECT_EQ(f.resultado.impressos, 2);
    EXPECT_EQ(f.resultado.paginas, 2);
    EXPECT_EQ(f.resultado.semEndereco, QStringList{QStringLiteral("Zé Sem Endereço")});
    EXPECT_EQ(f.jobs, 1);
    ASSERT_EQ(f.paginas.size(), 2u);
    const QRect destino = Pixels(AreaDestinatario(FormatoEnvelope::DL));
    EXPECT_EQ(LinhasDeTexto(f.paginas[0], destino), 5);   // Ana: five lines
    EXPECT_EQ(LinhasDeTexto(f.paginas[1], destino), 3);   // Bruno: three
    // Without a sender the top left stays blank.
    EXPECT_TRUE(Tinta(f.paginas[0], Pixels(AreaRemetente(FormatoEnvelope::DL))).isEmpty());

    // Nobody with an address: no job at all, rather than blank envelopes.
    const Folhas nada = Imprime({semEndereco}, Remetente(), PedidoEnvelopes{});
    EXPECT_EQ(nada.resultado.impressos, 0);
    EXPECT_EQ(nada.jobs, 0);
    EXPECT_TRUE(nada.paginas.empty());
}

// A line longer than its block is made smaller until it fits: its ink ends inside the block, it is
// all there (as wide as the block nearly), and the lines that fit keep their size.
TEST(Envelopes, LongLinesAreMadeSmallerNeverCut)
{
    Contato longo = Ana();
    longo.nome = QStringLiteral("Maria das Graças Albuquerque Cavalcanti Wanderley de Figueiredo e Vasconcelos");
    longo.endereco.logradouro = QStringLiteral("Avenida Presidente Juscelino Kubitschek de Oliveira");

    PedidoEnvelopes envelope;
    const QRect destino = Pixels(AreaDestinatario(FormatoEnvelope::DL));
    const QImage normal = Imprime({Ana()}, std::nullopt, envelope).paginas.at(0);
    const QImage pagina = Imprime({longo}, std::nullopt, envelope).paginas.at(0);
    const QRect tinta = Tinta(pagina, pagina.rect());
    EXPECT_TRUE(destino.contains(tinta)) << tinta.right() << " > " << destino.right();
    EXPECT_GT(tinta.width(), destino.width() * 0.85);
    EXPECT_EQ(LinhasDeTexto(pagina, destino), 5);
    // The last line ("CEP  city – state") is drawn as on an envelope whose lines all fit.
    const auto ultima = [&destino](const QImage& img) {
        const QRect t = Tinta(img, destino);
        return Tinta(img, QRect(destino.left(), t.bottom() - px(5), destino.width(), px(5) + 1));
    };
    EXPECT_EQ(ultima(pagina).width(), ultima(normal).width());

    PedidoEnvelopes etiquetas;
    etiquetas.envelope.reset();
    etiquetas.etiquetas = FolhaEtiquetas::Carta_3x10;
    const QImage folha = Imprime({longo}, std::nullopt, etiquetas).paginas.at(0);
    const QRect etiqueta = Pixels(RetanguloEtiqueta(Geometria(FolhaEtiquetas::Carta_3x10), 0));
    const QRect naEtiqueta = Tinta(folha, folha.rect());
    EXPECT_TRUE(etiqueta.contains(naEtiqueta));
    EXPECT_EQ(LinhasDeTexto(folha, etiqueta), 5);
}

// The label sheets: the common ready-cut layouts, the contacts along the rows from the chosen label,
// onto a new sheet when one is full, each address inside its own label.
TEST(Envelopes, LabelsStartAtTheChosenLabel)
{
    const auto a4 = Geometria(FolhaEtiquetas::A4_3x7);
    EXPECT_EQ(RetanguloEtiqueta(a4, 0), QRectF(7.2, 15.1, 63.5, 38.1));
    EXPECT_EQ(RetanguloEtiqueta(a4, 20), QRectF(7.2 + 2 * (63.5 + 2.54), 15.1 + 6 * 38.1, 63.5, 38.1));
    const auto carta = Geometria(FolhaEtiquetas::Carta_3x10);
    EXPECT_NEAR(RetanguloEtiqueta(carta, 29).right(), 215.9 - 0.1875 * 25.4, 1e-9);
    EXPECT_NEAR(RetanguloEtiqueta(carta, 29).bottom(), 279.4 - 0.5 * 25.4, 1e-9);

    QList<Contato> pessoas;
    for (const char* nome : {"Ana", "Bia", "Caio", "Davi", "Eva"})
        pessoas << Pessoa(QString::fromUtf8(nome), "Rua A", "1", "", "Centro", "Natal", "RN", "59000-000");
    struct Pedido {
        FolhaEtiquetas folha;
        int inicio;
        std::vector<std::vector<int>> ocupadas;   // per sheet, the labels with an address (from 0)
        QSize tamanho;                            // of the sheet, mm
    } pedidos[] = {
        {FolhaEtiquetas::A4_3x7, 1, {{0, 1, 2, 3, 4}}, {210, 297}},
        {FolhaEtiquetas::A4_3x7, 8, {{7, 8, 9, 10, 11}}, {210, 297}},
        {FolhaEtiquetas::A4_3x7, 19, {{18, 19, 20}, {0, 1}}, {210, 297}},
        {FolhaEtiquetas::Carta_3x10, 29, {{28, 29}, {0, 1, 2}}, {216, 279}},
    };
    for (const Pedido& p : pedidos) {
        SCOPED_TRACE(p.inicio);
        PedidoEnvelopes pedido;
        pedido.envelope.reset();
        pedido.etiquetas = p.folha;
        pedido.etiquetaInicial = p.inicio;
        const Folhas f = Imprime(pessoas, Remetente(), pedido);
        EXPECT_EQ(f.resultado.impressos, 5);
        ASSERT_EQ(f.paginas.size(), p.ocupadas.size());
        const GeometriaEtiquetas g = Geometria(p.folha);
        for (std::size_t folha = 0; folha < f.paginas.size(); ++folha) {
            const QImage& img = f.paginas[folha];
            EXPECT_NEAR(img.width(), px(p.tamanho.width()), px(1));
            EXPECT_NEAR(img.height(), px(p.tamanho.height()), px(1));
            QRect todas;
            for (int i = 0; i < g.porFolha(); ++i) {
                const QRect etiqueta = Pixels(RetanguloEtiqueta(g, i));
                const QRect tinta = Tinta(img, etiqueta);
                const bool ocupada = std::count(p.ocupadas[folha].begin(), p.ocupadas[folha].end(), i) > 0;
                EXPECT_EQ(!tinta.isEmpty(), ocupada) << "sheet " << folha << " label " << i;
                if (ocupada) {
                    // Clear of the label's edges, where the cut may wander, and four lines.
                    EXPECT_TRUE(etiqueta.adjusted(px(3), px(1.5), -px(3), -px(1.5)).contains(tinta)) << i;
                    EXPECT_EQ(LinhasDeTexto(img, etiqueta), 4) << i;
                }
                todas |= tinta;
            }
            // No sender on labels, and nothing between the labels.
            EXPECT_EQ(Tinta(img, img.rect()), todas);
        }
    }
}

} // namespace

// lumiral-cli envelopes, run as a script runs it.
namespace {

struct Execucao {
    int codigo = -1;
    QString saida;
    QString erro;
};

Execucao Cli(const std::filesystem::path& pasta, const QStringList& args)
{
    QProcess p;
    p.setProgram(QStringLiteral(LUMIRAL_BUILD_DIR "/lumiral-cli"));
    p.setArguments(QStringList{QStringLiteral("--folder"), QString::fromStdString(pasta.string()),
                               QStringLiteral("envelopes")} +
                   args);
    p.start();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString TextoDaPagina(const std::filesystem::path& pdf, int pagina)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                          QString::number(pagina), QString::fromStdString(pdf.string()),
                                          QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(EnvelopesCli, ContactsInTheBooksOrderAndTheOnesWithoutAddressNamed)
{
    TempDir dir;
    const auto cartao = [](const char* nome, const char* adr) {
        return std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + nome + "\r\n" + (adr ? std::string("ADR:;;") + adr + "\r\n" : "") +
               "EMAIL:" + std::to_string(std::hash<std::string>{}(nome)) + "@example.com\r\nEND:VCARD\r\n";
    };
    writeBytes(dir / "contatos.vcf", cartao("Zuleica Prado", "Rua Z, 1;Natal;RN;59000-000;") +
                                         cartao("Sem Endereço", nullptr) +
                                         cartao("Álvaro Dias", "Rua A, 2;Belém;PA;66000-000;") +
                                         cartao("Beatriz Melo", "Rua B, 3;Recife;PE;50000-000;"));
    const auto pdf = dir / "saida.pdf";
    const Execucao e = Cli(dir.path(), {QString::fromStdString((dir / "contatos.vcf").string()),
                                        QString::fromStdString(pdf.string())});
    ASSERT_EQ(e.codigo, 0) << e.erro.toStdString();
    EXPECT_EQ(e.saida, QStringLiteral("3 envelopes, 3 pages\n"));
    EXPECT_TRUE(e.erro.contains(QString::fromUtf8("Sem Endereço has no postal address"))) << e.erro.toStdString();
    EXPECT_TRUE(TextoDaPagina(pdf, 1).contains(QString::fromUtf8("Álvaro Dias")));
    EXPECT_TRUE(TextoDaPagina(pdf, 2).contains(QStringLiteral("Beatriz Melo")));
    EXPECT_TRUE(TextoDaPagina(pdf, 3).contains(QStringLiteral("Zuleica Prado")));
    EXPECT_TRUE(TextoDaPagina(pdf, 3).contains(QString::fromUtf8("Natal – RN"))) << TextoDaPagina(pdf, 3).toStdString();

    // Usage errors (2) and failures (1) leave no file.
    std::filesystem::remove(pdf);
    writeBytes(dir / "ninguem.vcf", cartao("Sem Endereço", nullptr));
    const QString entrada = QString::fromStdString((dir / "contatos.vcf").string());
    const QString saida = QString::fromStdString(pdf.string());
    const struct {
        QStringList args;
        int codigo;
    } casos[] = {
        {{entrada, saida, "--start", "3"}, 2},                           // a start label belongs to labels
        {{entrada, saida, "--labels", "a4-3x7", "--start", "22"}, 2},   // past the sheet's 21
        {{entrada, saida, "--labels", "a4-3x7", "--start", "0"}, 2},
        {{entrada, saida, "--labels", "a5"}, 2},
        {{entrada, saida, "--envelope", "C4"}, 2},
        {{entrada, saida, "--envelope", "DL", "--labels", "a4-3x7"}, 2},
        {{entrada}, 2},
        {{QString::fromStdString((dir / "ninguem.vcf").string()), saida}, 1},
        {{QString::fromStdString((dir / "falta.vcf").string()), saida}, 1},
        {{entrada, entrada}, 1},   // never over the contacts being read
    };
    for (const auto& c : casos) {
        const Execucao r = Cli(dir.path(), c.args);
        EXPECT_EQ(r.codigo, c.codigo) << c.args.join(' ').toStdString() << ": " << r.erro.toStdString();
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.args.join(' ').toStdString();
    }
    EXPECT_NE(readBytes(dir / "contatos.vcf").find("Zuleica"), std::string::npos);
    // Labels from label 20 of an A4 sheet: two on the first sheet, one on a second.
    const Execucao l = Cli(dir.path(), {entrada, saida, "--labels", "a4-3x7", "--start", "20"});
    EXPECT_EQ(l.codigo, 0) << l.erro.toStdString();
    EXPECT_EQ(l.saida, QStringLiteral("3 labels, 2 pages\n"));
}

} // namespace
