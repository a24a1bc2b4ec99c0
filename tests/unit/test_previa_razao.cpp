// The printed card's preview on screens with finer pixels: the same page, laid out in the same
// logical pixels, drawn with more device pixels.

#include "common/uteis.h"
#include "platform/drawing/fonts.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/previa.h"
#include "tests/support/testutil.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Measures on images

// Grey levels 0 … 255 of an image, row by row.
struct Cinza {
    int w = 0;
    int h = 0;
    std::vector<double> v;
    double at(int x, int y) const { return v[static_cast<std::size_t>(y) * w + x]; }
};

Cinza cinza(const QImage& imagem)
{
    const QImage rgb = imagem.convertToFormat(QImage::Format_RGB32);
    Cinza g{rgb.width(), rgb.height(), {}};
    g.v.reserve(static_cast<std::size_t>(g.w) * g.h);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
            g.v.push_back(qGray(rgb.pixel(x, y)));
    return g;
}

// The mean of each (2r + 1)² square around a pixel, clipped at the edges: a pixel or two of
// antialiasing no longer counts, a line or a letter moved by a pixel or more still does.
Cinza borra(const Cinza& g, int r)
{
    Cinza out{g.w, g.h, std::vector<double>(g.v.size())};
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            double soma = 0;
            int n = 0;
            for (int j = std::max(0, y - r); j <= std::min(g.h - 1, y + r); ++j)
                for (int i = std::max(0, x - r); i <= std::min(g.w - 1, x + r); ++i, ++n)
                    soma += g.at(i, j);
            out.v[static_cast<std::size_t>(y) * g.w + x] = soma / n;
        }
    return out;
}

struct Diferenca {
    double media = 0;    // mean absolute difference of the grey levels
    double maxima = 0;   // the largest one
};

Diferenca diferenca(const Cinza& a, const Cinza& b)
{
    Diferenca d;
    for (std::size_t i = 0; i < a.v.size(); ++i) {
        const double e = std::abs(a.v[i] - b.v[i]);
        d.media += e;
        d.maxima = std::max(d.maxima, e);
    }
    d.media /= static_cast<double>(a.v.size());
    return d;
}

// The sum of the squared grey-level steps to the right and downward neighbours. A sharp edge
// has one big step and counts much; the same edge blurred over several pixels has several small
// steps and counts little (the plain sum of the steps would be the same for both).
double energiaBordas(const Cinza& g)
{
    double soma = 0;
    for (int y = 0; y + 1 < g.h; ++y)
        for (int x = 0; x + 1 < g.w; ++x) {
            const double dx = g.at(x + 1, y) - g.at(x, y);
            const double dy = g.at(x, y + 1) - g.at(x, y);
            soma += dx * dx + dy * dy;
        }
    return soma;
}

QImage redimensiona(QImage imagem, QSize tamanho)
{
    imagem.setDevicePixelRatio(1);
    return imagem.scaled(tamanho, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The device pixels that lie wholly on the page: at a fractional ratio the image's last column and
// row reach past the page's edge (265 × 1.25 = 331.25 pixels make an image 332 wide).
QImage interior(const QImage& imagem)
{
    const qreal r = imagem.devicePixelRatio();
    return imagem.copy(0, 0, static_cast<int>(std::floor(265 * r + 1e-9)), static_cast<int>(std::floor(334 * r + 1e-9)));
}

// ---------------------------------------------------------------------------------------------
// The card: the shipped clip-art and borders, three pages with every alignment

class PreviaRazao : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefinePastaPrograma(LUMIRAL_ASSETS);
        // Cover: clip-art 3, two centred lines. Text page: border 1, three lines on the left at
        // 20 % / 30 %. Back cover: border 4, right-aligned at 80 % / 90 %, a small size.
        writeBytes(dir / "c.pcd",
                   "[0]\r\nFonte=Times New Roman\r\nTamanhoTexto=80\r\nAlinhamento=2\r\nImagem=3\r\nCorTexto=255\r\n"
                   "Texto=Feliz Natal\xFE" "e um Ano Novo de paz\r\n"
                   "[1]\r\nFonte=Times New Roman\r\nTamanhoTexto=60\r\nAlinhamento=0\r\nPosicaoHorizontal=20\r\n"
                   "PosicaoVertical=30\r\nBorda=1\r\nCorTexto=8388608\r\n"
                   "Texto=Querida Ana,\xFEque a alegria do Natal\xFE" "fique o ano inteiro.\r\n"
                   "[2]\r\nFonte=Arial\r\nTamanhoTexto=35\r\nAlinhamento=1\r\nPosicaoHorizontal=80\r\n"
                   "PosicaoVertical=90\r\nBorda=4\r\nCorTexto=0\r\nTexto=Lumiral\xFE" "Dezembro de 2026\r\n");
    }
    QImage previa(int pagina, qreal razao) const
    {
        return PreviewDaPagina(IniFile(dir / "c.pcd"), pagina, ListaFontes(screenFontNames()), razao);
    }

    TempDir dir;
};

// The largest grey-level difference allowed between the blurred pages (measured: at most 24 at
// ratio 2, 31 at the fractional ratios).
constexpr double kLimiteBorrado = 40;

const struct {
    int pagina;
    const char* porque;
} kPaginas[] = {
    {0, "cover: clip-art, centred lines under it"},
    {1, "text page: border, left-aligned block at 20 % / 30 %"},
    {2, "back cover: border, right-aligned block at 80 % / 90 %"},
};

TEST_F(PreviaRazao, FinerPixelsKeepTheLayout)
{
    for (const qreal razao : {2.0, 1.5, 1.25, 1.75}) {
        for (const auto& p : kPaginas) {
            SCOPED_TRACE(std::string(p.porque) + " at ratio " + std::to_string(razao));
            const QImage base = previa(p.pagina, 1);
            const QImage fina = previa(p.pagina, razao);
            ASSERT_EQ(base.size(), QSize(265, 334));
            EXPECT_EQ(fina.size(), devicePixelSize(QSize(265, 334), razao));
            EXPECT_EQ(fina.devicePixelRatio(), razao);

            // Shrunk back, the finer page is the same page: the picture in its rectangle, the
            // text at the same fitted size, place and alignment. Glyphs and antialiasing differ
            // from pixel to pixel; a block moved or sized differently by a pixel shows in the
            // blurred maximum and, over the page, in the mean.
            const Cinza a = cinza(base);
            const Cinza b = cinza(redimensiona(interior(fina), base.size()));
            const Diferenca d = diferenca(a, b);
            const Diferenca dBorrada = diferenca(borra(a, 2), borra(b, 2));
            EXPECT_LT(d.media, 3.0);
            EXPECT_LT(dBorrada.maxima, kLimiteBorrado);
        }
    }
}

// The measure above is no blunt one: the back cover at ratio 2 with its block one step off, or
// one size smaller, is told apart from the page at ratio 1 (measured: 48 to 120 against at most
// 31 for the true pages at any ratio).
TEST_F(PreviaRazao, TheLayoutMeasureSeesABlockOffByAPixel)
{
    const QImage base = previa(2, 1);
    for (const char* troca : {"PosicaoHorizontal=81", "PosicaoVertical=91", "TamanhoTexto=33"}) {
        SCOPED_TRACE(troca);
        std::string texto = readBytes(dir / "c.pcd");
        const std::string chave = std::string(troca).substr(0, std::string(troca).find('=') + 1);
        const auto i = texto.rfind(chave);
        texto.replace(i, texto.find("\r\n", i) - i, troca);
        writeBytes(dir / "outro.pcd", texto);
        const QImage fina = PreviewDaPagina(IniFile(dir / "outro.pcd"), 2, ListaFontes(screenFontNames()), 2);
        const Diferenca d = diferenca(borra(cinza(base), 2), borra(cinza(redimensiona(interior(fina), base.size())), 2));
        EXPECT_GT(d.maxima, kLimiteBorrado);
    }
}

TEST_F(PreviaRazao, FinerPixelsHoldMoreDetailThanTheEnlargedPreview)
{
    for (const auto& p : kPaginas) {
        SCOPED_TRACE(p.porque);
        const QImage fina = previa(p.pagina, 2);
        const QImage ampliada = redimensiona(previa(p.pagina, 1), fina.size());
        const double nitida = energiaBordas(cinza(fina));
        const double borrada = energiaBordas(cinza(ampliada));
        EXPECT_GT(nitida, 1.5 * borrada) << nitida << " against " << borrada;
    }
}

} // namespace
