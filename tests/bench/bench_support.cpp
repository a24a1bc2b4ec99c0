#include "tests/bench/bench_support.h"

#include <QApplication>
#include <cstdlib>

void garanteAplicacao()
{
    static int argc = 1;
    static char nome[] = "bench_lumiral";
    static char* argv[] = {nome, nullptr};
    if (!QCoreApplication::instance()) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static QApplication app(argc, argv);   // widgets too: the gallery is a window
    }
}
