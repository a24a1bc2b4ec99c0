// Remembered passwords in a real keyring.
//   Chaveiro.*      inside tests/integration/chaveiro.sh: a private D-Bus session with GNOME Keyring
//                   in a home of its own (HOME points there);
//   ChaveiroMudo.*  a session bus that never answers, set up by the test itself;
//   SemChaveiro.*   no session bus at all (the test removes it from its environment).
// The last two run each in a process of its own: GLib keeps the first bus it reaches.

#include "common/uteis.h"
#include "internet/envio.h"
#include "internet/paginacartao.h"
#include "internet/smtpstatus.h"
#include "platform/mail/keyring.h"
#include "platform/ui/passworddialog.h"
#include "platform/mail/smtp.h"
#include "tests/support/partesenvio.h"
#include "tests/support/smtptls.h"
#include "tests/support/testutil.h"

#include <QLocalServer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

const QString Enviado = QString::fromUtf8(MensagemCartaoEnviado);

// The files under 'raiz' whose bytes hold 'segredo' anywhere.
std::vector<std::string> arquivosCom(const std::filesystem::path& raiz, const std::string& segredo)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (auto i = std::filesystem::recursive_directory_iterator(raiz, ec); !ec && i != std::filesystem::end(i);
         i.increment(ec)) {
        if (i->is_regular_file() && readBytes(i->path()).find(segredo) != std::string::npos)
            out.push_back(i->path().string());
    }
    return out;
}

// The dialog answered by the test: each call is counted and sees what the real dialog would show.
class Dialogo {
public:
    Dialogo()
        : antes(setPasswordDialogHandler([this](QWidget*, const PasswordRequest& pedido) {
              pedidos.push_back(pedido);
              return resposta;
          }))
    {
    }
    ~Dialogo() { setPasswordDialogHandler(antes); }

    std::optional<PasswordAnswer> resposta;
    std::vector<PasswordRequest> pedidos;

private:
    PasswordDialogHandler antes;
};

// A program folder with [Envio] asking for a login on the test's server, the editor, the status
// window and a client, as the program has them.
class Envio : public PartesDoEnvio {
public:
    explicit Envio(SmtpTls& servidor)
        : senhaRecusada(QString::fromUtf8(MensagemSenhaRecusada).arg(QString::fromStdString(servidor.endereco())))
    {
        DefinePastaPrograma(pasta.path());
        ImagemArvore(pasta.path());
        writeBytes(pasta / "lumiral.ini", "[Envio]\r\nSeguranca=starttls\r\nUsuario=ana\r\nAutoridades=" +
                                              servidor.caFile() + "\r\n");
        config = LeConfiguracaoEnvio(pasta / "lumiral.ini", servidor.endereco());
    }

    // "Enviar o cartão" to its end; the message boxes it showed.
    std::vector<QString> envia()
    {
        MessageRecorder caixas;
        EnviaCartao(&editor, status, smtp, card, {"Arvore"}, {"Nenhuma"}, PadraoConfiguracaoInternet(), config,
                    envioFalhou, conectado);
        EXPECT_TRUE(editor.isEnabled());
        EXPECT_FALSE(status.isVisible());
        return caixas.texts();
    }

    const QString senhaRecusada;   // the message of a password that the server refused
    TempDir pasta;
    ConfiguracaoEnvio config;
};

// ---------------------------------------------------------------------------------------------
// A real Secret Service

TEST(Chaveiro, StoresFindsReplacesAndRemovesEachLoginOnItsOwn)
{
    ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run through tests/integration/chaveiro.sh";
    const std::unique_ptr<Keyring> chaveiro = makeDesktopKeyring(10000);
    ASSERT_TRUE(chaveiro->available());

    const MailLogin logins[] = {
        {"smtp.example.org", 587, "ana"},
        {"smtp.example.org", 465, "ana"},    // another port
        {"smtp.example.org", 587, "bia"},    // another user
        {"mail.example.org", 587, "ana"},    // another server
    };
    const std::string senhas[] = {"primeira", "segunda \xc3\xa9", "terceira", std::string(300, 'x')};
    for (std::size_t i = 0; i < std::size(logins); ++i)
        ASSERT_TRUE(chaveiro->store(logins[i], senhas[i])) << i;
    for (std::size_t i = 0; i < std::size(logins); ++i)
        EXPECT_EQ(chaveiro->lookup(logins[i]), senhas[i]) << i;
    EXPECT_EQ(chaveiro->lookup({"SMTP.Example.ORG", 587, "ana"}), senhas[0]) << "host names ignore case";
    EXPECT_EQ(chaveiro->lookup({"smtp.example.org", 587, "Ana"}), std::nullopt) << "user names do not";
    EXPECT_EQ(chaveiro->lookup({"smtp.example.org", 25, "ana"}), std::nullopt);

    // Storing again replaces; removing takes one login only, and removing nothing is no failure.
    ASSERT_TRUE(chaveiro->store(logins[0], "nova"));
    EXPECT_EQ(chaveiro->lookup(logins[0]), "nova");
    EXPECT_TRUE(chaveiro->remove(logins[0]));
    EXPECT_EQ(chaveiro->lookup(logins[0]), std::nullopt);
    EXPECT_TRUE(chaveiro->remove(logins[0]));
    for (std::size_t i = 1; i < std::size(logins); ++i) {
        EXPECT_EQ(chaveiro->lookup(logins[i]), senhas[i]) << i;
        EXPECT_TRUE(chaveiro->remove(logins[i]));
    }

    // The keyring's own files hold the passwords encrypted only.
    for (const std::string& senha : senhas)
        EXPECT_EQ(arquivosCom(std::getenv("HOME"), senha), std::vector<std::string>{});
}

// The editor's sending: remembered after a login the server accepted, used without asking,
// forgotten when the server refuses it, and never in a file.
TEST(Chaveiro, TheSendingRemembersUsesAndForgetsThePassword)
{
    ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run through tests/integration/chaveiro.sh";
    SmtpTls servidor;
    ASSERT_NE(servidor.port(), 0);
    Envio envio(servidor);
    const std::optional<MailLogin> login = LoginDoEnvio(envio.config);
    ASSERT_TRUE(login);
    keyring().remove(*login);
    Dialogo dialogo;

    // Typed with the box ticked and accepted: kept.
    dialogo.resposta = PasswordAnswer(SmtpTls::Senha, true);
    EXPECT_EQ(envio.envia(), std::vector<QString>{Enviado});
    ASSERT_EQ(dialogo.pedidos.size(), 1u);
    EXPECT_TRUE(dialogo.pedidos[0].rememberAllowed);
    EXPECT_EQ(dialogo.pedidos[0].rememberText, QString::fromUtf8(TextoLembrarSenha));
    EXPECT_EQ(keyring().lookup(*login), SmtpTls::Senha);

    // The next sending takes it from the keyring without asking.
    EXPECT_EQ(envio.envia(), std::vector<QString>{Enviado});
    EXPECT_EQ(dialogo.pedidos.size(), 1u);
    EXPECT_EQ(servidor.entregues(), 2);

    // The password was changed on the server: the remembered one is refused, then forgotten.
    ASSERT_TRUE(keyring().store(*login, "antiga"));
    EXPECT_EQ(envio.envia(), std::vector<QString>{envio.senhaRecusada});
    EXPECT_EQ(dialogo.pedidos.size(), 1u);
    EXPECT_EQ(keyring().lookup(*login), std::nullopt);

    // So the next sending asks again; without the tick nothing is kept.
    dialogo.resposta = PasswordAnswer(SmtpTls::Senha, false);
    EXPECT_EQ(envio.envia(), std::vector<QString>{Enviado});
    EXPECT_EQ(dialogo.pedidos.size(), 2u);
    EXPECT_EQ(keyring().lookup(*login), std::nullopt);
    EXPECT_EQ(servidor.entregues(), 3);

    // A wrong password typed with the tick is not kept.
    dialogo.resposta = PasswordAnswer("errada", true);
    EXPECT_EQ(envio.envia(), std::vector<QString>{envio.senhaRecusada});
    EXPECT_EQ(keyring().lookup(*login), std::nullopt);

    // Remembered once more; the password is in no file of the program folder (lumiral.ini, the
    // page) nor of the home, the keyring's own files included.
    dialogo.resposta = PasswordAnswer(SmtpTls::Senha, true);
    EXPECT_EQ(envio.envia(), std::vector<QString>{Enviado});
    EXPECT_EQ(keyring().lookup(*login), SmtpTls::Senha);
    EXPECT_TRUE(std::filesystem::exists(ArquivoPaginaCartao()));
    EXPECT_EQ(arquivosCom(envio.pasta.path(), SmtpTls::Senha), std::vector<std::string>{});
    EXPECT_EQ(arquivosCom(std::getenv("HOME"), SmtpTls::Senha), std::vector<std::string>{});
    keyring().remove(*login);
}

// ---------------------------------------------------------------------------------------------
// A session bus that takes the connection and never answers

TEST(ChaveiroMudo, EveryCallGivesUpAndTheSendingGoesOnAsWithoutAKeyring)
{
    TempDir dir;
    QLocalServer mudo;   // accepts nothing and says nothing
    ASSERT_TRUE(mudo.listen(QString::fromStdString((dir / "bus").string())));
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "bus").string()).c_str(), 1);
    const std::unique_ptr<Keyring> chaveiro = makeDesktopKeyring(700);
    Keyring* antes = setKeyring(chaveiro.get());
    ASSERT_TRUE(chaveiro->available());

    // Timers run while a call waits (the windows would repaint).
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const MailLogin login{"smtp.example.org", 587, "ana"};
    EXPECT_EQ(chaveiro->lookup(login), std::nullopt);
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(chaveiro->store(login, "segredo"));
    EXPECT_FALSE(chaveiro->remove(login));

    // The sending asks for the password, goes through, and shows no error of the keyring.
    SmtpTls servidor;
    ASSERT_NE(servidor.port(), 0);
    Envio envio(servidor);
    Dialogo dialogo;
    dialogo.resposta = PasswordAnswer(SmtpTls::Senha, true);
    EXPECT_EQ(envio.envia(), std::vector<QString>{Enviado});
    EXPECT_EQ(dialogo.pedidos.size(), 1u);
    EXPECT_EQ(servidor.entregues(), 1);
    setKeyring(antes);
}

// ---------------------------------------------------------------------------------------------
// No session bus

TEST(SemChaveiro, TheBoxIsGreyedOutAndTheSendingAsksEveryTime)
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string antes = bus ? bus : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::unique_ptr<Keyring> chaveiro = makeDesktopKeyring();
    EXPECT_FALSE(chaveiro->available());
    EXPECT_EQ(chaveiro->lookup({"smtp.example.org", 587, "ana"}), std::nullopt);
    EXPECT_FALSE(chaveiro->store({"smtp.example.org", 587, "ana"}, "segredo"));

    SmtpTls servidor;
    ASSERT_NE(servidor.port(), 0);
    Envio envio(servidor);
    Dialogo dialogo;
    dialogo.resposta = PasswordAnswer(SmtpTls::Senha, true);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(envio.envia(), std::vector<QString>{Enviado});
    ASSERT_EQ(dialogo.pedidos.size(), 2u);
    EXPECT_FALSE(dialogo.pedidos[0].rememberAllowed);
    EXPECT_EQ(dialogo.pedidos[0].rememberUnavailable, QString::fromUtf8(TextoSemChaveiro));
    EXPECT_EQ(servidor.entregues(), 2);
    if (bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", antes.c_str(), 1);
}

} // namespace
