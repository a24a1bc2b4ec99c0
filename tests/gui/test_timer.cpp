/*
 * Lets a Timer owned by a widget tick, destroys the widget and checks that the timer was deleted
 * with it and that the count stops rising.
 */
#include "platform/ui/timer.h"

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(Timer, GoesWithItsWindowAndNeverTicksForAWindowThatIsGone)
{
    auto janela = std::make_unique<QWidget>();
    int tiques = 0;
    const QPointer<Timer> timer = new Timer(janela.get(), 1, true);
    timer->onTimer = [&tiques] { ++tiques; };
    // Without a first tick, the unchanged count at the end would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&tiques] { return tiques > 0; }, 5000));

    janela.reset();
    EXPECT_TRUE(timer.isNull());
    const int antes = tiques;
    QTest::qWait(30);   // a timer left behind would go on ticking
    EXPECT_EQ(tiques, antes);
}

} // namespace
