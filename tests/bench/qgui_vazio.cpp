// The floor of the print-pdf benchmark: a process that starts Qt's GUI layer (offscreen, as
// lumiral-cli does) and ends, doing nothing else.
#include <QGuiApplication>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return 0;
}
