#pragma once
#include "contacts/contatos.h"

#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

class Canvas;
class Printer;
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

// The rectangle on the sheet where the recipient's block goes, and where the sender's goes.
QRectF AreaDestinatario(FormatoEnvelope formato);
QRectF AreaRemetente(FormatoEnvelope formato);

// The sizes (points) at which the lines are drawn in 'largura' × 'altura' mm: each starts at
// 'base' and is made smaller until it fits across; then, when the lines are too many for the
// height, all are made smaller together. Never cut off.
QList<int> TamanhosQueCabem(Canvas& canvas, const QStringList& linhas, int base, double largura, double altura);

struct ResultadoEnvelopes {
    int impressos = 0;          // envelopes or labels drawn
    int paginas = 0;
    QStringList semEndereco;    // contacts skipped: no postal address
};

// Sets the printer's page for the request: the envelope across, or the labels' paper upright; the
// whole sheet as the drawing area.
void PreparaPapel(QPrinter& printer, const PedidoEnvelopes& pedido);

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
