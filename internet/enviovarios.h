#pragma once
#include "internet/cartaonet.h"
#include "internet/destinatarios.h"
#include "internet/envio.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

// One card to many people: each recipient gets a mail of their own (To: their name and address,
// and no other address anywhere), all through one connection where the server allows it. A
// recipient that the server refuses does not stop the others; a connection that the server closes
// is opened again, and the mail that it cut off is tried once more. No widgets here: the editor and
// lumiral-cli show the progress and the summary in their own way.

// ---------------------------------------------------------------------------------------------
// Who already got a card

// The record of the addresses that a card has already reached, so that sending it again to a list
// (after a failure, or to a list that grew) never mails anyone twice. A text file of its own beside
// the card, not a key of the card file: the card file stays as older versions of the program know
// it, a copy of the card does not carry its sender's record along, and the record never changes
// the card it identifies. Each line is the card's identity (IdentidadeCartao, so an edited card is
// a new card) and one address in lower case:
//   <64 hexadecimal digits> <address>
// Other lines are ignored. Each address is written at once, when the server has taken its mail
// (the whole file replaced, never half-written).
class RegistroEnvios {
public:
    // The record in 'arquivo' (missing: empty) for the card with identity 'cartao'. A file that
    // cannot be read counts as empty.
    RegistroEnvios(std::filesystem::path arquivo, std::string cartao);

    bool jaRecebeu(const QString& email) const;
    // Notes the address and writes the file; a file that cannot be written throws Error (the
    // address stays noted for this run).
    void anota(const QString& email);

    const std::filesystem::path& arquivo() const { return m_arquivo; }

private:
    std::filesystem::path m_arquivo;
    std::string m_cartao;
    std::vector<std::string> m_linhas;   // the file's lines, as read and added
    std::set<std::string> m_enviados;    // this card's addresses, lower case
};

// The identity of a card's contents for the record: SHA-256 (hexadecimal) of the text, colour,
// picture, melody, sender's name and address. The recipient field is left out (the list replaces it).
std::string IdentidadeCartao(const CartaoNet& cartao);

// The record of a card file: "CARD.ICD.enviados" beside it.
std::filesystem::path ArquivoRegistroEnvios(const std::filesystem::path& cartao);

// The record of the editor's cards, which have no file of their own: "enviados.txt" in the
// program folder.
std::filesystem::path ArquivoRegistroEditor();

// ---------------------------------------------------------------------------------------------
// The sending

enum class SituacaoEnvio {
    Enviado,      // the server took the mail
    JaRecebido,   // the record (or an earlier entry of the same list) says this address got it
    Falhou,       // refused, or the connection failed: 'mensagem' says which step
    NaoTentado,   // not tried: the sending was cancelled or the server could not be reached before
};

struct ResultadoEnvio {
    Destinatario destinatario;
    SituacaoEnvio situacao = SituacaoEnvio::NaoTentado;
    QString mensagem;      // Falhou, NaoTentado: the message of the step (the one-recipient texts)
    std::string motivo;    // Falhou: the technical reason (English, never a secret)
};

struct ResumoEnvio {
    std::vector<ResultadoEnvio> resultados;   // one per recipient, in the list's order
    bool cancelado = false;

    int enviados() const;
    // The recipients that did not get the card (Falhou and NaoTentado), in order: what "Tentar de
    // novo" sends to.
    std::vector<Destinatario> pendentes() const;
};

// What the sending tells its caller, all optional.
struct AcompanhamentoEnvio {
    std::function<void()> conectado;                                        // a connection is ready
    std::function<void(int atual, int total, const Destinatario&)> enviando;   // a mail begins (1-based)
    std::function<void(const ResultadoEnvio&)> concluido;                    // a recipient's outcome
    // Read before each recipient: true stops the sending there (the mail under way always ends).
    std::function<bool()> cancelar;
};

// Sends 'modelo' (MensagemDoCartao) to each recipient in turn, with its To: replaced by that
// recipient alone, through 'smtp' (set up with ConfiguraCliente and, with a login, its password).
// One connection serves them all: RSET before each mail after the first; a connection that is lost
// is opened again, and the recipient whose mail it cut off is tried once more. A connect that fails
// ends the sending: the recipients not yet sent get that step's message. An address that cannot go
// into an envelope (EnderecoValido) fails alone. With 'registro', an address it holds is skipped
// (JaRecebido) and each address the server takes is noted in it; a record that cannot be written
// is reported in the recipient's 'motivo' and does not stop the sending. Leaves no connection open
// and the password cleared.
ResumoEnvio EnviaParaDestinatarios(SmtpClient& smtp, const ConfiguracaoEnvio& config, const MailMessage& modelo,
                                   const std::vector<Destinatario>& destinatarios, RegistroEnvios* registro,
                                   const AcompanhamentoEnvio& acompanha = {});

// ---------------------------------------------------------------------------------------------
// Texts

// "Enviando 3 de 12: " followed by the name.
QString TextoProgresso(int atual, int total, const QString& nome);

// The summary box: how many got the card, who already had it, and for each failure the name and
// the step's message; after a cancel, who got it.
QString TextoResumo(const ResumoEnvio& resumo);

inline constexpr const char* TextoTentarDeNovo = "Tentar de novo";
inline constexpr const char* MensagemEnvioCancelado = "Envio cancelado antes deste destinatário.";
inline constexpr const char* MensagemEnderecoInvalido = "Endereço de e-mail inválido.";
