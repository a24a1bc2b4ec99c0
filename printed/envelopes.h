#pragma once
#include "contacts/contatos.h"

#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

class Printer;
class QPaintDevice;
class QPrinter;

// Envelopes and sheets of address labels for the printed card's recipients, drawn through the same
// printer (or PDF) as the card. Lengths are in millimetres on the sheet, measured from its top-left
// corner; the printer is set to draw on the whole sheet.

enum class FormatoEnvelope { DL, C5, C6 };
enum class FolhaEtiquetas { A4_3x7, Carta_3x10 };

// A sheet of labels as the common ready-cut sheets have them.
struct GeometriaEtiquetas {
    QPageSize::PageSizeId papel;
    int colunas;
    int linhas;
    double largura;        // one label
    double altura;
    double margemLateral;  // from the sheet's left edge to the first column
    double margemTopo;     // from the sheet's top edge to the first row
    double espacoColunas;  // between two columns
    double espacoLinhas;   // between two rows
    int porFolha() const { return colunas * linhas; }
};
GeometriaEtiquetas Geometria(FolhaEtiquetas folha);
// The label at 'indice' (0 = the first of the sheet, counted along the rows).
QRectF RetanguloEtiqueta(const GeometriaEtiquetas& g, int indice);

// An envelope lies across: its long side is the width.
QSizeF TamanhoEnvelope(FormatoEnvelope formato);

// What is printed: envelopes of one size, or labels starting at a label of the first sheet
// (counted along the rows from 1), so that a sheet already used in part is not wasted.
struct PedidoEnvelopes {
    std::optional<FormatoEnvelope> envelope = FormatoEnvelope::DL;   // none: labels
    FolhaEtiquetas etiquetas = FolhaEtiquetas::A4_3x7;
    int etiquetaInicial = 1;
};

// The address lines as the Brazilian post expects them: the name; street and number; the
// complement; the district; the CEP, then the city – state. Empty parts leave no line.
QStringList LinhasEndereco(const Contato& contato);

// The rectangle on the sheet where the recipient's block goes, and where the sender's goes. The
// recipient's lies right of the envelope's centre line, where the post reads the address, and its
// block ends at the rectangle's bottom, clear of the band that the post's sorting marks take at the
// bottom edge; the sender's block starts at its rectangle's top left.
QRectF AreaDestinatario(FormatoEnvelope formato);
QRectF AreaRemetente(FormatoEnvelope formato);

// An address laid out in a block: the rows drawn, top to bottom, all at one size.
struct BlocoEndereco {
    QStringList linhas;
    double pontos = 0;
    double alturaLinha = 0;   // from one row to the next, millimetres
    bool cortado = false;     // some of the address did not fit even at the smallest size
};

// Addresses are never printed smaller than this.
inline constexpr double MenorTamanhoEndereco = 7;

// Lays the address lines out in 'largura' × 'altura' mm, measured with the metrics of 'device'
// (a printer, a PDF writer, an image) at its resolution: at 'base' points when every line fits
// across, a line that is too long going on over the next rows, broken between words; else the same
// at smaller sizes, half a point at a time, down to MenorTamanhoEndereco. What still does not fit
// there is cut: the rows that are left are shared among the lines in their order (each line keeps
// at least one, the last line, with the CEP and the city, always kept), and a line cut short, or a
// word wider than the block, ends in "…".
BlocoEndereco ArrumaEndereco(const QStringList& linhas, double base, double largura, double altura,
                             QPaintDevice& device);

struct ResultadoEnvelopes {
    int impressos = 0;          // envelopes or labels drawn
    int paginas = 0;
    QStringList semEndereco;    // contacts skipped: no postal address
    QStringList cortados;       // contacts whose address (or the sender's, on their envelope) was cut
};

// Sets the printer's page for the request: the envelope across, or the labels' paper upright; the
// whole sheet as the drawing area.
void PreparaPapel(QPrinter& printer, const PedidoEnvelopes& pedido);

// The contacts among those with a postal address whose address would be cut on the request's
// envelopes or labels (ArrumaEndereco), measured as a 300 dpi page measures them; on envelopes, all
// of them when the sender's is cut. What the envelopes dialog warns about before printing.
QStringList ContatosQueNaoCabem(const QList<Contato>& contatos, const std::optional<Contato>& remetente,
                                const PedidoEnvelopes& pedido);

// One job of envelopes or labels for the contacts that have a postal address, in the given order.
// 'remetente', when it has an address or a name, goes on each envelope's top left (not on labels).
// Nothing is printed, and the result says so, when no contact has an address. The printer must have
// been set with PreparaPapel. Throws what the printer throws (PrintJobError).
ResultadoEnvelopes ImprimeEnvelopes(Printer& printer, const QList<Contato>& contatos,
                                    const std::optional<Contato>& remetente, const PedidoEnvelopes& pedido);

// The sender, kept as a one-contact vCard "remetente.vcf" in the program folder. Nothing when it has
// never been set; an empty contact when the user chose to have none.
std::optional<Contato> LeRemetente();
void GravaRemetente(const Contato& remetente);
