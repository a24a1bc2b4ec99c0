#include "platform/base/errors.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalwindow.h"
#include "tests/support/testutil.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window that counts its showings and may fail at one.
class Janela : public ModalWindow {
public:
    Janela()
    {
        setFixedSize(300, 200);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setGeometry(10, 10, 80, 25);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++cliques; });
    }
    int mostradas = 0;
    int cliques = 0;
    std::function<void()> aoMostrar;
    QPushButton* ok;

protected:
    void shown() override
    {
        ++mostradas;
        if (aoMostrar)
            aoMostrar();
    }
};

QPoint centroDaTela()
{
    return QGuiApplication::primaryScreen()->availableGeometry().center();
}

// QRect::center rounds down, so a window of even size may sit half a pixel off either way.
void esperaCentrada(const QWidget& janela)
{
    const QPoint diferenca = janela.frameGeometry().center() - centroDaTela();
    EXPECT_LE(std::abs(diferenca.x()), 1) << janela.frameGeometry().center().x();
    EXPECT_LE(std::abs(diferenca.y()), 1) << janela.frameGeometry().center().y();
}

TEST(ModalWindow, EachShowingCentresTheWindowAndStartsAfresh)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    Janela janela;
    janela.move(0, 0);
    janela.show();
    EXPECT_EQ(janela.mostradas, 1);
    esperaCentrada(janela);

    // Moved away by the user and closed; the next showing starts again, in the middle.
    janela.hide();
    janela.move(3, 5);
    janela.show();
    EXPECT_EQ(janela.mostradas, 2);
    esperaCentrada(janela);

    // Showing a window that is already shown is no new showing.
    janela.show();
    EXPECT_EQ(janela.mostradas, 2);
}

TEST(ModalWindow, EscapeDoesNotCloseItOtherKeysStillWork)
{
    Janela janela;
    janela.show();
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    // Enter still reaches the dialog, which clicks its default button.
    QTest::keyClick(&janela, Qt::Key_Return);
    EXPECT_EQ(janela.cliques, 1);
    EXPECT_TRUE(janela.isVisible());
}

TEST(ModalWindow, AFailureAtShowingIsShownAndTheWindowStaysOpen)
{
    MessageRecorder mensagens;
    Janela janela;
    janela.aoMostrar = [] { throw Error("Cannot open file /x/TEMP.TMP"); };
    janela.show();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text, QStringLiteral("Cannot open file /x/TEMP.TMP"));
    EXPECT_EQ(mensagens.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(janela.isVisible());
}

// A box that does not wait: shown over its parent (here a modal window that stays usable), the call
// returns at once, and OK takes the box away for good.
TEST(NoticeBox, ShowsWithoutWaitingAndGoesAwayOnOk)
{
    Janela janela;
    janela.setModal(true);
    janela.show();
    noticeBox(&janela, QString::fromUtf8("O cartão será aberto depois."), QStringLiteral("Lumiral"), MessageIcon::Information);

    QPointer<QMessageBox> caixa;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMessageBox*>(w); m && m->isVisible())
            caixa = m;
    ASSERT_TRUE(caixa);
    EXPECT_EQ(caixa->text(), QString::fromUtf8("O cartão será aberto depois."));
    EXPECT_EQ(caixa->windowTitle(), "Lumiral");
    EXPECT_EQ(caixa->icon(), QMessageBox::Information);
    EXPECT_FALSE(caixa->isModal());
    EXPECT_EQ(caixa->parentWidget(), &janela);
    EXPECT_TRUE(janela.isVisible());

    caixa->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(caixa) << "the box is deleted once closed";
}

} // namespace
