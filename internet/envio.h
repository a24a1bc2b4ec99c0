#pragma once
#include "internet/cartaonet.h"
#include "internet/configuracao.h"
#include "platform/mail/keyring.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/passworddialog.h"
#include "platform/mail/smtp.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Sending an internet card by e-mail: the texts, the mail built from the card, and the steps of
// one sending (connect, send, disconnect), each guarded on its own. No widgets here: the editor and
// lumiral-cli show the texts in their own way.

// ---------------------------------------------------------------------------------------------
// Texts (UTF-8)

inline constexpr const char* PlaceholderRemetente = "Seu e-mail";
inline constexpr const char* PlaceholderDestinatario = "E-mail de quem vai receber o cartão";

inline constexpr const char* MensagemPreenchaRemetente =
    "Preencha o campo \"Remetente\" com seu e-mail antes de enviar o cartão";
inline constexpr const char* MensagemPreenchaDestinatario =
    "Preencha o campo \"Destinatário\" com o e-mail de quem irá receber o cartão";
inline constexpr const char* MensagemServidorNaoLocalizado =
    "Servidor não localizado. Para enviar o cartão é necessário estar conectado à internet. "
    "Conecte-se à Internet e tente novamente.";
inline constexpr const char* MensagemCartaoNaoEnviado =
    "Cartão não enviado. Verifique os dados preenchidos e tente novamente.";
inline constexpr const char* MensagemCartaoEnviado = "Cartão enviado.";

// Failures that the user can do something about, each with its own text in place of the step's
// (%1 is the server as configured; %2 and %3 as noted).
inline constexpr const char* MensagemSenhaRecusada =
    "O servidor %1 recusou o nome de usuário ou a senha. Confira-os e tente novamente.";
inline constexpr const char* MensagemCertificadoInvalido =
    "Não foi possível verificar o certificado de segurança do servidor %1: ele não foi emitido por uma "
    "autoridade reconhecida ou não pertence a esse servidor. O cartão não foi enviado.";
inline constexpr const char* MensagemSemCriptografia =
    "O servidor %1 não oferece conexão criptografada (STARTTLS). O cartão não foi enviado.";
inline constexpr const char* MensagemRecusaTemporaria =
    "O servidor %1 não pôde atender agora. Tente enviar o cartão novamente mais tarde.";
// %2: the address.
inline constexpr const char* MensagemEnderecoAcentuado =
    "O servidor %1 não aceita endereços de e-mail com letras acentuadas, como \"%2\". "
    "O cartão não foi enviado.";
// %2: the address, %3: the server's reply.
inline constexpr const char* MensagemDestinatarioRecusado =
    "O servidor %1 recusou o endereço \"%2\" e respondeu: %3. O cartão não foi enviado a esse endereço.";
// The connection ended after the whole mail had gone and before the server confirmed it.
inline constexpr const char* MensagemTalvezEnviado =
    "A conexão com o servidor %1 terminou depois de o cartão ser transmitido inteiro, antes da confirmação: "
    "ele talvez tenha sido enviado. Para que ninguém o receba duas vezes, ele não foi enviado de novo.";
// %1: the address as typed (the sender's or a recipient's).
inline constexpr const char* MensagemEnderecoInvalido =
    "\"%1\" não é um endereço de e-mail válido (como nome@exemplo.com.br). O cartão não foi enviado.";
// %2: the size of the mail, %3: the server's limit.
inline constexpr const char* MensagemGrandeDemais =
    "O cartão é grande demais para o servidor %1: a mensagem tem %2, e o servidor aceita no máximo %3. "
    "Escolha uma imagem menor e tente novamente.";

inline constexpr const char* StatusPreparando = "Preparando o cartão...";
inline constexpr const char* StatusConectando = "Conectando ao servidor...";
inline constexpr const char* StatusConectado = "Conectado.";
inline constexpr const char* StatusEnviando = "Enviando mensagem...";

inline constexpr const char* AssuntoCartao = "Você recebeu um cartão de natal";
inline constexpr const char* ProgramaCartao = "Lumiral";
inline constexpr const char* IdentificacaoHelo = "Editora Vandrel";
inline constexpr int TempoConexao = 30000;   // ms for finding and reaching the server

// A message box of the sending.
struct Aviso {
    QString texto;
    QString titulo;
    MessageIcon icone;

    bool operator==(const Aviso&) const = default;
};

// ---------------------------------------------------------------------------------------------
// The server and how to reach it

// Section [Envio] of "lumiral.ini" (all keys optional; without them the mail goes as plain SMTP
// to port 25 of the server, as it always did):
//   Seguranca=nenhuma | starttls | tls   how the connection is protected (default nenhuma)
//   Usuario=login                         log in with this name (only with starttls or tls)
//   Autoridades=/path/ca.pem              further certificate authorities to trust, besides the
//                                         system's (a company's own authority)
//   MensagensPorConexao=N                 a list sends at most N mails over one connection, then
//                                         takes leave and connects again (default: no limit)
//   PausaEntreMensagens=segundos          a list waits this long between two mails, "1,5" or
//                                         "1.5" (default: no pause; at most an hour)
// The password is never kept in the file: the editor asks for it (and keeps it in the desktop's
// keyring when the user ticks "lembrar"), lumiral-cli reads it from the environment variable
// LUMIRAL_SMTP_SENHA.
struct ConfiguracaoEnvio {
    std::string servidor;                          // "host", "host:port", "[v6]:port"
    SmtpSecurity seguranca = SmtpSecurity::None;
    std::string usuario;
    std::string autoridades;
    int mensagensPorConexao = 0;                   // 0: no limit
    int pausaEntreMensagens = 0;                   // ms

    bool operator==(const ConfiguracaoEnvio&) const = default;
};

inline constexpr const char* SecaoConfiguracaoEnvio = "Envio";
inline constexpr const char* VariavelSenha = "LUMIRAL_SMTP_SENHA";

// The keys of [Envio] in 'arquivo', the server taken from 'servidor' (the ServidorSMTP setting,
// or the program's first argument that replaces it). A value that is present but not valid throws
// Error naming the key and the file; so does Usuario without encryption (the password would travel
// in the clear).
ConfiguracaoEnvio LeConfiguracaoEnvio(const std::filesystem::path& arquivo, const std::string& servidor);

// The port when the server names none: 25, 587 with STARTTLS, 465 with TLS.
std::uint16_t PortaPadrao(SmtpSecurity seguranca);

// The server of the sending: the program's first argument when there is one, else the setting.
std::string ServidorDoEnvio(const ConfiguracaoInternet& config, const std::vector<std::string>& argumentos);

// ---------------------------------------------------------------------------------------------
// The password of the login

inline constexpr const char* TituloSenha = "Senha do e-mail";
inline constexpr const char* TextoLembrarSenha = "Lembrar a senha neste computador";
inline constexpr const char* TextoSemChaveiro =
    "Não há um chaveiro de senhas disponível nesta sessão: a senha será pedida a cada envio.";

// The key of the sending's login in the keyring: the server as it will be reached (host and
// port), and the user. Nothing without a login, or when the server text cannot be read (the
// connect step then fails on it).
std::optional<MailLogin> LoginDoEnvio(const ConfiguracaoEnvio& config);

// The dialog that asks for the password of the login; the checkbox "lembrar" is greyed out when
// there is no keyring.
PasswordRequest PedidoDeSenha(const ConfiguracaoEnvio& config, bool podeLembrar);

// The password of one sending and where it came from.
struct SenhaDoEnvio {
    PasswordAnswer resposta;    // the password, and "lembrar" when typed with the box ticked
    bool doChaveiro = false;    // remembered, not typed
};

// The password for the login of 'config': the one the keyring remembers, else the one the user
// types in 'pergunta' (told whether the keyring can remember it). Nothing when the user cancelled.
std::optional<SenhaDoEnvio> ObtemSenha(const ConfiguracaoEnvio& config, Keyring& chaveiro,
                                       const std::function<std::optional<PasswordAnswer>(bool podeLembrar)>& pergunta);

// After the connect step, with the client's verdict on the login: a typed password with
// "lembrar" is kept once the server has accepted it; a remembered one that the server refused is
// forgotten, so that the next sending asks again instead of failing the same way. Any other case
// leaves the keyring alone (a network failure says nothing about the password).
void ConcluiSenha(const ConfiguracaoEnvio& config, Keyring& chaveiro, const SenhaDoEnvio& senha, SmtpLogin resultado);

// ---------------------------------------------------------------------------------------------
// The mail

// The eleven lines of the mail text, UTF-8.
std::vector<std::string> TextoEmail(const ConfiguracaoInternet& config);

// The mail of a card: sender name and address, reply address and recipient from the card
// (Windows-1252, turned into UTF-8), subject, mailer, the page as the one attachment "cartao.htm",
// and the card shown in the mail itself: the plain text (the mail text, then the card's lines) and
// its HTML version (HtmlEmailCartao) with the card's picture, listaImagens[imagem], inline. A
// picture that is missing or cannot be shown throws Error, as the page does.
MailMessage MensagemDoCartao(const CartaoNet& cartao, const ConfiguracaoInternet& config,
                             const std::filesystem::path& pagina, const std::vector<std::string>& listaImagens);

// The checks before anything is written: the two placeholders (caption "Erro"), then any CR, LF
// or NUL in the name or the addresses, which could forge a header or a command and is refused
// with the sending's own failure message, then the sender's address and the recipient's (its
// address when the field reads "Nome <address>"): empty, the field's placeholder message; else an
// bare address (EnderecoValido), or MensagemEnderecoInvalido naming it. Without 'comDestinatario' (a list replaces the field, and
// each of its addresses is checked on its own) the recipient field is not looked at. Nothing when
// the card may go.
std::optional<Aviso> ConfereCampos(const CartaoNet& cartao, bool comDestinatario = true);

// What every sending does with the card before connecting, single or to a list, editor or
// lumiral-cli: the picture and the melody found by their stored names (LocalizaArquivos, so a
// picture added to the folder changes nothing), the page written to 'pagina', and the mail built
// (MensagemDoCartao). 'cartao' is left resolved: its positions and names are the ones mailed.
MailMessage PreparaEnvio(CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                         const std::vector<std::string>& listaMusicas, const ConfiguracaoInternet& config,
                         const std::filesystem::path& pagina);

// ---------------------------------------------------------------------------------------------
// One sending

// Connects, sends and disconnects, each step guarded on its own, with the message of the step
// that failed shown through 'mostra' (AvisoDaFalha). The flags are the editor's: a cancel sets them
// from inside the waits (envioFalhou true, conectado false), which suppresses the later steps. The
// server text is read at the connect step, so a malformed one fails there. Returns when the
// sending is over; the caller then closes its status window and, when envioFalhou is still false,
// shows AvisoEnviado().
// Once the server has taken the message the card is sent: a leave-taking that fails afterwards
// (QUIT refused, unanswered or cut off, or cancelled) leaves envioFalhou false. There is no leave
// to take from a connection that a failure has already closed.
// 'motivo', when given, hears the technical reason of the first failure, after its message
// (never empty, never a secret).
void ExecutaEnvio(SmtpClient& smtp, const ConfiguracaoEnvio& config, bool& envioFalhou, bool& conectado,
                  const std::function<void(const Aviso&)>& mostra,
                  const std::function<void(const std::string&)>& motivo = {});

Aviso AvisoEnviado();

// The message of a failure of the connect step (conectando) or of the send step: the step's own
// text, unless the failure is one that the user can act on (a refused password, a certificate
// that cannot be verified, no encryption, a temporary refusal, an address outside ASCII that the
// server does not take, a card too large for the server, a recipient that the server refused,
// with its own words), or a mail whose fate is unknown (MensagemTalvezEnviado). 'servidor' is the
// server as configured.
Aviso AvisoDaFalha(const std::exception& falha, bool conectando, const std::string& servidor);

// The client's fixed settings for the cards (HELO identification, time-out, events).
void ConfiguraCliente(SmtpClient& smtp, const ConfiguracaoEnvio& config);
