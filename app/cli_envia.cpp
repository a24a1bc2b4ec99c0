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

void imprime(FILE* saida, const QString& texto)
{
    std::fprintf(saida, "%s\n", texto.toUtf8().constData());
    std::fflush(saida);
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

} // namespace

int EnviaCartaoParaLista(const std::filesystem::path& arquivo, const std::vector<Destinatario>& destinatarios,
                         const std::vector<std::string>& servidorArgumento)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(arquivo).string()));
    if (destinatarios.empty())
        return 2;
    CartaoNet cartao = LeCartaoNet(arquivo);
    // The card's own recipient field does not count: the list replaces it.
    cartao.destinatario = toCp1252(destinatarios.front().email);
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

    const std::vector<std::string> imagens = ListaImagens();
    const std::filesystem::path pagina = ArquivoPaginaCartao();
    GravaPaginaCartao(pagina, PaginaParaEnvio(cartao, imagens, ListaMusicas(), internet));
    const MailMessage modelo = MensagemDoCartao(cartao, internet, pagina, imagens);
    RegistroEnvios registro(ArquivoRegistroEnvios(arquivo), IdentidadeCartao(cartao));

    // One line on stdout per recipient, in the list's order; the technical reason on stderr.
    auto linha = [](const ResultadoEnvio& r) {
        QString texto = r.destinatario.email.trimmed() + QStringLiteral(": ");
        switch (r.situacao) {
        case SituacaoEnvio::Enviado: texto += QString::fromUtf8(MensagemCartaoEnviado); break;
        case SituacaoEnvio::JaRecebido: texto += QStringLiteral("já recebeu este cartão; não foi enviado de novo."); break;
        case SituacaoEnvio::Falhou:
        case SituacaoEnvio::NaoTentado: texto += r.mensagem; break;
        }
        imprime(stdout, texto);
        if (!r.motivo.empty())
            std::fprintf(stderr, "  (%s: %s)\n", r.destinatario.email.toUtf8().constData(), r.motivo.c_str());
    };
    std::size_t impressos = 0;
    AcompanhamentoEnvio acompanha;
    acompanha.concluido = [&](const ResultadoEnvio& r) {
        linha(r);
        ++impressos;
    };
    const ResumoEnvio resumo = EnviaParaDestinatarios(smtp, envio, modelo, destinatarios, &registro, acompanha);
    // The recipients that the sending did not reach (a failed connect, a cancel) get theirs too.
    for (std::size_t i = impressos; i < resumo.resultados.size(); ++i)
        linha(resumo.resultados[i]);
    return resumo.pendentes().empty() ? 0 : 1;
}

namespace {

// "--to" names an address book when it names a .vcf or .csv file that is there.
bool EhArquivoDeContatos(const std::string& valor)
{
    const QString nome = QString::fromStdString(valor).toLower();
    std::error_code ec;
    return (nome.endsWith(QStringLiteral(".vcf")) || nome.endsWith(QStringLiteral(".csv"))) &&
           std::filesystem::is_regular_file(valor, ec);
}

} // namespace

int ComandoEnvia(const std::vector<std::string>& args)
{
    std::string arquivo;
    std::vector<std::string> servidorArgumento;
    std::vector<Destinatario> destinatarios;
    bool comLista = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--server" && i + 1 < args.size())
            servidorArgumento.push_back(args[++i]);
        else if (args[i] == "--to" && i + 1 < args.size()) {
            comLista = true;
            const std::string& valor = args[++i];
            if (EhArquivoDeContatos(valor)) {
                // An address book (vCard, or a table with a header line): each contact with an e-mail.
                const LeituraContatos leitura = LeArquivoContatos(valor);
                for (const QString& problema : leitura.problemas)
                    imprime(stderr, QString::fromStdString(valor) + QStringLiteral(": ") + problema);
                for (const Contato& contato : leitura.contatos) {
                    if (contato.emailPrincipal().isEmpty())
                        imprime(stderr, QString::fromStdString(valor) + QStringLiteral(": ") + contato.nomeMostrado() +
                                            QStringLiteral(" has no e-mail address: skipped"));
                    else
                        destinatarios.push_back({contato.nomeMostrado(), contato.emailPrincipal()});
                }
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
    if (comLista)
        return EnviaCartaoParaLista(arquivo, destinatarios, servidorArgumento);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(arquivo).string()));

    const std::vector<std::string> imagens = ListaImagens();
    const std::vector<std::string> musicas = ListaMusicas();
    CartaoNet cartao = LeCartaoNet(arquivo);
    LocalizaArquivos(cartao, imagens, musicas);
    if (const std::optional<Aviso> aviso = ConfereCampos(cartao)) {
        imprime(stderr, aviso->texto);
        return 1;
    }
    const ConfiguracaoInternet internet = LeConfiguracaoInternet();
    const ConfiguracaoEnvio envio =
        LeConfiguracaoEnvio(ArquivoConfiguracao(), ServidorDoEnvio(internet, servidorArgumento));

    SmtpClient smtp;
    ConfiguraCliente(smtp, envio);
    if (!envio.usuario.empty()) {
        const char* senha = std::getenv(VariavelSenha);
        if (!senha || !*senha)
            throw Error(std::string("The mail server needs a password: put it in the environment variable ") +
                        VariavelSenha);
        smtp.password = senha;
    }

    const std::filesystem::path pagina = ArquivoPaginaCartao();
    GravaPaginaCartao(pagina, PaginaParaEnvio(cartao, imagens, musicas, internet));

    imprime(stdout, QString::fromUtf8(StatusConectando));
    smtp.postMessage = MensagemDoCartao(cartao, internet, pagina, ListaImagens());
    smtp.onConnect = [] { imprime(stdout, QString::fromUtf8(StatusConectado)); };
    smtp.onSendStart = [] { imprime(stdout, QString::fromUtf8(StatusEnviando)); };

    bool envioFalhou = false;
    bool conectado = false;
    ExecutaEnvio(
        smtp, envio, envioFalhou, conectado, [](const Aviso& aviso) { imprime(stderr, aviso.texto); },
        [](const std::string& motivo) { std::fprintf(stderr, "  (%s)\n", motivo.c_str()); });
    if (envioFalhou)
        return 1;
    imprime(stdout, AvisoEnviado().texto);
    return 0;
}
