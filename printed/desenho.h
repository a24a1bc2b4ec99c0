#pragma once
#include "platform/drawing/canvas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFile;
class QImage;
class Picture;
struct ConfigPagina;

// Drawing a page of the printed card: the picture, then the text in the largest size that fits.
// The layout rules are small pure functions, shared by the screen preview (fitting from 100
// points, no inset) and the printing (fitting from 200 points, its own panel and inset), which
// call them with their own numbers.
//
// Numbers: a real becomes a pixel coordinate by the nearest integer, an exact half going to the
// even neighbour (0.5 → 0, 1.5 → 2, 132.5 → 132). The preview computes its reals in extended
// precision (long double), the printing in double; the functions take the real type as a template
// argument where that matters. A percentage P enters as the quotient P / 100, formed first and then
// multiplied. Halving an integer difference ("div 2") truncates toward zero.

// ---------------------------------------------------------------------------------------------
// [SECTION] Numbers

// Pixel coordinates are held within ±2^30, far beyond any page: a sum or a difference of two of
// them still fits in an int, whatever value a card file gave.
inline constexpr int LimitePixel = 1 << 30;

// An integer coordinate worked out in 64 bits, held within ±LimitePixel.
constexpr int Satura(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -LimitePixel, LimitePixel));
}

// Nearest integer, exact half to even (the default rounding mode of the FPU), held within
// ±LimitePixel (not a number gives 0).
template <typename Real = long double>
int Arredonda(Real x)
{
    const Real r = std::nearbyint(x);
    if (std::isnan(r))
        return 0;
    const Real limite = LimitePixel;
    return static_cast<int>(std::clamp(r, -limite, limite));
}

template <typename Real = long double>
Real Fracao(int percentual)
{
    return static_cast<Real>(percentual) / static_cast<Real>(100);
}

// The integer half of n, truncated toward zero (-5 → -2).
constexpr int MetadeTrunca(int n)
{
    return n / 2;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Pictures

// The cover's clip-art fills the top 80 % of the page: (0, 0, W, round(0.8 × H)).
template <typename Real = long double>
Rect RetanguloCapa(int largura, int altura)
{
    return {0, 0, largura, Arredonda<Real>(static_cast<Real>(0.8L) * altura)};
}

// Where the border catalogue places a border: anchored at the bottom-right corner or at the
// top-left one, and its scale in percent. A scale of 100 or more covers the whole page.
struct PosicaoBorda {
    bool abaixoDireita = false;
    int escala = 100;
    bool operator==(const PosicaoBorda&) const = default;
};

// Reads AbaixoDireita (default 0) and then Escala (default 100) from the border's section of the
// catalogue. A missing file, section or key gives the defaults.
PosicaoBorda LePosicaoBorda(const IniFile& bordas, std::string_view nomeBorda);

// The border's rectangle on a page of W × H:
// - scale ≥ 100: the whole page;
// - anchored bottom-right: (round(s × W), round(s × H), W, H) with s = scale / 100, so the border
//   covers (100 − scale) % of each side, and a scale of 0 the whole page;
// - anchored top-left: (0, 0, round(s × W), round(s × H)); a scale of 0 gives an empty rectangle.
template <typename Real = long double>
Rect RetanguloBorda(int largura, int altura, const PosicaoBorda& posicao)
{
    if (posicao.escala >= 100)
        return {0, 0, largura, altura};
    const Real s = Fracao<Real>(posicao.escala);
    const int x = Arredonda<Real>(s * largura);
    const int y = Arredonda<Real>(s * altura);
    if (posicao.abaixoDireita)
        return {x, y, largura, altura};
    return {0, 0, x, y};
}

// The picture's name from its path: what follows the last "\", "/" or ":", without its last four
// characters (the extension). A path ending in a bare ".wmf" gives the empty name.
std::string NomeFigura(std::string_view caminho);

// "Nenhuma" (exactly, letter case included) and the empty name mean that the page has no picture.
bool SemFigura(std::string_view nome);

// The file that the picture path 'caminhoFigura' names: its folder as given, its name looked for
// regardless of letter case.
std::filesystem::path ArquivoDaFigura(const std::filesystem::path& caminhoFigura);

// The catalogue's place of the border named 'nome' (UTF-8, as NomeFigura gives it from a file
// name): its section is the name in Windows-1252.
PosicaoBorda PosicaoDaBorda(const IniFile& bordas, const std::string& nome);

// Where the preview of a page of W × H draws the picture named 'nome' (UTF-8, as NomeFigura gives
// it): the cover's rectangle, or on pages 1 and 2 the one the border catalogue gives for the name.
Rect RetanguloFiguraPreview(int largura, int altura, int pagina, const std::string& nome, const IniFile& bordas);

// ---------------------------------------------------------------------------------------------
// [SECTION] Text

// The first line with the greatest number of characters (bytes: texts are Windows-1252): a later
// line replaces it only when strictly longer. No lines, or only empty ones, give the empty line.
std::string LinhaMaisLonga(const std::vector<std::string>& linhas);

// The largest height and width of the text block, in pixels.
struct LimitesTexto {
    int altura = 0;
    int largura = 0;
    bool operator==(const LimitesTexto&) const = default;
};

// Cover: the band under the picture, round(0.2 × H) high, and round(T/100 × W) wide.
template <typename Real = long double>
LimitesTexto LimitesCapa(int largura, int altura, int tamanhoTexto)
{
    return {Arredonda<Real>(static_cast<Real>(0.2L) * altura), Arredonda<Real>(Fracao<Real>(tamanhoTexto) * largura)};
}

// Inner pages: round(T/100 × H) high and round(T/100 × W) wide.
template <typename Real = long double>
LimitesTexto LimitesBorda(int largura, int altura, int tamanhoTexto)
{
    const Real t = Fracao<Real>(tamanhoTexto);
    return {Arredonda<Real>(t * altura), Arredonda<Real>(t * largura)};
}

// The line pitch from the height of "H": round(1.1 × h) (25 → 28, 15 → 16, 55 → 60).
template <typename Real = long double>
int PassoLinha(int alturaH)
{
    return Arredonda<Real>(static_cast<Real>(1.1L) * alturaH);
}

// The outcome of the size fitting: the font size, the line pitch, the block's height (number of
// lines × pitch) and its width (the width of the longest line).
struct AjusteTexto {
    int tamanho = 0;
    int passo = 0;
    int altura = 0;
    int largura = 0;
    bool operator==(const AjusteTexto&) const = default;
};

inline constexpr int TamanhoMinimo = 3;
inline constexpr int TamanhoInicialPreview = 100;

// Tries the font sizes from 'tamanhoInicial' down to 3 on the canvas (its font name already set)
// and takes the first whose block fits both limits; when none does, size 3 with its measures.
// The canvas's font is left at the size taken.
//
// The size is looked for first for the block's height, then below it for the longest line's width
// (neither shrinks as the size grows), from a guess that the measures at the first size give, in
// doubling steps, then by halving: the size taken is the one a scan measuring everything at every
// size would take.
template <typename Real = long double>
AjusteTexto AjustaTexto(Canvas& canvas, const std::string& maisLonga, int numeroLinhas, int tamanhoInicial,
                        const LimitesTexto& limites);

// The top-left corner of the text block.
struct Ponto {
    int x = 0;
    int y = 0;
    bool operator==(const Ponto&) const = default;
};

// Cover: centred across the page and in the band under the picture:
// y0 = round(0.8 × H) + round((0.2 × H − B) / 2), x0 = round((W − w) / 2).
template <typename Real = long double>
Ponto OrigemCapa(int largura, int altura, const AjusteTexto& ajuste)
{
    const Real h = altura;
    const int y = Satura(static_cast<long long>(Arredonda<Real>(static_cast<Real>(0.8L) * h)) +
                         Arredonda<Real>((static_cast<Real>(0.2L) * h - ajuste.altura) / 2));
    const int x = Arredonda<Real>((static_cast<Real>(largura) - ajuste.largura) / 2);
    return {x, y};
}

// Inner pages: y0 = round((H − B) × PV/100), x0 = round((W − w) × PH/100); 0 puts the block
// against the top or left edge, 100 against the bottom or right edge.
template <typename Real = long double>
Ponto OrigemBorda(int largura, int altura, int posicaoHorizontal, int posicaoVertical, const AjusteTexto& ajuste)
{
    const int y = Arredonda<Real>((static_cast<Real>(altura) - ajuste.altura) * Fracao<Real>(posicaoVertical));
    const int x = Arredonda<Real>((static_cast<Real>(largura) - ajuste.largura) * Fracao<Real>(posicaoHorizontal));
    return {x, y};
}

// The x of a line of width tw in a block at x0 of width w: 0 left (x0), 1 right (x0 + w − tw),
// 2 centred (x0 + (w − tw) div 2). Any other alignment draws no line.
std::optional<int> XLinha(int x0, int larguraBloco, int larguraLinha, int alinhamento);

// Draws the lines with TextOut at (x, y0 + i × pitch), in the canvas's current font.
void DesenhaLinhas(Canvas& canvas, const std::vector<std::string>& linhas, Ponto origem, const AjusteTexto& ajuste,
                   int alinhamento);

// ---------------------------------------------------------------------------------------------
// [SECTION] The preview

// The size of the editor's preview image.
inline constexpr int LarguraPreview = 265;
inline constexpr int AlturaPreview = 334;

// Draws one page as the editor's preview shows it, on a W × H canvas:
// 1. white background over the whole canvas;
// 2. the picture named by 'caminhoFigura' (a file name: see NomeFigura), unless the name is
//    "Nenhuma" or empty. The path spells the list entry as it stands ("Nenhuma" stays "Nenhuma"
//    even beside a file nenhuma.wmf); its file is looked for regardless of letter case. It is
//    loaded into 'figura' (its loading error is thrown here, the background
//    already drawn) and stretched into the cover's rectangle, or on pages 1 and 2 into the
//    rectangle that the border catalogue gives for the picture's name;
// 3. the text: brush clear, the page's font, fitted from 100 points down (cover: fixed band under
//    the picture, inner pages: the text size in both directions), in its colour, at its origin
//    and alignment.
// Texts and the font name in 'config' are Windows-1252; the file name is the file system's.
//
// A cover with a photo (config.foto) draws the photo 'foto' in the cover's rectangle in place of
// the clip-art (DesenhaFoto), or no picture when 'foto' is null (a photo that could not be read).
void DesenhaPreview(Canvas& canvas, int largura, int altura, int pagina, const ConfigPagina& config,
                    const std::filesystem::path& caminhoFigura, const IniFile& bordas, Picture& figura,
                    const QImage* foto = nullptr);
