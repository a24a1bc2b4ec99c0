/*
 * Checks the steps that turn a card into a sent e-mail, in roughly the order a sending takes them.
 * ConfereCampos judges the fields the user typed, MensagemDoCartao builds the mail with its HTML
 * version, and LeConfiguracaoEnvio reads the server settings from an ini file. LoginDoEnvio
 * derives the login from those settings; ObtemSenha uses that login to find or ask for the
 * password, and ConcluiSenha updates the keyring once the server's verdict is known. Server
 * failures and login verdicts are built by hand here, and the keyring is ChaveiroMemoria. Card
 * text goes in as Windows-1252 bytes and is expected back as UTF-8.
 */
#include "common/uteis.h"
#include "internet/cartaoemail.h"
#include "internet/envio.h"
#include "platform/base/errors.h"
#include "tests/support/chaveiromemoria.h"
#include "tests/support/testutil.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Builds a card with just the three fields that ConfereCampos judges. The strings are
// Windows-1252, so an accented letter is written as one escaped byte, such as \xe3 for ã.
CartaoNet cartao(std::string nome, std::string remetente, std::string destinatario)
{
    // Fields not set here, such as texto and corTexto, keep the defaults of CartaoNet; a test that
    // needs them fills them in on the returned card.
    CartaoNet c;
    c.nome = std::move(nome);
    c.remetente = std::move(remetente);
    c.destinatario = std::move(destinatario);
    return c;
}

// The two window titles tell the kinds of notice apart: Erro goes with a field left unfilled,
// Lumiral with an address that is refused and with a card that is not sent.
const QString Erro = QStringLiteral("Erro");
const QString Lumiral = QStringLiteral("Lumiral");

Aviso invalido(const char* endereco)
{
    return Aviso{QString::fromUtf8(MensagemEnderecoInvalido).arg(QString::fromUtf8(endereco)), Lumiral,
                 MessageIcon::Error};
}

TEST(ConfereCampos, PlaceholdersExactlyAndLineBreaksAreRefused)
{
    const std::string remetenteOk = "ana@example.com";
    const std::string destinoOk = "bia@example.com";
    // Each row is a card and the notice it must produce; std::nullopt means the fields pass. The
    // rows also fix precedence: a placeholder in both fields reports the sender, and a line break
    // or NUL gives the general "not sent" notice instead of the invalid address one, so the forged
    // text is not shown back. The NUL row passes its length, 15 characters plus the NUL plus "x"
    // making 17, because a plain literal would end at the NUL and look like a good address.
    const struct {
        CartaoNet cartao;
        std::optional<Aviso> aviso;
        const char* porque;
    } casos[] = {
        {cartao("Ana", "Seu e-mail", destinoOk),
         Aviso{QString::fromUtf8(MensagemPreenchaRemetente), Erro, MessageIcon::Error}, "sender placeholder"},
        {cartao("Ana", remetenteOk, "E-mail de quem vai receber o cart\xe3o"),
         Aviso{QString::fromUtf8(MensagemPreenchaDestinatario), Erro, MessageIcon::Error}, "recipient placeholder"},
        {cartao("Ana", "Seu e-mail", "E-mail de quem vai receber o cart\xe3o"),
         Aviso{QString::fromUtf8(MensagemPreenchaRemetente), Erro, MessageIcon::Error}, "the sender is checked first"},
        {cartao("Ana", "seu e-mail", destinoOk), invalido("seu e-mail"), "letter case differs: not an address"},
        {cartao("Ana", "", destinoOk), Aviso{QString::fromUtf8(MensagemPreenchaRemetente), Erro, MessageIcon::Error},
         "an empty sender"},
        {cartao("Ana", remetenteOk, " "), Aviso{QString::fromUtf8(MensagemPreenchaDestinatario), Erro, MessageIcon::Error},
         "an empty recipient"},
        // The sender is held to the recipients' rule (a bare address (local-part@domain)), with the same message.
        {cartao("Ana", "ana@example.org> BODY=8BITMIME", destinoOk), invalido("ana@example.org> BODY=8BITMIME"),
         "a parameter forged into MAIL FROM"},
        {cartao("Ana", "ana silva@example.org", destinoOk), invalido("ana silva@example.org"), "a blank in the sender"},
        {cartao("Ana", "\"ana\"@example.org", destinoOk), invalido("\"ana\"@example.org"), "quotes in the sender"},
        {cartao("Ana", " ana@example.org ", destinoOk), std::nullopt, "blanks around are trimmed"},
        {cartao("Ana", remetenteOk, "bia@@example.org"), invalido("bia@@example.org"), "the recipient likewise"},
        {cartao("Ana", remetenteOk, "Bia <bia@example.org>"), std::nullopt, "a recipient with its name"},
        {cartao("Ana", remetenteOk, "Bia <bia@example.org NOTIFY=NEVER>"), invalido("bia@example.org NOTIFY=NEVER"),
         "a parameter forged into RCPT TO"},
        {cartao("Seu Nome", remetenteOk, destinoOk), std::nullopt, "the name's placeholder is a name"},
        {cartao("Ana\r\nBcc: x@example.com", remetenteOk, destinoOk),
         Aviso{QString::fromUtf8(MensagemCartaoNaoEnviado), Lumiral, MessageIcon::Error}, "header forged in the name"},
        {cartao("Ana", "ana@example.com\nRCPT TO:<x@example.com>", destinoOk),
         Aviso{QString::fromUtf8(MensagemCartaoNaoEnviado), Lumiral, MessageIcon::Error}, "command forged in the sender"},
        {cartao("Ana", remetenteOk, std::string("bia@example.com\0x", 17)),
         Aviso{QString::fromUtf8(MensagemCartaoNaoEnviado), Lumiral, MessageIcon::Error}, "NUL in the recipient"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every failing row, each with its
    // reason.
    for (const auto& caso : casos)
        EXPECT_EQ(ConfereCampos(caso.cartao), caso.aviso) << caso.porque;
    // A list replaces the recipient field: only the sender counts.
    EXPECT_EQ(ConfereCampos(cartao("Ana", remetenteOk, "E-mail de quem vai receber o cart\xe3o"), false), std::nullopt);
    // The recipient "x" is no address either, yet the notice is about the sender: with false, the
    // recipient field is not looked at, while the sender is still held to the full rule.
    EXPECT_EQ(ConfereCampos(cartao("Ana", "a b@x.org", "x"), false), invalido("a b@x.org"));
}

// What the user reads when the server refused a recipient (its own words, the address) or when a
// mail's fate is unknown.
TEST(AvisoDaFalha, ARefusedAddressAndAMailThatMayHaveArrived)
{
    // The text "refused" given to the constructor is for the program and must not appear in the
    // notice. The user sees the server, the address and serverText, with a full stop added after
    // the server's reply.
    SmtpError recusa(SmtpFault::RecipientRefused, "refused");
    recusa.address = "bia@example.org";
    recusa.serverText = "550 5.1.1 user unknown";
    EXPECT_EQ(AvisoDaFalha(recusa, false, "smtp.example.org").texto,
              u"O servidor smtp.example.org recusou o endereço \"bia@example.org\" e respondeu: 550 5.1.1 user unknown. "
              "O cartão não foi enviado a esse endereço."_qs);
    // With maybeDelivered set the notice must not claim that the mail failed, since the user could
    // then send it twice.
    SmtpError talvez(SmtpFault::Failed, "closed");
    talvez.maybeDelivered = true;
    EXPECT_EQ(AvisoDaFalha(talvez, false, "smtp.example.org").texto,
              QString::fromUtf8(MensagemTalvezEnviado).arg(u"smtp.example.org"_qs));
    // Cancelling does not change that: a mail that may have arrived is reported as such even when
    // the user stopped the sending.
    SmtpError cancelado(SmtpFault::Cancelled, "cancelled");
    cancelado.maybeDelivered = true;
    EXPECT_EQ(AvisoDaFalha(cancelado, false, "s").texto, QString::fromUtf8(MensagemTalvezEnviado).arg(u"s"_qs));
}

TEST(ConfiguracaoEnvio, KeysOfTheEnvioSection)
{
    TempDir dir;
    // Nothing has written this file yet, so the first call shows the defaults: the server passed
    // in, no encryption, no user, no authorities file, and 0 for both the message limit and the
    // pause.
    const auto ini = dir / "lumiral.ini";
    EXPECT_EQ(LeConfiguracaoEnvio(ini, "smtp.example.org"), (ConfiguracaoEnvio{"smtp.example.org", SmtpSecurity::None, "", "", 0, 0}));

    // Settings that must be accepted. Section names and the values of Seguranca are matched
    // without regard to letter case, and an empty Usuario simply means no login. The pause is
    // written in seconds, with a comma or a point, and kept in milliseconds: "1,5" becomes 1500
    // and "0.25" becomes 250. 3600 is the largest pause allowed, as 3601 is refused below. Rows
    // that stop after four values leave the last two at their defaults.
    const struct {
        const char* texto;
        ConfiguracaoEnvio esperado;
    } validos[] = {
        {"[envio]\r\nseguranca=STARTTLS\r\nusuario=ana@example.org\r\n",
         {"s", SmtpSecurity::StartTls, "ana@example.org", ""}},
        {"[Envio]\r\nSeguranca=tls\r\nAutoridades=/etc/empresa/ca.pem\r\n", {"s", SmtpSecurity::Tls, "", "/etc/empresa/ca.pem"}},
        {"[Envio]\r\nSeguranca=nenhuma\r\nUsuario=\r\n", {"s", SmtpSecurity::None, "", ""}},
        {"[Envio]\r\nSeguranca=tls\r\nUsuario=Jo\xe3o\r\n", {"s", SmtpSecurity::Tls, "João", "", 0, 0}},
        {"[Envio]\r\nMensagensPorConexao=50\r\nPausaEntreMensagens=1,5\r\n", {"s", SmtpSecurity::None, "", "", 50, 1500}},
        {"[Envio]\r\nMensagensPorConexao= 1 \r\nPausaEntreMensagens=0.25\r\n", {"s", SmtpSecurity::None, "", "", 1, 250}},
        {"[Envio]\r\nPausaEntreMensagens=3600\r\n", {"s", SmtpSecurity::None, "", "", 0, 3600000}},
    };
    // The same path is rewritten for each row, so the settings must be read afresh on each call; a
    // result kept from an earlier read would fail here.
    for (const auto& caso : validos) {
        writeBytes(ini, caso.texto);
        EXPECT_EQ(LeConfiguracaoEnvio(ini, "s"), caso.esperado) << caso.texto;
    }

    // Settings that must be refused, each with the key the error has to name. A user without
    // encryption is blamed on Usuario, whether Seguranca is missing or says "nenhuma". An empty
    // Autoridades is an error, unlike an empty Usuario. Numbers must be whole fields: "10x" and
    // "1s" are refused, not read as 10 and 1.
    const struct {
        const char* texto;
        const char* chave;
    } invalidos[] = {
        {"[Envio]\r\nSeguranca=ssl\r\n", "Seguranca"},
        {"[Envio]\r\nUsuario=ana\r\n", "Usuario"},                           // a password in the clear
        {"[Envio]\r\nSeguranca=nenhuma\r\nUsuario=ana\r\n", "Usuario"},
        {"[Envio]\r\nSeguranca=tls\r\nAutoridades=\r\n", "Autoridades"},
        {"[Envio]\r\nMensagensPorConexao=0\r\n", "MensagensPorConexao"},
        {"[Envio]\r\nMensagensPorConexao=dez\r\n", "MensagensPorConexao"},
        {"[Envio]\r\nMensagensPorConexao=10x\r\n", "MensagensPorConexao"},
        {"[Envio]\r\nMensagensPorConexao=\r\n", "MensagensPorConexao"},
        {"[Envio]\r\nPausaEntreMensagens=-1\r\n", "PausaEntreMensagens"},
        {"[Envio]\r\nPausaEntreMensagens=1s\r\n", "PausaEntreMensagens"},
        {"[Envio]\r\nPausaEntreMensagens=3601\r\n", "PausaEntreMensagens"},
        {"[Envio]\r\nPausaEntreMensagens=nan\r\n", "PausaEntreMensagens"},
    };
    for (const auto& caso : invalidos) {
        writeBytes(ini, caso.texto);
        // Returning normally is the failure here. ADD_FAILURE records it and lets the remaining
        // rows run.
        try {
            LeConfiguracaoEnvio(ini, "s");
            ADD_FAILURE() << caso.texto;
        } catch (const Error& e) {
            // Shown in the editor's error box: in Portuguese, naming the key and the file.
            const std::string esperado = "A configuração " + std::string(caso.chave) + " em " +
                                         std::filesystem::absolute(ini).string() + " não é válida: ";
            // rfind with position 0 can only match at the start, so this is a "begins with" test.
            // What follows the colon is left free, because the explanation differs from key to
            // key.
            EXPECT_EQ(std::string(e.what()).rfind(esperado, 0), 0u) << e.what();
        }
    }
}

TEST(ConfiguracaoEnvio, TheFirstArgumentReplacesTheServerAndPortsFollowTheSecurity)
{
    // Without arguments the configured server is used; otherwise the first argument replaces it
    // whole, port included, and later arguments are ignored.
    ConfiguracaoInternet config = PadraoConfiguracaoInternet();
    config.servidorSmtp = "smtp.example.org";
    EXPECT_EQ(ServidorDoEnvio(config, {}), "smtp.example.org");
    EXPECT_EQ(ServidorDoEnvio(config, {"[::1]:2525", "ignored"}), "[::1]:2525");
    // These ports apply when the server text names none. LoginDoEnvio builds on them, so a change
    // here also changes the login under which a password is remembered.
    EXPECT_EQ(PortaPadrao(SmtpSecurity::None), 25);
    EXPECT_EQ(PortaPadrao(SmtpSecurity::StartTls), 587);
    EXPECT_EQ(PortaPadrao(SmtpSecurity::Tls), 465);
}

TEST(MensagemDoCartao, TheCardsFieldsTheElevenLinesTheCardAndOneAttachment)
{
    // MensagemDoCartao gets no program folder as an argument; it looks for the picture under the
    // one set by DefinePastaPrograma. The folder must therefore be set, and netimg/Presentes.jpg
    // be in it, before the mail is built.
    TempDir pasta;
    DefinePastaPrograma(pasta.path());
    std::filesystem::create_directories(pasta.path() / "netimg");
    std::filesystem::copy_file(std::filesystem::path(LUMIRAL_ASSETS) / "netimg" / "Presentes.jpg",
                               pasta.path() / "netimg" / "Presentes.jpg");
    ConfiguracaoInternet config = PadraoConfiguracaoInternet();
    config.enderecoSite = "http://site.example/";
    config.enderecoRevista = "http://site.example/revista/";
    CartaoNet c = cartao("Jo\xe3o", "joao@example.com", "Maria <maria@example.com>");
    // The middle line is empty on purpose, to show that blank lines survive in both versions of
    // the text. The ampersand and angle brackets must stay as they are in the plain body and be
    // escaped in the HTML.
    c.texto = {"Feliz Natal & <Ano Novo>", "", "cora\xe7\xe3o"};
    // The colour keeps red in its lowest byte and blue in its highest, so 0x0000FF is pure red and
    // must come out as #FF0000. Copying the digits straight into the HTML would give blue.
    c.corTexto = 0x0000FF;
    // The attachment path is only recorded in the message: no such file is made by this test. The
    // name shown to the recipient is its last part, cartao.htm.
    const MailMessage m = MensagemDoCartao(c, config, "/pasta/cartao.htm", {"Presentes"});
    EXPECT_EQ(m.fromName, "João");
    EXPECT_EQ(m.fromAddress, "joao@example.com");
    EXPECT_EQ(m.replyTo, "joao@example.com");
    // The recipient keeps its display name, the form that ConfereCampos accepts for recipients.
    EXPECT_EQ(m.toAddress, std::vector<std::string>{"Maria <maria@example.com>"});
    EXPECT_EQ(m.subject, "Você recebeu um cartão de natal");
    EXPECT_EQ(m.localProgram, "Lumiral");
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].file, "/pasta/cartao.htm");
    EXPECT_EQ(m.attachments[0].name, "cartao.htm");
    // The whole body is compared so that wording, order and CRLF line ends are all fixed. The
    // card's lines come last, after a blank line, each with its own line end.
    EXPECT_EQ(m.body,
              "Você recebeu um cartão de natal personalizado.\r\n\r\n"
              "Para visualizar o cartão, conecte-se à Internet e abra o arquivo que foi enviado com esta mensagem "
              "(um ícone no fim da mensagem).\r\n\r\n"
              "Para saber mais sobre nós, visite:\r\nEditora Vandrel\r\nhttp://site.example/\r\nQuiralto\r\n"
              "http://site.example/revista/\r\n\r\nBoas Festas!\r\n"
              "\r\nFeliz Natal & <Ano Novo>\r\n\r\ncoração\r\n");
    // The picture goes inside the mail, named by the HTML; the text in its colour, escaped.
    ASSERT_EQ(m.inlines.size(), 1u);
    EXPECT_EQ(m.inlines[0].file, pasta.path() / "netimg" / "Presentes.jpg");
    EXPECT_EQ(m.inlines[0].contentType, "image/jpeg");
    // The HTML finds the picture by its content id, so the id in src and the id of the inline part
    // must be the same; otherwise the mail shows a broken image.
    EXPECT_NE(m.html.find("src=\"cid:" + m.inlines[0].contentId + "\""), std::string::npos) << m.html;
    EXPECT_NE(m.html.find("color:#FF0000;"), std::string::npos);
    // Each line of the card ends in a br tag, so the empty middle line gives two in a row.
    EXPECT_NE(m.html.find("Feliz Natal &amp; &lt;Ano Novo&gt;<br><br>coração<br>"), std::string::npos) << m.html;
    // No size is passed to MensagemDoCartao, so these numbers have to come from the picture. At
    // 350 wide it is under the limit of 600 and is not scaled.
    EXPECT_NE(m.html.find("width=\"350\" height=\"300\""), std::string::npos) << m.html;
    // Each mail its own picture id.
    EXPECT_NE(MensagemDoCartao(c, config, "/pasta/cartao.htm", {"Presentes"}).inlines[0].contentId,
              m.inlines[0].contentId);
    // With no picture named the call throws; it does not build a mail without an image.
    EXPECT_THROW(MensagemDoCartao(c, config, "/pasta/cartao.htm", {}), Error);
}

// What the HTML version may not hold: anything fetched from outside the mail, any script, any
// style sheet that a webmail would strip; and its text must read on its background.
TEST(HtmlEmailCartao, SelfContainedInlineStyledAndReadable)
{
    CartaoNet c;
    // Text that would do harm if copied raw: a tag, both kinds of quote, and a web address. The
    // address may stay as plain text but must not become a link or an image source.
    c.texto = {"<script>alert(1)</script>", "\"aspas\" e 'ap\xf3strofo'", "http://evil.example/x.png"};
    // The background follows from how light the text colour is, not from its numeric value.
    // 0x00FFFF has red and green full, which is yellow and light, so it needs the dark background;
    // 0x800000 is a half-strength blue, larger as a number but dark, so it gets the pale one.
    const struct {
        int cor;
        const char* fundo;
        const char* motivo;
    } casos[] = {
        {0x000000, "#FFF8EC", "black text on a pale background"},
        {0xFFFFFF, "#1E3B2C", "white text on a dark background"},
        {0x00FFFF, "#1E3B2C", "yellow is light"},
        {0x800000, "#FFF8EC", "navy is dark"},
    };
    for (const auto& caso : casos) {
        c.corTexto = caso.cor;
        EXPECT_EQ(FundoEmail(caso.cor), caso.fundo) << caso.motivo;
        const std::string html = HtmlEmailCartao(c, "id1@x", QSize(1200, 900));
        EXPECT_NE(html.find(std::string("background-color:") + caso.fundo), std::string::npos) << caso.motivo;
        // The search is for literal text. The escaped card line contains "&lt;script", which does
        // not match "<script", so only a real tag fails.
        for (const char* proibido : {"<script", "src=\"http", "href=", "url(", "<style", "<link", "javascript:"})
            EXPECT_EQ(html.find(proibido), std::string::npos) << proibido;
        EXPECT_NE(html.find("max-width:600px"), std::string::npos);
        // Width 1200 is halved to 600 and the height follows from 900 to 450, keeping the
        // proportions.
        EXPECT_NE(html.find("width=\"600\" height=\"450\""), std::string::npos) << "a wide picture is scaled to 600";
        EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;<br>&quot;aspas&quot; e &#39;apóstrofo&#39;<br>"),
                  std::string::npos)
            << html;
    }
}
// ---------------------------------------------------------------------------------------------
// The password of the login and the keyring

const ConfiguracaoEnvio ComLogin{"Smtp.Example.org", SmtpSecurity::StartTls, "ana", ""};

TEST(SenhaDoEnvio, TheLoginIsTheServerAsReachedAndTheUser)
{
    // The login is the key under which a password is remembered, so it must name the server
    // exactly as it is reached: the port is always filled in, the brackets of an IPv6 address are
    // dropped, and the letter case of the host is kept. An empty user or an unusable port such as
    // 0 gives no login.
    const struct {
        ConfiguracaoEnvio config;
        std::optional<MailLogin> login;
        const char* porque;
    } casos[] = {
        {ComLogin, MailLogin{"Smtp.Example.org", 587, "ana"}, "STARTTLS's default port"},
        {{"smtp.example.org", SmtpSecurity::Tls, "ana", ""}, MailLogin{"smtp.example.org", 465, "ana"}, "TLS's default port"},
        {{"smtp.example.org:2525", SmtpSecurity::Tls, "ana", ""}, MailLogin{"smtp.example.org", 2525, "ana"}, "a port given"},
        {{"[::1]:2525", SmtpSecurity::Tls, "ana", ""}, MailLogin{"::1", 2525, "ana"}, "an IPv6 address"},
        {{"smtp.example.org", SmtpSecurity::StartTls, "", ""}, std::nullopt, "no login, nothing to remember"},
        {{"smtp.example.org:0", SmtpSecurity::StartTls, "ana", ""}, std::nullopt, "a server that cannot be reached"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(LoginDoEnvio(caso.config), caso.login) << caso.porque;
}

// A remembered password is used without asking; otherwise the user is asked, and told whether
// the keyring can remember.
TEST(SenhaDoEnvio, ObtemSenhaTakesTheRememberedPasswordOrAsks)
{
    // ComLogin has a user and a valid server, so LoginDoEnvio returns a value and can be
    // dereferenced.
    const std::string chave = ChaveiroMemoria::chave(*LoginDoEnvio(ComLogin));
    // Each row sets the state of the keyring and the user's answer, then lists what must follow.
    // The last row has a password stored but the keyring unavailable, so the stored one must not
    // be used, and the ticked box comes back as false.
    const struct {
        bool disponivel;
        bool guardada;
        std::optional<PasswordAnswer> resposta;   // of the dialog
        int perguntas;
        std::optional<bool> podeLembrar;          // told to the dialog
        std::optional<std::string> senha;
        bool doChaveiro;
        bool lembrar;
        const char* porque;
    } casos[] = {
        {true, true, PasswordAnswer("digitada", false), 0, std::nullopt, "guardada", true, false, "remembered: no dialog"},
        {true, false, PasswordAnswer("digitada", true), 1, true, "digitada", false, true, "nothing remembered: asked"},
        {true, false, std::nullopt, 1, true, std::nullopt, false, false, "the dialog cancelled"},
        {false, true, PasswordAnswer("digitada", true), 1, false, "digitada", false, false,
         "no keyring: asked, and a tick cannot ask to remember"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porque);
        ChaveiroMemoria chaveiro(caso.disponivel);
        if (caso.guardada)
            chaveiro.senhas[chave] = "guardada";
        int perguntas = 0;
        // Stays empty unless the dialog is called, which tells "not asked" from "asked, and told
        // it cannot remember".
        std::optional<bool> podeLembrar;
        const std::optional<SenhaDoEnvio> senha = ObtemSenha(ComLogin, chaveiro, [&](bool pode) {
            ++perguntas;
            podeLembrar = pode;
            return caso.resposta;
        });
        EXPECT_EQ(perguntas, caso.perguntas);
        EXPECT_EQ(podeLembrar, caso.podeLembrar);
        // ASSERT is needed here: the checks below dereference both values, so a mismatch has to
        // end the test first.
        ASSERT_EQ(senha.has_value(), caso.senha.has_value());
        if (senha) {
            EXPECT_EQ(senha->resposta.password, *caso.senha);
            EXPECT_EQ(senha->doChaveiro, caso.doChaveiro);
            EXPECT_EQ(senha->resposta.remember, caso.lembrar);
        }
        // Asking an absent keyring and ignoring its answer would give the same password, so the
        // recorded calls are checked too.
        if (!caso.disponivel) {
            EXPECT_TRUE(chaveiro.chamadas.empty()) << "a keyring that is not there is not asked";
        }
    }
}

// What the keyring holds after the connect step, for each origin of the password and each verdict
// on the login.
TEST(SenhaDoEnvio, ConcluiSenhaKeepsOnlyAcceptedPasswordsAndForgetsRefusedOnes)
{
    const std::string chave = ChaveiroMemoria::chave(*LoginDoEnvio(ComLogin));
    const struct {
        bool doChaveiro;
        bool lembrar;
        SmtpLogin resultado;
        std::optional<std::string> depois;   // in the keyring afterwards
        const char* porque;
    } casos[] = {
        {false, true, SmtpLogin::Accepted, "nova", "typed with the box ticked and accepted: kept"},
        {false, true, SmtpLogin::Refused, "antiga", "a refused password is never kept"},
        {false, true, SmtpLogin::NotTried, "antiga", "never tried (no connection): not known to be right"},
        {false, false, SmtpLogin::Accepted, "antiga", "box not ticked: the keyring is left alone"},
        {true, false, SmtpLogin::Refused, std::nullopt, "remembered and refused: forgotten, so the next sending asks"},
        {true, false, SmtpLogin::NotTried, "antiga", "remembered, server not reached: still remembered"},
        {true, false, SmtpLogin::Accepted, "antiga", "remembered and accepted: nothing to do"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porque);
        ChaveiroMemoria chaveiro;
        // Every row starts with "antiga" stored, so the three outcomes look different afterwards:
        // "nova" was kept, "antiga" was left alone, and no entry was forgotten.
        chaveiro.senhas[chave] = "antiga";
        // Built by hand in the form ObtemSenha returns: a password from the keyring is the stored
        // one, a typed one is "nova".
        SenhaDoEnvio senha;
        senha.resposta = PasswordAnswer(caso.doChaveiro ? "antiga" : "nova", caso.lembrar);
        senha.doChaveiro = caso.doChaveiro;
        ConcluiSenha(ComLogin, chaveiro, senha, caso.resultado);
        const auto i = chaveiro.senhas.find(chave);
        // A missing entry is turned into std::nullopt, so a forgotten password cannot be mistaken
        // for an empty one.
        EXPECT_EQ(i == chaveiro.senhas.end() ? std::nullopt : std::optional<std::string>(i->second), caso.depois);
    }
}

} // namespace
