// The pictures and melodies the program ships, checked as the program reads them: the lists a new
// card starts from, the border catalogue beside the borders, and the frames around the greeting.

#include "common/uteis.h"
#include "internet/listas.h"
#include "platform/base/cp1252.h"
#include "platform/storage/files.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "platform/pictures/picture.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/paginas.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class Acervo : public ::testing::Test {
protected:
    void SetUp() override { DefinePastaPrograma(LUMIRAL_ASSETS); }

    static QStringList entradas(int pagina)
    {
        return EntradasFiguras(listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf"));
    }
};

std::string cp1252(const char* utf8)
{
    return toCp1252(QString::fromUtf8(utf8));
}

} // namespace

// A new card refers to its pictures and melody by position: renaming or adding a file must not
// move the defaults.
TEST_F(Acervo, NewCardsStartWithTheirPictureAndMelody)
{
    const QStringList cliparts = entradas(Capa);
    const int imagem = PadraoPagina(Capa, Leitor::Editor).figura;
    ASSERT_LT(imagem, cliparts.size());
    EXPECT_EQ(cliparts[imagem], "Pinheiro Enfeitado");
    EXPECT_EQ(imagem, 19);

    const QStringList bordas = entradas(PaginaTexto);
    const int borda = PadraoPagina(PaginaTexto, Leitor::Editor).figura;
    ASSERT_LT(borda, bordas.size());
    EXPECT_EQ(bordas[borda], "Moldura de Azevinho");
    EXPECT_EQ(borda, 6);

    const std::vector<std::string> musicas = ListaMusicas();
    ASSERT_GT(musicas.size(), 5u);
    EXPECT_EQ(musicas[5], "Noite Feliz");

    // The first picture, with its accent, stands among the A's and not after "Z".
    const std::vector<std::string> imagens = ListaImagens();
    ASSERT_FALSE(imagens.empty());
    EXPECT_EQ(imagens.front(), cp1252("Árvore Iluminada"));
}

// Names carry their Portuguese accents, survive the trip through the card files' encoding, and
// lead back to their files.
TEST_F(Acervo, AccentedNamesAreKeptAndFound)
{
    const QStringList cliparts = entradas(Capa);
    for (const char* nome : {"Árvore de Natal", "Cartão Estrelado", "Presépio", "Trenó"})
        EXPECT_TRUE(cliparts.contains(QString::fromUtf8(nome))) << nome;
    EXPECT_TRUE(entradas(PaginaTexto).contains(QString::fromUtf8("Canto de Laço")));

    const std::vector<std::string> imagens = ListaImagens();
    for (const char* nome : {"Árvore Iluminada", "Estrela de Belém", "Presépio", "Trenó do Papai Noel"})
        EXPECT_NE(std::find(imagens.begin(), imagens.end(), cp1252(nome)), imagens.end()) << nome;
    for (const std::string& imagem : imagens)
        EXPECT_TRUE(std::filesystem::is_regular_file(ArquivoImagem(imagem))) << fromCp1252(imagem).toStdString();
    for (const std::string& musica : ListaMusicas()) {
        if (musica != NenhumaMusica) {
            EXPECT_TRUE(std::filesystem::is_regular_file(ArquivoMusica(musica))) << fromCp1252(musica).toStdString();
        }
    }
    for (int pagina : {Capa, PaginaTexto}) {
        for (const QString& entrada : entradas(pagina).mid(1))
            EXPECT_EQ(fromCp1252(toCp1252(entrada)), entrada) << entrada.toStdString();
    }
}

// Each border has its placement in the catalogue, under its name in Windows-1252, and the
// catalogue names no border that is not there.
TEST_F(Acervo, BorderCatalogueMatchesTheBorders)
{
    const IniFile catalogo(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    const QStringList bordas = entradas(PaginaTexto).mid(1);
    for (const QString& borda : bordas) {
        const std::string secao = toCp1252(borda);
        EXPECT_TRUE(catalogo.valueExists(secao, "AbaixoDireita")) << borda.toStdString();
        EXPECT_TRUE(catalogo.valueExists(secao, "Escala")) << borda.toStdString();
    }
    for (const std::string& secao : catalogo.readSections())
        EXPECT_TRUE(bordas.contains(fromCp1252(secao))) << fromCp1252(secao).toStdString();
}

// ---------------------------------------------------------------------------------------------
// The frames and the greeting

namespace {

QImage previewDaPaginaTexto(const ConfigPagina& config, const QString& borda)
{
    QImage imagem(LarguraPreview, AlturaPreview, QImage::Format_RGB32);
    imagem.fill(Qt::black);   // DesenhaPreview must paint every pixel
    const IniFile catalogo(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    Picture figura;
    const QByteArray arquivo = (QStringLiteral("bordas\\") + borda + QStringLiteral(".wmf")).toUtf8();
    {
        ImageCanvas canvas(imagem);
        DesenhaPreview(canvas, imagem.width(), imagem.height(), PaginaTexto, config,
                       ArquivoPrograma(arquivo.toStdString()), catalogo, figura);
    }
    return imagem;
}

// Where the page's lines go on the preview: the union of their cells (text width × line pitch),
// as DesenhaPreview lays them out.
QRect retanguloDoTexto(const ConfigPagina& config)
{
    QImage rascunho(LarguraPreview, AlturaPreview, QImage::Format_RGB32);
    ImageCanvas canvas(rascunho);
    canvas.setFontName(config.fonte);
    const AjusteTexto ajuste =
        AjustaTexto(canvas, LinhaMaisLonga(config.linhas), static_cast<int>(config.linhas.size()),
                    TamanhoInicialPreview, LimitesBorda(LarguraPreview, AlturaPreview, config.tamanhoTexto));
    const Ponto origem =
        OrigemBorda(LarguraPreview, AlturaPreview, config.posicaoHorizontal, config.posicaoVertical, ajuste);
    QRect area;
    for (std::size_t i = 0; i < config.linhas.size(); ++i) {
        const int largura = canvas.textWidth(config.linhas[i]);
        const int x = *XLinha(origem.x, ajuste.largura, largura, config.alinhamento);
        area |= QRect(x, origem.y + static_cast<int>(i) * ajuste.passo, largura, ajuste.passo);
    }
    return area;
}

std::vector<QPoint> pontosNaoBrancos(const QImage& imagem, const QRect& area)
{
    std::vector<QPoint> pontos;
    for (int y = std::max(0, area.top()); y <= std::min(imagem.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(imagem.width() - 1, area.right()); ++x)
            if (imagem.pixel(x, y) != qRgb(255, 255, 255))
                pontos.emplace_back(x, y);
    return pontos;
}

} // namespace

// A new text page with any whole-page frame: the default greeting (size 70, centred) keeps a clear
// margin of white around it.
TEST_F(Acervo, FramesLeaveTheDefaultGreetingClear)
{
    const ConfigPagina padrao = PadraoPagina(PaginaTexto, Leitor::Editor);
    ASSERT_FALSE(padrao.linhas.empty());
    const QRect texto = retanguloDoTexto(padrao);
    const QRect livre = texto.adjusted(-3, -3, 3, 3);

    // The rectangle holds the greeting's ink: drawn without a frame, nothing lies outside it.
    const QImage soTexto = previewDaPaginaTexto(padrao, QStringLiteral("Nenhuma"));
    EXPECT_FALSE(pontosNaoBrancos(soTexto, texto).empty());
    EXPECT_EQ(pontosNaoBrancos(soTexto, soTexto.rect()).size(), pontosNaoBrancos(soTexto, texto).size());

    ConfigPagina semTexto = padrao;
    semTexto.linhas.clear();
    const IniFile catalogo(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    int molduras = 0;
    for (const QString& borda : entradas(PaginaTexto).mid(1)) {
        if (LePosicaoBorda(catalogo, toCp1252(borda)).escala < 100)
            continue;
        ++molduras;
        const QImage imagem = previewDaPaginaTexto(semTexto, borda);
        EXPECT_FALSE(pontosNaoBrancos(imagem, imagem.rect()).empty()) << borda.toStdString() << " draws nothing";
        const std::vector<QPoint> invasores = pontosNaoBrancos(imagem, livre);
        if (!invasores.empty()) {
            ADD_FAILURE() << borda.toStdString() << " draws " << invasores.size() << " pixels into the greeting's area ("
                          << livre.left() << "," << livre.top() << ")-(" << livre.right() << "," << livre.bottom()
                          << "), the first at (" << invasores.front().x() << "," << invasores.front().y() << ")";
        }
    }
    EXPECT_GE(molduras, 8);
}
