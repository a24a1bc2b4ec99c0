// The mail of a card: composing it, and a whole sending (connect, send, disconnect) to the tests'
// own SMTP server on 127.0.0.1, started here with /usr/bin/python3.
#include "common/uteis.h"
#include "internet/envio.h"
#include "internet/enviovarios.h"
#include "internet/listas.h"
#include "internet/paginacartao.h"
#include "platform/mail/mailmessage.h"
#include "platform/mail/smtp.h"
#include "tests/bench/bench_support.h"

#include <QProcess>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// A card with a text of the size the editor allows, and its page written to a temporary file.
struct Carta {
    Carta()
    {
        // Thirty lines of 32 letters make 960 characters of text.
        cartao.texto.assign(30, std::string(32, 'x'));
        // The escapes are single Latin-1 bytes (ã is E3, ç is E7), so the name is not plain ASCII
        // and its bytes do not depend on how this source is encoded.
        cartao.nome = "Jo\xe3o da Concei\xe7\xe3o";
        cartao.remetente = "joao@example.com";
        cartao.destinatario = "maria@example.com";
        cartao.musica = 1;
        GravaPaginaCartao(pagina, PaginaDoCartao(cartao, {"Arvore Iluminada"}, {"Nenhuma", "Adeste Fideles"},
                                                 PadraoConfiguracaoInternet().enderecoSite));
    }
    // The path is the same for every Carta, so only one may live at a time: the first to go would
    // delete the other's page. This body runs before the members are destroyed, while the program
    // folder is still the switched one.
    ~Carta() { std::filesystem::remove(pagina); }
    PastaDoPrograma pasta{LUMIRAL_ASSETS};   // first: made before the page, restored after
    CartaoNet cartao;
    std::filesystem::path pagina = std::filesystem::temp_directory_path() / "lumiral-bench-cartao.htm";
};

void BM_ComposicaoDoEmail(benchmark::State& state)
{
    garanteAplicacao();
    Carta carta;
    // Built once outside the loop, so the time covers only composeMessage and dotStuff.
    const MailMessage mensagem = MensagemDoCartao(carta.cartao, PadraoConfiguracaoInternet(), carta.pagina, ListaImagens());
    for (auto _ : state)
        benchmark::DoNotOptimize(dotStuff(composeMessage(mensagem)));
}
BENCHMARK(BM_ComposicaoDoEmail)->Unit(benchmark::kMicrosecond);

void BM_EnvioAoServidorLocal(benchmark::State& state)
{
    garanteAplicacao();
    Carta carta;
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "lumiral-bench-smtp.log";
    QProcess servidor;
    servidor.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(LUMIRAL_SOURCE_DIR "/tests/integration/smtp_falso.py"), QStringLiteral("ok"),
                    QString::fromStdString(log.string())});
    // The server's first output is its port, so the wait for output must come before readLine,
    // which would otherwise find nothing and give port 0.
    if (!servidor.waitForStarted(10000) || !servidor.waitForReadyRead(10000)) {
        state.SkipWithError("the local SMTP server did not start");
        return;
    }
    SmtpClient smtp;
    ConfiguraCliente(smtp, ConfiguracaoEnvio{});
    // Set after ConfiguraCliente, so that the local address replaces whatever host and port the
    // default settings gave.
    smtp.host = "127.0.0.1";
    smtp.port = static_cast<std::uint16_t>(servidor.readLine().trimmed().toUInt());
    smtp.postMessage = MensagemDoCartao(carta.cartao, PadraoConfiguracaoInternet(), carta.pagina, ListaImagens());
    for (auto _ : state) {
        // Each iteration opens and closes its own connection, so the handshake is part of the
        // time.
        smtp.connect();
        smtp.sendMail();
        smtp.disconnect();
    }
    // Gives the server end of file on its standard input, then up to 3 seconds to exit before the
    // log is removed.
    servidor.closeWriteChannel();
    servidor.waitForFinished(3000);
    std::filesystem::remove(log);
}
BENCHMARK(BM_EnvioAoServidorLocal)->Unit(benchmark::kMillisecond);

// One card to a list of 50 through aiosmtpd on 127.0.0.1 (tests/integration/smtp_lista.py), all
// in one connection; the counter "mensagens" is the mails per second.
void BM_EnvioParaLista(benchmark::State& state)
{
    garanteAplicacao();
    Carta carta;
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "lumiral-bench-lista.log";
    QProcess servidor;
    servidor.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(LUMIRAL_SOURCE_DIR "/tests/integration/smtp_lista.py"),
                    QString::fromStdString(log.string())});
    if (!servidor.waitForStarted(10000) || !servidor.waitForReadyRead(15000)) {
        state.SkipWithError("the local SMTP server did not start");
        return;
    }
    ConfiguracaoEnvio config;
    config.servidor = "127.0.0.1:" + servidor.readLine().trimmed().toStdString();
    SmtpClient smtp;
    ConfiguraCliente(smtp, config);
    const MailMessage modelo = MensagemDoCartao(carta.cartao, PadraoConfiguracaoInternet(), carta.pagina, ListaImagens());
    std::vector<Destinatario> lista;
    for (int i = 0; i < 50; ++i)
        lista.push_back({QStringLiteral("Pessoa %1").arg(i), QStringLiteral("p%1@example.com").arg(i)});
    std::int64_t enviados = 0;
    for (auto _ : state) {
        const ResumoEnvio r = EnviaParaDestinatarios(smtp, config, modelo, lista, nullptr);
        // A short count marks the run as failed; break rather than return, so that the server is
        // still closed and the log removed below.
        if (r.enviados() != 50) {
            state.SkipWithError("not every mail went");
            break;
        }
        enviados += r.enviados();
    }
    // The total over all iterations divided by the elapsed time: 4 iterations send 200 mails,
    // which in 2 seconds gives 100.
    state.counters["mensagens"] = benchmark::Counter(static_cast<double>(enviados), benchmark::Counter::kIsRate);
    servidor.closeWriteChannel();
    servidor.waitForFinished(5000);
    std::filesystem::remove(log);
}
// Wall time, because the server works in another process, whose time this thread's CPU clock
// leaves out; the rate is divided by it too.
BENCHMARK(BM_EnvioParaLista)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
