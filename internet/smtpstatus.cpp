#include "internet/smtpstatus.h"

#include "internet/paginacartao.h"
#include "internet/enviovarios.h"
#include "internet/paginacompleta.h"
#include "platform/drawing/fonts.h"
#include "platform/mail/keyring.h"
#include "platform/ui/acessibilidade.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalwindow.h"
#include "platform/ui/passworddialog.h"
#include "platform/mail/smtp.h"

#include <QCloseEvent>
#include <algorithm>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TformStatus* formStatus = nullptr;

namespace {
bool emCurso = false;
}

bool EnvioEmCurso() { return emCurso; }

MarcaEnvio::MarcaEnvio() : m_unico(!emCurso) { emCurso = true; }

MarcaEnvio::~MarcaEnvio()
{
    if (m_unico)
        emCurso = false;
}

TformStatus::TformStatus(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Enviando cartão"));
    setFixedSize(266, 56);
    setFont(windowFont());
    setModal(false);

    labelStatus = new QLabel(this);
    labelStatus->setObjectName(QStringLiteral("labelStatus"));
    labelStatus->setGeometry(8, 8, 249, 13);
    labelStatus->setAlignment(Qt::AlignCenter);

    Button1 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(80, 27, 105, 25);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TformStatus::Button1Click);

    barraProgresso = new QProgressBar(this);
    barraProgresso->setObjectName(QStringLiteral("barraProgresso"));
    barraProgresso->setGeometry(8, 27, 249, 16);
    barraProgresso->setTextVisible(true);
    barraProgresso->setAlignment(Qt::AlignCenter);
    barraProgresso->setFormat(QStringLiteral("%v de %m"));
    barraProgresso->hide();

    labelRestante = new QLabel(this);
    labelRestante->setObjectName(QStringLiteral("labelRestante"));
    labelRestante->setGeometry(8, 47, 249, 13);
    labelRestante->setAlignment(Qt::AlignCenter);
    labelRestante->hide();

    relogio = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid())
            clock->start();
        return clock->elapsed();
    };

    NomeiaControles(this);
}

void TformStatus::MostraProgresso(int atual, int total, const QString& nome)
{
    if (!barraProgresso->isVisible()) {
        setFixedSize(266, 96);
        Button1->move(80, 67);
        barraProgresso->show();
        labelRestante->show();
    }
    // A list begins again (its first recipient, or "Tentar de novo" with fewer): the time counts
    // from here.
    if (primeiroDaLista == 0 || atual <= primeiroDaLista || total != barraProgresso->maximum()) {
        primeiroDaLista = atual;
        inicioLista = relogio();
    }
    barraProgresso->setRange(0, total);
    barraProgresso->setValue(atual - 1);
    const int feitos = atual - primeiroDaLista;
    labelRestante->setText(TextoTempoRestante(
        feitos > 0 ? (relogio() - inicioLista) * (total - atual + 1) / feitos : -1));
    const QString inicio = TextoProgresso(atual, total, QString());
    const QFontMetrics medida(labelStatus->font());
    labelStatus->setText(
        inicio + medida.elidedText(nome, Qt::ElideRight, std::max(0, labelStatus->width() - medida.horizontalAdvance(inicio))));
}

void TformStatus::ModoUmDestinatario()
{
    barraProgresso->hide();
    labelRestante->hide();
    labelRestante->clear();
    primeiroDaLista = 0;
    Button1->move(80, 27);
    setFixedSize(266, 56);
}

void TformStatus::DefineEditor(QWidget* editorEnvio, std::function<void()> cancelar)
{
    editor = editorEnvio;
    aoCancelar = std::move(cancelar);
    // The editor is shown modally, which blocks every window that is not its own: the status
    // window becomes one of its windows, so that "Cancelar" can be pressed.
    if (editor && parentWidget() != editor)
        setParent(editor, windowFlags());
}

void TformStatus::Button1Click()
{
    if (!aoCancelar) {
        close();
        return;
    }
    // The sending ends inside its own wait and closes this window then: the editor stays disabled
    // until nothing of the sending is left.
    labelStatus->setText(QString::fromUtf8(StatusCancelando));
    Button1->setEnabled(false);
    const std::function<void()> cancela = aoCancelar;
    cancela();
}

void TformStatus::FormClose()
{
    aoCancelar = nullptr;
    Button1->setEnabled(true);
    if (editor)
        editor->setEnabled(true);
}

void TformStatus::closeEvent(QCloseEvent* event)
{
    // Not QDialog's: that one goes through reject(), which this window keeps for itself.
    FormClose();
    event->accept();
}

void TformStatus::showEvent(QShowEvent* event)
{
    centerOnScreen(*this);
    QDialog::showEvent(event);
}

void TformStatus::reject() {}

void EnviaCartao(QWidget* editor, TformStatus& status, SmtpClient& smtp, const CartaoNet& cartaoEditor,
                 const std::vector<std::string>& listaImagens, const std::vector<std::string>& listaMusicas,
                 const ConfiguracaoInternet& internet, const ConfiguracaoEnvio& envio, bool& envioFalhou,
                 bool& conectado)
{
    const MarcaEnvio marca;
    if (!marca.unico())
        return;
    if (const std::optional<Aviso> aviso = ConfereCampos(cartaoEditor)) {
        messageBox(editor, aviso->texto, aviso->titulo, aviso->icone);
        return;
    }
    ConfiguraCliente(smtp, envio);
    std::optional<SenhaDoEnvio> senha;
    if (!envio.usuario.empty()) {
        senha = ObtemSenha(envio, keyring(), [&](bool podeLembrar) {
            return runPasswordDialog(editor, PedidoDeSenha(envio, podeLembrar));
        });
        if (!senha)
            return;
        smtp.password = senha->resposta.password;
    }

    // The status window comes up before the page is built: with a large picture the building
    // takes seconds, and the user must see that something is under way.
    status.labelStatus->setText(QString::fromUtf8(StatusPreparando));
    status.DefineEditor(editor, [&smtp, &envioFalhou, &conectado] {
        smtp.abort();
        envioFalhou = true;
        conectado = false;
    });
    editor->setEnabled(false);
    status.setEnabled(true);   // a window of the editor, which would otherwise be disabled with it
    status.show();
    // Paint it now; the user's input (a click on "Cancelar") waits for the sending's own waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    CartaoNet cartao = cartaoEditor;
    try {
        smtp.postMessage = PreparaEnvio(cartao, listaImagens, listaMusicas, internet, ArquivoPaginaCartao());
    } catch (...) {
        smtp.clearPassword();
        status.close();   // enables the editor again
        throw;
    }
    status.labelStatus->setText(QString::fromUtf8(StatusConectando));

    smtp.onConnect = [&status] { status.labelStatus->setText(QString::fromUtf8(StatusConectado)); };
    smtp.onSendStart = [&status] { status.labelStatus->setText(QString::fromUtf8(StatusEnviando)); };

    ExecutaEnvio(smtp, envio, envioFalhou, conectado,
                 [editor](const Aviso& aviso) { messageBox(editor, aviso.texto, aviso.titulo, aviso.icone); });
    if (senha)
        ConcluiSenha(envio, keyring(), *senha, smtp.login());

    status.close();
    if (!envioFalhou) {
        const Aviso enviado = AvisoEnviado();
        messageBox(editor, enviado.texto, enviado.titulo, enviado.icone);
    }
}
