#pragma once
#include "internet/cartaonet.h"
#include "internet/destinatarios.h"
#include "internet/envio.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <filesystem>
#include <functional>
#include <map>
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
// or, for a mail whose fate is unknown (the connection ended after the whole mail had gone, before
// the server confirmed it), the same followed by "talvez" and the mail's Message-ID:
//   <64 hexadecimal digits> <address> talvez <message-id>
// A later line for the same address replaces an earlier one ("talvez" never replaces a mail sent).
// Other lines are ignored.
//
// The file is a journal: each outcome is one line appended (write) before the sending goes on, so
// the disk written grows with the list and a crash of the program forgets nothing that was sent.
// The lines reach the disk itself (fdatasync) from a thread of their own, one flush covering every
// line written by then; the sending goes on only when no more than MaximoSemSincronizar lines wait
// for the disk. It is 0: a mail's line is on the disk before the next mail goes, so a power cut
// never makes anyone get the card twice (at most the mail under way has no line yet). compacta() and the
// destructor wait for every line. A last line without its line break (torn off by a crash) is
// ignored. The file is compacted (one line per address, other cards' lines kept, written whole and
// atomically) when it is opened with anything to drop, and by compacta() when a list is done.
class RegistroEnvios {
public:
    static constexpr int MaximoSemSincronizar = 0;

    // The record in 'arquivo' (missing: empty) for the card with identity 'cartao'; lines with one
    // of 'antigas' count as the card's too (a record written before the identity followed the
    // names of the picture and the melody). A file that cannot be read counts as empty.
    RegistroEnvios(std::filesystem::path arquivo, std::string cartao, std::vector<std::string> antigas = {});
    ~RegistroEnvios();
    RegistroEnvios(const RegistroEnvios&) = delete;
    RegistroEnvios& operator=(const RegistroEnvios&) = delete;

    bool jaRecebeu(const QString& email) const;
    // The Message-ID of a mail to 'email' whose fate is unknown, or empty.
    std::string talvez(const QString& email) const;
    // Notes the address as served and appends its line; a file that cannot be written throws
    // Error (the address stays noted for this run).
    void anota(const QString& email);
    // Notes a mail of unknown fate with its Message-ID, in the same way.
    void anotaTalvez(const QString& email, const std::string& messageId);
    // Rewrites the file with one line per address (atomically); throws Error when it cannot.
    void compacta();
    // Waits until every line appended is on the disk; throws Error when it could not be synced.
    void sincroniza();

    const std::filesystem::path& arquivo() const { return m_arquivo; }

private:
    void acrescenta(const std::string& linha);
    void poeNaOrdem(const std::string& endereco);

    std::filesystem::path m_arquivo;
    std::string m_cartao;
    std::vector<std::string> m_outras;                 // other cards' lines, as read
    std::vector<std::string> m_ordem;                  // this card's addresses, in the order first noted
    std::set<std::string> m_naOrdem;
    std::set<std::string> m_enviados;                  // this card's addresses, lower case
    std::map<std::string, std::string> m_talvez;       // address -> Message-ID
    void abreDiario();
    void paraSincronizador();

    int m_diario = -1;                                 // the file, open for appending
    bool m_quebraAntes = false;                        // the file ends in a torn line
    // The syncing thread and what it shares with the sending, under m_trava.
    std::thread m_sincronizador;
    std::mutex m_trava;
    std::condition_variable m_aviso;
    std::uint64_t m_escritas = 0;                      // lines appended
    std::uint64_t m_sincronizadas = 0;                 // of those, the ones on the disk
    bool m_falhou = false;                             // a sync failed: the lines after it are not safe
    bool m_parar = false;
};

// The identity of a card's contents for the record: SHA-256 (hexadecimal) of what the card shows,
// the text, colour, the names of the picture and the melody (ImagemArquivo, MusicaArquivo; the
// position only when a name is missing), sender's name and address. Positions in the folders are
// not the card: adding a picture leaves the identity as it was. The recipient field is left out
// (the list replaces it). The card's names must be resolved (PreparaEnvio).
std::string IdentidadeCartao(const CartaoNet& cartao);

// The identity that earlier versions gave the card, from the positions of its picture and
// melody, so that their records still count.
std::string IdentidadePorPosicoes(const CartaoNet& cartao);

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
    TalvezEnviado,   // the whole mail went and the connection ended before the server confirmed it,
                     // now or in an earlier sending: never sent again unless the user asks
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
    // The recipients whose mail may have arrived (TalvezEnviado), in order.
    std::vector<Destinatario> talvez() const;
};

// What the sending tells its caller, all optional.
struct AcompanhamentoEnvio {
    std::function<void()> conectado;                                        // a connection is ready
    std::function<void(int atual, int total, const Destinatario&)> enviando;   // a mail begins (1-based)
    std::function<void(const ResultadoEnvio&)> concluido;                    // a recipient's outcome
    // Read before each recipient, each connect and each new try: true stops the sending there. A
    // "Cancelar" also aborts the client (SmtpClient::abort), which ends the command under way.
    std::function<bool()> cancelar;
    // Mail those whose mail may have arrived (TalvezEnviado in the record) again, with the same
    // Message-ID as the first time: only when the user asked for it.
    bool reenviarTalvez = false;
};

// Sends 'modelo' (PreparaEnvio) to each recipient in turn, with its To: replaced by that
// recipient alone, through 'smtp' (set up with ConfiguraCliente and, with a login, its password).
// The page and the picture are read and encoded once for the whole list.
// One connection serves them all, greeted with EHLO when any address of the list needs it (after
// config.mensagensPorConexao mails, when set, the client takes leave and connects again): RSET
// before a mail that follows a failed one; config.pausaEntreMensagens between two mails tried (a
// cancel ends it); a connection that is lost is opened again, and the recipient
// whose mail it cut off before its final "." is tried once more. A mail whose fate is unknown
// (SmtpError::maybeDelivered) is never tried again on its own: it is TalvezEnviado, and noted so
// in the record with its Message-ID. A connect that fails ends the sending: the recipients not
// yet sent get that step's message. An address that cannot go into an envelope (EnderecoValido)
// fails alone. With 'registro', an address it holds is skipped (JaRecebido, or TalvezEnviado
// unless reenviarTalvez) and each outcome is noted in it; a record that cannot be written is
// reported in the recipient's 'motivo' and does not stop the sending. A cancel (or an abort of
// the client) stops at once: nothing is connected or sent after it. Leaves no connection open
// and the password cleared.
ResumoEnvio EnviaParaDestinatarios(SmtpClient& smtp, const ConfiguracaoEnvio& config, const MailMessage& modelo,
                                   const std::vector<Destinatario>& destinatarios, RegistroEnvios* registro,
                                   const AcompanhamentoEnvio& acompanha = {});

// ---------------------------------------------------------------------------------------------
// Texts

// "Enviando 3 de 12: " followed by the name.
QString TextoProgresso(int atual, int total, const QString& nome);

// The time left of a list, 'ms' milliseconds, as the status window says it: "Calculando o tempo
// restante..." when it is not known yet (negative), then "Faltam alguns segundos", "Faltam cerca de
// 25 segundos" (in fives), "Falta cerca de 1 minuto", "Faltam cerca de 12 minutos", "Faltam cerca
// de 2 h 05 min".
QString TextoTempoRestante(qint64 ms);

// The summary box: how many got the card, who already had it, and for each failure the name and
// the step's message; after a cancel, who got it.
QString TextoResumo(const ResumoEnvio& resumo);

inline constexpr const char* TextoTentarDeNovo = "Tentar de novo";
inline constexpr const char* MensagemEnvioCancelado = "Envio cancelado antes deste destinatário.";
inline constexpr const char* MensagemJaTalvez =
    "talvez já tenha recebido este cartão num envio anterior; não foi enviado de novo.";
