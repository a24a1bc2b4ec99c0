// lumiral-cli send: the sending of the internet editor, for a card file and a terminal. The same
// checks, page, client and mail as the button; the status steps go to stdout, the outcome with
// the same texts (failures to stderr, with the technical reason on one line after the message;
// a leave-taking that failed after the server took the card is only such a line, and the exit
// status is 0).

#include "app/cli_envia.h"

#include "internet/cartaonet.h"
#include "internet/configuracao.h"
#include "internet/envio.h"
#include "internet/listas.h"
#include "internet/paginacartao.h"
#include "internet/paginacompleta.h"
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

} // namespace

int ComandoEnvia(const std::vector<std::string>& args)
{
    std::string arquivo;
    std::vector<std::string> servidorArgumento;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--server" && i + 1 < args.size())
            servidorArgumento.push_back(args[++i]);
        else if (arquivo.empty() && args[i].rfind("--", 0) != 0)
            arquivo = args[i];
        else
            return 2;
    }
    if (arquivo.empty())
        return 2;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(arquivo).string()));

    const CartaoNet cartao = LeCartaoNet(arquivo);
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
    GravaPaginaCartao(pagina, PaginaParaEnvio(cartao, ListaImagens(), ListaMusicas(), internet));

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
