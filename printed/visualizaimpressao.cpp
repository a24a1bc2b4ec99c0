#include "printed/visualizaimpressao.h"

#include "platform/drawing/printer.h"
#include "platform/ui/guard.h"
#include "printed/impressao.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The grey around and between the sheets, in the view's logical pixels.
constexpr int Espaco = 12;
// Room for a window's frame across and for its frame and title bar down.
constexpr int MolduraJanela = 16, TituloJanela = 40;

} // namespace

VistaFolhas::VistaFolhas(QSizeF papelPol, Desenho funcao, QWidget* parent)
    : QWidget(parent), papel(papelPol), desenha(std::move(funcao))
{
    setMinimumSize(200, 150);
}

void VistaFolhas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The device pixels for each sheet: half the width and the height, less the grey.
    const qreal razao = devicePixelRatioF();
    const qreal largura = (width() - 3 * Espaco) / 2.0 * razao;
    const qreal altura = (height() - 2 * Espaco) * razao;
    if (papel.width() <= 0 || papel.height() <= 0)
        return;
    const int novo = std::max(1, static_cast<int>(std::floor(std::min(largura / papel.width(), altura / papel.height()))));
    if (novo == dpi)
        return;
    guarded(this, [&] {
        folhas = desenha(novo);
        dpi = novo;
    });
    update();
}

QRect VistaFolhas::LugarDaFolha(int lado) const
{
    const QImage& folha = folhas.at(static_cast<std::size_t>(lado - 1));
    const qreal razao = devicePixelRatioF();
    const QSize tamanho(static_cast<int>(std::ceil(folha.width() / razao)), static_cast<int>(std::ceil(folha.height() / razao)));
    // Both sheets centred as a pair.
    const int x0 = (width() - 2 * tamanho.width() - Espaco) / 2;
    const int y0 = (height() - tamanho.height()) / 2;
    return QRect(QPoint(x0 + (lado - 1) * (tamanho.width() + Espaco), y0), tamanho);
}

void VistaFolhas::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    for (int lado = 1; lado <= 2; ++lado) {
        QImage folha = folhas[static_cast<std::size_t>(lado - 1)];
        if (folha.isNull())
            continue;
        // Unscaled: one pixel of the sheet on one pixel of the screen.
        folha.setDevicePixelRatio(devicePixelRatioF());
        pintor.drawImage(LugarDaFolha(lado).topLeft(), folha);
    }
}

bool VisualizaImpressao(QWidget* parent, const IniFile& trabalho, const IniFile& bordas, double aspecto)
{
    // A picture that cannot be loaded is reported before the window opens, as printing would.
    PreparaLado(trabalho, bordas, 1);
    PreparaLado(trabalho, bordas, 2);

    // The default printer's paper and sides, as printing gets them.
    QPrinter printer(QPrinter::HighResolution);
    const QPageLayout pagina = printer.pageLayout();
    const PrintSides lados = Printer(printer).sides();

    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8("Visualizar a impressão do cartão"));
    // As large as it was made, or as the screen has room for (at 200 % a 1600 × 1000 screen has
    // 800 × 500 of the window's pixels), its frame and title bar included.
    const QRect tela = (parent ? parent->screen() : dialog.screen())->availableGeometry();
    dialog.resize(QSize(760, 560).boundedTo(tela.size() - QSize(MolduraJanela, TituloJanela)));
    auto* layout = new QVBoxLayout(&dialog);
    auto* vista = new VistaFolhas(
        pagina.fullRect(QPageLayout::Inch).size(),
        [&](int dpi) { return FolhasImpressas(pagina, lados, dpi, trabalho, bordas, aspecto); }, &dialog);
    vista->setObjectName(QStringLiteral("previewImpressao"));
    vista->setAccessibleName(QString::fromUtf8("Os dois lados da folha"));
    layout->addWidget(vista, 1);
    auto* botoes = new QDialogButtonBox(&dialog);
    QPushButton* imprime = botoes->addButton(QString::fromUtf8("Imprimir o cartão"), QDialogButtonBox::AcceptRole);
    imprime->setObjectName(QStringLiteral("buttonImprimeVisualizacao"));
    QPushButton* fecha = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    fecha->setObjectName(QStringLiteral("buttonFechaVisualizacao"));
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted;
}
