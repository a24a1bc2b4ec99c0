#include "printed/envelopes.h"

#include "common/uteis.h"
#include "contacts/arquivocontatos.h"
#include "contacts/vcard.h"
#include "platform/drawing/canvas.h"
#include "platform/base/cp1252.h"
#include "platform/storage/files.h"
#include "platform/drawing/printer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace {

// The address is drawn in the face with Arial's metrics, as the windows are.
constexpr const char* FonteEndereco = "Arial";

int Pixels(double mm, int dpi)
{
    return static_cast<int>(std::lround(mm * dpi / 25.4));
}

// The envelope's blocks: the sender small at the top left, the recipient in the lower right part,
// where the post reads it, clear of the bottom strip kept for the post's own marks.
struct Blocos {
    QRectF remetente;
    QRectF destinatario;
    int tamanhoRemetente;
    int tamanhoDestinatario;
};

Blocos BlocosDe(FormatoEnvelope formato)
{
    const QSizeF t = TamanhoEnvelope(formato);
    const double margem = formato == FormatoEnvelope::C6 ? 8 : 10;
    const double esquerda = t.width() * 0.42;
    const double topo = t.height() * 0.45;
    return {QRectF(margem, margem, t.width() * 0.45 - margem, t.height() * 0.35 - margem),
            QRectF(esquerda, topo, t.width() - esquerda - margem, t.height() - topo - 15),
            8, formato == FormatoEnvelope::C5 ? 12 : 11};
}

// The lines drawn in 'area' from its top left, each at its size, one base line height apart.
void Escreve(Canvas& canvas, const QStringList& linhas, const QRectF& area, int base)
{
    const int dpi = canvas.dpi();
    const QList<int> tamanhos = TamanhosQueCabem(canvas, linhas, base, area.width(), area.height());
    const int comum = *std::max_element(tamanhos.begin(), tamanhos.end());
    canvas.setFontName(FonteEndereco);
    canvas.setFontColor(0);
    canvas.setFontSize(comum);
    const int passo = canvas.textHeight("Ág");
    int y = Pixels(area.top(), dpi);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        canvas.setFontSize(tamanhos[i]);
        // A smaller line sits on the same base line as a full-size one would.
        const int desce = passo - canvas.textHeight("Ág");
        canvas.textOut(Pixels(area.left(), dpi), y + desce, toCp1252(linhas[i]));
        y += passo;
    }
}

QString Nome(const Contato& c)
{
    return c.nomeMostrado();
}

} // namespace

GeometriaEtiquetas Geometria(FolhaEtiquetas folha)
{
    switch (folha) {
    case FolhaEtiquetas::A4_3x7:
        // 63.5 × 38.1 mm, as the common L7160 sheet.
        return {QPageSize::A4, 3, 7, 63.5, 38.1, 7.2, 15.1, 2.54, 0};
    case FolhaEtiquetas::Carta_3x10:
        // 2⅝ × 1 in, as the common 5160 sheet: 3/16 in at the sides, ½ in at the top, ⅛ in between.
        return {QPageSize::Letter, 3, 10, 2.625 * 25.4, 25.4, 0.1875 * 25.4, 0.5 * 25.4, 0.125 * 25.4, 0};
    }
    return Geometria(FolhaEtiquetas::A4_3x7);
}

QRectF RetanguloEtiqueta(const GeometriaEtiquetas& g, int indice)
{
    const int coluna = indice % g.colunas;
    const int linha = (indice / g.colunas) % g.linhas;
    return QRectF(g.margemLateral + coluna * (g.largura + g.espacoColunas),
                  g.margemTopo + linha * (g.altura + g.espacoLinhas), g.largura, g.altura);
}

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

QStringList LinhasEndereco(const Contato& contato)
{
    const EnderecoPostal& e = contato.endereco;
    QStringList linhas;
    const auto poe = [&linhas](const QString& linha) {
        if (!linha.trimmed().isEmpty())
            linhas << linha.trimmed();
    };
    poe(Nome(contato));
    if (!e.logradouro.isEmpty() && !e.numero.isEmpty())
        poe(e.logradouro + QStringLiteral(", ") + e.numero);
    else
        poe(e.logradouro + e.numero);
    poe(e.complemento);
    poe(e.bairro);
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

QList<int> TamanhosQueCabem(Canvas& canvas, const QStringList& linhas, int base, double largura, double altura)
{
    const int dpi = canvas.dpi();
    const int maxLargura = Pixels(largura, dpi);
    const int maxAltura = Pixels(altura, dpi);
    canvas.setFontName(FonteEndereco);
    // All lines together first: as many as there are must stand one above the other.
    int comum = std::max(base, 1);
    while (comum > 1) {
        canvas.setFontSize(comum);
        if (canvas.textHeight("Ág") * linhas.size() <= maxAltura)
            break;
        --comum;
    }
    QList<int> tamanhos;
    for (const QString& linha : linhas) {
        const std::string texto = toCp1252(linha);
        int tamanho = comum;
        while (tamanho > 1) {
            canvas.setFontSize(tamanho);
            if (canvas.textWidth(texto) <= maxLargura)
                break;
            --tamanho;
        }
        tamanhos << tamanho;
    }
    return tamanhos;
}

void PreparaPapel(QPrinter& printer, const PedidoEnvelopes& pedido)
{
    if (pedido.envelope) {
        static const QPageSize::PageSizeId ids[] = {QPageSize::EnvelopeDL, QPageSize::EnvelopeC5, QPageSize::EnvelopeC6};
        printer.setPageSize(QPageSize(ids[static_cast<int>(*pedido.envelope)]));
        printer.setPageOrientation(QPageLayout::Landscape);
    } else {
        printer.setPageSize(QPageSize(Geometria(pedido.etiquetas).papel));
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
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
    if (comEndereco.isEmpty())
        return resultado;

    Canvas* canvas = &printer.beginDoc();
    resultado.paginas = 1;
    if (pedido.envelope) {
        const Blocos blocos = BlocosDe(*pedido.envelope);
        QStringList linhasRemetente;
        if (remetente)
            linhasRemetente = LinhasEndereco(*remetente);
        for (const Contato& c : comEndereco) {
            if (resultado.impressos > 0) {
                printer.newPage();
                ++resultado.paginas;
            }
            if (!linhasRemetente.isEmpty())
                Escreve(*canvas, linhasRemetente, blocos.remetente, blocos.tamanhoRemetente);
            Escreve(*canvas, LinhasEndereco(c), blocos.destinatario, blocos.tamanhoDestinatario);
            ++resultado.impressos;
        }
    } else {
        const GeometriaEtiquetas g = Geometria(pedido.etiquetas);
        const int base = g.altura >= 35 ? 10 : 9;
        const double recuo = 4;   // inside the label, clear of where the cut may wander
        int indice = std::clamp(pedido.etiquetaInicial, 1, g.porFolha()) - 1;
        for (const Contato& c : comEndereco) {
            if (indice == g.porFolha()) {
                printer.newPage();
                ++resultado.paginas;
                indice = 0;
            }
            const QRectF etiqueta = RetanguloEtiqueta(g, indice).adjusted(recuo, 2, -recuo, -2);
            const QStringList linhas = LinhasEndereco(c);
            // The block in the middle of the label's height.
            const QList<int> tamanhos = TamanhosQueCabem(*canvas, linhas, base, etiqueta.width(), etiqueta.height());
            canvas->setFontSize(*std::max_element(tamanhos.begin(), tamanhos.end()));
            const double alturaBloco = canvas->textHeight("Ág") * 25.4 / canvas->dpi() * linhas.size();
            const double topo = etiqueta.top() + std::max(0.0, (etiqueta.height() - alturaBloco) / 2);
            Escreve(*canvas, linhas, QRectF(etiqueta.left(), topo, etiqueta.width(), etiqueta.bottom() - topo), base);
            ++resultado.impressos;
            ++indice;
        }
    }
    printer.endDoc();
    return resultado;
}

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
    const bool vazio = remetente.nome.trimmed().isEmpty() && remetente.emails.isEmpty() && !remetente.temEndereco();
    writeFileAtomically(ArquivoPrograma("remetente.vcf"), vazio ? std::string() : EscreveVCard({remetente}));
}
