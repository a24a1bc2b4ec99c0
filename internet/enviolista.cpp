#include "internet/enviolista.h"

#include "internet/listas.h"
#include "internet/paginacartao.h"
#include "internet/paginacompleta.h"
#include "internet/smtpstatus.h"
#include "platform/base/cp1252.h"
#include "platform/mail/keyring.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/passworddialog.h"
#include "platform/mail/smtp.h"
#include "platform/base/wipe.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

RespostaResumo& respostaResumo()
{
    static RespostaResumo resposta;
    return resposta;
}

} // namespace

RespostaResumo DefineRespostaResumo(RespostaResumo resposta)
{
    RespostaResumo antes = std::move(respostaResumo());
    respostaResumo() = std::move(resposta);
    return antes;
}

bool PerguntaResumo(QWidget* pai, const ResumoEnvio& resumo)
{
    const QString texto = TextoResumo(resumo);
    const bool podeTentar = !resumo.pendentes().empty();
    if (respostaResumo())
        return respostaResumo()(texto, podeTentar);
    QMessageBox caixa(podeTentar ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("Lumiral"), texto,
                      QMessageBox::NoButton, pai);
    QPushButton* tentar = podeTentar ? caixa.addButton(QString::fromUtf8(TextoTentarDeNovo), QMessageBox::AcceptRole)
                                     : nullptr;
    QPushButton* ok = caixa.addButton(QMessageBox::Ok);
    caixa.setDefaultButton(ok);
    caixa.setEscapeButton(ok);
    caixa.exec();
    return tentar && caixa.clickedButton() == tentar;
}

void EnviaCartaoParaLista(QWidget* editor, TformStatus& status, SmtpClient& smtp, const CartaoNet& cartaoEditor,
                          const std::vector<Destinatario>& destinatarios, const std::vector<std::string>& listaImagens,
                          const std::vector<std::string>& listaMusicas, const ConfiguracaoInternet& internet,
                          const ConfiguracaoEnvio& envio, const std::filesystem::path& arquivoRegistro)
{
    if (destinatarios.empty())
        return;
    // The list replaces the recipient field: only the sender's checks apply.
    CartaoNet cartao = cartaoEditor;
    cartao.destinatario = toCp1252(destinatarios.front().email);
    if (const std::optional<Aviso> aviso = ConfereCampos(cartao)) {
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
    }

    bool cancelar = false;
    status.labelStatus->setText(QString::fromUtf8(StatusPreparando));
    status.DefineEditor(editor, [&smtp, &cancelar] {
        cancelar = true;
        // A connect may wait for half a minute: that one stops at once. A mail under way ends.
        if (!smtp.connected())
            smtp.abort();
    });
    editor->setEnabled(false);
    status.setEnabled(true);
    status.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const std::filesystem::path pagina = ArquivoPaginaCartao();
    MailMessage modelo;
    try {
        GravaPaginaCartao(pagina, PaginaParaEnvio(cartao, listaImagens, listaMusicas, internet));
        modelo = MensagemDoCartao(cartao, internet, pagina, listaImagens);
    } catch (...) {
        status.close();
        throw;
    }
    RegistroEnvios registro(arquivoRegistro, IdentidadeCartao(cartao));

    std::vector<Destinatario> lista = destinatarios;
    for (;;) {
        cancelar = false;
        status.labelStatus->setText(QString::fromUtf8(StatusConectando));
        if (!status.isVisible()) {
            editor->setEnabled(false);
            status.show();
        }
        if (senha)
            smtp.password = senha->resposta.password;
        AcompanhamentoEnvio acompanha;
        acompanha.conectado = [&status] {
            if (!status.barraProgresso->isVisible())
                status.labelStatus->setText(QString::fromUtf8(StatusConectado));
        };
        acompanha.enviando = [&status](int atual, int total, const Destinatario& d) {
            status.MostraProgresso(atual, total, NomeParaMostrar(d));
        };
        acompanha.cancelar = [&cancelar] { return cancelar; };
        const ResumoEnvio resumo = EnviaParaDestinatarios(smtp, envio, modelo, lista, &registro, acompanha);
        if (senha)
            ConcluiSenha(envio, keyring(), *senha, smtp.login());
        status.close();
        status.ModoUmDestinatario();
        if (!PerguntaResumo(editor, resumo))
            break;
        lista = resumo.pendentes();
    }
    if (senha)
        wipeSecret(senha->resposta.password);
}
