// The windows on a screen at 200 % (QT_SCALE_FACTOR=2, as a laptop's desktop sets it): the card
// preview, the internet picture and the menu art hold the screen's own pixels.

#include "app/menu.h"
#include "common/galeria.h"
#include "common/modelos.h"
#include "common/uteis.h"
#include "internet/cnet.h"
#include "internet/listas.h"
#include "internet/modelosnet.h"
#include "platform/base/pixelratio.h"
#include "platform/pictures/bitmap.h"
#include "platform/drawing/fonts.h"
#include "platform/ui/imagebox.h"
#include "platform/storage/inifile.h"
#include "platform/sound/midiplayer.h"
#include "platform/pictures/picture.h"
#include "printed/cprint.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/modelosimpressos.h"
#include "printed/paginas.h"
#include "printed/previa.h"
#include "printed/visualizaimpressao.h"
#include "tests/support/testutil.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Read by the application when test_main makes it, after every static of the program is set.
const bool kEscala = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

// The pixels alone, whatever pixel ratio the image says it has.
QImage pixels(const QImage& imagem)
{
    QImage copia = imagem.convertToFormat(QImage::Format_RGB32);
    copia.setDevicePixelRatio(1);
    return copia;
}

// A program folder with the shipped pictures (linked, never written) and a working file of its
// own; 'dados' is a copy, so that a test can take the art drawn at twice the size away.
class TelaDupla : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kEscala);
        const std::filesystem::path assets(LUMIRAL_ASSETS);
        for (const char* pasta : {"cliparts", "bordas", "netimg", "netmidi", "modelos"})
            std::filesystem::create_directory_symlink(assets / pasta, dir / pasta);
        std::filesystem::copy(assets / "dados", dir / "dados");
        DefinePastaPrograma(dir.path());
    }

    TempDir dir;
};

TEST_F(TelaDupla, ThePrintedPreviewIsDrawnWithTheScreensPixels)
{
    TformImpresso form;
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.devicePixelRatioF(), 2.0) << "QT_SCALE_FACTOR was not applied";

    for (const int pagina : {Capa, PaginaTexto}) {
        SCOPED_TRACE(pagina);
        form.comboEditaArea->setCurrentIndex(pagina);
        form.comboEditaAreaChange();
        const QImage& imagem = form.imageWorkPlace->currentImage();
        EXPECT_EQ(imagem.devicePixelRatio(), 2.0);
        EXPECT_EQ(imagem.size(), QSize(530, 668));
        // The page that the working file now holds, as the preview at ratio 2 draws it.
        const QImage esperada = PreviewDaPagina(IniFile(dir / "TEMP.TMP"), pagina, ListaFontes(screenFontNames()), 2);
        EXPECT_EQ(pixels(imagem), pixels(esperada));
        // The control shows it unscaled: what the screen gets is those very pixels.
        const QPixmap tela = form.imageWorkPlace->grab();
        EXPECT_EQ(tela.devicePixelRatio(), 2.0);
        EXPECT_EQ(pixels(tela.toImage()), pixels(imagem));
    }
}

TEST_F(TelaDupla, TheInternetPictureIsDecodedForTheScreensPixels)
{
    TformInet form(nullptr, {}, [] { return MidiPlayer::inMemory(); });
    form.show();
    QApplication::processEvents();
    ASSERT_GE(form.comboImagem->currentIndex(), 0);
    const QImage& imagem = form.imageWorkPlace->currentImage();
    EXPECT_EQ(imagem.devicePixelRatio(), 2.0);
    EXPECT_EQ(imagem.size(), QSize(520, 446));

    Picture foto;
    foto.loadFromFile(dir / "netimg" / (form.comboImagem->currentText().toStdString() + ".jpg"), QSize(520, 446));
    QImage esperada(520, 446, QImage::Format_RGB32);
    esperada.fill(Qt::white);
    {
        QPainter pintor(&esperada);
        foto.draw(pintor, QRectF(0, 0, 520, 446));
    }
    EXPECT_EQ(pixels(imagem), esperada);
    EXPECT_EQ(form.imageWorkPlace->grab().devicePixelRatio(), 2.0);
}

TEST_F(TelaDupla, TheMenuUsesTheArtDrawnAtTwiceTheSize)
{
    TformMainNatal menu;
    menu.show();
    QApplication::processEvents();
    const QImage inicio = loadBitmap(dir / "dados" / "inicio@2x.bmp");
    const QImage tira = loadBitmap(dir / "dados" / "cartao@2x.bmp");
    EXPECT_EQ(menu.imageMain->currentImage().devicePixelRatio(), 2.0);
    EXPECT_EQ(pixels(menu.imageMain->currentImage()), inicio);
    EXPECT_EQ(menu.TiraAnimacao().devicePixelRatio(), 2.0);
    EXPECT_EQ(pixels(menu.TiraAnimacao()), tira);

    // Frame 1 of the strip, pixel for pixel, at (19, 134) of the picture in logical pixels; the
    // rest of the picture as it was.
    menu.timerMainAnimTimer();
    const QImage tela = pixels(menu.imageMain->currentImage());
    const int w = tira.width() / animacaoMenu.totalQuadros;
    EXPECT_EQ(w, 280);
    EXPECT_EQ(tela.copy(38, 268, w, tira.height()), tira.copy(w, 0, w, tira.height()));
    EXPECT_EQ(tela.copy(0, 0, 1040, 268), inicio.copy(0, 0, 1040, 268));
    EXPECT_EQ(menu.imageMain->grab().devicePixelRatio(), 2.0);
}

TEST_F(TelaDupla, WithoutTheLargerArtTheMenuShowsTheOrdinaryArt)
{
    std::filesystem::remove(dir / "dados" / "inicio@2x.bmp");
    std::filesystem::remove(dir / "dados" / "cartao@2x.bmp");
    TformMainNatal menu;
    menu.show();
    QApplication::processEvents();
    EXPECT_EQ(menu.imageMain->currentImage().devicePixelRatio(), 1.0);
    EXPECT_EQ(pixels(menu.imageMain->currentImage()), loadBitmap(dir / "dados" / "inicio.bmp"));
    menu.timerMainAnimTimer();
    const QImage tira = loadBitmap(dir / "dados" / "cartao.bmp");
    EXPECT_EQ(pixels(menu.imageMain->currentImage()).copy(19, 134, 140, 160), tira.copy(140, 0, 140, 160));
}

} // namespace

namespace {

// The gallery of models, with as many models as the widest grid shows: the whole window, its
// buttons included, lies on the screen (at 200 % the offscreen screen is 400 × 300 of the
// window's pixels, as a 1600 × 1000 screen is 800 × 500).
TEST_F(TelaDupla, TheGalleryFitsTheScreen)
{
    std::vector<Modelo> modelos;
    for (int i = 0; i < 12; ++i)
        modelos.push_back(Modelo{TipoModelo::Impresso, "Modelo " + std::to_string(i), dir / ("m" + std::to_string(i) + ".PCD")});
    JanelaModelos janela(nullptr, TipoModelo::Impresso, modelos, [](const Modelo&, qreal) { return QImage(); },
                         QSize(LarguraPreview / 2, AlturaPreview / 2));
    janela.show();
    QCoreApplication::processEvents();
    const QRect tela = janela.screen()->availableGeometry();
    EXPECT_LE(janela.frameGeometry().width(), tela.width());
    EXPECT_LE(janela.frameGeometry().height(), tela.height());
    QPushButton* fechar = nullptr;
    for (QPushButton* b : janela.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Fechar"))
            fechar = b;
    ASSERT_NE(fechar, nullptr);
    EXPECT_TRUE(janela.rect().contains(QRect(fechar->mapTo(&janela, QPoint(0, 0)), fechar->size())));
}

// Where 'peca' stands pixel for pixel in 'tela' with its top-left corner inside 'onde'; null when
// nowhere.
std::optional<QPoint> procura(const QImage& tela, const QImage& peca, const QRect& onde)
{
    const QImage t = pixels(tela), p = pixels(peca);
    for (int y = std::max(0, onde.top()); y <= onde.bottom() && y + p.height() <= t.height(); ++y)
        for (int x = std::max(0, onde.left()); x <= onde.right() && x + p.width() <= t.width(); ++x)
            if (t.copy(x, y, p.width(), p.height()) == p)
                return QPoint(x, y);
    return std::nullopt;
}

// The gallery's thumbnails hold twice the pixels each way, drawn by the editors' own drawing at
// ratio 2 (not a small drawing stretched), and the list puts those very pixels on the screen.
TEST_F(TelaDupla, TheGalleryDrawsItsThumbnailsWithTheScreensPixels)
{
    const QStringList fontes = ListaFontes(screenFontNames());
    const auto imagens = ListaImagens();
    struct Caso {
        TipoModelo tipo;
        QSize tamanho;
        DesenhaMiniatura desenha;
    };
    const Caso casos[] = {
        {TipoModelo::Impresso, TamanhoMiniaturaImpressa(),
         [&](const Modelo& m, qreal razao) { return MiniaturaImpressa(m.arquivo, fontes, razao); }},
        {TipoModelo::Internet, TamanhoMiniaturaNet(),
         [&](const Modelo& m, qreal razao) { return MiniaturaNet(m.arquivo, imagens, razao); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.tipo));
        JanelaModelos janela(nullptr, caso.tipo, ListaModelos(caso.tipo), caso.desenha, caso.tamanho);
        ASSERT_GE(janela.listaModelos->count(), 2);
        janela.show();
        janela.DesenhaPendentes();
        QApplication::processEvents();
        ASSERT_EQ(janela.devicePixelRatioF(), 2.0) << "QT_SCALE_FACTOR was not applied";
        const QSize dobro = devicePixelSize(caso.tamanho, 2);
        for (int i = 0; i < janela.listaModelos->count(); ++i) {
            const Modelo& modelo = janela.Modelos()[static_cast<std::size_t>(i)];
            SCOPED_TRACE(modelo.nome);
            ASSERT_EQ(janela.EstadoMiniatura(i), JanelaModelos::Estado::Desenhada);
            const QImage miniatura = janela.Miniatura(i);
            EXPECT_EQ(miniatura.devicePixelRatio(), 2.0);
            EXPECT_EQ(miniatura.size(), dobro);
            QImage esperada = caso.desenha(modelo, 2);
            if (esperada.size() != dobro)
                esperada = esperada.scaled(dobro, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_EQ(pixels(miniatura), pixels(esperada));
        }
        // The second model (the first is selected, and so tinted) as the list paints it: its
        // thumbnail's own pixels, somewhere in its cell.
        QListWidgetItem* item = janela.listaModelos->item(1);
        janela.listaModelos->scrollToItem(item);
        QApplication::processEvents();
        const QPixmap tela = janela.listaModelos->viewport()->grab();
        ASSERT_EQ(tela.devicePixelRatio(), 2.0);
        const QRect celula = janela.listaModelos->visualItemRect(item);
        const QRect cantos(celula.topLeft() * 2, QSize(celula.width() * 2 - dobro.width() + 1, 40));
        EXPECT_TRUE(procura(tela.toImage(), janela.Miniatura(1), cantos)) << "the list shows the thumbnail unscaled";
    }
}

// The print preview, opened from the editor, lies on the screen with its buttons, and shows the
// sheets with the screen's pixels.
TEST_F(TelaDupla, ThePrintPreviewFitsTheScreen)
{
    TformImpresso form;
    form.show();
    QApplication::processEvents();
    bool visto = false;
    QTimer::singleShot(0, [&] {
        QWidget* janela = QApplication::activeModalWidget();
        ASSERT_NE(janela, nullptr);
        QApplication::processEvents();
        const QRect tela = janela->screen()->availableGeometry();
        EXPECT_LE(janela->frameGeometry().width(), tela.width());
        EXPECT_LE(janela->frameGeometry().height(), tela.height());
        auto* fechar = janela->findChild<QPushButton*>(QStringLiteral("buttonFechaVisualizacao"));
        ASSERT_NE(fechar, nullptr);
        EXPECT_TRUE(janela->rect().contains(QRect(fechar->mapTo(janela, QPoint(0, 0)), fechar->size())));
        auto* vista = janela->findChild<VistaFolhas*>(QStringLiteral("previewImpressao"));
        ASSERT_NE(vista, nullptr);
        const QPixmap grade = vista->grab();
        EXPECT_EQ(grade.devicePixelRatio(), 2.0);
        const QRect lugar = vista->LugarDaFolha(1);
        EXPECT_EQ(pixels(grade.toImage()).copy(QRect(lugar.topLeft() * 2, vista->Folhas()[0].size())),
                  pixels(vista->Folhas()[0]))
            << "one pixel of the sheet on each pixel of the screen";
        visto = true;
        fechar->click();
    });
    form.buttonImprimeVisualizaClick();
    EXPECT_TRUE(visto);
}

} // namespace
