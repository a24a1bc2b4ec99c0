#include "printed/visualizaimpressao.h"

#include "platform/ui/guard.h"
#include "platform/drawing/printer.h"
#include "printed/impressao.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

bool VisualizaImpressao(QWidget* parent, const IniFile& trabalho, const IniFile& bordas, double aspecto)
{
    // A picture that cannot be loaded is reported before the window opens, as printing would.
    PreparaLado(trabalho, bordas, 1);
    PreparaLado(trabalho, bordas, 2);

    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);

    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8("Visualizar a impressão do cartão"));
    dialog.resize(760, 560);
    auto* layout = new QVBoxLayout(&dialog);
    auto* preview = new QPrintPreviewWidget(&printer, &dialog);
    preview->setObjectName(QStringLiteral("previewImpressao"));
    preview->setViewMode(QPrintPreviewWidget::AllPagesView);
    preview->setZoomMode(QPrintPreviewWidget::FitInView);
    layout->addWidget(preview);
    auto* botoes = new QDialogButtonBox(&dialog);
    QPushButton* imprime = botoes->addButton(QString::fromUtf8("Imprimir o cartão"), QDialogButtonBox::AcceptRole);
    imprime->setObjectName(QStringLiteral("buttonImprimeVisualizacao"));
    QPushButton* fecha = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    fecha->setObjectName(QStringLiteral("buttonFechaVisualizacao"));
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, &dialog, [&](QPrinter* pagina) {
        guarded(&dialog, [&] {
            Printer impressora(*pagina);
            ImprimeDoisLadosNumDocumento(impressora, trabalho, bordas, aspecto);
        });
    });
    return dialog.exec() == QDialog::Accepted;
}
