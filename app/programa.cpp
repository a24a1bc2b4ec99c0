// Lumiral: personalised Christmas cards, printed or sent by e-mail.

#include "app/identidade.h"
#include "app/linhacomando.h"
#include "app/menu.h"
#include "common/uteis.h"
#include "internet/cnet.h"
#include "internet/smtpstatus.h"
#include "platform/guard.h"
#include "platform/translations.h"
#include "printed/cprint.h"

#include <QApplication>
#include <QTimer>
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

    // The first argument is a card to open when it names a card file, otherwise the SMTP server.
    const QStringList argumentos = QApplication::arguments();
    const std::optional<std::filesystem::path> cartao = CartaoDaLinhaDeComando(argumentos);

    // All windows are made at start-up, in this order, and live until the end.
    formMainNatal = new TformMainNatal;
    formImpresso = new TformImpresso;
    formInet = new TformInet(nullptr, ArgumentosSemCartao(argumentos));
    formStatus = new TformStatus;
    formMainNatal->DefineEditores(formImpresso, formInet);

    formMainNatal->show();
    if (cartao)
        QTimer::singleShot(0, formMainNatal, [&cartao] { guarded(formMainNatal, [&] { formMainNatal->AbreCartao(*cartao); }); });
    const int result = app.exec();
    delete formStatus;
    delete formInet;
    delete formImpresso;
    delete formMainNatal;
    return result;
}
