#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// One main for every test executable: a QApplication on the offscreen platform, so that fonts,
// images and windows work without a display.
int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
