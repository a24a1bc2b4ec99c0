// Lumiral: personalised Christmas cards, printed or sent by e-mail.

#include "app/identidade.h"
#include "app/instancia.h"
#include "app/linhacomando.h"
#include "app/menu.h"
#include "common/uteis.h"
#include "internet/cnet.h"
#include "internet/smtpstatus.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/translations.h"
#include "printed/cprint.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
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

// How long a running copy may take to answer a later start.
constexpr std::chrono::milliseconds EsperaResposta{2000};

// A later start whose running copy does not answer says so and ends. The text also goes to the
// terminal; on the offscreen platform, where nobody could press OK, only there.
int SemResposta(const std::filesystem::path& cartao)
{
    QString texto = QString::fromUtf8("O Lumiral já está aberto com a pasta %1, mas não respondeu. "
                                      "Feche a outra cópia do programa e tente de novo.")
                        .arg(QString::fromStdString(PastaPrograma()));
    if (!cartao.empty())
        texto += QString::fromUtf8(" O cartão %1 não foi aberto.").arg(QString::fromStdString(cartao.string()));
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        messageBox(nullptr, texto, QStringLiteral("Lumiral"), MessageIcon::Warning);
    return 1;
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

    // One copy per program folder: a later start hands its card to the running copy before it
    // has touched the folder (the printed-card editor empties the working file when it is made).
    InstanciaUnica instancia(PastaPrograma());
    switch (instancia.Inicia(cartao.value_or(std::filesystem::path()), EsperaResposta)) {
    case InstanciaUnica::Papel::Entregue:
        return 0;
    case InstanciaUnica::Papel::SemResposta:
        return SemResposta(cartao.value_or(std::filesystem::path()));
    case InstanciaUnica::Papel::Primeira:
        break;
    }

    // All windows are made at start-up, in this order, and live until the end; the editors and
    // the sending window just after the menu's first frame (or at the first button or card that
    // needs one), so that the menu does not wait for them.
    formMainNatal = new TformMainNatal;
    formMainNatal->DefineEditoresAdiados([&argumentos] {
        formImpresso = new TformImpresso;
        formInet = new TformInet(nullptr, ArgumentosSemCartao(argumentos));
        formStatus = new TformStatus;
        formMainNatal->DefineEditores(formImpresso, formInet);
    });

    instancia.aoPedir = [](const std::filesystem::path& pedido) {
        formMainNatal->TrazParaFrente();
        if (!pedido.empty())
            guarded(formMainNatal, [&] { formMainNatal->AbreCartao(pedido); });
    };

    formMainNatal->show();
    if (cartao)
        QTimer::singleShot(0, formMainNatal, [&cartao] { guarded(formMainNatal, [&] { formMainNatal->AbreCartao(*cartao); }); });
    const int result = app.exec();
    instancia.aoPedir = nullptr;
    delete formStatus;
    delete formInet;
    delete formImpresso;
    delete formMainNatal;
    return result;
}
