/*
 * Takes one card from its settings and fields to a finished SMTP sending. LeConfiguracaoEnvio
 * gives the checked ConfiguracaoEnvio that the later steps read, ConfereCampos vets the fields,
 * PreparaEnvio writes the page and builds the mail, and ExecutaEnvio connects, sends and
 * disconnects. ObtemSenha belongs before the connect and ConcluiSenha after it, since the keyring
 * changes only on the server's verdict. Card text arrives as Windows-1252 and is turned into UTF-8
 * on its way into the mail. A bad setting or picture throws Error, while a failed connection or
 * sending is shown as an Aviso.
 */
#include "internet/envio.h"
#include "platform/base/wipe.h"

#include "internet/cartaoemail.h"
#include "internet/destinatarios.h"
#include "internet/listas.h"
#include "internet/paginacartao.h"
#include "internet/paginacompleta.h"
#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/storage/inifile.h"

#include <QImageReader>
#include <QLocale>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

std::string utf8(const std::string& cp1252) { return fromCp1252(cp1252).toStdString(); }

std::string minusculas(std::string texto)
{
    // Only A to Z change, whatever the locale: "StartTLS" becomes "starttls", and accented
    // Windows-1252 bytes stay as they are.
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return texto;
}

// Never returns, so the callers can use a value right after the check without an else. The
// absolute path tells the user which file to edit, whatever the working directory was.
[[noreturn]] void chaveInvalida(const IniFile& ini, const char* chave, const std::string& problema)
{
    throw Error("A configuração " + std::string(chave) + " em " + std::filesystem::absolute(ini.fileName()).string() +
                " não é válida: " + problema);
}

bool temControle(const std::string& texto)
{
    // The unsigned parameter matters: where char is signed, an accented byte such as 0xE7 would be
    // negative and count as below 0x20. A tab counts as a control character too.
    return std::any_of(texto.begin(), texto.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

} // namespace

ConfiguracaoEnvio LeConfiguracaoEnvio(const std::filesystem::path& arquivo, const std::string& servidor)
{
    ConfiguracaoEnvio config;
    config.servidor = servidor;
    const IniFile ini(arquivo);
    const char* secao = SecaoConfiguracaoEnvio;
    // An absent key keeps the default, while a key that is present but empty matches none of the
    // three words and is refused.
    if (ini.valueExists(secao, "Seguranca")) {
        const std::string valor = minusculas(ini.readString(secao, "Seguranca", ""));
        if (valor == "nenhuma")
            config.seguranca = SmtpSecurity::None;
        else if (valor == "starttls")
            config.seguranca = SmtpSecurity::StartTls;
        else if (valor == "tls")
            config.seguranca = SmtpSecurity::Tls;
        else
            chaveInvalida(ini, "Seguranca", "precisa ser nenhuma, starttls ou tls");
    }
    // Must come after Seguranca, because the encryption check below reads config.seguranca. With
    // Seguranca absent that is still None, so a Usuario on its own is refused. An empty Usuario
    // passes and means no login.
    if (ini.valueExists(secao, "Usuario")) {
        config.usuario = ini.readString(secao, "Usuario", "");
        if (temControle(config.usuario))
            chaveInvalida(ini, "Usuario", "não pode conter caracteres de controle");
        if (!config.usuario.empty() && config.seguranca == SmtpSecurity::None)
            chaveInvalida(ini, "Usuario",
                          "entrar com usuário e senha pede Seguranca=starttls ou Seguranca=tls, para que a "
                          "senha nunca passe aberta pela rede");
        config.usuario = utf8(config.usuario);
    }
    if (ini.valueExists(secao, "Autoridades")) {
        config.autoridades = ini.readString(secao, "Autoridades", "");
        // Unlike Usuario, an empty value is an error here: to use only the system's authorities,
        // the key has to be left out.
        if (config.autoridades.empty() || temControle(config.autoridades))
            chaveInvalida(ini, "Autoridades", "precisa indicar um arquivo PEM de certificados");
        config.autoridades = utf8(config.autoridades);
    }
    if (ini.valueExists(secao, "MensagensPorConexao")) {
        const std::string valor = ini.readString(secao, "MensagensPorConexao", "");
        int n = 0;
        const auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), n);
        // from_chars stops at the first character it can't use, so "10x" gives 10 without an error
        // and only the comparison of 'fim' with the end catches it. A number too large for int
        // sets 'erro'. Zero is refused, although 0 means "no limit" in the struct: that is asked
        // for by leaving the key out.
        if (erro != std::errc() || fim != valor.data() + valor.size() || n < 1)
            chaveInvalida(ini, "MensagensPorConexao", "precisa ser um número inteiro a partir de 1");
        config.mensagensPorConexao = n;
    }
    if (ini.valueExists(secao, "PausaEntreMensagens")) {
        std::string valor = ini.readString(secao, "PausaEntreMensagens", "");
        // from_chars reads only a decimal point, whatever the locale, so the Brazilian comma is
        // turned into one first.
        std::replace(valor.begin(), valor.end(), ',', '.');
        double segundos = -1;
        const auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), segundos);
        // The range is written as a negated "inside" test so that "nan", which from_chars accepts,
        // is refused as well: each comparison with it is false. "1,5,2" stops at the second point
        // and fails on 'fim'.
        if (erro != std::errc() || fim != valor.data() + valor.size() || !(segundos >= 0 && segundos <= 3600))
            chaveInvalida(ini, "PausaEntreMensagens", "precisa ser um número de segundos de 0 a 3600, como 1,5");
        // Rounded to the nearest millisecond: "1,5" gives 1500 and "0,0006" gives 1. The limit of
        // 3600 seconds gives 3600000, well within int.
        config.pausaEntreMensagens = static_cast<int>(std::lround(segundos * 1000));
    }
    return config;
}

std::uint16_t PortaPadrao(SmtpSecurity seguranca)
{
    // Without a default label, a compiler with that warning enabled points out a new SmtpSecurity
    // value that has no port here.
    switch (seguranca) {
    case SmtpSecurity::StartTls: return 587;
    case SmtpSecurity::Tls: return 465;
    case SmtpSecurity::None: break;
    }
    return 25;
}

std::string ServidorDoEnvio(const ConfiguracaoInternet& config, const std::vector<std::string>& argumentos)
{
    // Only the presence of the first argument counts: an empty one still replaces the setting.
    return argumentos.empty() ? config.servidorSmtp : argumentos.front();
}

std::optional<MailLogin> LoginDoEnvio(const ConfiguracaoEnvio& config)
{
    if (config.usuario.empty())
        return std::nullopt;
    try {
        // Parsed with the same default port as in ExecutaEnvio, so the password is filed under the
        // port really used: with starttls, a server given without a port goes under 587. Changing
        // the default in one place only would break that match.
        const SmtpServer servidor = parseSmtpServer(config.servidor, PortaPadrao(config.seguranca));
        return MailLogin{servidor.host, servidor.port, config.usuario};
    } catch (const Error&) {
        // Swallowed here because ExecutaEnvio parses the same text again and reports the failure
        // to the user.
        return std::nullopt;
    }
}

PasswordRequest PedidoDeSenha(const ConfiguracaoEnvio& config, bool podeLembrar)
{
    PasswordRequest pedido;
    pedido.title = u(TituloSenha);
    // Both values go in with one arg call, so a "%2" inside the user name is not taken for the
    // server's place.
    pedido.prompt = QStringLiteral("Senha de %1 no servidor %2:")
                        .arg(QString::fromStdString(config.usuario), QString::fromStdString(config.servidor));
    pedido.rememberText = u(TextoLembrarSenha);
    pedido.rememberAllowed = podeLembrar;
    pedido.rememberUnavailable = u(TextoSemChaveiro);
    return pedido;
}

std::optional<SenhaDoEnvio> ObtemSenha(const ConfiguracaoEnvio& config, Keyring& chaveiro,
                                       const std::function<std::optional<PasswordAnswer>(bool podeLembrar)>& pergunta)
{
    const std::optional<MailLogin> login = LoginDoEnvio(config);
    // Without a login there is no key to file a password under, so the keyring isn't even asked
    // whether it is available.
    const bool podeLembrar = login && chaveiro.available();
    if (podeLembrar) {
        if (std::optional<std::string> guardada = chaveiro.lookup(*login)) {
            SenhaDoEnvio senha;
            senha.resposta.password = *guardada;
            senha.doChaveiro = true;
            // The password was copied into 'senha', so this second copy is cleared before it goes
            // out of scope. The copy that is returned is the caller's to wipe.
            wipeSecret(*guardada);
            return senha;
        }
    }
    std::optional<PasswordAnswer> resposta = pergunta(podeLembrar);
    if (!resposta)
        return std::nullopt;
    SenhaDoEnvio senha;
    senha.resposta = std::move(*resposta);
    // A tick counts only when the keyring could take the password. ConcluiSenha relies on this and
    // doesn't ask for availability again.
    senha.resposta.remember = senha.resposta.remember && podeLembrar;
    return senha;
}

void ConcluiSenha(const ConfiguracaoEnvio& config, Keyring& chaveiro, const SenhaDoEnvio& senha, SmtpLogin resultado)
{
    const std::optional<MailLogin> login = LoginDoEnvio(config);
    if (!login)
        return;
    // 'doChaveiro' splits the cases: a remembered password can only be removed and a typed one
    // only stored. A typed password that was refused changes nothing, and a remembered one that
    // was accepted is already in place.
    if (senha.doChaveiro && resultado == SmtpLogin::Refused)
        chaveiro.remove(*login);
    else if (!senha.doChaveiro && senha.resposta.remember && resultado == SmtpLogin::Accepted)
        chaveiro.store(*login, senha.resposta.password);
}

std::vector<std::string> TextoEmail(const ConfiguracaoInternet& config)
{
    // The lines carry no line ends: MensagemDoCartao adds CRLF for the plain text and hands the
    // same list to HtmlEmailCartao, so both versions of the mail say the same.
    return {
        "Você recebeu um cartão de natal personalizado.",
        "",
        "Para visualizar o cartão, conecte-se à Internet e abra o arquivo que foi enviado com esta mensagem "
        "(um ícone no fim da mensagem).",
        "",
        "Para saber mais sobre nós, visite:",
        "Editora Vandrel",
        config.enderecoSite,
        "Quiralto",
        config.enderecoRevista,
        "",
        "Boas Festas!",
    };
}

MailMessage MensagemDoCartao(const CartaoNet& cartao, const ConfiguracaoInternet& config,
                             const std::filesystem::path& pagina, const std::vector<std::string>& listaImagens)
{
    // With three pictures, positions 0 to 2 pass and -1 or 3 throws. The sign is tested before the
    // cast to an unsigned type.
    if (cartao.imagem < 0 || static_cast<std::size_t>(cartao.imagem) >= listaImagens.size())
        throw Error("The card has no picture to show in the mail");
    const std::filesystem::path imagem = ArquivoImagem(listaImagens[static_cast<std::size_t>(cartao.imagem)]);
    const std::string tipo = TipoImagemCartao(imagem);
    QSize tamanho = QImageReader(QString::fromStdString(imagem.string())).size();
    // When the size can't be read, a 4:3 shape at the maximum width is assumed. The multiplication
    // has to come first, since 3 / 4 alone is 0 in integers.
    if (!tamanho.isValid())
        tamanho = QSize(LarguraMaximaEmail, LarguraMaximaEmail * 3 / 4);

    MailMessage m;
    // The attachment names the page by its path, so the file must already be written, as
    // PreparaEnvio does.
    m.attachments = {{pagina, "cartao.htm", TipoPaginaCartao}};
    m.fromName = utf8(cartao.nome);
    m.fromAddress = utf8(cartao.remetente);
    m.replyTo = utf8(cartao.remetente);
    m.toAddress = {utf8(cartao.destinatario)};
    m.subject = AssuntoCartao;
    m.localProgram = ProgramaCartao;
    for (const std::string& linha : TextoEmail(config))
        m.body += linha + "\r\n";
    m.body += "\r\n";
    for (const std::string& linha : TextoSimplesCartao(cartao))
        m.body += linha + "\r\n";
    // A new identifier for each mail built. The HTML and the inline picture below must get the
    // same one, or the HTML would point to a picture that the mail doesn't have.
    const std::string id = "cartao." + QUuid::createUuid().toString(QUuid::Id128).toStdString() + "@lumiral.localdomain";
    m.html = HtmlEmailCartao(cartao, id, tamanho, TextoEmail(config));
    m.inlines = {{imagem, tipo == "image/png" ? "cartao.png" : "cartao.jpg", tipo, id, ImagemDoArquivoSemMetadados(imagem)}};
    return m;
}

std::optional<Aviso> ConfereCampos(const CartaoNet& cartao, bool comDestinatario)
{
    if (fromCp1252(cartao.remetente) == u(PlaceholderRemetente))
        return Aviso{u(MensagemPreenchaRemetente), QStringLiteral("Erro"), MessageIcon::Error};
    if (comDestinatario && fromCp1252(cartao.destinatario) == u(PlaceholderDestinatario))
        return Aviso{u(MensagemPreenchaDestinatario), QStringLiteral("Erro"), MessageIcon::Error};
    // Tested on the fields as stored, before any trimming: trimmed() would drop a line break at
    // the end and hide it, while MensagemDoCartao puts the untrimmed field into the mail.
    if (hasLineBreakOrNul(cartao.nome) || hasLineBreakOrNul(cartao.remetente) ||
        (comDestinatario && hasLineBreakOrNul(cartao.destinatario)))
        return Aviso{u(MensagemCartaoNaoEnviado), QStringLiteral("Lumiral"), MessageIcon::Error};
    const QString remetente = fromCp1252(cartao.remetente).trimmed();
    if (remetente.isEmpty())
        return Aviso{u(MensagemPreenchaRemetente), QStringLiteral("Erro"), MessageIcon::Error};
    if (!EnderecoValido(remetente))
        return Aviso{u(MensagemEnderecoInvalido).arg(remetente), QStringLiteral("Lumiral"), MessageIcon::Error};
    if (!comDestinatario)
        return std::nullopt;
    const QString destinatario = DestinatarioDoTexto(fromCp1252(cartao.destinatario)).email;
    if (destinatario.isEmpty())
        return Aviso{u(MensagemPreenchaDestinatario), QStringLiteral("Erro"), MessageIcon::Error};
    if (!EnderecoValido(destinatario))
        return Aviso{u(MensagemEnderecoInvalido).arg(destinatario), QStringLiteral("Lumiral"), MessageIcon::Error};
    return std::nullopt;
}

MailMessage PreparaEnvio(CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                         const std::vector<std::string>& listaMusicas, const ConfiguracaoInternet& config,
                         const std::filesystem::path& pagina)
{
    // The order matters: this call corrects the positions in 'cartao', which the page and the mail
    // both read, and the page must be on disk before the mail attaches it.
    LocalizaArquivos(cartao, listaImagens, listaMusicas);
    GravaPaginaCartao(pagina, PaginaParaEnvio(cartao, listaImagens, listaMusicas, config));
    return MensagemDoCartao(cartao, config, pagina, listaImagens);
}

void ConfiguraCliente(SmtpClient& smtp, const ConfiguracaoEnvio& config)
{
    // Host and port are left to ExecutaEnvio, which reads them from the server text, and the
    // password to whoever obtained it.
    smtp.timeOut = TempoConexao;
    smtp.userId = IdentificacaoHelo;
    smtp.security = config.seguranca;
    smtp.authUser = config.usuario;
    smtp.extraCaFile = config.autoridades;
}

namespace {

// "24,3 MB", "512 KB": sizes as the user reads them.
QString tamanho(std::uint64_t octetos)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Decimal units. Kilobytes are rounded up, so a single byte shows as "1 KB" and 512000 as "512
    // KB"; 24300000 goes on to the line below and gives "24,3 MB".
    if (octetos < 1000000)
        return QStringLiteral("%1 KB").arg((octetos + 999) / 1000);
    return QStringLiteral("%1 MB").arg(brasil.toString(static_cast<double>(octetos) / 1e6, 'f', 1));
}

} // namespace

Aviso AvisoDaFalha(const std::exception& falha, bool conectando, const std::string& servidor)
{
    const QString nome = QString::fromStdString(servidor);
    auto erro = [](const QString& texto) { return Aviso{texto, QStringLiteral("Lumiral"), MessageIcon::Error}; };
    const auto* smtp = dynamic_cast<const SmtpError*>(&falha);
    // Tested before the kind of failure, because a text such as the one for a temporary refusal
    // invites the user to send again and could deliver the card twice.
    if (smtp && smtp->maybeDelivered)
        return erro(u(MensagemTalvezEnviado).arg(nome));
    // An exception that isn't an SmtpError, such as a malformed server text, counts as Failed. The
    // cases that read smtp->address or smtp->size are therefore reached only with a valid pointer.
    switch (smtp ? smtp->fault() : SmtpFault::Failed) {
    case SmtpFault::LoginRefused: return erro(u(MensagemSenhaRecusada).arg(nome));
    case SmtpFault::Certificate: return erro(u(MensagemCertificadoInvalido).arg(nome));
    case SmtpFault::NoEncryption: return erro(u(MensagemSemCriptografia).arg(nome));
    case SmtpFault::Temporary: return erro(u(MensagemRecusaTemporaria).arg(nome));
    case SmtpFault::AddressNotAscii:
        return erro(u(MensagemEnderecoAcentuado).arg(nome, QString::fromStdString(smtp->address)));
    case SmtpFault::TooLarge:
        return erro(u(MensagemGrandeDemais).arg(nome, tamanho(smtp->size), tamanho(smtp->limit)));
    case SmtpFault::RecipientRefused:
        return erro(u(MensagemDestinatarioRecusado)
                        .arg(nome, QString::fromStdString(smtp->address), QString::fromStdString(smtp->serverText)));
    case SmtpFault::Failed:
    case SmtpFault::Cancelled: break;
    }
    return erro(u(conectando ? MensagemServidorNaoLocalizado : MensagemCartaoNaoEnviado));
}

void ExecutaEnvio(SmtpClient& smtp, const ConfiguracaoEnvio& config, bool& envioFalhou, bool& conectado,
                  const std::function<void(const Aviso&)>& mostra, const std::function<void(const std::string&)>& motivo)
{
    // Lets only the first failure through to 'motivo', so that a later failed disconnect can't add
    // a second reason.
    bool contado = false;
    auto conta = [&](const std::exception& e) {
        if (!motivo || contado)
            return;
        contado = true;
        const std::string texto = e.what();
        motivo(texto.empty() ? "no further detail" : texto);
    };
    envioFalhou = false;
    conectado = false;
    try {
        const SmtpServer servidor = parseSmtpServer(config.servidor, PortaPadrao(config.seguranca));
        smtp.host = servidor.host;
        smtp.port = servidor.port;
        smtp.connect();
        conectado = true;
    } catch (const std::exception& e) {
        envioFalhou = true;
        mostra(AvisoDaFalha(e, true, config.servidor));
        conta(e);
    }
    // Runs whether or not the connect succeeded, so the client doesn't hold the password during
    // the sending. Another connect with a login needs it set again.
    smtp.clearPassword();
    bool aceito = false;
    // The flag is read again here because a cancel may have set it during the connect without an
    // exception.
    if (!envioFalhou) {
        try {
            smtp.sendMail();
            aceito = true;
        } catch (const std::exception& e) {
            envioFalhou = true;
            mostra(AvisoDaFalha(e, false, config.servidor));
            conta(e);
        }
    }
    // A failed sending may have closed the connection already, and then there is nobody to say
    // goodbye to.
    if (conectado && !smtp.connected())
        conectado = false;
    if (conectado) {
        try {
            smtp.disconnect();
            conectado = false;
        } catch (const std::exception& e) {
            // This failure goes to 'motivo' only: no message is shown, since a sending that failed
            // has had its own.
            envioFalhou = true;
            conta(e);
        }
    }
    // Overrides a failed disconnect as well as a cancel that came during it: the server already
    // has the card, and reporting a failure would invite a second sending.
    if (aceito)
        envioFalhou = false;
}

Aviso AvisoEnviado()
{
    return {u(MensagemCartaoEnviado), QStringLiteral("Lumiral"), MessageIcon::Information};
}
