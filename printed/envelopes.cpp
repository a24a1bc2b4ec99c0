/*
 * Lays out postal addresses on envelopes and label sheets and prints them. A contact becomes a
 * list of lines, ArrumaEndereco turns the lines into a block with a font size that fits an area,
 * and Diagramacao picks the areas for the requested format and draws the blocks. The same layout
 * serves ContatosQueNaoCabem, which only measures, and ImprimeEnvelopes, which draws on the
 * printer. Lengths are in millimetres and are turned into device pixels just where text is
 * measured or drawn, which relies on PreparaPapel having put the origin at the paper's corner. The
 * sender is kept between runs in a vCard file.
 */
#include "printed/envelopes.h"

#include "common/uteis.h"
#include "contacts/arquivocontatos.h"
#include "contacts/vcard.h"
#include "platform/drawing/paintercanvas.h"
#include "platform/drawing/printer.h"
#include "platform/storage/files.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The address is drawn in the face with Arial's metrics, as the windows are.
constexpr const char* FonteEndereco = "Arial";

// The horizontal resolution serves both axes. It is held at 1 or more because the layout divides
// by it.
int Resolucao(const QPaintDevice& device)
{
    return std::max(1, device.logicalDpiX());
}

// Sizes the font in pixels, worked out from the same resolution as the millimetres, so text and
// areas scale together: 11 points at 300 dpi give 45.83, rounded to 46 pixels. Qt does not accept
// a pixel size of 0, hence the minimum of 1.
QFont FonteEm(double pontos, int dpi)
{
    QFont fonte(QString::fromLatin1(FonteEndereco));
    fonte.setPixelSize(std::max(1, static_cast<int>(std::lround(pontos * dpi / 72.0))));
    return fonte;
}

// The envelope's blocks: the sender small at the top left; the recipient right of the centre line,
// its last row ending 16.5 mm above the bottom edge (its letters' feet stand about 17 mm above it),
// so that the bottom band stays clear for the post's sorting marks.
struct Blocos {
    // The two areas are in millimetres from the envelope's top left corner; the two sizes below
    // are the points from which the fitting starts.
    QRectF remetente;
    QRectF destinatario;
    double tamanhoRemetente;
    double tamanhoDestinatario;
};

// Derives both areas from the envelope's size. For DL (220 × 110) the sender gets 89 × 28.5 mm at
// (10, 10), ending at 38.5; the recipient starts 4 mm lower, at (112, 42.5), and gets 98 × 51 mm,
// down to 93.5.
Blocos BlocosDe(FormatoEnvelope formato)
{
    const QSizeF t = TamanhoEnvelope(formato);
    const double margem = formato == FormatoEnvelope::C6 ? 8 : 10;
    const QRectF remetente(margem, margem, t.width() * 0.45 - margem, t.height() * 0.35 - margem);
    const double esquerda = t.width() / 2 + 2;
    const double topo = remetente.bottom() + 4;
    const double base = t.height() - 16.5;
    return {remetente, QRectF(esquerda, topo, t.width() - esquerda - margem, base - topo), 8,
            formato == FormatoEnvelope::C5 ? 12.0 : 11.0};
}

// A line broken between words into rows no wider than 'largura' where the words allow it.
QStringList Quebra(const QString& linha, const QFontMetricsF& medidas, double largura)
{
    // A line that fits is returned untouched. One that is broken is rebuilt from its words, so a
    // run of several spaces becomes a single one.
    if (medidas.horizontalAdvance(linha) <= largura)
        return {linha};
    QStringList linhas;
    QString atual;
    for (const QString& palavra : linha.split(u' ', Qt::SkipEmptyParts)) {
        const QString junto = atual.isEmpty() ? palavra : atual + u' ' + palavra;
        // A word wider than the area still gets a row to itself, since words are not split here;
        // ArrumaEndereco measures the rows again to notice it.
        if (atual.isEmpty() || medidas.horizontalAdvance(junto) <= largura) {
            atual = junto;
        } else {
            linhas << atual;
            atual = palavra;
        }
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

// The rows of a block drawn from (x, y) mm, its top left.
void Escreve(QPainter& pintor, const BlocoEndereco& bloco, double x, double y)
{
    // The font is rebuilt from the block's points at the painter's own resolution, so the block
    // must have been laid out for the same device for its rows to take the height that was
    // planned.
    const int dpi = Resolucao(*pintor.device());
    const QFont fonte = FonteEm(bloco.pontos, dpi);
    const QFontMetricsF medidas(fonte, pintor.device());
    pintor.save();
    pintor.setFont(fonte);
    pintor.setPen(Qt::black);
    double topo = y * dpi / 25.4;
    for (const QString& linha : bloco.linhas) {
        // drawText takes the baseline, so the ascent is added to the top of the row.
        pintor.drawText(QPointF(x * dpi / 25.4, topo + medidas.ascent()), linha);
        topo += medidas.height();
    }
    pintor.restore();
}

double AlturaBloco(const BlocoEndereco& bloco)
{
    return bloco.alturaLinha * bloco.linhas.size();
}

// What goes on one envelope or label, laid out.
struct Impresso {
    BlocoEndereco destinatario;
    std::optional<BlocoEndereco> remetente;
    // A sender cut short counts against the whole item, so on envelopes it makes each contact with
    // an address be reported.
    bool cortado() const { return destinatario.cortado || (remetente && remetente->cortado); }
};

// Holds the areas and sizes for one request and one device. The sender is the same on all the
// envelopes, so the constructor lays it out once and Arruma copies it into each Impresso; for
// labels it stays empty.
class Diagramacao {
public:
    Diagramacao(const PedidoEnvelopes& pedido, const std::optional<Contato>& remetente, QPaintDevice& device)
        : m_pedido(pedido), m_device(device)
    {
        if (m_pedido.envelope) {
            m_blocos = BlocosDe(*m_pedido.envelope);
            if (remetente && !LinhasEndereco(*remetente).isEmpty())
                m_remetente = ArrumaEndereco(LinhasEndereco(*remetente), m_blocos.tamanhoRemetente,
                                             m_blocos.remetente.width(), m_blocos.remetente.height(), m_device);
        } else {
            const GeometriaEtiquetas g = Geometria(m_pedido.etiquetas);
            // The taller A4 label (38.1 mm) starts at 10 points and the Letter one (25.4 mm) at 9.
            // Taking off the insets leaves 55.5 × 34.1 mm of text area on the A4 label.
            m_tamanhoEtiqueta = g.altura >= 35 ? 10 : 9;
            m_areaEtiqueta = QSizeF(g.largura - 2 * RecuoEtiqueta, g.altura - 2 * MargemEtiqueta);
        }
    }

    // Lays out one contact without drawing, which lets the check before printing share it with the
    // printing itself.
    Impresso Arruma(const Contato& contato) const
    {
        if (m_pedido.envelope)
            return {ArrumaEndereco(LinhasEndereco(contato), m_blocos.tamanhoDestinatario,
                                   m_blocos.destinatario.width(), m_blocos.destinatario.height(), m_device),
                    m_remetente};
        return {ArrumaEndereco(LinhasEndereco(contato), m_tamanhoEtiqueta, m_areaEtiqueta.width(),
                               m_areaEtiqueta.height(), m_device),
                std::nullopt};
    }

    // The envelope's blocks in place.
    void DesenhaEnvelope(QPainter& pintor, const Impresso& impresso) const
    {
        if (impresso.remetente)
            Escreve(pintor, *impresso.remetente, m_blocos.remetente.left(), m_blocos.remetente.top());
        const QRectF& area = m_blocos.destinatario;
        // The block is set against the bottom of its area, so a short address leaves its free
        // space above: on DL a block 20 mm high starts at 93.5 − 20 = 73.5 mm.
        Escreve(pintor, impresso.destinatario, area.left(), area.bottom() - AlturaBloco(impresso.destinatario));
    }

    // The block in the middle of the label's height, clear of its edges, where the cut may wander.
    void DesenhaEtiqueta(QPainter& pintor, const Impresso& impresso, const QRectF& etiqueta) const
    {
        const double altura = AlturaBloco(impresso.destinatario);
        // A block 20 mm high on a 38.1 mm label starts 9.05 mm below its top; the margin is the
        // least distance for a tall one.
        Escreve(pintor, impresso.destinatario, etiqueta.left() + RecuoEtiqueta,
                etiqueta.top() + std::max(MargemEtiqueta, (etiqueta.height() - altura) / 2));
    }

private:
    // Both insets are in millimetres and enter twice, in the area used for fitting and in the
    // drawing position; the two uses must agree or fitted text would run past the area.
    static constexpr double RecuoEtiqueta = 4;
    static constexpr double MargemEtiqueta = 2;

    PedidoEnvelopes m_pedido;
    // Held by reference: the device must outlive this object, as Arruma measures on it at each
    // call.
    QPaintDevice& m_device;
    Blocos m_blocos{};
    std::optional<BlocoEndereco> m_remetente;
    double m_tamanhoEtiqueta = 10;
    QSizeF m_areaEtiqueta;
};

QString Nome(const Contato& c)
{
    return c.nomeMostrado();
}

} // namespace

GeometriaEtiquetas Geometria(FolhaEtiquetas folha)
{
    switch (folha) {
    // Across the sheet, two margins of 7.2, three labels of 63.5 and two gaps of 2.54 add up to
    // 209.98 mm, the width of A4.
    case FolhaEtiquetas::A4_3x7:
        // 63.5 × 38.1 mm, as the common L7160 sheet.
        return {QPageSize::A4, 3, 7, 63.5, 38.1, 7.2, 15.1, 2.54, 0};
    case FolhaEtiquetas::Carta_3x10:
        // 2⅝ × 1 in, as the common 5160 sheet: 3/16 in at the sides, ½ in at the top, ⅛ in between.
        return {QPageSize::Letter, 3, 10, 2.625 * 25.4, 25.4, 0.1875 * 25.4, 0.5 * 25.4, 0.125 * 25.4, 0};
    }
    // Reached for a value outside the enumerators, which gets the A4 sheet.
    return Geometria(FolhaEtiquetas::A4_3x7);
}

// The index counts from 0 along the rows and starts over after a full sheet. On A4, index 4 is
// column 1, row 1, with its corner at 7.2 + 66.04 = 73.24 mm and 15.1 + 38.1 = 53.2 mm.
QRectF RetanguloEtiqueta(const GeometriaEtiquetas& g, int indice)
{
    const int coluna = indice % g.colunas;
    const int linha = (indice / g.colunas) % g.linhas;
    return QRectF(g.margemLateral + coluna * (g.largura + g.espacoColunas),
                  g.margemTopo + linha * (g.altura + g.espacoLinhas), g.largura, g.altura);
}

// Width first, with the long side across, which matches the landscape orientation set in
// PreparaPapel.
QSizeF TamanhoEnvelope(FormatoEnvelope formato)
{
    switch (formato) {
    case FormatoEnvelope::DL:
        return {220, 110};
    case FormatoEnvelope::C5:
        return {229, 162};
    case FormatoEnvelope::C6:
        return {162, 114};
    }
    return {220, 110};
}

// Puts the name first and the postcode with the city last. That order matters to ArrumaEndereco,
// which keeps the last line when it has to drop some. Blank parts give no line.
QStringList LinhasEndereco(const Contato& contato)
{
    const EnderecoPostal& e = contato.endereco;
    QStringList linhas;
    const auto poe = [&linhas](const QString& linha) {
        if (!linha.trimmed().isEmpty())
            linhas << linha.trimmed();
    };
    poe(Nome(contato));
    // The comma is written when both parts exist; otherwise at least one is empty, and joining
    // them gives the other or nothing.
    if (!e.logradouro.isEmpty() && !e.numero.isEmpty())
        poe(e.logradouro + QStringLiteral(", ") + e.numero);
    else
        poe(e.logradouro + e.numero);
    poe(e.complemento);
    poe(e.bairro);
    // Builds postcode, two spaces, city, dash and state, leaving out the separator next to a
    // missing part.
    QString cidade = e.cidade;
    if (!e.estado.isEmpty())
        cidade = cidade.isEmpty() ? e.estado : cidade + QString::fromUtf8(" – ") + e.estado;
    if (!e.cep.isEmpty())
        cidade = cidade.isEmpty() ? e.cep : e.cep + QStringLiteral("  ") + cidade;
    poe(cidade);
    return linhas;
}

QRectF AreaDestinatario(FormatoEnvelope formato)
{
    return BlocosDe(formato).destinatario;
}

QRectF AreaRemetente(FormatoEnvelope formato)
{
    return BlocosDe(formato).remetente;
}

// Finds the largest size, going down from 'base' in half points, at which the wrapped lines fit
// the area given in millimetres. At the smallest size it stops trying and shortens the text,
// setting 'cortado' if anything is lost. An empty list gives a block without rows at the first
// size.
BlocoEndereco ArrumaEndereco(const QStringList& linhas, double base, double largura, double altura,
                             QPaintDevice& device)
{
    const int dpi = Resolucao(device);
    const double maxLargura = largura * dpi / 25.4;
    const double maxAltura = altura * dpi / 25.4;
    BlocoEndereco bloco;
    std::vector<QStringList> quebradas;
    for (double pontos = std::max(base, MenorTamanhoEndereco);; pontos -= 0.5) {
        // Holds the last step at the minimum exactly, even if the half point would pass it, so the
        // test further down is sure to end the loop.
        pontos = std::max(pontos, MenorTamanhoEndereco);
        const QFontMetricsF medidas(FonteEm(pontos, dpi), &device);
        bloco.pontos = pontos;
        bloco.alturaLinha = medidas.height() * 25.4 / dpi;
        quebradas.clear();
        qsizetype linhasUsadas = 0;
        // Wrapping cannot narrow a single long word, so the rows' widths are checked besides their
        // number.
        bool cabeAtravessado = true;
        for (const QString& linha : linhas) {
            quebradas.push_back(Quebra(linha, medidas, maxLargura));
            linhasUsadas += quebradas.back().size();
            for (const QString& parte : quebradas.back())
                cabeAtravessado = cabeAtravessado && medidas.horizontalAdvance(parte) <= maxLargura;
        }
        // The half pixel absorbs rounding in the conversion from millimetres, which could
        // otherwise refuse a block that just fits.
        if (cabeAtravessado && linhasUsadas * medidas.height() <= maxAltura + 0.5) {
            for (const QStringList& partes : quebradas)
                bloco.linhas << partes;
            return bloco;
        }
        if (pontos <= MenorTamanhoEndereco) {
            // The smallest size and still too much: what fits, cut with "…".
            const qsizetype cabem = std::max<qsizetype>(
                1, static_cast<qsizetype>(std::floor((maxAltura + 0.5) / medidas.height())));
            std::vector<qsizetype> escolhidas;   // the lines kept: the first ones and the last one
            for (qsizetype i = 0; i < linhas.size(); ++i)
                if (i < cabem - 1 || i == linhas.size() - 1 || linhas.size() <= cabem)
                    escolhidas.push_back(i);
            if (static_cast<qsizetype>(escolhidas.size()) > cabem)
                escolhidas.resize(static_cast<std::size_t>(cabem));
            bloco.cortado = static_cast<qsizetype>(escolhidas.size()) < linhas.size();
            // One row each, then the rows left over to the lines that need more, in their order.
            std::vector<qsizetype> linhasDe(escolhidas.size(), 1);
            qsizetype sobram = cabem - static_cast<qsizetype>(escolhidas.size());
            for (std::size_t k = 0; k < escolhidas.size() && sobram > 0; ++k) {
                // With five rows for three lines that need 2, 3 and 1, two rows are left over: the
                // first line takes one and the second the other, so the second has two rows for
                // its three parts.
                const qsizetype mais = std::min(sobram, quebradas[static_cast<std::size_t>(escolhidas[k])].size() - 1);
                linhasDe[k] += mais;
                sobram -= mais;
            }
            for (std::size_t k = 0; k < escolhidas.size(); ++k) {
                const QStringList& partes = quebradas[static_cast<std::size_t>(escolhidas[k])];
                for (qsizetype j = 0; j < linhasDe[k]; ++j) {
                    // The last row a line gets takes the rest of it.
                    const QString parte = j + 1 < linhasDe[k] ? partes[j] : partes.mid(j).join(u' ');
                    const QString cabe = medidas.elidedText(parte, Qt::ElideRight, maxLargura);
                    // elidedText returns a text that fits unchanged, so a difference means that
                    // something was cut.
                    bloco.cortado = bloco.cortado || cabe != parte;
                    bloco.linhas << cabe;
                }
            }
            return bloco;
        }
    }
}

void PreparaPapel(QPrinter& printer, const PedidoEnvelopes& pedido)
{
    if (pedido.envelope) {
        // Indexed by the enumerator's value, so the order here must follow that of
        // FormatoEnvelope.
        static const QPageSize::PageSizeId ids[] = {QPageSize::EnvelopeDL, QPageSize::EnvelopeC5, QPageSize::EnvelopeC6};
        printer.setPageSize(QPageSize(ids[static_cast<int>(*pedido.envelope)]));
        printer.setPageOrientation(QPageLayout::Landscape);
    } else {
        printer.setPageSize(QPageSize(Geometria(pedido.etiquetas).papel));
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    // Full page and no margins make the painter's origin the corner of the paper, from which the
    // areas and label positions are measured.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QStringList ContatosQueNaoCabem(const QList<Contato>& contatos, const std::optional<Contato>& remetente,
                                const PedidoEnvelopes& pedido)
{
    // One pixel is enough: nothing is drawn, and the image just gives the font measures a
    // resolution.
    QImage pagina(1, 1, QImage::Format_RGB32);
    pagina.setDotsPerMeterX(11811);   // 300 dpi
    pagina.setDotsPerMeterY(11811);
    const Diagramacao diagramacao(pedido, remetente, pagina);
    QStringList nomes;
    for (const Contato& c : contatos)
        if (c.temEndereco() && diagramacao.Arruma(c).cortado())
            nomes << Nome(c);
    return nomes;
}

ResultadoEnvelopes ImprimeEnvelopes(Printer& printer, const QList<Contato>& contatos,
                                    const std::optional<Contato>& remetente, const PedidoEnvelopes& pedido)
{
    ResultadoEnvelopes resultado;
    QList<Contato> comEndereco;
    for (const Contato& c : contatos) {
        if (c.temEndereco())
            comEndereco << c;
        else
            resultado.semEndereco << Nome(c);
    }
    // Returns before beginDoc, so no print job is started when nobody has an address.
    if (comEndereco.isEmpty())
        return resultado;

    // The printer's canvas draws with a painter: the addresses go through it, in Unicode.
    QPainter& pintor = dynamic_cast<PainterCanvas&>(printer.beginDoc()).painter();
    // Built after beginDoc because it measures on the device of the painter that will draw.
    const Diagramacao diagramacao(pedido, remetente, *pintor.device());
    resultado.paginas = 1;
    const GeometriaEtiquetas g = Geometria(pedido.etiquetas);
    // Turns the label number, counted from 1, into an index from 0, after bringing it within the
    // sheet: 5 becomes 4. Envelopes do not use it.
    int indice = std::clamp(pedido.etiquetaInicial, 1, g.porFolha()) - 1;
    for (const Contato& c : comEndereco) {
        const Impresso impresso = diagramacao.Arruma(c);
        if (pedido.envelope) {
            if (resultado.impressos > 0) {
                printer.newPage();
                ++resultado.paginas;
            }
            diagramacao.DesenhaEnvelope(pintor, impresso);
        } else {
            // The sheet is changed when a further label needs it, not when the last place is
            // filled, so a list that ends on a full sheet adds no blank page.
            if (indice == g.porFolha()) {
                printer.newPage();
                ++resultado.paginas;
                indice = 0;
            }
            diagramacao.DesenhaEtiqueta(pintor, impresso, RetanguloEtiqueta(g, indice));
            ++indice;
        }
        if (impresso.cortado())
            resultado.cortados << Nome(c);
        ++resultado.impressos;
    }
    printer.endDoc();
    return resultado;
}

// Nothing means that no sender was ever stored; an empty contact means that the file exists but
// holds none. An error while looking for the file counts as no file.
std::optional<Contato> LeRemetente()
{
    const std::filesystem::path arquivo = ArquivoPrograma("remetente.vcf");
    std::error_code ec;
    if (!std::filesystem::exists(arquivo, ec))
        return std::nullopt;
    const LeituraContatos leitura = LeArquivoContatos(arquivo);
    return leitura.contatos.isEmpty() ? Contato{} : leitura.contatos.first();
}

void GravaRemetente(const Contato& remetente)
{
    // Name, e-mails and address decide whether the sender is empty; other fields alone do not
    // count. An empty one is still written, as a file without text, so that LeRemetente finds it.
    const bool vazio = remetente.nome.trimmed().isEmpty() && remetente.emails.isEmpty() && !remetente.temEndereco();
    writeFileAtomically(ArquivoPrograma("remetente.vcf"), vazio ? std::string() : EscreveVCard({remetente}));
}
