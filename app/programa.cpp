// Lumiral: personalised Christmas cards, printed or sent by e-mail.

#include "app/identidade.h"
#include "app/menu.h"
#include "common/uteis.h"
#include "internet/cnet.h"
#include "internet/smtpstatus.h"
#include "platform/translations.h"
#include "printed/cprint.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

bool temTela()
{
    const char* plataforma = std::getenv("QT_QPA_PLATFORM");
    if (plataforma && *plataforma)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!temTela()) {
        std::fprintf(stderr,
                     "Lumiral needs a graphical display, and none was found (DISPLAY is not set).\n"
                     "Run it from a desktop session, or inside a virtual display:\n"
                     "    xvfb-run -a %s\n",
                     argv[0]);
        return 2;
    }

    // The program folder is fixed before anything else.
    PastaPrograma();

    QApplication app(argc, argv);
    DefineIdentidade();
    // Qt's own dialogs and buttons speak Portuguese with the windows.
    installQtTranslations(app);

    // All windows are made at start-up, in this order, and live until the end.
    formMainNatal = new TformMainNatal;
    formImpresso = new TformImpresso;
    formInet = new TformInet(nullptr, QApplication::arguments());
    formStatus = new TformStatus;
    formMainNatal->DefineEditores(formImpresso, formInet);

    formMainNatal->show();
    const int result = app.exec();
    delete formStatus;
    delete formInet;
    delete formImpresso;
    delete formMainNatal;
    return result;
}
