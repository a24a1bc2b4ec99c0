#include "common/uteis.h"
#include "internet/cnet.h"
#include "internet/envio.h"
#include "internet/listas.h"
#include "internet/paginacartao.h"
#include "internet/smtpstatus.h"
#include "platform/storage/files.h"
#include "platform/ui/passworddialog.h"
#include "platform/mail/smtp.h"
#include "tests/support/partesenvio.h"
#include "tests/support/chaveiromemoria.h"
#include "tests/support/smtpfalso.h"
#include "tests/support/smtptls.h"
#include "tests/support/testutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString NaoLocalizado = QString::fromUtf8(MensagemServidorNaoLocalizado);
const QString NaoEnviado = QString::fromUtf8(MensagemCartaoNaoEnviado);
const QString Enviado = QString::fromUtf8(MensagemCartaoEnviado);

// A program folder, an editor window, the status window and a client, as the program has them.
class Envio : public ::testing::Test, protected PartesDoEnvio {
protected:
    void SetUp() override
    {
        DefinePastaPrograma(pasta.path());
        ImagemArvore(pasta.path());
        smtp.replyTimeOut = 1500;
    }

    // Runs "Enviar o cartão" to its end.
    void envia(const std::string& servidor, ConfiguracaoEnvio envio = {})
    {
        envio.servidor = servidor;
        EnviaCartao(&editor, status, smtp, card, {"Arvore"}, {"Nenhuma"}, PadraoConfiguracaoInternet(), envio,
                    envioFalhou, conectado);
    }

    // The box texts, and what must hold after every sending.
    std::vector<QString> textos() const { return caixas.texts(); }
    void confereFim()
    {
        EXPECT_TRUE(editor.isEnabled());
        EXPECT_FALSE(status.isVisible());
        EXPECT_FALSE(smtp.connected());   // no connection is left open, whatever the flags say
    }

    TempDir pasta;
    MessageRecorder caixas;
};

TEST_F(Envio, StatusWindowLayout)
{
    TformStatus janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Enviando cartão"));
    EXPECT_EQ(janela.size(), QSize(266, 56));
    EXPECT_TRUE(janela.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(janela.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(janela.isModal());
    EXPECT_EQ(janela.labelStatus->geometry(), QRect(8, 8, 249, 13));
    EXPECT_EQ(janela.labelStatus->alignment(), Qt::AlignCenter);
    EXPECT_EQ(janela.Button1->geometry(), QRect(80, 27, 105, 25));
    EXPECT_EQ(janela.Button1->text(), QStringLiteral("Cancelar"));
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(Envio, ASendingThatWorksEndsWithTheOnlyMessageCartaoEnviadoAgainAndAgain)
{
    SmtpFalso servidor("ok");
    QStringList passos;   // the status text at the moments the client reports
    smtp.onConnect = nullptr;
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        caixas.messages.clear();
        QTimer espia;
        QObject::connect(&espia, &QTimer::timeout, [&] {
            if (status.isVisible() && (passos.isEmpty() || passos.back() != status.labelStatus->text()))
                passos << status.labelStatus->text();
        });
        espia.start(0);
        envia(servidor.endereco());
        ASSERT_EQ(caixas.messages.size(), 1u);
        EXPECT_EQ(caixas.messages[0].text, Enviado);
        EXPECT_EQ(caixas.messages[0].caption, QStringLiteral("Lumiral"));
        EXPECT_EQ(caixas.messages[0].icon, MessageIcon::Information);
        EXPECT_FALSE(envioFalhou);
        confereFim();
    }
    EXPECT_TRUE(passos.contains(QString::fromUtf8(StatusConectando)));
    EXPECT_TRUE(passos.contains(QString::fromUtf8(StatusEnviando)));
    // Exactly one recipient and one message each time.
    const std::string log = servidor.log();
    EXPECT_EQ(log, "HELO [127.0.0.1]\nMAIL FROM:<joao@example.com>\nRCPT TO:<maria@example.com>\nDATA\n<message>\nQUIT\n"
                   "HELO [127.0.0.1]\nMAIL FROM:<joao@example.com>\nRCPT TO:<maria@example.com>\nDATA\n<message>\nQUIT\n");
    EXPECT_EQ(readBytes(ArquivoPaginaCartao()),
              TextoPaginaCartao(PaginaDoCartao(card, {"Arvore"}, {"Nenhuma"}, PadraoConfiguracaoInternet().enderecoSite)));
}

TEST_F(Envio, EveryFaultGivesTheMessageOfItsStepAndNeverSuccess)
{
    // A port where nothing listens: taken from the system, then freed.
    std::uint16_t livre = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        livre = s.serverPort();
    }
    const struct {
        const char* cenario;   // a scenario of the test server, or empty for 'servidor'
        std::string servidor;
        std::vector<QString> mensagens;
    } casos[] = {
        {"", "127.0.0.1:" + std::to_string(livre), {NaoLocalizado}},   // no server listening
        {"", "nao-existe.invalid", {NaoLocalizado}},                   // the name does not resolve
        {"", "127.0.0.1:99999", {NaoLocalizado}},                      // no such port
        {"recusa-saudacao", "", {NaoLocalizado}},
        {"recusa-helo", "", {NaoLocalizado}},
        {"lixo", "", {NaoLocalizado}},                                 // not an SMTP server
        {"mudo", "", {NaoLocalizado}},                                 // never answers: bounded wait
        {"recusa-mail", "", {NaoEnviado}},
        {"recusa-rcpt", "", {}},                                       // see below: the server's words
        {"recusa-data", "", {NaoEnviado}},
        {"recusa-mensagem", "", {NaoEnviado}},
        {"cai-no-data", "", {NaoEnviado}},                             // dropped in the middle of DATA
        {"trava-mail", "", {NaoEnviado}},                              // stops answering while sending
    };
    // A page large enough that the connection drops while it is still going out: more than the
    // system's buffers of a connection take (4 MiB by default), so that the final "." never left
    // and the mail surely did not arrive.
    card.texto.assign(8000, std::string(300, 'x'));
    smtp.replyTimeOut = 5000;   // the server's reply to a mail this large, on a busy machine
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.cenario) + caso.servidor);
        caixas.messages.clear();
        std::filesystem::remove(ArquivoPaginaCartao());
        std::unique_ptr<SmtpFalso> servidor;
        std::string endereco = caso.servidor;
        if (*caso.cenario) {
            servidor = std::make_unique<SmtpFalso>(caso.cenario);
            endereco = servidor->endereco();
        }
        envia(endereco);
        if (std::string(caso.cenario) == "recusa-rcpt")
            EXPECT_EQ(textos(), std::vector<QString>{QString::fromUtf8(MensagemDestinatarioRecusado)
                                                         .arg(QString::fromStdString(endereco), u"maria@example.com"_qs,
                                                              u"550 recusado"_qs)});
        else
            EXPECT_EQ(textos(), caso.mensagens);
        for (const auto& m : caixas.messages) {
            EXPECT_EQ(m.caption, QStringLiteral("Lumiral"));
            EXPECT_EQ(m.icon, MessageIcon::Error);
        }
        EXPECT_TRUE(envioFalhou);
        EXPECT_TRUE(std::filesystem::exists(ArquivoPaginaCartao()));
        confereFim();
    }
}

// Once the server has said that it took the message, the card is sent: a server that checks the
// greeting takes ours, and whatever the leave-taking does afterwards (refused, cut off, never
// answered, or given up with "Cancelar") the user reads "Cartão enviado.", not nothing (which would
// make them send the card again).
TEST_F(Envio, ACardThatTheServerTookIsSentWhateverTheLeaveTakingDoes)
{
    const struct {
        const char* cenario;
        bool cancela;   // press "Cancelar" while the server says nothing to QUIT
    } casos[] = {
        {"confere-helo", false},   // refuses a greeting name that is no domain
        {"recusa-quit", false},
        {"cai-no-quit", false},
        {"mudo-no-quit", false},   // until the reply time runs out
        {"mudo-no-quit", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.cenario) + (caso.cancela ? " cancelled" : ""));
        caixas.messages.clear();
        SmtpFalso servidor(caso.cenario);
        smtp.replyTimeOut = caso.cancela ? 30000 : 1500;
        QTimer cancela;
        QObject::connect(&cancela, &QTimer::timeout, [&] {
            if (servidor.log().find("QUIT") != std::string::npos && status.isVisible())
                QTest::mouseClick(status.Button1, Qt::LeftButton);
        });
        if (caso.cancela)
            cancela.start(50);
        QElapsedTimer relogio;
        relogio.start();
        envia(servidor.endereco());
        cancela.stop();
        EXPECT_EQ(textos(), std::vector<QString>{Enviado});
        EXPECT_EQ(caixas.messages.front().icon, MessageIcon::Information);
        EXPECT_FALSE(envioFalhou);
        EXPECT_LT(relogio.elapsed(), 20000);
        EXPECT_NE(servidor.log().find("<message>\nQUIT\n"), std::string::npos) << servidor.log();
        confereFim();
    }
}

// Failures that the user can do something about each say what happened, naming the server (or
// the address); the remembered password that the server refused is forgotten.
TEST_F(Envio, EachFailureTheUserCanActOnHasItsOwnMessage)
{
    SmtpTls tls;
    ASSERT_NE(tls.port(), 0);   // without it every sending below would stop at a password dialog
    const std::string remetenteAcentuado = "jo\xe3o@exemplo.com.br";   // Windows-1252, as in the card
    enum Servidor { Tls, Falso };
    const struct {
        Servidor servidor;
        const char* cenario;       // of the test's own server
        std::string host;          // "outro.teste" is found at 127.0.0.1 by the test's resolver
        SmtpSecurity seguranca;
        bool autoridade;           // the test authority is trusted
        std::string senha;         // remembered in the keyring
        std::string remetente;
        bool paginaGrande;
        const char* mensagem;
        const char* porque;
    } casos[] = {
        {Tls, "", "127.0.0.1", SmtpSecurity::StartTls, true, "errada", "joao@example.com", false,
         MensagemSenhaRecusada, "password refused"},
        {Tls, "", "127.0.0.1", SmtpSecurity::StartTls, false, SmtpTls::Senha, "joao@example.com", false,
         MensagemCertificadoInvalido, "certificate of an unknown authority"},
        {Tls, "", "outro.teste", SmtpSecurity::StartTls, true, SmtpTls::Senha, "joao@example.com", false,
         MensagemCertificadoInvalido, "certificate made for another name"},
        {Falso, "ok", "127.0.0.1", SmtpSecurity::StartTls, true, SmtpTls::Senha, "joao@example.com", false,
         MensagemSemCriptografia, "no STARTTLS"},
        {Tls, "", "127.0.0.1", SmtpSecurity::StartTls, true, "temporaria", "joao@example.com", false,
         MensagemRecusaTemporaria, "login refused for now"},
        {Falso, "adia-saudacao", "127.0.0.1", SmtpSecurity::None, true, "", "joao@example.com", false,
         MensagemRecusaTemporaria, "421 greeting"},
        {Falso, "adia-mail", "127.0.0.1", SmtpSecurity::None, true, "", "joao@example.com", false,
         MensagemRecusaTemporaria, "451 to MAIL FROM"},
        {Falso, "adia-mensagem", "127.0.0.1", SmtpSecurity::None, true, "", "joao@example.com", false,
         MensagemRecusaTemporaria, "452 to the message"},
        {Falso, "ok", "127.0.0.1", SmtpSecurity::None, true, "", remetenteAcentuado, false,
         MensagemEnderecoAcentuado, "an accented address, no SMTPUTF8"},
        {Falso, "limite", "127.0.0.1", SmtpSecurity::None, true, "", remetenteAcentuado, true,
         MensagemGrandeDemais, "larger than the server's SIZE"},
    };
    const SmtpResolver antes = setSmtpResolver([](const std::string&, std::function<void(std::vector<std::string>)> achou) {
        achou({"127.0.0.1"});
        return std::function<void()>([] {});
    });
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porque);
        caixas.messages.clear();
        std::unique_ptr<SmtpFalso> falso;
        std::uint16_t porta = tls.port();
        if (caso.servidor == Falso) {
            falso = std::make_unique<SmtpFalso>(caso.cenario);
            porta = falso->port();
        }
        const std::string servidor = caso.host + ":" + std::to_string(porta);
        ConfiguracaoEnvio envio{"", caso.seguranca, caso.seguranca == SmtpSecurity::None ? "" : "ana",
                                caso.autoridade ? tls.caFile() : ""};
        envio.servidor = servidor;
        ChaveiroMemoria chaveiro;
        const std::optional<MailLogin> login = LoginDoEnvio(envio);
        if (login)
            chaveiro.senhas[ChaveiroMemoria::chave(*login)] = caso.senha;
        card.remetente = caso.remetente;
        card.texto = caso.paginaGrande ? std::vector<std::string>(300, std::string(300, 'x')) : std::vector<std::string>{"Oi"};
        envia(servidor, envio);

        QString esperado = QString::fromUtf8(caso.mensagem).arg(QString::fromStdString(servidor));
        if (caso.mensagem == MensagemEnderecoAcentuado)
            esperado = esperado.arg(QString::fromUtf8("jo\xc3\xa3o@exemplo.com.br"));
        ASSERT_EQ(caixas.messages.size(), 1u);
        if (caso.mensagem == MensagemGrandeDemais) {
            // "... a mensagem tem 1,2 MB, e o servidor aceita no máximo 50 KB. ..."
            EXPECT_TRUE(caixas.messages[0].text.startsWith(esperado.left(esperado.indexOf(QStringLiteral("%2")))))
                << caixas.messages[0].text.toStdString();
            EXPECT_TRUE(caixas.messages[0].text.contains(QStringLiteral("no máximo 50 KB")))
                << caixas.messages[0].text.toStdString();
        } else {
            EXPECT_EQ(caixas.messages[0].text, esperado);
        }
        EXPECT_EQ(caixas.messages[0].caption, QStringLiteral("Lumiral"));
        EXPECT_EQ(caixas.messages[0].icon, MessageIcon::Error);
        EXPECT_TRUE(envioFalhou);
        if (login) {
            EXPECT_EQ(chaveiro.senhas.count(ChaveiroMemoria::chave(*login)), caso.mensagem == MensagemSenhaRecusada ? 0u : 1u)
                << "only a refused password is forgotten";
        }
        if (falso && caso.remetente == remetenteAcentuado) {
            EXPECT_EQ(falso->log().find("MAIL FROM"), std::string::npos) << "nothing offered to the server";
        }
        confereFim();
    }
    setSmtpResolver(antes);
}

// The status window is up before the page is built, which can take seconds with a large picture;
// a page that cannot be written closes it again.
TEST_F(Envio, TheStatusWindowComesUpBeforeThePageIsBuilt)
{
    struct Espia : QObject {
        std::vector<std::pair<bool, QString>> vistos;   // page already there, status text
        TformStatus* janela = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                vistos.emplace_back(std::filesystem::exists(ArquivoPaginaCartao()), janela->labelStatus->text());
            return false;
        }
    } espia;
    espia.janela = &status;
    status.installEventFilter(&espia);
    SmtpFalso servidor("ok");
    envia(servidor.endereco());
    EXPECT_EQ(textos(), std::vector<QString>{Enviado});
    ASSERT_EQ(espia.vistos.size(), 1u);
    EXPECT_FALSE(espia.vistos[0].first) << "the page was built before the window came up";
    EXPECT_EQ(espia.vistos[0].second, QString::fromUtf8(StatusPreparando));

    // The page cannot be written (a folder stands in its place): the window came up, and goes.
    espia.vistos.clear();
    caixas.messages.clear();
    std::filesystem::remove(ArquivoPaginaCartao());
    std::filesystem::create_directory(ArquivoPaginaCartao());
    EXPECT_THROW(envia(servidor.endereco()), std::exception);
    EXPECT_EQ(espia.vistos.size(), 1u);
    EXPECT_TRUE(caixas.messages.empty());
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_FALSE(status.isVisible());
    status.removeEventFilter(&espia);
}

// "Cancelar" aborts the step under way; the status window stays, greyed and saying so, and the
// editor disabled, until the sending has ended. A mail that the server had whole when the cancel
// came may have arrived, and says so.
TEST_F(Envio, CancelarEndsTheStepAndTheEditorComesBackWhenTheSendingHasEnded)
{
    const struct {
        const char* cenario;
        const char* statusAoCancelar;
        QString mensagem;
    } casos[] = {
        {"mudo", StatusConectando, NaoLocalizado},        // while connecting, the server silent
        {"trava-mail", StatusEnviando, NaoEnviado},       // while sending
        {"trava-fim", StatusEnviando, QString()},         // the server hangs after the message: maybe sent
    };
    smtp.replyTimeOut = 30000;   // only the cancel ends these
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cenario);
        caixas.messages.clear();
        SmtpFalso servidor(caso.cenario);
        // The editor's melody timer keeps running during the sending; from its tenth tick on, once
        // the status shows the step, it presses "Cancelar" (without the nested wait it would never
        // tick and nothing would cancel).
        int tiques = 0;
        bool conferido = false;
        QTimer melodia;
        QObject::connect(&melodia, &QTimer::timeout, [&] {
            ++tiques;
            if (conferido || tiques < 10 ||
                (status.labelStatus->text() != QString::fromUtf8(caso.statusAoCancelar) && tiques < 200))
                return;
            EXPECT_TRUE(status.isVisible());
            EXPECT_TRUE(status.isEnabled());
            EXPECT_FALSE(editor.isEnabled());
            EXPECT_EQ(status.labelStatus->text(), QString::fromUtf8(caso.statusAoCancelar));
            QTest::mouseClick(status.Button1, Qt::LeftButton);
            // At once, while the sending is still inside the client: the window stays until the
            // sending has ended, and the editor waits for it.
            EXPECT_TRUE(status.isVisible());
            EXPECT_EQ(status.labelStatus->text(), QString::fromUtf8(StatusCancelando));
            EXPECT_FALSE(status.Button1->isEnabled());
            EXPECT_FALSE(editor.isEnabled());
            EXPECT_TRUE(envioFalhou);
            EXPECT_FALSE(conectado);
            conferido = true;
        });
        melodia.start(60);
        QElapsedTimer relogio;
        relogio.start();
        envia(servidor.endereco());
        EXPECT_TRUE(conferido);
        EXPECT_LT(relogio.elapsed(), 20000);   // the cancel, not the reply time, ended it
        const QString esperada = caso.mensagem.isNull()
                                     ? QString::fromUtf8(MensagemTalvezEnviado).arg(QString::fromStdString(servidor.endereco()))
                                     : caso.mensagem;
        EXPECT_EQ(textos(), std::vector<QString>{esperada});
        EXPECT_TRUE(status.Button1->isEnabled()) << "ready for the next sending";
        EXPECT_EQ(servidor.log().find("QUIT"), std::string::npos) << "no leave-taking after a cancel";
        EXPECT_TRUE(std::filesystem::exists(ArquivoPaginaCartao()));
        confereFim();
    }
}

// A port on 127.0.0.1 where a TCP connect stays in progress: a listener whose queue of one is
// full and which never accepts; Linux then drops further SYNs, and the connecting side waits.
class ConexaoPendente {
public:
    ConexaoPendente()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(m_escuta, 0) != 0 ||
            ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_porta = ntohs(a.sin_port);
        m_fila = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(m_fila, reinterpret_cast<sockaddr*>(&a), n) != 0)
            m_porta = 0;
    }
    ~ConexaoPendente()
    {
        ::close(m_fila);
        ::close(m_escuta);
    }
    std::uint16_t porta() const { return m_porta; }

    // Whether a connect to the port really stays in progress (tried for 300 ms).
    bool conexaoFica() const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_porta);
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int r = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd p{s, POLLOUT, 0};
        const bool fica = r != 0 && errno == EINPROGRESS && ::poll(&p, 1, 300) == 0;
        ::close(s);
        return fica;
    }

    // Our connections to the port still waiting for the other side (SYN sent, no answer).
    int pendentes() const
    {
        std::ifstream tcp("/proc/net/tcp");
        std::string linha;
        std::getline(tcp, linha);
        char porta[8];
        std::snprintf(porta, sizeof porta, ":%04X", m_porta);
        int n = 0;
        while (std::getline(tcp, linha)) {
            std::istringstream campos(linha);
            std::string sl, local, remoto, estado;
            campos >> sl >> local >> remoto >> estado;
            if (remoto == "0100007F" + std::string(porta) && estado == "02")
                ++n;
        }
        return n;
    }

private:
    int m_escuta = -1;
    int m_fila = -1;
    std::uint16_t m_porta = 0;
};

// "Cancelar" while the connect step has not even reached a server: the TCP connect still in
// progress, or the name still being looked up (a resolver that never answers). The cancel ends
// the step at once with its message, leaves nothing open, and the next sending goes through.
TEST_F(Envio, CancelarEndsAConnectOrANameLookupStillInProgress)
{
    ConexaoPendente pendente;
    ASSERT_NE(pendente.porta(), 0);
    ASSERT_TRUE(pendente.conexaoFica()) << "this system does not keep a connect to a full queue waiting";
    SmtpFalso ok("ok");

    std::vector<std::string> procurados;
    int parados = 0;
    const SmtpResolver antes = setSmtpResolver([&](const std::string& host, std::function<void(std::vector<std::string>)> achou) {
        procurados.push_back(host);
        if (host == "servidor.teste")
            QTimer::singleShot(10, [achou] { achou({"127.0.0.1"}); });
        return std::function<void()>([&parados] { ++parados; });   // "lento.teste" never answers
    });

    const struct {
        std::string servidor;
        std::function<bool()> emCurso;   // the step is where the case says, at the moment of the click
        const char* porque;
    } casos[] = {
        {"127.0.0.1:" + std::to_string(pendente.porta()), [&] { return pendente.pendentes() == 1; },
         "TCP connect in progress"},
        {"lento.teste:" + std::to_string(ok.port()), [&] { return procurados.size() == 1 && parados == 0; },
         "name lookup in progress"},
    };
    smtp.timeOut = 60000;   // only the cancel ends these
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porque);
        caixas.messages.clear();
        procurados.clear();
        parados = 0;
        bool emCurso = false;
        int tiques = 0;
        QTimer melodia;
        QObject::connect(&melodia, &QTimer::timeout, [&] {
            if (++tiques != 5)
                return;
            emCurso = caso.emCurso();
            EXPECT_EQ(status.labelStatus->text(), QString::fromUtf8(StatusConectando));
            QTest::mouseClick(status.Button1, Qt::LeftButton);
        });
        melodia.start(60);
        envia(caso.servidor);
        melodia.stop();
        EXPECT_TRUE(emCurso);
        EXPECT_EQ(tiques, 5) << "the wait went on after the cancel";
        EXPECT_EQ(textos(), std::vector<QString>{NaoLocalizado});
        EXPECT_TRUE(envioFalhou);
        EXPECT_EQ(pendente.pendentes(), 0) << "the pending connect is closed";
        EXPECT_EQ(parados, caso.servidor.rfind("lento", 0) == 0 ? 1 : 0) << "the lookup is stopped";
        confereFim();

        // Ready for the next sending, through a name that the resolver finds.
        caixas.messages.clear();
        envia("servidor.teste:" + std::to_string(ok.port()));
        EXPECT_EQ(textos(), std::vector<QString>{Enviado});
        confereFim();
    }
    setSmtpResolver(antes);
    EXPECT_EQ(ok.log(), "HELO [127.0.0.1]\nMAIL FROM:<joao@example.com>\nRCPT TO:<maria@example.com>\nDATA\n"
                        "<message>\nQUIT\n"
                        "HELO [127.0.0.1]\nMAIL FROM:<joao@example.com>\nRCPT TO:<maria@example.com>\nDATA\n"
                        "<message>\nQUIT\n")
        << "the cancelled lookup never went on to connect";
}

TEST_F(Envio, CheckedFieldsStopBeforeAnythingIsWrittenOrSent)
{
    SmtpFalso servidor("ok");
    const struct {
        std::string nome, remetente, destinatario;
        QString mensagem;
        QString titulo;
    } casos[] = {
        {"Ana", "Seu e-mail", "b@example.com", QString::fromUtf8(MensagemPreenchaRemetente), QStringLiteral("Erro")},
        {"Ana", "a@example.com", "E-mail de quem vai receber o cart\xe3o", QString::fromUtf8(MensagemPreenchaDestinatario),
         QStringLiteral("Erro")},
        {"Ana\r\nBcc: c@example.com", "a@example.com", "b@example.com", NaoEnviado, QStringLiteral("Lumiral")},
        {"Ana", "", "b@example.com", QString::fromUtf8(MensagemPreenchaRemetente), QStringLiteral("Erro")},
        // The sender is held to the recipients' rule, with the same message, before anything goes.
        {"Ana", "a@example.com> BODY=8BITMIME", "b@example.com",
         QString::fromUtf8(MensagemEnderecoInvalido).arg(u"a@example.com> BODY=8BITMIME"_qs), QStringLiteral("Lumiral")},
        {"Ana", "a@example.com", "b @example.com", QString::fromUtf8(MensagemEnderecoInvalido).arg(u"b @example.com"_qs),
         QStringLiteral("Lumiral")},
    };
    for (const auto& caso : casos) {
        caixas.messages.clear();
        card = {};
        card.nome = caso.nome;
        card.remetente = caso.remetente;
        card.destinatario = caso.destinatario;
        envia(servidor.endereco());
        ASSERT_EQ(caixas.messages.size(), 1u);
        EXPECT_EQ(caixas.messages[0].text, caso.mensagem);
        EXPECT_EQ(caixas.messages[0].caption, caso.titulo);
        EXPECT_FALSE(std::filesystem::exists(ArquivoPaginaCartao()));
        EXPECT_TRUE(editor.isEnabled());
        EXPECT_FALSE(status.isVisible());
    }
    EXPECT_EQ(servidor.log(), "");
}

TEST_F(Envio, FieldsThatPassTheCheckReachTheServerAsTheyAre)
{
    SmtpFalso servidor("ok");
    // The name's placeholder is sent as the display name.
    card.nome = "Seu Nome";
    envia(servidor.endereco());
    EXPECT_EQ(textos(), std::vector<QString>{Enviado});
    EXPECT_NE(servidor.message().find("From: Seu Nome <joao@example.com>\r\n"), std::string::npos);
    confereFim();
}

TEST_F(Envio, ALoginAsksForThePasswordFirstAndACancelThereStopsQuietly)
{
    SmtpFalso servidor("ok");
    QStringList perguntas;
    const PasswordDialogHandler antes = setPasswordDialogHandler([&](QWidget*, const PasswordRequest& pedido) {
        perguntas << pedido.prompt;
        return std::optional<PasswordAnswer>();
    });
    envia(servidor.endereco(), ConfiguracaoEnvio{"", SmtpSecurity::StartTls, "ana", ""});
    setPasswordDialogHandler(antes);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].contains(QStringLiteral("ana")));
    EXPECT_TRUE(caixas.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(ArquivoPaginaCartao()));
    EXPECT_EQ(servidor.log(), "");
    EXPECT_TRUE(editor.isEnabled());
}

// The page attached is the one the settings ask for: with PaginaCompleta the recipient gets the
// pictures and the melody inside it, and the mail carries exactly that file.
TEST_F(Envio, TheAttachedPageFollowsTheSettings)
{
    copyAssets(pasta.path(), "netimg");
    copyAssets(pasta.path(), "netmidi");
    copyAssets(pasta.path(), "site");
    card.musica = 5;
    for (const bool completa : {false, true}) {
        SCOPED_TRACE(completa);
        SmtpFalso servidor("ok");
        ConfiguracaoInternet internet = PadraoConfiguracaoInternet();
        internet.paginaCompleta = completa;
        ConfiguracaoEnvio envio;
        envio.servidor = servidor.endereco();
        EnviaCartao(&editor, status, smtp, card, ListaImagens(), ListaMusicas(), internet, envio, envioFalhou,
                    conectado);
        EXPECT_EQ(textos().back(), Enviado);
        const std::string pagina = readFile(ArquivoPaginaCartao());
        EXPECT_EQ(pagina.find("data:image/jpeg;base64,") != std::string::npos, completa);
        EXPECT_EQ(pagina.find("<audio controls loop src=\"data:audio/ogg;base64,") != std::string::npos, completa);
        // The attachment is that file, a text in quoted-printable: a line from its middle is in the message.
        const std::string qp = encodeQuotedPrintable(pagina);
        const std::size_t meio = qp.find("\r\n", qp.size() / 2) + 2;
        EXPECT_NE(servidor.message().find("\r\n" + qp.substr(meio, qp.find("\r\n", meio) + 2 - meio)), std::string::npos);
    }
}

// The editor's button, with the server from lumiral.ini or from the program's first argument.
TEST_F(Envio, TheEditorsButtonSendsThroughTheConfiguredServerOrTheArgument)
{
    copyAssets(pasta.path(), "netimg");
    copyAssets(pasta.path(), "netmidi");
    SmtpFalso configurado("ok");
    SmtpFalso argumento("ok");
    writeBytes(pasta / "lumiral.ini", "[Internet]\r\nServidorSMTP=" + configurado.endereco() + "\r\n");
    formStatus = &status;
    for (const bool comArgumento : {false, true}) {
        SCOPED_TRACE(comArgumento);
        QStringList args{QStringLiteral("lumiral")};
        if (comArgumento)
            args << QString::fromStdString(argumento.endereco());
        TformInet form(nullptr, args);
        form.show();
        form.editRemetente->setText(QStringLiteral("ana@example.com"));
        form.editDestinatario->setText(QStringLiteral("bia@example.com"));
        caixas.messages.clear();
        QTest::mouseClick(form.buttonEnvia, Qt::LeftButton);
        EXPECT_EQ(textos(), std::vector<QString>{Enviado});
        EXPECT_TRUE(form.isEnabled());
        EXPECT_FALSE(status.isVisible());
        EXPECT_EQ(status.parentWidget(), &form);   // a window of the modal editor, so never blocked by it
        const std::string usado = (comArgumento ? argumento : configurado).message();
        EXPECT_NE(usado.find("filename=\"cartao.htm\""), std::string::npos);
        EXPECT_NE(usado.find("To: bia@example.com\r\n"), std::string::npos);
        status.setParent(nullptr);
    }
    formStatus = nullptr;
    // One mail each: the argument replaced the configured server for the second editor.
    EXPECT_EQ(configurado.log(), argumento.log());
    EXPECT_EQ(configurado.log(), "HELO [127.0.0.1]\nMAIL FROM:<ana@example.com>\nRCPT TO:<bia@example.com>\nDATA\n"
                                 "<message>\nQUIT\n");
}

// The real password dialog: typed characters hidden, and the box "lembrar" that counts only when
// the keyring can remember (greyed out otherwise, with the reason as its tip).
TEST(DialogoSenha, TheBoxRemembersOnlyWhenTheKeyringCan)
{
    const QString digitada = QString::fromUtf8("s3nh@ \xc3\xa9");
    for (const bool pode : {true, false}) {
        SCOPED_TRACE(pode);
        const PasswordRequest pedido =
            PedidoDeSenha(ConfiguracaoEnvio{"smtp.example.org", SmtpSecurity::StartTls, "ana", ""}, pode);
        bool visto = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialogo = QApplication::activeModalWidget();
            ASSERT_NE(dialogo, nullptr);
            auto* senha = dialogo->findChild<QLineEdit*>(QStringLiteral("password"));
            auto* lembrar = dialogo->findChild<QCheckBox*>(QStringLiteral("remember"));
            ASSERT_TRUE(senha && lembrar);
            EXPECT_EQ(dialogo->windowTitle(), QString::fromUtf8(TituloSenha));
            EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
            EXPECT_EQ(lembrar->text(), QString::fromUtf8(TextoLembrarSenha));
            EXPECT_FALSE(lembrar->isChecked());
            EXPECT_EQ(lembrar->isEnabled(), pode);
            EXPECT_EQ(lembrar->toolTip(), pode ? QString() : QString::fromUtf8(TextoSemChaveiro));
            QTest::keyClicks(senha, QStringLiteral("s3nh@ "));
            QKeyEvent acento(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"));
            QApplication::sendEvent(senha, &acento);
            QTest::mouseClick(lembrar, Qt::LeftButton);   // does nothing on a greyed-out box
            visto = true;
            QTest::keyClick(senha, Qt::Key_Return);
        });
        const std::optional<PasswordAnswer> resposta = runPasswordDialog(nullptr, pedido);
        ASSERT_TRUE(visto);
        ASSERT_TRUE(resposta);
        EXPECT_EQ(resposta->password, digitada.toStdString());
        EXPECT_EQ(resposta->remember, pode);
    }

    // Cancelled, even with the box ticked: nothing.
    QTimer::singleShot(0, [] {
        QWidget* dialogo = QApplication::activeModalWidget();
        ASSERT_NE(dialogo, nullptr);
        QTest::keyClicks(dialogo->findChild<QLineEdit*>(QStringLiteral("password")), QStringLiteral("x"));
        dialogo->findChild<QCheckBox*>(QStringLiteral("remember"))->setChecked(true);
        QTest::keyClick(dialogo, Qt::Key_Escape);
    });
    EXPECT_EQ(runPasswordDialog(nullptr, PedidoDeSenha(ConfiguracaoEnvio{"s", SmtpSecurity::Tls, "ana", ""}, true)),
              std::nullopt);
}

} // namespace
