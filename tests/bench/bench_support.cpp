/*
 * Creates the QApplication on first demand and keeps its pointer for deletion on request; the
 * folder guard saves the current program folder and sets it back when destroyed, so nested guards
 * must end in reverse order.
 */
#include "tests/bench/bench_support.h"

#include "common/uteis.h"

#include <QApplication>
#include <cstdlib>

namespace {
QApplication* aplicacao = nullptr;
}

void garanteAplicacao()
{
    // Static, because QApplication refers to argc and argv for its whole life.
    static int argc = 1;
    static char nome[] = "bench_lumiral";
    static char* argv[] = {nome, nullptr};
    if (!QCoreApplication::instance()) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        aplicacao = new QApplication(argc, argv);   // widgets too: the gallery is a window
    }
}

void terminaAplicacao()
{
    delete aplicacao;
    aplicacao = nullptr;
}

PastaDoPrograma::PastaDoPrograma(const std::filesystem::path& pasta) : anterior(PastaPrograma())
{
    DefinePastaPrograma(pasta);
}

PastaDoPrograma::~PastaDoPrograma()
{
    DefinePastaPrograma(anterior);
}
