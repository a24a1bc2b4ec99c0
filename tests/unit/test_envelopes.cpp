#include "platform/drawing/printer.h"
#include "printed/envelopes.h"
#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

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

// A word as poppler finds it in the PDF (pdftotext -bbox-layout): its page (from 0) and its box
// in millimetres from the sheet's top-left corner.
struct Palavra {
    int pagina = 0;
    QRectF caixa;
    QString texto;
};

std::vector<Palavra> Palavras(const std::filesystem::path& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), QString::fromStdString(pdf.string()),
                                          QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression marca(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Palavra> palavras;
    int pagina = -1;
    constexpr double mm = 25.4 / 72;
    for (auto it = marca.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++pagina;
            continue;
        }
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        QString texto = m.captured(5);
        texto.replace(QLatin1String("&amp;"), QLatin1String("&"));
        palavras.push_back({pagina, QRectF(QPointF(x0 * mm, y0 * mm), QPointF(x1 * mm, y1 * mm)), texto});
    }
    return palavras;
}

// The rows of words on a page, top to bottom, each row's words joined by spaces.
QStringList Linhas(const std::vector<Palavra>& palavras, int pagina)
{
    std::map<long, QStringList> porLinha;
    for (const Palavra& p : palavras)
        if (p.pagina == pagina)
            porLinha[std::lround(p.caixa.bottom() * 10)] << p.texto;
    QStringList linhas;
    for (const auto& [y, texto] : porLinha)
        linhas << texto.join(u' ');
    return linhas;
}

struct Folhas {
    ResultadoEnvelopes resultado;
    std::vector<QImage> paginas;
    std::vector<Palavra> palavras;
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
    if (std::filesystem::exists(pdf)) {
        f.paginas = paginasPdf(pdf, Dpi);
        f.palavras = Palavras(pdf);
    }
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

// Each envelope size: the sheet's size, the recipient's five lines inside the recipient's block right
// of the centre line, the last one's letters standing 15 to 20 mm above the bottom edge (the band
// below is the post's), the sender's inside the top left block, and no ink elsewhere.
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
        EXPECT_LT(origem.right(), pagina.width() / 2);
        EXPECT_LT(origem.bottom(), pagina.height() / 2);

        const QRect tintaDestino = Tinta(pagina, destino);
        ASSERT_FALSE(tintaDestino.isEmpty());
        EXPECT_GE(tintaDestino.left(), px(t.width() / 2)) << "at or right of the centre line";
        EXPECT_LE(tintaDestino.left(), px(t.width() / 2 + 4));
        // The last line's letters stand on a base line 15 to 20 mm above the bottom edge (its ink,
        // the "–" aside, has no descender: "01234-567  São Paulo – SP").
        EXPECT_GE(tintaDestino.bottom(), px(t.height() - 20)) << (t.height() - tintaDestino.bottom() * 25.4 / Dpi);
        EXPECT_LE(tintaDestino.bottom(), px(t.height() - 15)) << (t.height() - tintaDestino.bottom() * 25.4 / Dpi);
        EXPECT_EQ(LinhasDeTexto(pagina, destino), 5);
        // The same read from the PDF's text: the recipient's words right of the centre line.
        for (const Palavra& w : f.palavras) {
            if (w.caixa.top() > t.height() / 2) {
                EXPECT_GE(w.caixa.left(), t.width() / 2) << w.texto.toStdString();
            }
        }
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

// An address that does not fit across its block goes on over the next rows, broken between
// words, at its full size when the rows fit in the height; smaller, never under 7 points, when they
// do not; cut with "…" (and the contact reported) when even 7 points is not small enough. Read
// from the PDF's text: every word inside the block, none shorter than a 7-point letter's cell
// (ascent and descent: 1.1 × the size), and the whole name there when it was not cut.
TEST(Envelopes, LongLinesWrapShrinkToSevenPointsAndAreCutWithAnEllipsis)
{
    const QString palavras60 = QStringLiteral("Maria das Graças Albuquerque Cavalcanti Wanderley Figueiredo");
    QString palavras195;
    while (palavras195.size() < 195)
        palavras195 += QStringLiteral("Bartolomeu Albuquerque ");
    palavras195 = palavras195.left(195).trimmed();
    QString palavras1000;
    while (palavras1000.size() < 1000)
        palavras1000 += QStringLiteral("Vasconcelos Wanderley ");
    palavras1000 = palavras1000.trimmed();
    const QString rua = QStringLiteral("Avenida Presidente Juscelino Kubitschek de Oliveira");

    const struct Caso {
        std::optional<FormatoEnvelope> envelope;
        FolhaEtiquetas folha;
        QString nome;
        QString logradouro;
        int linhasMinimo;       // rows drawn, at least
        double tamanhoMinimo;   // points: the smallest size seen must be at least this
        bool cortado;
        const char* porque;
    } casos[] = {
        {std::nullopt, FolhaEtiquetas::A4_3x7, palavras60, "Rua A", 5, 9.5, false,
         "60 characters on a 38 mm label: over two rows at full size"},
        {std::nullopt, FolhaEtiquetas::A4_3x7, palavras195, "Rua A", 8, 7, false,
         "195 characters: over several rows, smaller, but whole"},
        {std::nullopt, FolhaEtiquetas::Carta_3x10, palavras195, "Rua A", 6, 7, true,
         "195 characters and a five-line address on a 25 mm label: 7 points and cut"},
        {FormatoEnvelope::DL, FolhaEtiquetas::A4_3x7, palavras60 + " de Vasconcelos", rua, 7, 10.5, false,
         "a long name and a long street on DL: two rows each at full size"},
        {FormatoEnvelope::C6, FolhaEtiquetas::A4_3x7, palavras1000, rua, 10, 7, true,
         "1000 characters on C6: 7 points and cut"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porque);
        Contato contato = Ana();
        contato.nome = c.nome;
        contato.endereco.logradouro = c.logradouro;
        PedidoEnvelopes pedido;
        pedido.envelope = c.envelope;
        pedido.etiquetas = c.folha;
        const Folhas f = Imprime({contato}, std::nullopt, pedido);
        ASSERT_EQ(f.resultado.impressos, 1);
        const QRectF bloco = c.envelope ? AreaDestinatario(*c.envelope)
                                        : RetanguloEtiqueta(Geometria(c.folha), 0).adjusted(3, 1.5, -3, -1.5);
        ASSERT_FALSE(f.palavras.empty());
        double menor = 1e9;
        QStringList texto;
        for (const Palavra& w : f.palavras) {
            EXPECT_TRUE(bloco.adjusted(-0.05, -0.05, 0.05, 0.05).contains(w.caixa))
                << w.texto.toStdString() << " at " << w.caixa.left() << ", " << w.caixa.top() << " mm";
            menor = std::min(menor, w.caixa.height() * 72 / 25.4 / 1.1);
            texto << w.texto;
        }
        EXPECT_GE(menor, c.tamanhoMinimo);
        const QStringList linhas = Linhas(f.palavras, 0);
        EXPECT_GE(linhas.size(), c.linhasMinimo) << linhas.join(u'|').toStdString();
        // The CEP and the city stay the last row, whatever was cut.
        EXPECT_EQ(linhas.last(), QString::fromUtf8("01234-567 São Paulo – SP"));
        const QString tudo = texto.join(u' ');
        EXPECT_EQ(tudo.contains(QString::fromUtf8("…")), c.cortado) << tudo.toStdString();
        EXPECT_EQ(tudo.contains(c.nome.simplified()), !c.cortado);
        EXPECT_EQ(f.resultado.cortados, c.cortado ? QStringList{c.nome} : QStringList{});
        EXPECT_EQ(ContatosQueNaoCabem({contato}, std::nullopt, pedido), f.resultado.cortados)
            << "the dialog warns of what printing cuts";
    }
}

// Letters outside Windows-1252 are drawn on envelopes and labels as they are written.
TEST(Envelopes, NamesInAnyScriptAreDrawnAsWritten)
{
    const QString nomes[] = {QString::fromUtf8("Nguyễn Thị Minh Khai"), QString::fromUtf8("Łukasz Żółkiewski"),
                             QString::fromUtf8("王小明")};
    QList<Contato> contatos;
    for (const QString& nome : nomes)
        contatos << Pessoa(nome, QString::fromUtf8("Phố Hàng Bạc"), "12", "", QString::fromUtf8("Śródmieście"),
                           QString::fromUtf8("北京"), "", "100000");
    Contato remetente = Remetente();
    remetente.nome = QString::fromUtf8("Đỗ Thị Hương");
    PedidoEnvelopes etiquetas;
    etiquetas.envelope.reset();
    for (const PedidoEnvelopes& pedido : {PedidoEnvelopes{}, etiquetas}) {
        SCOPED_TRACE(pedido.envelope ? "envelopes" : "labels");
        const Folhas f = Imprime(contatos, remetente, pedido);
        QStringList texto;
        for (const Palavra& w : f.palavras)
            texto << w.texto;
        const QString tudo = texto.join(u' ');
        for (const QString& nome : nomes)
            EXPECT_TRUE(tudo.contains(nome)) << tudo.toStdString();
        for (const char* parte : {"Phố Hàng Bạc, 12", "Śródmieście", "100000 北京"})
            EXPECT_TRUE(tudo.contains(QString::fromUtf8(parte))) << parte;
        EXPECT_EQ(tudo.contains(QString::fromUtf8("Đỗ Thị Hương")), pedido.envelope.has_value());
        EXPECT_FALSE(tudo.contains(u'?')) << tudo.toStdString();
    }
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
    // The formats in any letter case, as the paper of print-pdf.
    const struct {
        QStringList args;
        const char* paginas;   // pdfinfo's page size
        const char* saida;
    } formatos[] = {
        {{"--envelope", "dl"}, "624 x 312 pts", "3 envelopes, 3 pages\n"},
        {{"--envelope", "c6"}, "459 x 323 pts", "3 envelopes, 3 pages\n"},
        {{"--labels", "A4-3X7"}, "595 x 842 pts", "3 labels, 1 page\n"},
        {{"--labels", "Letter-3x10"}, "612 x 792 pts", "3 labels, 1 page\n"},
    };
    for (const auto& f : formatos) {
        const Execucao r = Cli(dir.path(), QStringList{entrada, saida} + f.args);
        EXPECT_EQ(r.codigo, 0) << f.args.join(' ').toStdString() << ": " << r.erro.toStdString();
        EXPECT_EQ(r.saida, QString::fromUtf8(f.saida)) << f.args.join(' ').toStdString();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {saida});
        info.waitForFinished(30000);
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QString::fromUtf8(f.paginas)))
            << f.args.join(' ').toStdString();
    }
}

// A contact whose address does not fit even at the smallest size is printed cut short, and named on
// stderr; the others are not.
TEST(EnvelopesCli, AnAddressCutShortIsNamed)
{
    TempDir dir;
    std::string longo = "Bartolomeu";
    while (longo.size() < 300)
        longo += " Albuquerque Vasconcelos";
    writeBytes(dir / "contatos.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + longo +
                                         "\r\nADR:;;Rua B\\, 3;Recife;PE;50000-000;\r\nEND:VCARD\r\n"
                                         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana Curta\r\n"
                                         "ADR:;;Rua A\\, 2;Natal;RN;59000-000;\r\nEND:VCARD\r\n");
    const Execucao e = Cli(dir.path(), {QString::fromStdString((dir / "contatos.vcf").string()),
                                        QString::fromStdString((dir / "saida.pdf").string()), "--labels", "letter-3x10"});
    ASSERT_EQ(e.codigo, 0) << e.erro.toStdString();
    EXPECT_EQ(e.saida, QStringLiteral("2 labels, 1 page\n"));
    const QStringList linhas = e.erro.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1) << e.erro.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QString::fromStdString("lumiral-cli envelopes: the address of " + longo + " does not fit on the label")))
        << e.erro.toStdString();
    EXPECT_TRUE(TextoDaPagina(dir / "saida.pdf", 1).contains(QString::fromUtf8("…")));
}

} // namespace
