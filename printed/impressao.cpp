/*
 * Lays out and draws the two sides of a folded card, either as a two-page printer document or as
 * two images of the whole sheet. Device measures become margins, then a card frame, and panel,
 * picture and text positions are derived from that frame. Reading settings and loading pictures
 * happens in the Prepara functions, whose results the Desenha functions then put on a canvas.
 * Preparing and drawing must start from the same area and aspect ratio, because a photo's
 * destination is fixed while preparing but the frame is worked out again while drawing.
 */
#include "printed/impressao.h"

#include "common/uteis.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/drawing/printer.h"
#include "platform/storage/files.h"
#include "platform/storage/inifile.h"
#include "printed/fotocapa.h"

#include <QPageLayout>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

int Nearest(double x)
{
    return Arredonda<double>(x);
}

// A margin: 15 mm from the paper's edge, counted from the printable area's edge, never negative.
int Margem(double pixelsPorMm, double faixaFora)
{
    // At 10 pixels per mm the margin is 150 pixels from the paper's edge: a strip of 40 leaves
    // 110, and a strip of 200 would give −50 and is held to 0.
    return std::max(0, Nearest(15 * pixelsPorMm - faixaFora));
}

// The margins at two opposite edges, given the unprintable strips there. Each is 15 mm from its
// edge of the paper; with 'iguais' and strips that differ, both are as far from their edges as the
// largest of 15 mm and the two strips, the second one worked out from the first so that the two
// distances are the same to the pixel.
void MargensOpostas(double pixelsPorMm, int faixa1, int faixa2, bool iguais, int& margem1, int& margem2)
{
    if (!iguais || faixa1 == faixa2) {
        margem1 = Margem(pixelsPorMm, faixa1);
        margem2 = Margem(pixelsPorMm, faixa2);
        return;
    }
    // At 10 pixels per mm, strips of 40 and 60 give a distance of 150 and margins of 110 and 90.
    // With strips of 40 and 200 the distance rises to 200, giving 160 and 0. As the distance is at
    // least as large as either strip, neither margin can be negative.
    const double distancia = std::max({15 * pixelsPorMm, static_cast<double>(faixa1), static_cast<double>(faixa2)});
    margem1 = Nearest(distancia - faixa1);
    // Rounding the second margin on its own could put it a pixel off: for a distance of 150.5 and
    // strips of 40 and 41, the halves 110.5 and 109.5 both round to 110, which is 150 from one
    // edge and 151 from the other.
    margem2 = margem1 + faixa1 - faixa2;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Margins, card frame and marks

AreaImpressao CalculaArea(const DeviceMeasures& medidas, bool centraNaAltura)
{
    AreaImpressao area;
    // The scales across and down are kept apart because a device may have different resolutions
    // each way. Both divide by the printable size in millimetres, which must therefore not be
    // zero.
    area.qx = medidas.pageWidth / medidas.widthMm;
    area.qy = medidas.pageHeight / medidas.heightMm;
    const int faixaEsquerda = medidas.offsetX;
    // The far strips are what the paper has left after the near offset and the printable area:
    // paper 1000, printable 950 and offset 30 leave 20.
    const int faixaDireita = medidas.paperWidth - medidas.pageWidth - medidas.offsetX;
    const int faixaTopo = medidas.offsetY;
    const int faixaBaixo = medidas.paperHeight - medidas.pageHeight - medidas.offsetY;
    // Left and right are evened out whatever 'centraNaAltura' says, since the fold has to meet
    // itself on the back of the sheet in either way of turning.
    MargensOpostas(area.qx, faixaEsquerda, faixaDireita, true, area.esquerda, area.direita);
    MargensOpostas(area.qy, faixaTopo, faixaBaixo, centraNaAltura, area.topo, area.baixo);
    area.largura = medidas.pageWidth - (area.esquerda + area.direita);
    area.altura = medidas.pageHeight - (area.topo + area.baixo);
    return area;
}

Moldura CalculaMoldura(const AreaImpressao& area, double aspecto)
{
    int largura = area.largura;
    // A card of 1880 mm or more across would be a poster: it is held to 940 mm, on both sides.
    if (largura >= Nearest(940 * area.qx * 2))
        largura = Nearest(940 * area.qx);

    Moldura m;
    m.largura = MetadeTrunca(largura);
    // With a printable 1000 by 600 and an aspect of 1.5, a panel of 500 would need a height of
    // 750. That does not fit, so the height becomes 600 and the panel narrows to 400.
    const int h = Nearest(m.largura * aspecto);
    if (area.altura < h) {
        m.altura = area.altura;
        m.largura = Nearest(area.altura / aspecto);
    } else {
        m.altura = h;
    }
    // The fold comes from the local width, not from m.largura, which may have been narrowed to fit
    // the height. In the example above it stays 500 from the left margin, and the card spans 100
    // to 900 around it.
    m.dobra = area.esquerda + MetadeTrunca(largura);
    m.topo = area.topo;
    m.base = m.topo + m.altura;
    return m;
}

std::array<Traco, 10> MarcasDeCorte(const Moldura& m, const AreaImpressao& area)
{
    const int mx = Nearest(5 * area.qx);
    const int my = Nearest(5 * area.qy);
    const int x = m.dobra, w = m.largura, t = m.topo, b = m.base;
    // Marks above and to the left run toward the card, the others away from it. Since the last
    // point is not drawn, a one-pixel mark stops just short of the top or left edge, while below
    // and to the right it begins at the edge coordinate, which is already outside the panel.
    // Reversing a pair of points would shift that mark by one pixel.
    return {{
        {{x, t - my}, {x, t}},
        {{x - w, t - my}, {x - w, t}},
        {{x + w, t - my}, {x + w, t}},
        {{x, b}, {x, b + my}},
        {{x - w, b}, {x - w, b + my}},
        {{x + w, b}, {x + w, b + my}},
        {{x - w - mx, b}, {x - w, b}},
        {{x + w, b}, {x + w + mx, b}},
        {{x - w - mx, t}, {x - w, t}},
        {{x + w, t}, {x + w + mx, t}},
    }};
}

int LarguraMarca(const AreaImpressao& area)
{
    // The next whole pixel: 0.1 mm is never a hair less than asked because of the division.
    const double pixels = LarguraMarcaMm * std::max(area.qx, area.qy);
    // Written as a negated comparison so that a scale that is not a number also ends up at one
    // pixel.
    if (!(pixels > 1))
        return 1;
    // At 300 dpi 0.1 mm is about 1.18 pixels, so the pen is 2 wide. The tiny subtraction keeps a
    // product that is a rounding error above 2 from becoming 3, and the cap of 1000 keeps the
    // conversion to int in range.
    return static_cast<int>(std::ceil(std::min(pixels - 1e-9, 1000.0)));
}

void DesenhaMarcas(Canvas& canvas, const std::array<Traco, 10>& marcas, int largura)
{
    canvas.setPen(0, PenStyle::Solid, largura);
    for (const Traco& traco : marcas) {
        canvas.moveTo(traco.de.x, traco.de.y);
        canvas.lineTo(traco.ate.x, traco.ate.y);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The pages on their panels

int PainelDaPagina(const Moldura& moldura, int pagina)
{
    return pagina == ContraCapa ? moldura.dobra - moldura.largura : moldura.dobra;
}

Rect RetanguloFiguraImpressa(const Moldura& m, int pagina, const PosicaoBorda& posicao)
{
    const int pl = PainelDaPagina(m, pagina);
    const int pr = pl + m.largura;
    const int t = m.topo;
    if (!PaginaComBorda(pagina))
        return {pl + RecuoFigura, t + RecuoFigura, pr - RecuoFigura, t + Nearest(m.altura * 0.8) - RecuoFigura};
    // From 100 up the border takes the whole panel, and the corner it is anchored to no longer
    // matters.
    if (posicao.escala >= 100)
        return {pl + RecuoFigura, t + RecuoFigura, pr - RecuoFigura, t + m.altura - RecuoFigura};
    // The catalogue's scale may be any number: the edges it gives are held within the pixel range.
    const double s = Fracao<double>(posicao.escala);
    // For a panel starting at 1000, 500 wide and with a fraction of 0.4, a top-left border spans
    // 1005 to 1195 across. A bottom-right one spans 1205 to 1495.
    if (!posicao.abaixoDireita)
        return {pl + RecuoFigura, t + RecuoFigura, Satura(static_cast<long long>(pl) + Nearest(m.largura * s) - RecuoFigura),
                Satura(static_cast<long long>(t) + Nearest(m.altura * s) - RecuoFigura)};
    // The back cover rounds the whole sum, the text page only the product. With a panel at 100 and
    // a product of 100.5, the first gives 205.5, rounded to 206, and the second 100 + 100 + 5 =
    // 205.
    const int esquerda = pagina == ContraCapa ? Nearest(pl + m.largura * s + RecuoFigura)
                                              : Satura(static_cast<long long>(pl) + Nearest(m.largura * s) + RecuoFigura);
    return {esquerda, Satura(static_cast<long long>(Nearest(t + m.altura * s)) + RecuoFigura), pr - RecuoFigura,
            t + m.altura - RecuoFigura};
}

LimitesTexto LimitesImpressos(const Moldura& m, int pagina, int tamanhoTexto)
{
    // A percentage of a size: the product first, then the division (W × T / 100).
    const auto percentual = [](int tamanho, int p) { return Nearest(static_cast<double>(tamanho) * p / 100); };
    const int largura = percentual(m.largura, tamanhoTexto);
    if (!PaginaComBorda(pagina))
        return {Nearest(m.altura * 0.2), largura};
    return {percentual(m.altura, tamanhoTexto), largura};
}

Ponto OrigemImpressa(const Moldura& m, int pagina, const ConfigPagina& config, const AjusteTexto& ajuste)
{
    // Sums in 64 bits, held within the pixel range: the positions may be any number.
    const long long pl = PainelDaPagina(m, pagina);
    const long long topo = m.topo;
    // The free space is negative when the text block is larger than the panel; the block then
    // starts before the panel's edge instead of being cut to fit.
    const double livreX = static_cast<double>(m.largura) - ajuste.largura;
    const double livreY = static_cast<double>(m.altura) - ajuste.altura;
    if (!PaginaComBorda(pagina)) {
        // The band starts at the same rounded four fifths that bound the picture, so the two
        // change together. With a height of 700 and a block of 80, it is 560 plus half of 140 −
        // 80, or 590 below the top.
        const int y = Satura(topo + Nearest(m.altura * 0.8) + Nearest((m.altura * 0.2 - ajuste.altura) / 2));
        const int x = Satura(pl + Nearest(livreX / 2));
        return {x, y};
    }
    const int y = Satura(topo + Nearest(livreY * config.posicaoVertical / 100));
    // With 300 pixels free, a position of 25 puts the block 75 from the panel's left edge.
    const int x = Satura(pl + Nearest(livreX * config.posicaoHorizontal / 100));
    return {x, y};
}

Rect RetanguloFotoImpressa(const Moldura& m, const AreaImpressao& area, int ajuste)
{
    // An empty placement is enough here, because the cover's branch returns before reading it.
    const Rect figura = RetanguloFiguraImpressa(m, Capa, {});
    if (ajuste == Ajustar)
        return figura;
    const int sangriaX = Nearest(SangriaMm * area.qx);
    const int sangriaY = Nearest(SangriaMm * area.qy);
    // With the fold at 1000, a panel 500 wide, the top at 100 and 10 pixels per mm, this runs from
    // 1000 to 1520 across and starts at 80. The left edge gets no bleed, which would land on the
    // other panel.
    return {m.dobra, m.topo - sangriaY, m.dobra + m.largura + sangriaX, figura.bottom};
}

namespace {

// 'r' with its size multiplied by 'escala' (at least one pixel each way).
Rect Escalado(const Rect& r, double escala)
{
    if (escala == 1)
        return r;
    // Only the size matters, as the result serves for decoding and not for placing, so the corner
    // goes to the origin. A width of 2000 at a scale of 0.25 becomes 500.
    return {0, 0, std::max(1, static_cast<int>(std::ceil(r.width() * escala - 1e-9))),
            std::max(1, static_cast<int>(std::ceil(r.height() * escala - 1e-9)))};
}

// Shared body of both PreparaPagina overloads. 'folha' is null when there is no sheet; when it is
// given, 'moldura' points to the frame inside it.
PaginaImpressa Prepara(const IniFile& trabalho, const IniFile& bordas, int pagina, const Moldura* moldura,
                       const FolhaImpressa* folha)
{
    PaginaImpressa impressa;
    impressa.pagina = pagina;
    // The picture number in the settings is a position in this listing, so the same list serves
    // for reading the settings, limiting the number and finding the file.
    const std::vector<std::string> arquivos = listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf");
    // The values as the editor would hold them: sizes and positions in their ranges, and an
    // alignment or a picture number outside its list none (which draws nothing, as before).
    impressa.config = AjustaParaEditor(LePagina(trabalho, pagina, Leitor::Impressao, arquivos),
                                       static_cast<int>(std::min<std::size_t>(arquivos.size() + 1, INT_MAX)));
    const int n = impressa.config.figura;
    // A named photo takes precedence over the clip-art even when its file is gone: the other
    // branch is then not tried.
    if (!PaginaComBorda(pagina) && !impressa.config.foto.empty()) {
        // The editor has told about a photo that has gone; the cover is printed without a picture.
        const std::filesystem::path foto = ArquivoDaFoto(impressa.config.foto);
        // With an error code the check does not throw, so a path that cannot be examined counts as
        // a missing photo.
        std::error_code ec;
        if (std::filesystem::is_regular_file(foto, ec)) {
            Rect r = moldura ? RetanguloFiguraImpressa(*moldura, pagina, impressa.posicao)
                             : RetanguloCapa(LarguraPreview, AlturaPreview);
            if (folha) {
                // The destination stays in device pixels for drawing, while only the rectangle
                // used for decoding is scaled. Mixing the two would print the photo at the wrong
                // size whenever the scale is not 1.
                impressa.destinoFoto = RetanguloFotoImpressa(folha->moldura, folha->area, impressa.config.fotoAjuste);
                r = Escalado(impressa.destinoFoto, folha->escalaFoto);
            }
            impressa.foto = LeFotoPara(foto, r, impressa.config.fotoAjuste);
        }
    } else if (n >= 1 && static_cast<std::size_t>(n) <= arquivos.size()) {
        // Picture numbers start at 1, so number 1 is the first file of the listing.
        const std::string& arquivo = arquivos[static_cast<std::size_t>(n - 1)];
        impressa.figura.loadFromFile(ArquivoPrograma(PastaFiguras(pagina)) / arquivo);
        if (PaginaComBorda(pagina)) {
            // The catalogue's section is the file name without its last four characters.
            impressa.posicao = PosicaoDaBorda(bordas, NomeFigura(arquivo));
        }
    }
    return impressa;
}

} // namespace

PaginaImpressa PreparaPagina(const IniFile& trabalho, const IniFile& bordas, int pagina, const Moldura* moldura)
{
    return Prepara(trabalho, bordas, pagina, moldura, nullptr);
}

PaginaImpressa PreparaPagina(const IniFile& trabalho, const IniFile& bordas, int pagina, const FolhaImpressa& folha)
{
    return Prepara(trabalho, bordas, pagina, &folha.moldura, &folha);
}

void DesenhaPaginaImpressa(Canvas& canvas, const Moldura& moldura, const PaginaImpressa& impressa)
{
    const ConfigPagina& config = impressa.config;
    // A null photo falls through to the clip-art, and without either only the text is drawn. An
    // empty destination means that the page was prepared without a sheet.
    if (!impressa.foto.isNull())
        DesenhaFoto(canvas,
                    impressa.destinoFoto.width() > 0 ? impressa.destinoFoto
                                                     : RetanguloFiguraImpressa(moldura, impressa.pagina, impressa.posicao),
                    impressa.foto, config.fotoAjuste);
    else if (!impressa.figura.empty())
        canvas.stretchDraw(RetanguloFiguraImpressa(moldura, impressa.pagina, impressa.posicao), impressa.figura);

    canvas.setBrushClear();
    // The font has to be chosen before the fit, which works on this canvas.
    canvas.setFontName(config.fonte);
    const std::string maisLonga = LinhaMaisLonga(config.linhas);
    const AjusteTexto ajuste =
        AjustaTexto<double>(canvas, maisLonga, static_cast<int>(config.linhas.size()), TamanhoInicialImpressao,
                            LimitesImpressos(moldura, impressa.pagina, config.tamanhoTexto));
    canvas.setFontColor(config.corTexto);
    // The origin is worked out from the same fit that the lines are drawn with; a different one
    // would move the block off its position.
    DesenhaLinhas(canvas, config.linhas, OrigemImpressa(moldura, impressa.pagina, config, ajuste), ajuste,
                  config.alinhamento);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The two sides

std::vector<int> PaginasDoLado(int lado)
{
    // Any number other than 1 is taken as side 2.
    if (lado == 1)
        return {Capa};
    return {ContraCapa, PaginaTexto};
}

LadoImpresso PreparaLado(const IniFile& trabalho, const IniFile& bordas, int lado, const Moldura* moldura)
{
    LadoImpresso impresso;
    impresso.lado = lado;
    for (const int pagina : PaginasDoLado(lado))
        impresso.paginas.push_back(PreparaPagina(trabalho, bordas, pagina, moldura));
    return impresso;
}

LadoImpresso PreparaLado(const IniFile& trabalho, const IniFile& bordas, int lado, const FolhaImpressa& folha)
{
    LadoImpresso impresso;
    impresso.lado = lado;
    for (const int pagina : PaginasDoLado(lado))
        impresso.paginas.push_back(PreparaPagina(trabalho, bordas, pagina, folha));
    return impresso;
}

void DesenhaLado(Canvas& canvas, const AreaImpressao& area, double aspecto, const LadoImpresso& lado)
{
    // Must come out equal to the frame the pages were prepared with, or a photo with its own
    // destination would no longer line up with the marks and the text.
    const Moldura moldura = CalculaMoldura(area, aspecto);
    const auto marcas = MarcasDeCorte(moldura, area);
    DesenhaMarcas(canvas, marcas, LarguraMarca(area));
    bool sangra = false;
    for (const PaginaImpressa& pagina : lado.paginas) {
        DesenhaPaginaImpressa(canvas, moldura, pagina);
        sangra = sangra || (!pagina.foto.isNull() && pagina.destinoFoto.width() > 0);
    }
    // The bleed covers the first 2 mm of the 5 mm marks at the top and right edges, so they are
    // repeated on top. A fitted photo prepared for a sheet also gets here; the repeat then falls
    // on the same lines.
    if (sangra)
        DesenhaMarcas(canvas, marcas, LarguraMarca(area));
}

bool VersoMeiaVolta(PrintSides lados, bool paisagem)
{
    // Any other setting of the sides gives false, which leaves side 2 as drawn.
    return (lados == PrintSides::ShortEdge && !paisagem) || (lados == PrintSides::LongEdge && paisagem);
}

void ImprimeDoisLadosNumDocumento(Printer& impressora, const IniFile& trabalho, const IniFile& bordas, double aspecto)
{
    const bool meiaVolta = VersoMeiaVolta(impressora.sides(), impressora.landscape());
    // The way of turning must be known first, as it decides whether the top and bottom margins are
    // evened out.
    const AreaImpressao area = CalculaArea(impressora.measures(), meiaVolta);
    FolhaImpressa folha{area, CalculaMoldura(area, aspecto)};
    // For a file at 1200 dpi the scale is 0.25, and at 100 dpi it is 3. The lower limit of 1
    // prevents a division by zero.
    if (impressora.printsToFile())
        folha.escalaFoto = static_cast<double>(ResolucaoFotoPdf) / std::max(1, impressora.measures().dpi);
    const LadoImpresso lado1 = PreparaLado(trabalho, bordas, 1, folha);
    const LadoImpresso lado2 = PreparaLado(trabalho, bordas, 2, folha);
    impressora.setTitle(QString::fromUtf8(TituloImpressao));
    Canvas& canvas = impressora.beginDoc();
    DesenhaLado(canvas, area, aspecto, lado1);
    impressora.newPage();
    // The turn comes after the new page and before anything is drawn on it, so that it affects
    // side 2 and not the finished side 1.
    if (meiaVolta)
        impressora.turnPage();
    DesenhaLado(canvas, area, aspecto, lado2);
    impressora.endDoc();
}

std::array<QImage, 2> FolhasImpressas(const QPageLayout& pagina, PrintSides lados, int dpi, const IniFile& trabalho,
                                      const IniFile& bordas, double aspecto)
{
    const bool meiaVolta = VersoMeiaVolta(lados, pagina.orientation() == QPageLayout::Landscape);
    const DeviceMeasures m = measuresOf(pagina, dpi);
    const AreaImpressao area = CalculaArea(m, meiaVolta);
    const Moldura moldura = CalculaMoldura(area, aspecto);
    const LadoImpresso impressos[] = {PreparaLado(trabalho, bordas, 1, &moldura), PreparaLado(trabalho, bordas, 2, &moldura)};
    std::array<QImage, 2> folhas;
    for (int i = 0; i < 2; ++i) {
        // The side on its printable area, in the printer's coordinates, then laid on the sheet.
        QImage lado(std::max(m.pageWidth, 1), std::max(m.pageHeight, 1), QImage::Format_RGB32);
        // A new QImage has undefined contents, so it is filled before drawing.
        lado.fill(Qt::white);
        {
            // The inner block ends the canvas before the image is read for the sheet.
            ImageCanvas canvas(lado, dpi);
            DesenhaLado(canvas, area, aspecto, impressos[i]);
        }
        QImage folha(std::max(m.paperWidth, 1), std::max(m.paperHeight, 1), QImage::Format_RGB32);
        folha.fill(Qt::white);
        QPainter pintor(&folha);
        // Mirroring both ways is a half turn, and the unprintable strips swap sides with it: paper
        // 1000, printable 950 and offset 30 put the turned side at 20 instead of 30.
        if (i == 1 && meiaVolta) {
            // Printer::turnPage: the point p of the printable area lands at paper − offset − p.
            pintor.drawImage(m.paperWidth - m.offsetX - m.pageWidth, m.paperHeight - m.offsetY - m.pageHeight,
                             lado.mirrored(true, true));
        } else {
            pintor.drawImage(m.offsetX, m.offsetY, lado);
        }
        // The painter must let go of the image before the image is moved away.
        pintor.end();
        folhas[static_cast<std::size_t>(i)] = std::move(folha);
    }
    return folhas;
}

QString MensagemLadoNaoImpresso(int lado, const QString& dispositivo, bool arquivo)
{
    const QString nome = QString::fromUtf8("“%1”").arg(dispositivo);
    // A file is checked first because it holds both sides, so its message ignores 'lado'.
    if (arquivo)
        return QString::fromUtf8("Os dois lados do cartão não foram impressos: não foi possível gravar o arquivo %1.")
            .arg(nome);
    // An empty name gives just "a impressora", without a pair of empty quotation marks.
    const QString impressora = dispositivo.isEmpty() ? QStringLiteral("a impressora")
                                                     : QStringLiteral("a impressora %1").arg(nome);
    if (lado == 0)
        return QString::fromUtf8("Os dois lados do cartão não foram impressos: %1 não recebeu o trabalho.")
            .arg(impressora);
    if (lado == 1)
        return QString::fromUtf8("O lado 1 do cartão (a capa) não foi impresso: %1 não recebeu o trabalho. "
                                 "O lado 2 também não foi impresso.")
            .arg(impressora);
    return QString::fromUtf8("O lado 2 do cartão (a contracapa e a página de texto) não foi impresso: %1 não "
                             "recebeu o trabalho. O lado 1 já tinha sido impresso.")
        .arg(impressora);
}

QString OrientacaoSegundaPassada(bool paisagem)
{
    // The texts differ in the edge that goes in first: in landscape the one that entered last, in
    // portrait the same one as before.
    if (paisagem)
        return QString::fromUtf8("Vire a folha de cima para baixo, como a folha de um calendário: a face já "
                                 "impressa fica onde estava a face em branco, e a borda que entrou por último "
                                 "na impressora entra agora primeiro.");
    return QString::fromUtf8("Vire a folha de lado, como a página de um livro: a face já impressa fica onde "
                             "estava a face em branco, e a mesma borda (o alto da capa) entra de novo primeiro "
                             "na impressora.");
}
