/*
 * Sends one card to a list of recipients on behalf of the editor. EnviaCartaoParaLista checks the
 * sender, gets the password and builds the mail once, then runs rounds of EnviaParaDestinatarios
 * until the user answers the summary with Ok. The summary of a round supplies the list of the next
 * one. The mail, the password and the journal last through all rounds, while the cancel flag
 * starts afresh in each. DefineRespostaResumo sets a function, shared by the whole process, that
 * answers in place of the message box.
 */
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
    // Created on first use, so it doesn't depend on the order in which static objects are built.
    // While it is empty, the message box is shown.
    static RespostaResumo resposta;
    return resposta;
}

} // namespace

// Hands back the previous function so that the caller can restore it afterwards.
RespostaResumo DefineRespostaResumo(RespostaResumo resposta)
{
    RespostaResumo antes = std::move(respostaResumo());
    respostaResumo() = std::move(resposta);
    return antes;
}

EscolhaResumo PerguntaResumo(QWidget* pai, const ResumoEnvio& resumo)
{
    const QString texto = TextoResumo(resumo);
    const bool podeTentar = !resumo.pendentes().empty();
    const bool podeReenviar = !resumo.talvez().empty();
    // The function gets the same text and choices as the box would show, and its answer is
    // returned as it is.
    if (respostaResumo())
        return respostaResumo()(texto, podeTentar, podeReenviar);
    QMessageBox caixa(podeTentar || podeReenviar ? QMessageBox::Warning : QMessageBox::Information,
                      QStringLiteral("Lumiral"), texto, QMessageBox::NoButton, pai);
    QPushButton* tentar = podeTentar ? caixa.addButton(QString::fromUtf8(TextoTentarDeNovo), QMessageBox::AcceptRole)
                                     : nullptr;
    QPushButton* reenviar =
        podeReenviar ? caixa.addButton(QString::fromUtf8(TextoReenviarTalvez), QMessageBox::ActionRole) : nullptr;
    QPushButton* ok = caixa.addButton(QMessageBox::Ok);
    // Enter, Esc and closing the box all mean Ok, so no mail goes out again without a deliberate
    // click.
    caixa.setDefaultButton(ok);
    caixa.setEscapeButton(ok);
    caixa.exec();
    // The pointer is tested first because a button that wasn't offered is null, and would equal a
    // null clickedButton().
    if (tentar && caixa.clickedButton() == tentar)
        return EscolhaResumo::TentarDeNovo;
    if (reenviar && caixa.clickedButton() == reenviar)
        return EscolhaResumo::ReenviarTalvez;
    return EscolhaResumo::Ok;
}

void EnviaCartaoParaLista(QWidget* editor, TformStatus& status, SmtpClient& smtp, const CartaoNet& cartaoEditor,
                          const std::vector<Destinatario>& destinatarios, const std::vector<std::string>& listaImagens,
                          const std::vector<std::string>& listaMusicas, const ConfiguracaoInternet& internet,
                          const ConfiguracaoEnvio& envio, const std::filesystem::path& arquivoRegistro)
{
    // Held until the function returns, through the password dialog and every round.
    const MarcaEnvio marca;
    if (destinatarios.empty() || !marca.unico())
        return;
    // The list replaces the recipient field: only the sender's checks apply.
    CartaoNet cartao = cartaoEditor;
    if (const std::optional<Aviso> aviso = ConfereCampos(cartao, false)) {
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
    const auto aoCancelar = [&smtp, &cancelar] {
        // Both parts are needed: abort() ends the command under way, and the flag tells the
        // sending loop to stop through acompanha.cancelar.
        cancelar = true;
        smtp.abort();   // the command under way ends at once
    };
    status.DefineEditor(editor, aoCancelar);
    editor->setEnabled(false);
    status.setEnabled(true);
    status.show();
    // Lets the status window appear before the preparation blocks the thread, while clicks and
    // keys are held back.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    MailMessage modelo;
    try {
        modelo = PreparaEnvio(cartao, listaImagens, listaMusicas, internet, ArquivoPaginaCartao());
    } catch (...) {
        status.close();
        throw;
    }
    // Created after PreparaEnvio, which resolves the card's positions and names: the identities
    // have to describe the card that is mailed.
    RegistroEnvios registro(arquivoRegistro, IdentidadeCartao(cartao), {IdentidadePorPosicoes(cartao)});

    std::vector<Destinatario> lista = destinatarios;
    bool reenviarTalvez = false;
    for (;;) {
        // Without this, a cancel in one round would still be set when the next one starts.
        cancelar = false;
        status.labelStatus->setText(QString::fromUtf8(StatusConectando));
        if (!status.isVisible()) {
            editor->setEnabled(false);
            status.show();
        }
        if (senha)
            smtp.password = senha->resposta.password;
        AcompanhamentoEnvio acompanha;
        // A list may connect several times, for example with MensagensPorConexao. Once the
        // progress bar is visible, "Conectado." would overwrite the recipient's progress, so it is
        // left out.
        acompanha.conectado = [&status] {
            if (!status.barraProgresso->isVisible())
                status.labelStatus->setText(QString::fromUtf8(StatusConectado));
        };
        acompanha.enviando = [&status](int atual, int total, const Destinatario& d) {
            status.MostraProgresso(atual, total, NomeParaMostrar(d));
        };
        acompanha.cancelar = [&cancelar] { return cancelar; };
        acompanha.reenviarTalvez = reenviarTalvez;
        status.DefineEditor(editor, aoCancelar);
        const ResumoEnvio resumo = EnviaParaDestinatarios(smtp, envio, modelo, lista, &registro, acompanha);
        if (senha)
            ConcluiSenha(envio, keyring(), *senha, smtp.login());
        status.close();
        status.ModoUmDestinatario();
        const EscolhaResumo escolha = PerguntaResumo(editor, resumo);
        if (escolha == EscolhaResumo::Ok)
            break;
        reenviarTalvez = escolha == EscolhaResumo::ReenviarTalvez;
        // With 7 sent, 2 pending and 1 uncertain, trying again takes the 2, and only the separate
        // choice takes the 1, which might receive the card twice.
        lista = reenviarTalvez ? resumo.talvez() : resumo.pendentes();
    }
    // Wiped only after the last round, because each round copies the password from here into the
    // client.
    if (senha)
        wipeSecret(senha->resposta.password);
    try {
        registro.compacta();   // the list is done: one line per address
    } catch (const std::exception&) {
        // The journal as it is reads the same.
    }
}
