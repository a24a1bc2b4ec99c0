/*
 * Runs the dialog on three parallel vectors, modelos, estados and miniaturas, whose index is also
 * the row in the list widget. The constructor gives each row the same blank picture and starts a
 * timer; a tick draws at most one pending thumbnail, so input is handled between two drawings.
 * Both the timer and DesenhaPendentes draw through Desenha, which keeps picture, state and icon in
 * step and turns a failure into a placeholder. A choice is copied into escolhido before the dialog
 * is accepted, and EscolheModelo returns it once the modal loop has ended.
 */
#include "common/galeria.h"

#include "platform/base/pixelratio.h"
#include "platform/ui/acessibilidade.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

// Room for the name under a thumbnail (two lines) and around it.
constexpr int MargemGrade = 24;
constexpr int AlturaNome = 40;
constexpr int ColunasVisiveis = 5;
constexpr int LinhasVisiveis = 2;
// The window's room around the list: its margins and frame across, and the title bar, the text
// above the list and the buttons under it down.
constexpr int MargemJanela = 60, AlturaForaDaLista = 130;

// A card of 'tamanho' logical pixels at the pixel ratio 'razao', filled with 'fundo' and framed
// by a line of one device pixel in 'moldura'.
QImage CartaoLiso(QSize tamanho, qreal razao, QColor fundo, QColor moldura)
{
    const QSize pixels = devicePixelSize(tamanho, razao);
    QImage imagem(pixels, QImage::Format_RGB32);
    imagem.fill(fundo);
    {
        // The block ends the painter before the image is changed again or returned.
        QPainter pintor(&imagem);
        pintor.setPen(moldura);
        // A one-pixel pen draws on the far edges too, hence the 1 taken off: an image 100 wide
        // gets its frame in columns 0 and 99.
        pintor.drawRect(0, 0, pixels.width() - 1, pixels.height() - 1);
    }
    // Set only after painting: until then the image has ratio 1, so the painter's coordinates and
    // pen width count device pixels.
    imagem.setDevicePixelRatio(razao);
    return imagem;
}

QImage MiniaturaEmBranco(QSize tamanho, qreal razao)
{
    return CartaoLiso(tamanho, razao, Qt::white, QColor(0xD0, 0xD0, 0xD0));
}

} // namespace

QImage MiniaturaSubstituta(QSize tamanho, qreal razao)
{
    return CartaoLiso(tamanho, razao, QColor(0xE4, 0xE4, 0xE4), QColor(0x9A, 0x9A, 0x9A));
}

// Members are initialised in the order the class declares them, so estados can take its size from
// modelos; lista has been moved from by then. Without a parent, the dialog's own screen gives the
// ratio.
JanelaModelos::JanelaModelos(QWidget* parent, TipoModelo tipo, std::vector<Modelo> lista, DesenhaMiniatura funcao,
                             QSize tamanhoMiniatura)
    : QDialog(parent), modelos(std::move(lista)), desenha(std::move(funcao)), tamanho(tamanhoMiniatura),
      razao((parent ? parent->screen() : screen())->devicePixelRatio()), estados(modelos.size(), Estado::Pendente)
{
    setWindowTitle(tipo == TipoModelo::Impresso ? QString::fromUtf8("Modelos de cartões impressos")
                                                : QString::fromUtf8("Modelos de cartões para internet"));

    auto* rotulo = new QLabel(modelos.empty() ? QString::fromUtf8("Nenhum modelo encontrado na pasta \"modelos\".")
                                              : QString::fromUtf8("Escolha um modelo para começar o seu cartão:"),
                              this);

    listaModelos = new QListWidget(this);
    listaModelos->setAccessibleName(QStringLiteral("Modelos"));
    listaModelos->setViewMode(QListView::IconMode);
    listaModelos->setMovement(QListView::Static);
    listaModelos->setResizeMode(QListView::Adjust);
    listaModelos->setWrapping(true);
    listaModelos->setUniformItemSizes(true);
    listaModelos->setWordWrap(true);
    listaModelos->setSelectionMode(QAbstractItemView::SingleSelection);
    listaModelos->setIconSize(tamanho);
    const QSize grade(tamanho.width() + MargemGrade, tamanho.height() + AlturaNome);
    listaModelos->setGridSize(grade);
    listaModelos->setSpacing(4);

    const QImage emBranco = MiniaturaEmBranco(tamanho, razao);
    miniaturas.assign(modelos.size(), emBranco);
    const QPixmap branco = QPixmap::fromImage(emBranco);
    // Rows are added in the order of modelos and the list is not sorted. Desenha and Escolhe rely
    // on this, using a row number directly as an index.
    for (const Modelo& modelo : modelos) {
        auto* item = new QListWidgetItem(QIcon(branco), QString::fromUtf8(modelo.nome.c_str()), listaModelos);
        item->setToolTip(QString::fromUtf8(modelo.nome.c_str()));
    }

    buttonUsar = new QPushButton(QString::fromUtf8("Usar este modelo"), this);
    buttonFechar = new QPushButton(QString::fromUtf8("Fechar"), this);
    // Enter belongs to the list (it chooses the current model); no button takes it as well.
    for (QPushButton* botao : {buttonUsar, buttonFechar}) {
        botao->setAutoDefault(false);
        botao->setDefault(false);
    }
    buttonUsar->setEnabled(!modelos.empty());

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(buttonUsar);
    botoes->addWidget(buttonFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rotulo);
    layout->addWidget(listaModelos, 1);
    layout->addLayout(botoes);

    // As many columns and rows as the screen has room for (at 200 % a 1600 × 1000 screen has
    // 800 × 500 of the window's pixels), the rest scrolls.
    const QRect tela = (parent ? parent->screen() : screen())->availableGeometry();
    // With 160 × 120 thumbnails a grid cell is 184 × 160. A screen area of 800 × 500 then fits 740
    // / 192 = 3 columns and 370 / 168 = 2 rows. The floor of 1 also keeps the upper bound of the
    // clamp for colunas from falling below its lower bound.
    const int cabem = std::max(1, (tela.width() - MargemJanela) / (grade.width() + 8));
    const int linhas = std::clamp((tela.height() - AlturaForaDaLista) / (grade.height() + 8), 1, LinhasVisiveis);
    const int colunas = std::clamp(static_cast<int>(modelos.size()), 1, std::min(ColunasVisiveis, cabem));
    listaModelos->setMinimumSize(colunas * (grade.width() + 8) + 24, linhas * (grade.height() + 8) + 8);

    connect(listaModelos, &QListWidget::itemActivated, this, [this] { Escolhe(); });
    connect(listaModelos, &QListWidget::currentRowChanged, this,
            [this](int linha) { buttonUsar->setEnabled(linha >= 0); });
    connect(buttonUsar, &QPushButton::clicked, this, [this] { Escolhe(); });
    connect(buttonFechar, &QPushButton::clicked, this, &QDialog::reject);
    NomeiaControles(this);

    if (!modelos.empty()) {
        listaModelos->setCurrentRow(0);
        listaModelos->setFocus();
    }

    timerMiniaturas = new QTimer(this);
    // An interval of zero fires whenever the event loop has worked off its waiting events.
    timerMiniaturas->setInterval(0);
    connect(timerMiniaturas, &QTimer::timeout, this, [this] { DesenhaProxima(); });
    if (!modelos.empty())
        timerMiniaturas->start();
}

void JanelaModelos::DesenhaProxima()
{
    while (proxima < modelos.size() && estados[proxima] != Estado::Pendente)
        ++proxima;
    if (proxima >= modelos.size()) {
        timerMiniaturas->stop();
        return;
    }
    // proxima is already past this model when the drawing starts. After the last model one more
    // tick finds nothing left and stops the timer.
    Desenha(static_cast<int>(proxima++));
}

void JanelaModelos::DesenhaPendentes()
{
    // Draws in one go without moving proxima; the states tell what is done, and the timer has
    // nothing left to do afterwards.
    for (std::size_t i = 0; i < modelos.size(); ++i) {
        if (estados[i] == Estado::Pendente)
            Desenha(static_cast<int>(i));
    }
    timerMiniaturas->stop();
}

void JanelaModelos::Desenha(int i)
{
    const auto n = static_cast<std::size_t>(i);
    QImage imagem;
    try {
        imagem = desenha(modelos[n], razao);
    } catch (const std::exception&) {
        imagem = QImage();   // any failure of a model shows as its placeholder
    }
    // A null image counts as a failure whether it comes from the catch above or was returned by
    // the drawing function itself.
    if (imagem.isNull()) {
        imagem = MiniaturaSubstituta(tamanho, razao);
        estados[n] = Estado::Substituta;
    } else {
        // A drawing of another size (the printed cover comes at the preview's) is brought to the
        // thumbnail's device pixels.
        const QSize pixels = devicePixelSize(tamanho, razao);
        // QImage::size counts device pixels whatever the image's ratio: a 160 × 120 thumbnail at
        // ratio 2 must be 320 × 240 here. Other proportions are stretched to fit.
        if (imagem.size() != pixels)
            imagem = imagem.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        imagem.setDevicePixelRatio(razao);
        estados[n] = Estado::Desenhada;
    }
    miniaturas[n] = imagem;
    listaModelos->item(i)->setIcon(QIcon(QPixmap::fromImage(imagem)));
}

void JanelaModelos::Escolhe()
{
    // The row is -1 when nothing is current, as in an empty list; the dialog then stays open.
    const int linha = listaModelos->currentRow();
    if (linha < 0 || static_cast<std::size_t>(linha) >= modelos.size())
        return;
    escolhido = modelos[static_cast<std::size_t>(linha)];
    accept();
}

std::optional<Modelo> EscolheModelo(QWidget* parent, TipoModelo tipo, DesenhaMiniatura desenha, QSize tamanhoMiniatura)
{
    JanelaModelos janela(parent, tipo, ListaModelos(tipo), std::move(desenha), tamanhoMiniatura);
    janela.exec();
    // Escolhido gives a reference into the local dialog; the return type makes a copy before the
    // dialog is destroyed. After a rejection the optional is still empty, so the result of exec is
    // not needed.
    return janela.Escolhido();
}
