#pragma once
#include "platform/drawing/canvas.h"
#include "platform/drawing/printer.h"
#include "platform/pictures/picture.h"
#include "printed/desenho.h"
#include "printed/paginas.h"

#include <QImage>
#include <QString>
#include <array>
#include <vector>

class IniFile;
class QPageLayout;

// Printing the folded card: one sheet that goes through the printer twice. The card is two equal
// panels side by side, hanging from the top margin and centred across the printable width, the
// fold between them. Side 1 carries the cover on the right panel; side 2 the back cover on the
// left panel and the text page on the right one. Both sides carry the same ten cut and fold marks.
//
// Numbers: everything is in the printer's device pixels, worked out from millimetres so that
// margins and marks have the same size on paper at any resolution. Reals are doubles, positions
// ints; a real becomes an int by the nearest integer, an exact half going to the even neighbour
// (Arredonda<double>), and halving an integer truncates toward zero.

// ---------------------------------------------------------------------------------------------
// [SECTION] Margins, card frame and marks

// The margins: 15 mm from the edge of the paper, counted from the edge of the printable area, and
// never outside it (0 where the unprintable strip is wider than 15 mm). What remains inside them
// is the printable width PW and height PH.
//
// Where the unprintable strips at the left and the right differ, both margins are as far from
// their edges of the paper as the larger of 15 mm and the two strips: the fold, in the middle of
// the printable width, then lies on the sheet's centre line, where the turned sheet puts the fold
// of its other side. With 'centraNaAltura' the top and bottom margins are made alike in the same
// way, for a side that is drawn turned end over end (see VersoMeiaVolta). Equal strips give the
// 15 mm margins as before.
struct AreaImpressao {
    double qx = 0;          // device pixels per millimetre, across
    double qy = 0;          // and down
    int esquerda = 0;
    int topo = 0;
    int direita = 0;
    int baixo = 0;
    int largura = 0;        // PW
    int altura = 0;         // PH
    bool operator==(const AreaImpressao&) const = default;
};
AreaImpressao CalculaArea(const DeviceMeasures& medidas, bool centraNaAltura = false);

// The card: W and H of one panel, X the fold line, T and B its top and bottom edges. The left panel
// spans X − W … X, the right one X … X + W, both T … B.
struct Moldura {
    int largura = 0;        // W
    int altura = 0;         // H
    int dobra = 0;          // X
    int topo = 0;           // T
    int base = 0;           // B = T + H
    bool operator==(const Moldura&) const = default;
};

// The card as wide as the printable area (each panel half of it), as tall as the preview's
// proportions make it (aspecto = preview height / width); when that height does not fit, the card
// fills the printable height and its width follows from the proportions. The fold stays in the
// middle of the printable area and the card hangs from the top margin.
//
// A printable width of 1880 mm or more is first cut down to 940 mm: the card is then 940 mm wide,
// two panels of 470 mm, its fold 470 mm from the left margin, on both sides alike.
Moldura CalculaMoldura(const AreaImpressao& area, double aspecto);

// A mark: a line from one point toward the other (the last point is left out, as LineTo does).
struct Traco {
    Ponto de;
    Ponto ate;
    bool operator==(const Traco&) const = default;
};

// The ten 5 mm marks, drawn in this order: above the card at the fold, the left and the right
// edges; below it at the same three places; left and right of the bottom edge; left and right of
// the top edge. Each starts at a corner of the card or an end of the fold and runs away from it.
std::array<Traco, 10> MarcasDeCorte(const Moldura& moldura, const AreaImpressao& area);

// The width of the marks in device pixels: at least 0.1 mm, so that a printer puts them on paper
// at any resolution (one pixel is 0.085 mm at 300 dpi, 0.021 mm at 1200), and at least one pixel.
inline constexpr double LarguraMarcaMm = 0.1;
int LarguraMarca(const AreaImpressao& area);

// Black solid pen 'largura' device pixels wide, then each mark as MoveTo + LineTo. A wider pen
// keeps each mark where the one-pixel line stands and as long, and widens it across.
void DesenhaMarcas(Canvas& canvas, const std::array<Traco, 10>& marcas, int largura = 1);

// ---------------------------------------------------------------------------------------------
// [SECTION] The pages on their panels

inline constexpr int TamanhoInicialImpressao = 200;
// Every picture rectangle is inset by this many device pixels on each side.
inline constexpr int RecuoFigura = 5;

// The left edge PL of a page's panel: the back cover on the left panel, the others on the right.
int PainelDaPagina(const Moldura& moldura, int pagina);

// The picture's rectangle: the cover's in the top four fifths of its panel; a border by the
// catalogue's placement (whole panel, the top-left fraction, or from the fraction across and down
// to the bottom-right corner). The back cover and the text page round the left edge of a
// bottom-right border differently; they differ only where the real ends in exactly one half.
Rect RetanguloFiguraImpressa(const Moldura& moldura, int pagina, const PosicaoBorda& posicao);

// Largest height and width of the text block: on the cover a fifth of H high and TamanhoTexto %
// of W wide; on the other pages TamanhoTexto % of H and of W.
LimitesTexto LimitesImpressos(const Moldura& moldura, int pagina, int tamanhoTexto);

// The top-left corner of the text block: the cover's centred across its panel and in the band
// under the picture; the others' placed by the two positions, 0 against the left or top edge,
// 100 against the right or bottom one.
Ponto OrigemImpressa(const Moldura& moldura, int pagina, const ConfigPagina& config, const AjusteTexto& ajuste);

// The cover photo's rectangle. Filling its place (Preencher), the photo reaches the fold and the
// card's top and right edges exactly and runs on SangriaMm beyond those two cut lines, under the
// marks, so that a cut a little off the line shows no white edge; it never crosses the fold onto
// the other panel, and its bottom is the picture rectangle's. Fitted whole (Ajustar), it keeps the
// picture rectangle.
inline constexpr double SangriaMm = 2;
Rect RetanguloFotoImpressa(const Moldura& moldura, const AreaImpressao& area, int ajuste);

// A photo in a PDF file is decoded at up to this many pixels per inch of paper, whatever the
// resolution of the drawing: the drawing itself is vector, and a photo at the resolution of a
// coarse drawing looks blocky. A printer's job keeps the printer's resolution.
inline constexpr int ResolucaoFotoPdf = 300;

// The sheet that a side is prepared for: its printable area, the card frame in it, and the pixels
// per device pixel at which the cover photo is decoded (1: the device's resolution).
struct FolhaImpressa {
    AreaImpressao area;
    Moldura moldura;
    double escalaFoto = 1;
};

// A page ready to be drawn: its settings as the working file holds them (printing's defaults),
// brought into the ranges of the editor's controls as the editor brings a page it loads, and
// its picture loaded, or none when the entry number is not 1 … the number of files of the page's
// folder (sorted listing, as the editor's picture list).
struct PaginaImpressa {
    int pagina = Capa;
    ConfigPagina config;
    Picture figura;
    PosicaoBorda posicao;
    // A cover with a photo: the photo decoded for the cover's printed rectangle (up to its own
    // size), drawn in place of the clip-art; null when the photo's file has gone (no picture).
    QImage foto;
    // Where the photo goes when the page was prepared for a sheet (RetanguloFotoImpressa); empty:
    // the picture rectangle.
    Rect destinoFoto;
};

// Reads the page from the working file and loads its picture from the program folder. Throws what
// the platform throws: a picture folder that cannot be listed, a picture that cannot be loaded.
// A cover's photo is decoded for the cover's rectangle in 'moldura', or for the preview's when
// there is none (a check that it reads).
PaginaImpressa PreparaPagina(const IniFile& trabalho, const IniFile& bordas, int pagina,
                             const Moldura* moldura = nullptr);
// The same for a sheet: the cover photo decoded for RetanguloFotoImpressa at the sheet's scale.
PaginaImpressa PreparaPagina(const IniFile& trabalho, const IniFile& bordas, int pagina, const FolhaImpressa& folha);

// The picture stretched into its rectangle, then the text fitted from 200 points down to 3, in its
// font and colour, at its origin and alignment. Draws only: nothing here reads a file or throws.
void DesenhaPaginaImpressa(Canvas& canvas, const Moldura& moldura, const PaginaImpressa& pagina);

// ---------------------------------------------------------------------------------------------
// [SECTION] The two sides

// The pages of a side, in drawing order: side 1 the cover; side 2 the back cover, then the text page.
std::vector<int> PaginasDoLado(int lado);

// A side ready to be drawn: every page read and every picture loaded.
struct LadoImpresso {
    int lado = 1;
    std::vector<PaginaImpressa> paginas;
};
LadoImpresso PreparaLado(const IniFile& trabalho, const IniFile& bordas, int lado, const Moldura* moldura = nullptr);
LadoImpresso PreparaLado(const IniFile& trabalho, const IniFile& bordas, int lado, const FolhaImpressa& folha);

// The card frame worked out from the area, the ten marks, then the side's pages; a photo that
// bleeds under the marks has them drawn once more over it.
void DesenhaLado(Canvas& canvas, const AreaImpressao& area, double aspecto, const LadoImpresso& lado);

// The aspect ratio of the editor's preview: its height over its width.
inline constexpr double AspectoPreview = static_cast<double>(AlturaPreview) / LarguraPreview;

// The job title of both sides.
inline constexpr const char* TituloImpressao = "Cartão de Natal";

// Two-sided printing. The two passes put the sheet back turned like the page of a book: the point
// (x, y) of side 2, as its page is drawn, lies behind the point (paper width − x, y) of side 1, so
// that the back cover on the left panel backs the cover and the text page backs the blank panel.
// A printer that prints both sides turns the sheet itself, about the paper's long or short edge.
// Turned about the edge that runs down the page (long edge in portrait, short edge in landscape),
// the sheet is turned as the book's page: side 2 goes on its page as drawn. Turned about the edge
// that runs across (short edge in portrait, long edge in landscape), the sheet is turned end over
// end, like a calendar's: (x, y) lies behind (x, paper height − y), and side 2 must be drawn turned
// by half a turn about the sheet's centre, which takes (x, y) to (paper width − x, paper height − y)
// and so behind (paper width − x, y) again. True for those two.
bool VersoMeiaVolta(PrintSides lados, bool paisagem);

// Both sides as the two pages of one document (side 1, then side 2), in one job: what goes into a
// PDF file, a print preview, a printer that prints both sides, or a benchmark. For a printer (or
// file) set to both sides, side 2 is placed as VersoMeiaVolta says, and the margins are worked out
// for the sheet turned so. Both sides are prepared before the job begins, so an error leaves no
// document behind. A cover photo is decoded at ResolucaoFotoPdf (up to its own size) for a file,
// at the printer's resolution for a printer. Throws what PreparaLado and Printer::beginDoc throw.
void ImprimeDoisLadosNumDocumento(Printer& impressora, const IniFile& trabalho, const IniFile& bordas,
                                  double aspecto = AspectoPreview);

// Both sides of the sheet as ImprimeDoisLadosNumDocumento puts them on the paper of 'pagina' for
// a printer of the sides 'lados', each on a white image of the whole sheet at 'dpi' dots per inch,
// for a print preview: what lies outside the printable area is left out, side 2 is turned when
// VersoMeiaVolta says so, and the drawing is made for the image's own pixels, so that the marks
// are at least one of them wide and the pictures are smoothed as the editor's preview smooths
// them. A drawing for a printer's pixels shrunk to a screen's loses its thinnest lines and
// shows its pictures' pixels unsmoothed. Throws what PreparaLado throws.
std::array<QImage, 2> FolhasImpressas(const QPageLayout& pagina, PrintSides lados, int dpi, const IniFile& trabalho,
                                      const IniFile& bordas, double aspecto = AspectoPreview);

// The message when a side's job was not taken by the printer (it could not begin, or it was not
// handed over): side 1 (the cover; side 2 is then not printed either), side 2 (the back cover and
// the text page), or 0 for both sides in one document (written into a file when 'arquivo', else
// sent to a printer that prints both sides). 'dispositivo' is the printer's or the file's name.
QString MensagemLadoNaoImpresso(int lado, const QString& dispositivo, bool arquivo);

// How to put the sheet back for the second side, in Portuguese, for the paper's orientation.
QString OrientacaoSegundaPassada(bool paisagem);
