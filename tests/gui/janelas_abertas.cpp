// Opens every window of the program at once, over a program folder of its own, and says "pronto"
// on its standard output; ends when its standard input closes. For the accessibility walk, which
// looks at the windows from outside, as a screen reader does.
#include "app/menu.h"
#include "common/galeria.h"
#include "common/modelos.h"
#include "common/uteis.h"
#include "contacts/catalogo.h"
#include "internet/cnet.h"
#include "internet/smtpstatus.h"
#include "platform/sound/midiplayer.h"
#include "printed/cprint.h"
#include "printed/dialogoenvelopes.h"

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    std::filesystem::copy(LUMIRAL_ASSETS, pasta.path().toStdString(), std::filesystem::copy_options::recursive);
    DefinePastaPrograma(pasta.path().toStdString());
    {
        std::FILE* f = std::fopen((pasta.path().toStdString() + "/contatos.vcf").c_str(), "w");
        std::fputs("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana Souza\r\nEMAIL:ana@exemplo.com.br\r\nEND:VCARD\r\n", f);
        std::fclose(f);
    }

    TformMainNatal menu;
    TformImpresso impresso;
    TformInet inet(nullptr, QStringList{QStringLiteral("lumiral")}, [] { return MidiPlayer::inMemory(); });
    TformCatalogo catalogo(Escolha::PorEmail);
    JanelaModelos galeria(nullptr, TipoModelo::Impresso, ListaModelos(TipoModelo::Impresso),
                          [](const Modelo&, qreal) { return QImage(); }, QSize(100, 126));
    DialogoEnvelopes envelopes(QList<Contato>(3), std::nullopt);
    TformStatus status;
    status.labelStatus->setText(QStringLiteral("Conectando…"));
    for (QWidget* janela : std::initializer_list<QWidget*>{&menu, &impresso, &inet, &catalogo, &galeria, &envelopes, &status})
        janela->show();

    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    std::printf("pronto\n");
    std::fflush(stdout);
    return app.exec();
}
