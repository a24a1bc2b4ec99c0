#pragma once
#include "internet/cartaonet.h"
#include "internet/configuracao.h"
#include "internet/destinatarios.h"
#include "internet/envio.h"
#include "internet/enviovarios.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class SmtpClient;
class TformStatus;

// What the user chose in the summary box.
enum class EscolhaResumo {
    Ok,
    TentarDeNovo,     // send again to those left without the card (Falhou, NaoTentado)
    ReenviarTalvez,   // send again to those whose mail may have arrived (TalvezEnviado), as the same mail
};

inline constexpr const char* TextoReenviarTalvez = "Reenviar aos \"talvez enviado\"";

// The summary box at the end of a sending to a list, caption "Lumiral": the text of TextoResumo,
// the information icon when every recipient has the card, else the warning icon, and the buttons
// "Tentar de novo" (only when someone is left without the card), "Reenviar aos "talvez enviado""
// (only when some mail may have arrived) and "OK".
EscolhaResumo PerguntaResumo(QWidget* pai, const ResumoEnvio& resumo);

// Tests answer the summary box here (text, whether "Tentar de novo" and the resending are
// offered). Returns the handler set before; an empty one restores the real box.
using RespostaResumo =
    std::function<EscolhaResumo(const QString& texto, bool podeTentarDeNovo, bool podeReenviarTalvez)>;
RespostaResumo DefineRespostaResumo(RespostaResumo resposta);

// "Enviar o cartão" to a list of recipients (the editor's "Destinatários…"), once the card has
// been read from the controls: the sender checks, the password when a login is configured, the
// status window with "Enviando 3 de 12: " and the name and a bar, the page written once, one mail
// per recipient (EnviaParaDestinatarios, with the record 'registro', ArquivoRegistroEditor() for
// the editor), then the summary box; "Tentar de novo" sends again to those left without the card,
// and the record sees to it that nobody gets it twice; a mail whose fate is unknown goes again
// only with "Reenviar aos "talvez enviado"", as the same message. "Cancelar" aborts the command
// under way and nothing more is sent; the status window stays (greyed) until the sending has
// ended. The card's own recipient field is not used. An empty list, or a sending already under
// way, does nothing. An error while writing the page closes the status window and is thrown, for
// the editor's guard, as with one recipient.
void EnviaCartaoParaLista(QWidget* editor, TformStatus& status, SmtpClient& smtp, const CartaoNet& cartao,
                          const std::vector<Destinatario>& destinatarios, const std::vector<std::string>& listaImagens,
                          const std::vector<std::string>& listaMusicas, const ConfiguracaoInternet& internet,
                          const ConfiguracaoEnvio& envio, const std::filesystem::path& registro);
