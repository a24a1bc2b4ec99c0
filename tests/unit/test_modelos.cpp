// The ready-made cards: how the program finds them, and every shipped model checked as the
// editors and the printing draw it.
#include "common/modelos.h"
#include "common/uteis.h"
#include "internet/cartaonet.h"
#include "internet/listas.h"
#include "platform/storage/files.h"
#include "platform/drawing/fonts.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "platform/pictures/picture.h"
#include "platform/drawing/printer.h"
#include "platform/drawing/recordingcanvas.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/impressao.h"
#include "printed/paginas.h"
#include "tests/support/testutil.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>
#include <cmath>
#include <regex>
#include <set>

namespace {

// ---------------------------------------------------------------------------------------------
// Finding the models

class PastaDeModelos : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "modelos");
        DefinePastaPrograma(dir.path());
    }
    TempDir dir;
};

TEST_F(PastaDeModelos, ListsEachKindByExtensionInTheProgramsOrder)
{
    for (const char* nome : {"Zebra.PCD", "Árvore.PCD", "anjo.pcd", "Bola.ICD", "Ábaco.icd", "leia-me.txt", ".PCD",
                             "Oculto.PCD.bak"})
        writeBytes(dir / "modelos" / nome, "[0]\r\n");
    std::filesystem::create_directories(dir / "modelos" / "Pasta.PCD");

    std::vector<std::string> impressos;
    for (const Modelo& m : ListaModelos(TipoModelo::Impresso)) {
        impressos.push_back(m.nome);
        EXPECT_EQ(m.tipo, TipoModelo::Impresso);
        EXPECT_TRUE(std::filesystem::is_regular_file(m.arquivo)) << m.arquivo;
    }
    // Accents and letter case set aside first, as every listing of the program; no folder, no
    // file named only by its extension.
    EXPECT_EQ(impressos, (std::vector<std::string>{"anjo", "Árvore", "Zebra"}));

    std::vector<std::string> internet;
    for (const Modelo& m : ListaModelos(TipoModelo::Internet))
        internet.push_back(m.nome);
    EXPECT_EQ(internet, (std::vector<std::string>{"Ábaco", "Bola"}));
}

TEST_F(PastaDeModelos, NoFolderMeansNoModels)
{
    std::filesystem::remove_all(dir / "modelos");
    EXPECT_TRUE(ListaModelos(TipoModelo::Impresso).empty());
    writeBytes(dir / "modelos", "a file where the folder should be");
    EXPECT_TRUE(ListaModelos(TipoModelo::Internet).empty());
}

TEST_F(PastaDeModelos, AnArgumentIsAPathFirstThenAModelName)
{
    writeBytes(dir / "modelos" / "Natal em família.PCD", "[0]\r\n");
    writeBytes(dir / "modelos" / "Noite.ICD", "[NETCARD]\r\n");
    const TempDir trabalho;
    writeBytes(trabalho / "Natal em família", "a card of the user's");
    const auto antes = std::filesystem::current_path();
    std::filesystem::current_path(trabalho.path());

    struct Caso {
        TipoModelo tipo;
        std::string argumento;
        std::filesystem::path esperado;
        const char* porque;
    };
    const Caso casos[] = {
        {TipoModelo::Impresso, "Natal em família", "Natal em família", "a file of that name here wins over the model"},
        {TipoModelo::Internet, "Noite", dir / "modelos" / "Noite.ICD", "no such file: the model"},
        {TipoModelo::Impresso, "Noite", "Noite", "a model of the other kind is not taken"},
        {TipoModelo::Internet, "noite", "noite", "names match exactly"},
        {TipoModelo::Impresso, "Nada", "Nada", "neither: the argument as given"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CartaoOuModelo(c.tipo, c.argumento), c.esperado) << c.porque;
    std::filesystem::remove(trabalho / "Natal em família");
    EXPECT_EQ(CartaoOuModelo(TipoModelo::Impresso, "Natal em família"), dir / "modelos" / "Natal em família.PCD");
    std::filesystem::current_path(antes);
}

// ---------------------------------------------------------------------------------------------
// The shipped models

class ModelosDoPrograma : public ::testing::Test {
protected:
    void SetUp() override { DefinePastaPrograma(LUMIRAL_ASSETS); }
};

TEST_F(ModelosDoPrograma, AtLeastTenOfEachKindEachAnOrdinaryCardFile)
{
    const auto impressos = ListaModelos(TipoModelo::Impresso);
    const auto internet = ListaModelos(TipoModelo::Internet);
    EXPECT_GE(impressos.size(), 10u);
    EXPECT_GE(internet.size(), 10u);
    for (const Modelo& m : impressos) {
        const IniFile cartao(m.arquivo);
        EXPECT_EQ(cartao.readSections(), (std::vector<std::string>{"0", "1", "2"})) << m.nome;
        for (int pagina = 0; pagina < NumeroPaginas; ++pagina) {
            // Written as the editor stores a page: its keys, in its order, nothing else.
            std::vector<std::string> chaves;
            for (const auto& par : cartao.readSectionValues(SecaoPagina(pagina)))
                chaves.push_back(par.first);
            const std::vector<std::string> esperadas =
                pagina == Capa ? std::vector<std::string>{"Fonte", "TamanhoTexto", "Alinhamento", "Imagem", "CorTexto", "Texto",
                                                          "ImagemArquivo"}
                               : std::vector<std::string>{"Fonte",           "TamanhoTexto", "Alinhamento",
                                                          "PosicaoHorizontal", "PosicaoVertical", "Borda",
                                                          "CorTexto",        "Texto",        "BordaArquivo"};
            EXPECT_EQ(chaves, esperadas) << m.nome << " page " << pagina;
            // The picture by name and by position is the same one, so that an older version (which
            // reads the position) shows what this one (which reads the name) shows.
            const auto arquivos = listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf");
            const std::string nome = cartao.readString(SecaoPagina(pagina), ChaveArquivoFigura(pagina), "?");
            EXPECT_EQ(nome, ArquivoDaFigura(cartao.readInteger(SecaoPagina(pagina), ChaveFigura(pagina), -1), arquivos))
                << m.nome << " page " << pagina;
        }
    }
    for (const Modelo& m : internet) {
        const IniFile cartao(m.arquivo);
        EXPECT_EQ(cartao.readSections(), (std::vector<std::string>{"NETCARD"})) << m.nome;
        std::vector<std::string> chaves;
        for (const auto& par : cartao.readSectionValues(SecaoCartaoNet))
            chaves.push_back(par.first);
        EXPECT_EQ(chaves, (std::vector<std::string>{"CorTexto", "Texto", "Musica", "Imagem", "Nome", "Remetente",
                                                    "Destinatario", "ImagemArquivo", "MusicaArquivo"}))
            << m.nome;
        // The names and the positions agree, as the editor writes them.
        CartaoNet lido = LeCartaoNet(m.arquivo);
        const std::string imagem = lido.arquivoImagem;
        const std::string musica = lido.arquivoMusica;
        NomeiaArquivos(lido, ListaImagens(), ListaMusicas());
        EXPECT_EQ(imagem, lido.arquivoImagem) << m.nome;
        EXPECT_EQ(musica, lido.arquivoMusica) << m.nome;
    }
}

// The page as the editor loads it from the model: its ranges, its picture entry and a font of the
// font list.
struct PaginaDoModelo {
    ConfigPagina config;
    std::filesystem::path figura;
};

PaginaDoModelo CarregaPagina(const IniFile& cartao, int pagina, const QStringList& fontes)
{
    const QStringList entradas = EntradasFiguras(listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf"));
    ConfigPagina config = AjustaParaEditor(LePagina(cartao, pagina, Leitor::Editor), static_cast<int>(entradas.size()));
    // The font named is one the editor lists (else the first of the list would stand in).
    const int fonte = IndiceFonte(fontes, QString::fromStdString(config.fonte));
    EXPECT_TRUE(fonte >= 0 && fontes[fonte].toStdString() == config.fonte) << config.fonte;
    return {config, CaminhoDaEntrada(pagina, config.figura < 0 ? QString() : entradas[config.figura])};
}

QImage Desenha(int pagina, const ConfigPagina& config, const std::filesystem::path& figura)
{
    QImage imagem(LarguraPreview, AlturaPreview, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    const IniFile bordas(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    Picture holder;
    {
        ImageCanvas canvas(imagem);
        DesenhaPreview(canvas, imagem.width(), imagem.height(), pagina, config, figura, bordas, holder);
    }
    return imagem;
}

bool Tinta(QRgb p)
{
    return qRed(p) < 235 || qGreen(p) < 235 || qBlue(p) < 235;
}

// Pixels of the text that lie on the picture or within 'folga' pixels of it.
int TextoSobreFigura(const QImage& soFigura, const QImage& soTexto, int folga)
{
    int sobre = 0;
    for (int y = 0; y < soTexto.height(); ++y) {
        for (int x = 0; x < soTexto.width(); ++x) {
            if (!Tinta(soTexto.pixel(x, y)))
                continue;
            bool perto = false;
            for (int dy = -folga; dy <= folga && !perto; ++dy)
                for (int dx = -folga; dx <= folga && !perto; ++dx) {
                    const int px = x + dx, py = y + dy;
                    perto = px >= 0 && py >= 0 && px < soFigura.width() && py < soFigura.height() &&
                            Tinta(soFigura.pixel(px, py));
                }
            sobre += perto;
        }
    }
    return sobre;
}

// Text pixels in the outer band of the page, where a text that runs over the edge shows.
int TextoNaBeirada(const QImage& soTexto, int beirada)
{
    int n = 0;
    for (int y = 0; y < soTexto.height(); ++y)
        for (int x = 0; x < soTexto.width(); ++x)
            if ((x < beirada || y < beirada || x >= soTexto.width() - beirada || y >= soTexto.height() - beirada) &&
                Tinta(soTexto.pixel(x, y)))
                ++n;
    return n;
}

TEST_F(ModelosDoPrograma, PrintedModelsDrawTheirTextClearOfPictureBorderAndEdge)
{
    const QStringList fontes = ListaFontes(screenFontNames());
    for (const Modelo& m : ListaModelos(TipoModelo::Impresso)) {
        const IniFile cartao(m.arquivo);
        for (int pagina = 0; pagina < NumeroPaginas; ++pagina) {
            SCOPED_TRACE(m.nome + " page " + std::to_string(pagina));
            const PaginaDoModelo p = CarregaPagina(cartao, pagina, fontes);
            // Every picture named exists; the cover has one.
            EXPECT_GE(p.config.figura, pagina == Capa ? 1 : 0);

            ConfigPagina semTexto = p.config;
            semTexto.linhas.clear();
            const QImage soFigura = Desenha(pagina, semTexto, p.figura);
            const QImage soTexto = Desenha(pagina, p.config, CaminhoDaEntrada(pagina, QStringLiteral("Nenhuma")));
            EXPECT_EQ(TextoSobreFigura(soFigura, soTexto, 3), 0);
            EXPECT_EQ(TextoNaBeirada(soTexto, 4), 0);

            // The size fitting found a size: a text that fits nowhere is drawn at the smallest.
            RecordingCanvas gravado;
            const IniFile bordas(ArquivoPrograma("BORDAS\\BORDAS.INI"));
            Picture holder;
            DesenhaPreview(gravado, LarguraPreview, AlturaPreview, pagina, p.config, p.figura, bordas, holder);
            const std::regex fonte(R"(^Font ".*" (\d+)pt )");
            for (const std::string& linha : gravado.lines()) {
                std::smatch achado;
                if (std::regex_search(linha, achado, fonte)) {
                    EXPECT_GT(std::stoi(achado[1]), TamanhoMinimo) << linha;
                }
            }
        }
    }
}

TEST_F(ModelosDoPrograma, PrintedModelsPrintNoTextSmallerThanNinePoints)
{
    // A4 at 300 dpi: a font's size in points on this canvas is its size on paper.
    const DeviceMeasures a4{2395, 3424, 2395 * 25.4 / 300, 3424 * 25.4 / 300, 42, 42, 2479, 3508, 300};
    const AreaImpressao area = CalculaArea(a4);
    const std::regex fonte(R"(^Font ".*" (\d+)pt )");
    for (const Modelo& m : ListaModelos(TipoModelo::Impresso)) {
        const TempDir dir;
        IniFile trabalho(dir / "TEMP.TMP");
        CopiaPaginas(IniFile(m.arquivo), trabalho);
        const IniFile bordas(ArquivoPrograma("BORDAS\\BORDAS.INI"));
        int tamanhos = 0;
        for (int lado = 1; lado <= 2; ++lado) {
            RecordingCanvas gravado(300);
            DesenhaLado(gravado, area, AspectoPreview, PreparaLado(trabalho, bordas, lado));
            for (const std::string& linha : gravado.lines()) {
                std::smatch achado;
                if (std::regex_search(linha, achado, fonte)) {
                    ++tamanhos;
                    EXPECT_GE(std::stoi(achado[1]), 9) << m.nome << ", side " << lado << ": " << linha;
                }
            }
        }
        EXPECT_GE(tamanhos, 2) << m.nome << ": the cover and at least one inner page carry text";
    }
}

TEST_F(ModelosDoPrograma, InternetModelsNamePicturesAndMelodiesThatExistAndLinesThatDoNotWrap)
{
    const std::vector<std::string> imagens = ListaImagens();
    const std::vector<std::string> musicas = ListaMusicas();
    // The editor's text box wraps a line wider than its text area (259 pixels less its frame and
    // scroll bar); a wrapped line would become two lines of the card.
    const QFontMetrics medida(windowFont());
    std::set<int> figuras;
    for (const Modelo& m : ListaModelos(TipoModelo::Internet)) {
        SCOPED_TRACE(m.nome);
        const CartaoNet cartao = LeCartaoNet(m.arquivo);
        ASSERT_GE(cartao.imagem, 0);
        ASSERT_LT(static_cast<std::size_t>(cartao.imagem), imagens.size());
        figuras.insert(cartao.imagem);
        EXPECT_GE(cartao.musica, 0);
        EXPECT_LT(static_cast<std::size_t>(cartao.musica), musicas.size());
        Picture figura;
        EXPECT_NO_THROW(figura.loadFromFile(ArquivoImagem(imagens[static_cast<std::size_t>(cartao.imagem)])));
        ASSERT_FALSE(cartao.texto.empty());
        EXPECT_LE(cartao.texto.size(), 5u);
        for (const std::string& linha : cartao.texto)
            EXPECT_LT(medida.horizontalAdvance(QString::fromLatin1(linha.c_str())), 220) << linha;
        // The text shows on the page's light ground: a dark enough colour.
        const int c = cartao.corTexto;
        EXPECT_LT(0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * ((c >> 16) & 0xFF), 140.0);
        // Sending asks for the sender's and recipient's addresses: the placeholders stay.
        EXPECT_EQ(cartao.remetente, PadraoCartaoNet().remetente);
        EXPECT_EQ(cartao.destinatario, PadraoCartaoNet().destinatario);
    }
    EXPECT_GE(figuras.size(), 8u) << "the models show different pictures";
}

} // namespace

// The snowman of "Para as crianças" (clip-art "Boneco de Neve"): the lower ball's shadow is a closed
// ellipse on the ball's right side, not a pie wedge from the ball's centre. Drawn at 400 × 400, a
// fifth of the drawing's units: ice-blue all along the lower half just inside the ellipse's edge
// (left of the ball's centre too, where a wedge leaves white), white just outside its left end.
// The upper half lies under the middle ball and the middle ball's shadow under the scarf.
TEST(ModelosImpressos, TheSnowmansShadowIsAClosedEllipse)
{
    Picture figura;
    figura.loadFromFile(std::filesystem::path(LUMIRAL_SOURCE_DIR) / "assets" / "cliparts" / "Boneco de Neve.wmf");
    QImage imagem(400, 400, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    {
        ImageCanvas canvas(imagem);
        canvas.stretchDraw(Rect{0, 0, 400, 400}, figura);
    }
    const auto ponto = [](double fator, int grau) {
        constexpr double cx = 1130, cy = 1450, rx = 260, ry = 360;   // the shadow, in the drawing's units
        const double a = grau * 3.14159265358979 / 180;
        return QPoint(static_cast<int>(std::lround((cx + fator * rx * std::cos(a)) / 5)),
                      static_cast<int>(std::lround((cy + fator * ry * std::sin(a)) / 5)));
    };
    for (int grau = 0; grau <= 180; grau += 15) {
        const QColor c = imagem.pixelColor(ponto(0.85, grau));
        EXPECT_TRUE(std::abs(c.red() - 0xC9) < 20 && std::abs(c.green() - 0xDE) < 20 && std::abs(c.blue() - 0xF2) < 20)
            << grau << " degrees, inside: " << c.name().toStdString();
    }
    for (int grau = 150; grau <= 210; grau += 15)
        EXPECT_GT(qGray(imagem.pixel(ponto(1.25, grau))), 245) << grau << " degrees, outside";
}
