// Two screens side by side, at 100 % and at 200 % (the offscreen platform's screen list): a
// window moved from one to the other draws its pictures again for the screen it reached.

#include "app/menu.h"
#include "common/uteis.h"
#include "internet/cnet.h"
#include "platform/ui/imagebox.h"
#include "platform/ui/timer.h"
#include "platform/sound/midiplayer.h"
#include "printed/cprint.h"
#include "tests/support/testutil.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Read by the application when test_main makes it.
const bool kTelas = [] {
    // Runs while the program's globals are set up, before main, so the variable is in place when
    // the application is made. It holds for the whole test program, not just for the tests below.
    const std::string arquivo = (std::filesystem::temp_directory_path() / "lumiral-duas-telas.json").string();
    if (FILE* f = std::fopen(arquivo.c_str(), "w")) {
        // The second screen begins at x 1024, where the first one ends, so the two never overlap
        // and a position belongs to one of them only.
        std::fputs(R"({"screens": [
            {"name": "comum", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
            {"name": "densa", "x": 1024, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 2}]})",
                   f);
        std::fclose(f);
    }
    // Set even if the file could not be written; the screen count checked in SetUp then tells.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + arquivo.c_str());
    return true;
}();

// Gives each test the two screens under a name and a program folder with the real assets.
class DuasTelas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kTelas);
        const auto telas = QGuiApplication::screens();
        ASSERT_EQ(telas.size(), 2) << "the offscreen platform did not take the two screens";
        comum = telas[0];
        densa = telas[1];
        ASSERT_EQ(comum->devicePixelRatio(), 1.0);
        ASSERT_EQ(densa->devicePixelRatio(), 2.0);
        const std::filesystem::path assets(LUMIRAL_ASSETS);
        // Links instead of copies: anything a test wrote below these folders would land in the
        // assets themselves.
        for (const char* pasta : {"cliparts", "bordas", "netimg", "netmidi", "dados"})
            std::filesystem::create_directory_symlink(assets / pasta, dir / pasta);
        DefinePastaPrograma(dir.path());
    }

    // Moves the shown window 'janela' to 'tela' and lets the events run.
    static void leva(QWidget& janela, QScreen* tela)
    {
        // windowHandle is null until the window has been created, so 'janela' must have been shown
        // before. The move then puts it inside the new screen: at 1064, 40 for the second one.
        janela.windowHandle()->setScreen(tela);
        janela.move(tela->geometry().topLeft() + QPoint(40, 40));
        // Handling one event may post others, such as a repaint after the change of screen, so a
        // single round might not be enough.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // Both belong to the application and are only borrowed here.
    QScreen* comum = nullptr;
    QScreen* densa = nullptr;
    TempDir dir;
};

TEST_F(DuasTelas, ThePreviewIsDrawnAgainForTheScreenItReaches)
{
    TformImpresso form;
    form.move(comum->geometry().topLeft() + QPoint(40, 40));
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.imageWorkPlace->currentImage().devicePixelRatio(), 1.0);
    // An image's size counts device pixels: 265 by 334 at ratio 1 becomes 530 by 668 at ratio 2,
    // for the same area of the window.
    EXPECT_EQ(form.imageWorkPlace->currentImage().size(), QSize(265, 334));

    leva(form, densa);
    // Checked before the image, to tell a window that did not reach the screen from a picture that
    // was not drawn again.
    EXPECT_EQ(form.devicePixelRatioF(), 2.0);
    EXPECT_EQ(form.imageWorkPlace->currentImage().devicePixelRatio(), 2.0);
    EXPECT_EQ(form.imageWorkPlace->currentImage().size(), QSize(530, 668));

    // The way back shows that the picture is drawn for the screen in use, not just kept at the
    // highest ratio so far.
    leva(form, comum);
    EXPECT_EQ(form.imageWorkPlace->currentImage().devicePixelRatio(), 1.0);
    EXPECT_EQ(form.imageWorkPlace->currentImage().size(), QSize(265, 334));
}

TEST_F(DuasTelas, TheInternetPictureAndTheMenuFollowTheScreen)
{
    TformInet inet(nullptr, {}, [] { return MidiPlayer::inMemory(); });
    inet.move(comum->geometry().topLeft() + QPoint(40, 40));
    inet.show();
    QApplication::processEvents();
    EXPECT_EQ(inet.imageWorkPlace->currentImage().size(), QSize(260, 223));
    leva(inet, densa);
    // Twice 260 by 223: the picture has gained pixels and was not merely relabelled with a new
    // ratio.
    EXPECT_EQ(inet.imageWorkPlace->currentImage().size(), QSize(520, 446));
    EXPECT_EQ(inet.imageWorkPlace->currentImage().devicePixelRatio(), 2.0);

    TformMainNatal menu;
    menu.move(comum->geometry().topLeft() + QPoint(40, 40));
    menu.show();
    QApplication::processEvents();
    menu.timerMainAnimTimer();   // frame 1 on show
    menu.timerMainAnim->setEnabled(false);   // and no step of its own, however slow the machine
    EXPECT_EQ(menu.imageMain->currentImage().devicePixelRatio(), 1.0);
    leva(menu, densa);
    EXPECT_EQ(menu.imageMain->currentImage().devicePixelRatio(), 2.0);
    // The animation's own picture must follow too, not only the frame on show, while the frame
    // number stays at 1.
    EXPECT_EQ(menu.TiraAnimacao().devicePixelRatio(), 2.0);
    EXPECT_EQ(menu.Quadro(), 1) << "the animation goes on where it was";
}

} // namespace
