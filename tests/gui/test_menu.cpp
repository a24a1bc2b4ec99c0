#include "app/identidade.h"
#include "app/menu.h"
#include "common/uteis.h"
#include "platform/imagebox.h"
#include "platform/timer.h"
#include "tests/support/testutil.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A strip whose frame n is filled with colour n; 'width' need not be a multiple of ten.
QRgb corQuadro(int n)
{
    return QColor::fromHsv(n * 36, 255, 200).rgb();
}

void gravaTira(const std::filesystem::path& file, int width, int height)
{
    QImage tira(width, height, QImage::Format_RGB32);
    tira.fill(Qt::black);
    const int w = width / 10;
    for (int n = 0; n < 10; ++n) {
        for (int x = n * w; x < (n + 1) * w; ++x)
            for (int y = 0; y < height; ++y)
                tira.setPixel(x, y, corQuadro(n));
    }
    ASSERT_TRUE(tira.save(QString::fromStdString(file.string()), "BMP"));
}

void gravaInicio(const std::filesystem::path& file)
{
    QImage inicio(520, 300, QImage::Format_RGB32);
    inicio.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(inicio.save(QString::fromStdString(file.string()), "BMP"));
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "dados");
        DefinePastaPrograma(dir.path());
    }
    std::unique_ptr<TformMainNatal> abreMenu() { return std::make_unique<TformMainNatal>(); }
    QRgb pixel(TformMainNatal& menu, int x, int y) { return menu.imageMain->image().pixel(x, y); }

    TempDir dir;
    MessageRecorder mensagens;
};

TEST_F(MenuTest, WindowLayout)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 50);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    EXPECT_EQ(menu->windowTitle(), QString::fromUtf8("Cartão de Natal"));
    EXPECT_EQ(menu->size(), QSize(536, 340));
    EXPECT_EQ(menu->minimumSize(), menu->maximumSize());
    EXPECT_FALSE(menu->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(menu->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(menu->imageMain->geometry(), QRect(8, 6, 520, 300));
    EXPECT_FALSE(menu->imageMain->stretch());
    const struct {
        QPushButton* button;
        QRect geometry;
        const char* caption;
    } buttons[] = {
        {menu->buttonInet, {7, 312, 170, 25}, "Criar um cartão para internet"},
        {menu->buttonPrint, {183, 312, 170, 25}, "Criar um cartão para impressão"},
        {menu->buttonSair, {359, 312, 170, 25}, "Sair do programa"},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->geometry(), b.geometry) << b.caption;
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
    }
    EXPECT_EQ(menu->font().pixelSize(), 11);
    EXPECT_TRUE(mensagens.messages.empty());
    // Until the editors exist, their buttons are disabled.
    EXPECT_FALSE(menu->buttonPrint->isEnabled());
    EXPECT_FALSE(menu->buttonInet->isEnabled());
    EXPECT_TRUE(menu->buttonSair->isEnabled());
}

TEST_F(MenuTest, OneRunShowsFramesOneToNineThenStops)
{
    // 1005 pixels: frames are 100 wide and the five rightmost columns are never shown.
    gravaTira(dir / "dados" / "cartao.bmp", 1005, 40);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    ASSERT_TRUE(mensagens.messages.empty());
    EXPECT_TRUE(menu->timerMainAnim->isEnabled());
    EXPECT_EQ(menu->timerMainAnim->interval(), 500);
    EXPECT_EQ(pixel(*menu, 19, 134), qRgb(10, 20, 30));   // nothing drawn before the first step

    for (int n = 1; n <= 9; ++n) {
        menu->timerMainAnimTimer();
        EXPECT_EQ(menu->timerMainAnim->interval(), 120);
        EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(n)) << "frame " << n;
        EXPECT_EQ(pixel(*menu, 19 + 99, 134 + 39), corQuadro(n)) << "frame " << n;
        EXPECT_EQ(pixel(*menu, 19 + 100, 134), qRgb(10, 20, 30)) << "frame " << n << " is 100 wide";
        EXPECT_EQ(pixel(*menu, 19, 134 + 40), qRgb(10, 20, 30)) << "frame " << n << " is 40 high";
        EXPECT_EQ(menu->timerMainAnim->isEnabled(), n < 9) << "frame " << n;
    }
    EXPECT_EQ(menu->Quadro(), 0);
}

TEST_F(MenuTest, EditorStopsTheAnimationAndOneStepFollowsAtOnce)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    QDialog editor;
    menu->DefineEditores(&editor, nullptr);
    EXPECT_TRUE(menu->buttonPrint->isEnabled());
    EXPECT_FALSE(menu->buttonInet->isEnabled());

    for (int n = 1; n <= 4; ++n)
        menu->timerMainAnimTimer();

    bool timerParado = false;
    int quadroDurante = -1;
    QTimer::singleShot(0, &editor, [&] {
        timerParado = !menu->timerMainAnim->isEnabled();
        quadroDurante = menu->Quadro();
        editor.accept();
    });
    menu->buttonPrint->click();
    EXPECT_TRUE(timerParado);
    EXPECT_EQ(quadroDurante, 4);
    EXPECT_EQ(menu->Quadro(), 5);
    EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(5));
    EXPECT_TRUE(menu->timerMainAnim->isEnabled());

    // After a finished run, closing an editor starts a new run with frame 1.
    for (int n = 6; n <= 9; ++n)
        menu->timerMainAnimTimer();
    ASSERT_FALSE(menu->timerMainAnim->isEnabled());
    QTimer::singleShot(0, &editor, [&] { editor.reject(); });
    menu->buttonPrint->click();
    EXPECT_EQ(menu->Quadro(), 1);
    EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(1));
    EXPECT_TRUE(menu->timerMainAnim->isEnabled());
}

TEST_F(MenuTest, EditorOpenedBeforeTheFirstStep)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    QDialog editor;
    menu->DefineEditores(nullptr, &editor);
    QTimer::singleShot(0, &editor, [&] { editor.accept(); });
    menu->buttonInet->click();
    EXPECT_EQ(menu->timerMainAnim->interval(), 120);
    EXPECT_EQ(menu->Quadro(), 1);
    EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(1));
}

TEST_F(MenuTest, MissingStripIsReportedAndTheAnimationWaits)
{
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text, QString::fromStdString("Cannot open file " + (dir / "dados" / "cartao.bmp").string()));
    EXPECT_EQ(mensagens.messages[0].caption, "Lumiral");
    EXPECT_EQ(mensagens.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(menu->timerMainAnim->isEnabled());
    EXPECT_FALSE(menu->imageMain->hasPicture());   // the rest of the creation was skipped
    // An empty strip draws nothing when an editor closes.
    menu->timerMainAnimTimer();
    EXPECT_EQ(menu->Quadro(), 1);
}

TEST_F(MenuTest, BrokenStartPictureLeavesABlankPictureForTheFrames)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    writeBytes(dir / "dados" / "inicio.bmp", "BM this is not a bitmap");
    auto menu = abreMenu();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text, "Bitmap image is not valid");
    EXPECT_FALSE(menu->timerMainAnim->isEnabled());
    menu->timerMainAnimTimer();
    EXPECT_EQ(menu->imageMain->image().size(), QSize(520, 300));
    EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(1));
    EXPECT_EQ(pixel(*menu, 0, 0), qRgb(255, 255, 255));
}

TEST_F(MenuTest, ShippedPicturesLoad)
{
    copyAssets(dir.path(), "dados");
    if (!std::filesystem::exists(dir / "dados" / "cartao.bmp"))
        GTEST_SKIP() << "art not generated yet";
    auto menu = abreMenu();
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(menu->imageMain->image().size(), QSize(520, 300));
    EXPECT_EQ(menu->TiraAnimacao().width() % 10, 0);
    EXPECT_LE(134 + menu->TiraAnimacao().height(), 300);
    EXPECT_LE(19 + menu->TiraAnimacao().width() / 10, 520);
}

// A Wayland desktop finds the menu entry of a window by the application's desktop name: that name
// must be the shipped entry's file name, whose icon and software-centre description bear it too.
TEST(Identidade, TheDesktopNameIsTheShippedMenuEntry)
{
    DefineIdentidade();
    const QString nome = QGuiApplication::desktopFileName();
    EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("Lumiral"));
    const QString pasta = QStringLiteral(LUMIRAL_SOURCE_DIR "/packaging/");

    QFile entrada(pasta + nome + QStringLiteral(".desktop"));
    ASSERT_TRUE(entrada.open(QIODevice::ReadOnly)) << "no menu entry " << entrada.fileName().toStdString();
    const QStringList linhas = QString::fromUtf8(entrada.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Icon=") + nome));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Name=Lumiral")));

    QFile descricao(pasta + nome + QStringLiteral(".metainfo.xml"));
    ASSERT_TRUE(descricao.open(QIODevice::ReadOnly)) << descricao.fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(descricao.readAll())
                    .contains(QStringLiteral("<launchable type=\"desktop-id\">") + nome + QStringLiteral(".desktop<")));
}

} // namespace
