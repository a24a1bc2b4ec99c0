/*
 * Drives the main menu window and checks its layout, its ten-frame picture animation and the way
 * it hands cards to two editors. Most cases go the same way: write a strip and a start picture
 * into a temporary program folder, create the menu, step the animation by hand or click a button,
 * then compare pixels, the frame counter and the recorded messages. The pictures have to be on
 * disk before the menu is created, since it checks them at that moment. Editors are stood in for
 * by dialogs that close themselves from the event loop, so a modal click returns. The last case
 * compares the application's names with the packaging files.
 */
#include "app/identidade.h"
#include "app/menu.h"
#include "common/editores.h"
#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/ui/imagebox.h"
#include "platform/ui/timer.h"
#include "tests/support/testutil.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A strip whose frame n is filled with colour n; 'width' need not be a multiple of ten.
QRgb corQuadro(int n)
{
    // Steps of 36 degrees give the ten frames the hues 0, 36 and so on up to 324, all distinct, so
    // one pixel is enough to tell which frame was drawn. An n of 10 would reach 360, outside the
    // range Qt accepts for a hue.
    return QColor::fromHsv(n * 36, 255, 200).rgb();
}

// A failed ASSERT in here leaves this helper but not the test that called it; the failure is still
// recorded.
void gravaTira(const std::filesystem::path& file, int width, int height)
{
    QImage tira(width, height, QImage::Format_RGB32);
    tira.fill(Qt::black);
    // Integer division: a width of 1005 gives frames of 100, and columns 1000 to 1004 keep the
    // black of the fill, which no frame colour equals.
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
    // One flat colour of the size of the menu's picture, so a pixel that still reads 10, 20, 30
    // has not been drawn on by a frame.
    QImage inicio(520, 300, QImage::Format_RGB32);
    inicio.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(inicio.save(QString::fromStdString(file.string()), "BMP"));
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before a test saves its pictures there, and the program folder
        // has to be set before the menu is created, because the menu looks for "dados" under it.
        std::filesystem::create_directories(dir / "dados");
        DefinePastaPrograma(dir.path());
    }
    std::unique_ptr<TformMainNatal> abreMenu() { return std::make_unique<TformMainNatal>(); }
    // Coordinates are those of the picture, not of the window. Frames are drawn with their top
    // left corner at 19, 134, which is why the tests look there.
    QRgb pixel(TformMainNatal& menu, int x, int y) { return menu.imageMain->image().pixel(x, y); }

    TempDir dir;
    // Collects the message boxes, so that a test can count and read them.
    MessageRecorder mensagens;
};

TEST_F(MenuTest, WindowLayout)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 50);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    EXPECT_EQ(menu->windowTitle(), QString::fromUtf8("Cartão de Natal"));
    // The width is the 520 of the picture with a margin of 8 on both sides. Equal minimum and
    // maximum sizes then keep the user from resizing the window.
    EXPECT_EQ(menu->size(), QSize(536, 340));
    EXPECT_EQ(menu->minimumSize(), menu->maximumSize());
    EXPECT_FALSE(menu->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(menu->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(menu->imageMain->geometry(), QRect(8, 6, 520, 300));
    EXPECT_FALSE(menu->imageMain->stretch());
    // The three buttons are 170 wide with gaps of 6: 7 + 170 + 6 = 183, and 183 + 170 + 6 = 359.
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
    // The first step waits 500 ms; once a step has run the interval is 120.
    EXPECT_EQ(menu->timerMainAnim->interval(), 500);
    EXPECT_EQ(pixel(*menu, 19, 134), qRgb(10, 20, 30));   // nothing drawn before the first step

    for (int n = 1; n <= 9; ++n) {
        // The step is called directly, so the nine frames are checked without waiting for the
        // timer.
        menu->timerMainAnimTimer();
        EXPECT_EQ(menu->timerMainAnim->interval(), 120);
        EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(n)) << "frame " << n;
        // A frame of 100 by 40 placed at 19, 134 ends at column 118 and row 173. This looks at
        // that last corner, and the two checks below look one column and one row further, where
        // the start picture must still show.
        EXPECT_EQ(pixel(*menu, 19 + 99, 134 + 39), corQuadro(n)) << "frame " << n;
        EXPECT_EQ(pixel(*menu, 19 + 100, 134), qRgb(10, 20, 30)) << "frame " << n << " is 100 wide";
        EXPECT_EQ(pixel(*menu, 19, 134 + 40), qRgb(10, 20, 30)) << "frame " << n << " is 40 high";
        EXPECT_EQ(menu->timerMainAnim->isEnabled(), n < 9) << "frame " << n;
    }
    // The ninth step both draws frame 9 and sets the counter back to 0, so the next run begins
    // with frame 1 and frame 0 of the strip is not drawn.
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

    // Starting values that the checks below reject, so the test also fails if the editor is not
    // opened and the lambda does not run.
    bool timerParado = false;
    int quadroDurante = -1;
    // Queued before the click because the click does not return until the editor closes: the zero
    // timer fires inside the editor's own event loop, looks at the menu and ends the dialog.
    QTimer::singleShot(0, &editor, [&] {
        timerParado = !menu->timerMainAnim->isEnabled();
        quadroDurante = menu->Quadro();
        editor.accept();
    });
    menu->buttonPrint->click();
    EXPECT_TRUE(timerParado);
    EXPECT_EQ(quadroDurante, 4);
    // The counter stood at 4 while the editor was open; closing it makes one step straight away,
    // to 5, and starts the timer again.
    EXPECT_EQ(menu->Quadro(), 5);
    EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(5));
    EXPECT_TRUE(menu->timerMainAnim->isEnabled());

    // After a finished run, closing an editor starts a new run with frame 1.
    for (int n = 6; n <= 9; ++n)
        menu->timerMainAnimTimer();
    ASSERT_FALSE(menu->timerMainAnim->isEnabled());
    // Rejecting must have the same effect on the animation as accepting did above.
    QTimer::singleShot(0, &editor, [&] { editor.reject(); });
    menu->buttonPrint->click();
    EXPECT_EQ(menu->Quadro(), 1);
    EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(1));
    EXPECT_TRUE(menu->timerMainAnim->isEnabled());
}

// An editor that notes each showing with the card it was asked to open, then closes itself.
class EditorTeste : public QDialog, public EditorCartao {
public:
    // The register is held by reference and shared by the editors of a test, so it gives the order
    // of showings across both of them. It has to outlive the editors.
    explicit EditorTeste(std::string nome, std::vector<std::string>& registro) : nome(std::move(nome)), registro(registro) {}
    // Only keeps the path; the next showing reports it. The file itself is not opened, so the
    // tests can name cards that do not exist.
    void AbreAoMostrar(const std::filesystem::path& arquivo) override { cartao = arquivo; }
    std::function<void()> aoMostrar;   // runs while the editor is shown, before it closes

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        registro.push_back(nome + (cartao ? " " + cartao->filename().string() : std::string(" (new card)")));
        // Forgotten after one showing, so that a later showing without a new AbreAoMostrar is
        // noted as a new card.
        cartao.reset();
        // Closing is left to the event loop, so that the dialog is completely shown before
        // aoMostrar runs and accept ends it.
        QTimer::singleShot(0, this, [this] {
            if (aoMostrar)
                aoMostrar();
            accept();
        });
    }

private:
    std::string nome;
    std::vector<std::string>& registro;
    std::optional<std::filesystem::path> cartao;
};

TEST_F(MenuTest, ACardOpensInTheEditorOfItsKind)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    std::vector<std::string> mostrados;
    EditorTeste impresso("printed", mostrados), inet("internet", mostrados);
    menu->DefineEditores(&impresso, &inet);
    bool timerParado = false;
    impresso.aoMostrar = [&] { timerParado = !menu->timerMainAnim->isEnabled(); };

    // The extension alone picks the editor, .PCD for the printed one and .ICD for the internet
    // one, in upper, lower or mixed case.
    menu->AbreCartao(dir / "Natal.PCD");
    EXPECT_TRUE(timerParado);
    EXPECT_EQ(menu->Quadro(), 1) << "one step follows at once, as after a button";
    menu->AbreCartao(dir / "Natal.icd");
    menu->AbreCartao(dir / "Misto.PcD");
    menu->buttonPrint->click();   // the buttons still start a new card
    EXPECT_EQ(mostrados, (std::vector<std::string>{"printed Natal.PCD", "internet Natal.icd", "printed Misto.PcD",
                                                   "printed (new card)"}));
    EXPECT_TRUE(mensagens.messages.empty());

    // A wrong extension comes back to the caller as an exception and not as a message box. The
    // count after it stays at 4, so no editor was shown either.
    try {
        menu->AbreCartao(dir / "Natal.txt");
        ADD_FAILURE() << "a file of neither kind is no card";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "O arquivo " + (dir / "Natal.txt").string() + " não é um cartão (.PCD ou .ICD)");
    }
    EXPECT_EQ(mostrados.size(), 4u);
}

// The editors are made after the menu's first frame, once; a button or a card that comes first
// has them made at once, and finds them there.
TEST_F(MenuTest, DeferredEditorsComeAfterTheFirstFrameOrWhenFirstAsked)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    gravaInicio(dir / "dados" / "inicio.bmp");
    std::vector<std::string> mostrados;
    EditorTeste impresso("printed", mostrados), inet("internet", mostrados);

    // Three ways to the same creation: showing the menu, clicking a button, or naming a card. In
    // the last two the menu is not shown, so it is the request that brings the editors about.
    for (const std::string caso : {"first frame", "button", "card"}) {
        SCOPED_TRACE(caso);
        mostrados.clear();
        auto menu = abreMenu();
        int criacoes = 0;
        menu->DefineEditoresAdiados([&] {
            ++criacoes;
            // The callback hands the editors to the menu from inside the menu's own call, and the
            // request that set it off must then find them.
            menu->DefineEditores(&impresso, &inet);
        });
        // The first frame shows the buttons as it does with the editors there.
        EXPECT_TRUE(menu->buttonPrint->isEnabled());
        EXPECT_TRUE(menu->buttonInet->isEnabled());
        EXPECT_EQ(criacoes, 0);
        if (caso == "first frame") {
            menu->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return criacoes == 1; }, 5000));
            menu->buttonInet->click();
            EXPECT_EQ(mostrados, std::vector<std::string>{"internet (new card)"});
        } else if (caso == "button") {
            menu->buttonPrint->click();
            EXPECT_EQ(mostrados, std::vector<std::string>{"printed (new card)"});
        } else {
            menu->AbreCartao(dir / "Natal.icd");
            EXPECT_EQ(mostrados, std::vector<std::string>{"internet Natal.icd"});
        }
        menu->buttonPrint->click();
        // Gives a creation still queued the chance to run, so that a second one would be counted.
        // The two showings are the one of the case above and the click just made.
        QCoreApplication::processEvents();
        EXPECT_EQ(criacoes, 1);
        EXPECT_EQ(mostrados.size(), 2u);
    }
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(MenuTest, CardsNamedWhileAnEditorIsOpenWaitForIt)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    std::vector<std::string> mostrados;
    EditorTeste impresso("printed", mostrados), inet("internet", mostrados);
    menu->DefineEditores(&impresso, &inet);

    // The user is editing a printed card when two cards are handed to the program.
    std::vector<std::string> duranteEdicao;
    size_t esperando = 0;
    bool primeira = true;
    impresso.aoMostrar = [&] {
        // The printed editor is shown again for Dois.PCD. Without this guard that showing would
        // hand over both cards once more, and the queue would keep filling.
        if (!std::exchange(primeira, false))
            return;
        menu->AbreCartao(dir / "Um.ICD");
        menu->AbreCartao(dir / "Dois.PCD");
        // Copied while the editor is still open, since the register goes on growing once the
        // waiting cards open.
        duranteEdicao = mostrados;
        esperando = menu->CartoesEmEspera().size();
    };
    menu->buttonPrint->click();
    EXPECT_EQ(duranteEdicao, (std::vector<std::string>{"printed (new card)"})) << "the open editor is left alone";
    EXPECT_EQ(esperando, 2u);
    EXPECT_EQ(mensagens.texts(),
              (std::vector<QString>{QString::fromStdString("O cartão " + (dir / "Um.ICD").string() + " será aberto quando você voltar ao menu."),
                                    QString::fromStdString("O cartão " + (dir / "Dois.PCD").string() + " será aberto quando você voltar ao menu.")}));
    EXPECT_EQ(mensagens.messages[0].caption, "Lumiral");

    // Back in the menu, they open one after the other.
    for (int i = 0; i < 50 && !menu->CartoesEmEspera().empty(); ++i)
        QTest::qWait(10);
    QTest::qWait(10);
    EXPECT_EQ(mostrados, (std::vector<std::string>{"printed (new card)", "internet Um.ICD", "printed Dois.PCD"}));
    EXPECT_TRUE(menu->CartoesEmEspera().empty());
}

TEST_F(MenuTest, AWaitingCardWithoutItsEditorDoesNotHoldUpTheNext)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    std::vector<std::string> mostrados;
    EditorTeste impresso("printed", mostrados);
    // Um.ICD is first in the queue and has nowhere to open. Dois.PCD must still be shown, and the
    // queue must end empty, so the first card is not kept for later.
    menu->DefineEditores(&impresso, nullptr);   // no internet-card editor
    bool primeira = true;
    impresso.aoMostrar = [&] {
        if (!std::exchange(primeira, false))
            return;
        menu->AbreCartao(dir / "Um.ICD");
        menu->AbreCartao(dir / "Dois.PCD");
    };
    menu->buttonPrint->click();
    for (int i = 0; i < 50 && mostrados.size() < 2; ++i)
        QTest::qWait(10);
    EXPECT_EQ(mostrados, (std::vector<std::string>{"printed (new card)", "printed Dois.PCD"}));
    EXPECT_TRUE(menu->CartoesEmEspera().empty());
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
    // The step made on closing the editor counts as the first one: it draws frame 1 and replaces
    // the opening wait of 500 ms by the usual 120.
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
    // The start picture is on disk here, yet it is not loaded, because the strip is checked before
    // it.
    EXPECT_FALSE(menu->imageMain->hasPicture());   // the rest of the creation was skipped
    // An empty strip draws nothing when an editor closes.
    menu->timerMainAnimTimer();
    EXPECT_EQ(menu->Quadro(), 1);
}

// The strip is first drawn half a second after the menu shows: its file is only checked at the
// menu's creation and its pixels are read once the menu is on the screen. A strip that is not a
// bitmap is still reported at the creation, and the rest of it skipped, as a missing one is.
TEST_F(MenuTest, TheStripIsCheckedAtOnceAndReadOnceTheMenuIsOnTheScreen)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    gravaInicio(dir / "dados" / "inicio.bmp");
    auto menu = abreMenu();
    ASSERT_TRUE(mensagens.messages.empty());
    // The file is replaced between creation and showing. A width of 2000 read below proves that
    // the pixels come from the later reading.
    gravaTira(dir / "dados" / "cartao.bmp", 2000, 40);   // what the first frame finds
    menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    QTest::qWait(50);
    // Stops the timed steps, so that the call below is the one that draws frame 1.
    menu->timerMainAnim->setEnabled(false);
    EXPECT_EQ(menu->TiraAnimacao().width(), 2000);
    menu->timerMainAnimTimer();
    // Frames are now 200 wide, so column 218 is the last of frame 1. With the first strip, 100
    // wide per frame, it would lie outside.
    EXPECT_EQ(pixel(*menu, 19 + 199, 134), corQuadro(1)) << "frames of the strip read";

    QFile estragada(QString::fromStdString((dir / "dados" / "cartao.bmp").string()));
    ASSERT_TRUE(estragada.open(QIODevice::WriteOnly));
    estragada.write("BM not a bitmap at all, just text that starts like one");
    // Closed before the next menu is created, so that the text is written out and not left in the
    // file's buffer.
    estragada.close();
    auto outro = abreMenu();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text, "Bitmap image is not valid");
    EXPECT_FALSE(outro->timerMainAnim->isEnabled());
    EXPECT_FALSE(outro->imageMain->hasPicture());
}

TEST_F(MenuTest, BrokenStartPictureLeavesABlankPictureForTheFrames)
{
    gravaTira(dir / "dados" / "cartao.bmp", 1000, 40);
    writeBytes(dir / "dados" / "inicio.bmp", "BM this is not a bitmap");
    auto menu = abreMenu();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text, "Bitmap image is not valid");
    EXPECT_FALSE(menu->timerMainAnim->isEnabled());
    // With the timer off, a step by hand still draws: the strip was good, and the frame lands on a
    // white picture of the usual 520 by 300.
    menu->timerMainAnimTimer();
    EXPECT_EQ(menu->imageMain->image().size(), QSize(520, 300));
    EXPECT_EQ(pixel(*menu, 19, 134), corQuadro(1));
    EXPECT_EQ(pixel(*menu, 0, 0), qRgb(255, 255, 255));
}

TEST_F(MenuTest, ShippedPicturesLoad)
{
    copyAssets(dir.path(), "dados");
    // The pictures are generated, so a source tree without them skips the test instead of failing
    // it.
    if (!std::filesystem::exists(dir / "dados" / "cartao.bmp"))
        GTEST_SKIP() << "art not generated yet";
    auto menu = abreMenu();
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(menu->imageMain->image().size(), QSize(520, 300));
    // A multiple of ten loses no columns to the division into frames. With the corner at 19, 134
    // in a picture of 520 by 300, a frame may be at most 501 wide and 166 high.
    EXPECT_EQ(menu->TiraAnimacao().width() % 10, 0);
    EXPECT_LE(134 + menu->TiraAnimacao().height(), 300);
    EXPECT_LE(19 + menu->TiraAnimacao().width() / 10, 520);
}

// A Wayland desktop finds the menu entry of a window by the application's desktop name: that name
// must be the shipped entry's file name, whose icon and software-centre description bear it too.
TEST(Identidade, TheDesktopNameIsTheShippedMenuEntry)
{
    // Comes first, because the names read below are global state of the application.
    DefineIdentidade();
    const QString nome = QGuiApplication::desktopFileName();
    EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("Lumiral"));
    const QString pasta = QStringLiteral(LUMIRAL_SOURCE_DIR "/packaging/");

    QFile entrada(pasta + nome + QStringLiteral(".desktop"));
    ASSERT_TRUE(entrada.open(QIODevice::ReadOnly)) << "no menu entry " << entrada.fileName().toStdString();
    const QStringList linhas = QString::fromUtf8(entrada.readAll()).split(QLatin1Char('\n'));
    // Looks for a whole line equal to this text, so a longer icon name or a trailing character
    // would not match.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Icon=") + nome));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Name=Lumiral")));

    QFile descricao(pasta + nome + QStringLiteral(".metainfo.xml"));
    ASSERT_TRUE(descricao.open(QIODevice::ReadOnly)) << descricao.fileName().toStdString();
    // The "<" after ".desktop" ties the match to the end of the element, so the identifier must be
    // exactly this name.
    EXPECT_TRUE(QString::fromUtf8(descricao.readAll())
                    .contains(QStringLiteral("<launchable type=\"desktop-id\">") + nome + QStringLiteral(".desktop<")));
}

} // namespace
