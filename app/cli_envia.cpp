// lumiral-cli send: the sending of the internet editor, for a card file and a terminal. The same
// checks, page, client and mail as the button; the status steps go to stdout, the outcome with
// the same texts (failures to stderr, with the technical reason on one line after the message;
// a leave-taking that failed after the server took the card is only such a line, and the exit
// status is 0).

#include "app/cli_envia.h"
#include "contacts/arquivocontatos.h"

#include "internet/cartaonet.h"
#include "internet/configuracao.h"
#include "internet/envio.h"
#include "internet/enviovarios.h"
#include "internet/listas.h"
#include "internet/paginacartao.h"
#include "internet/paginacompleta.h"
#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/mail/smtp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// What the terminal shows of a text that may come from a file or a server: every control
// character (C0, DEL, C1, and the Unicode line and paragraph separators) as "\xNN" or "\u{NNNN}",
// and the backslash doubled, so that one line printed is one line read and no text can move the
// cursor or forge another recipient's line.
QString Visivel(const QString& texto)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u{%1}").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void imprime(FILE* saida, const QString& texto)
{
    std::fprintf(saida, "%s\n", Visivel(texto).toUtf8().constData());
    std::fflush(saida);
}

// A technical reason, indented in brackets, on stderr.
void imprimeMotivo(const QString& motivo)
{
    imprime(stderr, QStringLiteral("  (") + motivo + u')');
}

// The password of a login, from the environment.
void SenhaDoAmbiente(SmtpClient& smtp, const ConfiguracaoEnvio& envio)
{
    if (envio.usuario.empty())
        return;
    const char* senha = std::getenv(VariavelSenha);
    if (!senha || !*senha)
        throw Error(std::string("The mail server needs a password: put it in the environment variable ") +
                    VariavelSenha);
    smtp.password = senha;
}

inline constexpr const char* MensagemLivroSemEmail =
    "Nenhum contato do arquivo %1 tem endereço de e-mail: o cartão não foi enviado a ninguém.";

} // namespace

int EnviaCartaoParaLista(const std::filesystem::path& arquivo, const std::vector<Destinatario>& destinatarios,
                         const std::vector<std::string>& servidorArgumento, bool reenviarTalvez)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(arquivo).string()));
    if (destinatarios.empty())
        return 2;
    CartaoNet cartao = LeCartaoNet(arquivo);
    // The card's own recipient field does not count: the list replaces it.
    if (const std::optional<Aviso> aviso = ConfereCampos(cartao, false)) {
        imprime(stderr, aviso->texto);
        return 1;
    }
    const ConfiguracaoInternet internet = LeConfiguracaoInternet();
    const ConfiguracaoEnvio envio =
        LeConfiguracaoEnvio(ArquivoConfiguracao(), ServidorDoEnvio(internet, servidorArgumento));
    SmtpClient smtp;
    ConfiguraCliente(smtp, envio);
    SenhaDoAmbiente(smtp, envio);

    const MailMessage modelo = PreparaEnvio(cartao, ListaImagens(), ListaMusicas(), internet, ArquivoPaginaCartao());
    RegistroEnvios registro(ArquivoRegistroEnvios(arquivo), IdentidadeCartao(cartao), {IdentidadePorPosicoes(cartao)});

    // One line on stdout per recipient, in the list's order; the technical reason on stderr.
    auto linha = [](const ResultadoEnvio& r) {
        QString texto = r.destinatario.email.trimmed() + QStringLiteral(": ");
        switch (r.situacao) {
        case SituacaoEnvio::Enviado: texto += QString::fromUtf8(MensagemCartaoEnviado); break;
        case SituacaoEnvio::JaRecebido: texto += QStringLiteral("já recebeu este cartão; não foi enviado de novo."); break;
        case SituacaoEnvio::TalvezEnviado: texto += QStringLiteral("talvez enviado: ") + r.mensagem; break;
        case SituacaoEnvio::Falhou:
        case SituacaoEnvio::NaoTentado: texto += r.mensagem; break;
        }
        imprime(stdout, texto);
        if (!r.motivo.empty())
            imprimeMotivo(r.destinatario.email + QStringLiteral(": ") + QString::fromStdString(r.motivo));
    };
    std::size_t impressos = 0;
    AcompanhamentoEnvio acompanha;
    acompanha.reenviarTalvez = reenviarTalvez;
    acompanha.concluido = [&](const ResultadoEnvio& r) {
        linha(r);
        ++impressos;
    };
    const ResumoEnvio resumo = EnviaParaDestinatarios(smtp, envio, modelo, destinatarios, &registro, acompanha);
    try {
        registro.compacta();   // the list is done: one line per address
    } catch (const std::exception& e) {
        imprimeMotivo(QString::fromStdString(e.what()));   // the journal as it is reads the same
    }
    // The recipients that the sending did not reach (a failed connect, a cancel) get theirs too.
    for (std::size_t i = impressos; i < resumo.resultados.size(); ++i)
        linha(resumo.resultados[i]);
    if (!resumo.talvez().empty())
        imprime(stderr, QStringLiteral("Para reenviar aos \"talvez enviado\" (como a mesma mensagem), use --resend-maybe."));
    return resumo.pendentes().empty() && resumo.talvez().empty() ? 0 : 1;
}

namespace {

// "--to" names an address book when it names a file that is there (a .vcf, .vcard, .csv, or any
// other name: the book's reader tells the kinds apart by their contents).
bool EhArquivoDeContatos(const std::string& valor)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(valor, ec);
}

} // namespace

int ComandoEnvia(const std::vector<std::string>& args)
{
    std::string arquivo;
    std::vector<std::string> servidorArgumento;
    std::vector<Destinatario> destinatarios;
    std::vector<std::string> livrosSemEmail;   // address books in which no contact has an e-mail
    bool comLista = false;
    bool reenviarTalvez = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--server" && i + 1 < args.size())
            servidorArgumento.push_back(args[++i]);
        else if (args[i] == "--resend-maybe")
            reenviarTalvez = true;
        else if (args[i] == "--to" && i + 1 < args.size()) {
            comLista = true;
            const std::string& valor = args[++i];
            if (EhArquivoDeContatos(valor)) {
                // An address book (vCard, or a table with a header line): each contact with an e-mail.
                const LeituraContatos leitura = LeArquivoContatos(valor);
                const QString nomeLivro = QString::fromStdString(valor);
                for (const QString& problema : leitura.problemas)
                    imprime(stderr, nomeLivro + QStringLiteral(": ") + problema);
                const std::size_t antes = destinatarios.size();
                for (const Contato& contato : leitura.contatos) {
                    if (contato.emailPrincipal().isEmpty())
                        imprime(stderr, nomeLivro + QStringLiteral(": ") + contato.nomeMostrado() +
                                            QStringLiteral(" não tem endereço de e-mail; ficou de fora."));
                    else
                        destinatarios.push_back({contato.nomeMostrado(), contato.emailPrincipal()});
                }
                if (destinatarios.size() == antes)
                    livrosSemEmail.push_back(valor);
            } else {
                destinatarios.push_back(DestinatarioDoTexto(QString::fromStdString(valor)));
            }
        } else if (arquivo.empty() && args[i].rfind("--", 0) != 0)
            arquivo = args[i];
        else
            return 2;
    }
    if (arquivo.empty())
        return 2;
    if (comLista && destinatarios.empty() && !livrosSemEmail.empty()) {
        for (const std::string& livro : livrosSemEmail)
            imprime(stderr, QString::fromUtf8(MensagemLivroSemEmail)
                                .arg(QString::fromStdString(std::filesystem::absolute(livro).string())));
        return 1;
    }
    if (comLista)
        return EnviaCartaoParaLista(arquivo, destinatarios, servidorArgumento, reenviarTalvez);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(arquivo).string()));

    CartaoNet cartao = LeCartaoNet(arquivo);
    if (const std::optional<Aviso> aviso = ConfereCampos(cartao)) {
        imprime(stderr, aviso->texto);
        return 1;
    }
    const ConfiguracaoInternet internet = LeConfiguracaoInternet();
    const ConfiguracaoEnvio envio =
        LeConfiguracaoEnvio(ArquivoConfiguracao(), ServidorDoEnvio(internet, servidorArgumento));

    SmtpClient smtp;
    ConfiguraCliente(smtp, envio);
    SenhaDoAmbiente(smtp, envio);

    smtp.postMessage = PreparaEnvio(cartao, ListaImagens(), ListaMusicas(), internet, ArquivoPaginaCartao());
    imprime(stdout, QString::fromUtf8(StatusConectando));
    smtp.onConnect = [] { imprime(stdout, QString::fromUtf8(StatusConectado)); };
    smtp.onSendStart = [] { imprime(stdout, QString::fromUtf8(StatusEnviando)); };

    bool envioFalhou = false;
    bool conectado = false;
    ExecutaEnvio(
        smtp, envio, envioFalhou, conectado, [](const Aviso& aviso) { imprime(stderr, aviso.texto); },
        [](const std::string& motivo) { imprimeMotivo(QString::fromStdString(motivo)); });
    if (envioFalhou)
        return 1;
    imprime(stdout, AvisoEnviado().texto);
    return 0;
}
