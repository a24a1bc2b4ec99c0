// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a window of
// the menu's outer size (542 × 368), so that tools/bench-startup.sh compares Lumiral against Qt's
// own cost on the same machine.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(542, 368);
    window.show();
    return app.exec();
}
