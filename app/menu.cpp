#include "app/menu.h"

#include "app/linhacomando.h"
#include "common/editores.h"
#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/ui/acessibilidade.h"
#include "platform/ui/messagebox.h"
#include "platform/pictures/bitmap.h"
#include "platform/drawing/fonts.h"
#include "platform/ui/guard.h"
#include "platform/ui/imagebox.h"
#include "platform/ui/modalwindow.h"
#include "platform/ui/timer.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

TformMainNatal* formMainNatal = nullptr;

namespace {

// The menu's picture 'nome' ("inicio" or "cartao") for a screen of pixel ratio 'razao': above 1
// the one drawn at twice the size, "dados\<nome>@2x.bmp" (device pixel ratio 2), when it is there
// and 'toma' takes it; otherwise, and always at ratio 1, "dados\<nome>.bmp", whose errors are the
// window's. 'toma(file, twice)' reads the file or only checks it, and throws as loadBitmap does.
template <typename Toma>
auto EscolheArte(const std::string& nome, qreal razao, const Toma& toma)
{
    if (razao > 1) {
        try {
            return toma(ArquivoPrograma("dados\\" + nome + "@2x.bmp"), true);
        } catch (const std::exception&) {
        }
    }
    return toma(ArquivoPrograma("dados\\" + nome + ".bmp"), false);
}

QImage LeArte(const std::filesystem::path& arquivo, bool dupla)
{
    QImage arte = loadBitmap(arquivo);
    if (dupla)
        arte.setDevicePixelRatio(2);
    return arte;
}

// The menu's picture 'nome', read at once.
QImage ArteDoMenu(const std::string& nome, qreal razao)
{
    return EscolheArte(nome, razao, LeArte);
}

} // namespace


TformMainNatal::TformMainNatal(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Cartão de Natal"));
    setFixedSize(536, 340);
    setFont(windowFont());

    imageMain = new ImageBox(this);
    imageMain->setGeometry(8, 6, 520, 300);
    imageMain->setStretch(false);
    imageMain->setAccessibleName(QString::fromUtf8("Cartão de Natal"));
    imageMain->setAccessibleDescription(QString::fromUtf8("Desenho de Natal do programa"));

    const auto botao = [this](const char* caption, int left) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        button->setGeometry(left, 312, 170, 25);
        return button;
    };
    buttonInet = botao("Criar um cartão para internet", 7);
    buttonPrint = botao("Criar um cartão para impressão", 183);
    buttonSair = botao("Sair do programa", 359);
    buttonInet->setEnabled(false);
    buttonPrint->setEnabled(false);
    NomeiaControles(this);

    timerMainAnim = new Timer(this, 500, false);
    timerMainAnim->onTimer = [this] { timerMainAnimTimer(); };

    connect(buttonInet, &QPushButton::clicked, this, [this] { guarded(this, [this] { buttonInetClick(); }); });
    connect(buttonPrint, &QPushButton::clicked, this, [this] { guarded(this, [this] { buttonPrintClick(); }); });
    connect(buttonSair, &QPushButton::clicked, this, [this] { guarded(this, [this] { buttonSairClick(); }); });
    // On a screen of another pixel ratio the art for it is loaded, with the frame on show.
    connect(imageMain, &ImageBox::pixelRatioChanged, this, [this] {
        guarded(this, [this] {
            tiraAnimacao = ArteDoMenu("cartao", imageMain->pixelRatio());
            tiraPendente.reset();
            imageMain->setPicture(ArteDoMenu("inicio", imageMain->pixelRatio()));
            if (quadroNaTela > 0)
                DesenhaQuadro(animacaoMenu, tiraAnimacao, quadroNaTela);
        });
    });

    guarded(this, [this] { FormCreate(); });
}

TformMainNatal::~TformMainNatal() = default;

void TformMainNatal::DefineEditores(QDialog* impresso, QDialog* inet)
{
    editorImpresso = impresso;
    editorInet = inet;
    buttonPrint->setEnabled(impresso != nullptr);
    buttonInet->setEnabled(inet != nullptr);
}

void TformMainNatal::DefineEditoresAdiados(std::function<void()> cria)
{
    criaEditores = std::move(cria);
    buttonPrint->setEnabled(true);
    buttonInet->setEnabled(true);
}

void TformMainNatal::GaranteEditores()
{
    if (!criaEditores)
        return;
    const std::function<void()> cria = std::move(criaEditores);
    criaEditores = nullptr;
    cria();
}

void TformMainNatal::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Once the first frame is drawn, the strip is read and the editors are made, from the event
    // loop.
    if ((criaEditores || tiraPendente) && !criacaoAgendada) {
        criacaoAgendada = true;
        QTimer::singleShot(0, this, [this] {
            guarded(this, [this] { TiraAnimacao(); });
            guarded(this, [this] { GaranteEditores(); });
        });
    }
}

void TformMainNatal::FormCreate()
{
    quadro = 0;
    // The strip is first wanted at the animation's first step: its file is checked now (a missing
    // or damaged one is reported as ever, and the rest is skipped), its pixels read once the menu
    // is on the screen.
    tiraAnimacao = QImage();
    tiraPendente = EscolheArte("cartao", imageMain->pixelRatio(), [](const std::filesystem::path& arquivo, bool dupla) {
        checkBitmap(arquivo);
        return TiraPendente{arquivo, dupla};
    });
    imageMain->setPicture(ArteDoMenu("inicio", imageMain->pixelRatio()));
    timerMainAnim->setEnabled(true);
}

void TformMainNatal::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!centrada) {
        centrada = true;
        centerOnScreen(*this);
    }
}

void TformMainNatal::MostraEditor(QDialog* editor, const std::filesystem::path* cartao)
{
    if (!editor)
        return;
    if (cartao) {
        auto* editorCartao = dynamic_cast<EditorCartao*>(editor);
        if (!editorCartao)
            return;
        editorCartao->AbreAoMostrar(*cartao);
    }
    timerMainAnim->setEnabled(false);
    editorAberto = editor;
    editor->exec();
    editorAberto = nullptr;
    timerMainAnim->setEnabled(true);
    timerMainAnimTimer();

    // A card named while the editor was open opens now, from the event loop, so that each waiting
    // card gets an editor of its own after the one before has closed.
    if (!cartoesEmEspera.empty())
        QTimer::singleShot(0, this, &TformMainNatal::AbreProximoEmEspera);
}

void TformMainNatal::AbreProximoEmEspera()
{
    if (editorAberto || cartoesEmEspera.empty())
        return;
    const std::filesystem::path proximo = std::move(cartoesEmEspera.front());
    cartoesEmEspera.pop_front();
    guarded(this, [&] { AbreCartao(proximo); });
    // Also when that card did not get as far as an editor.
    if (!cartoesEmEspera.empty())
        QTimer::singleShot(0, this, &TformMainNatal::AbreProximoEmEspera);
}

void TformMainNatal::AbreCartao(const std::filesystem::path& arquivo)
{
    GaranteEditores();
    const TipoCartao tipo = TipoDoCartao(arquivo);
    if (tipo == TipoCartao::Nenhum)
        throw Error(formatMessage("O arquivo %s não é um cartão (.PCD ou .ICD)", arquivo.string()));
    if (editorAberto) {
        cartoesEmEspera.push_back(arquivo);
        TrazParaFrente();
        noticeBox(QApplication::activeModalWidget(),
                  QString::fromUtf8("O cartão %1 será aberto quando você voltar ao menu.")
                      .arg(QString::fromStdString(arquivo.string())),
                  QStringLiteral("Lumiral"), MessageIcon::Information);
        return;
    }
    MostraEditor(tipo == TipoCartao::Impresso ? editorImpresso : editorInet, &arquivo);
}

void TformMainNatal::TrazParaFrente()
{
    if (isMinimized())
        showNormal();
    QWidget* janela = QApplication::activeModalWidget();
    if (!janela)
        janela = editorAberto ? static_cast<QWidget*>(editorAberto) : this;
    janela->raise();
    janela->activateWindow();
}

void TformMainNatal::buttonPrintClick()
{
    GaranteEditores();
    MostraEditor(editorImpresso);
}

void TformMainNatal::buttonInetClick()
{
    GaranteEditores();
    MostraEditor(editorInet);
}

void TformMainNatal::buttonSairClick()
{
    close();
}

void TformMainNatal::timerMainAnimTimer()
{
    if (timerMainAnim->interval() > 120)
        timerMainAnim->setInterval(120);
    ++quadro;
    DesenhaQuadro(animacaoMenu, TiraAnimacao(), quadro);
    if (quadro == animacaoMenu.totalQuadros - 1) {
        timerMainAnim->setEnabled(false);
        quadro = 0;
    }
}

const QImage& TformMainNatal::TiraAnimacao()
{
    if (tiraPendente) {
        const TiraPendente pendente = *std::move(tiraPendente);
        tiraPendente.reset();
        tiraAnimacao = LeArte(pendente.arquivo, pendente.dupla);
    }
    return tiraAnimacao;
}

void TformMainNatal::DesenhaQuadro(const AnimacaoMenu& animacao, const QImage& tira, int numero)
{
    const int w = tira.width() / animacao.totalQuadros;
    const int h = tira.height();
    if (w <= 0 || h <= 0)
        return;
    // The strip's pixels, placed in the picture's logical pixels: a strip drawn at twice the size
    // fills the same place with twice the pixels each way.
    const qreal razao = tira.devicePixelRatio();
    const QRect origem(numero * w, 0, w, h);
    const QRectF destino(animacao.destinoX, animacao.destinoY, w / razao, h / razao);
    quadroNaTela = numero;
    QPainter painter(&imageMain->image());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(destino, tira, origem);
    painter.end();
    imageMain->update();
}
