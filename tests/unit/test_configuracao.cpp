/*
 * Checks reading the internet settings from an INI file: built-in values where a key is absent,
 * replacement key by key, and refusal of malformed values with an exact message. The first two
 * tests set the program folder with DefinePastaPrograma before they ask for the file's path or its
 * settings, because the calls without an argument look there. The last test passes the path itself
 * and compares the whole error text. Each test writes its own file in a temporary folder.
 */
#include "common/uteis.h"
#include "internet/configuracao.h"
#include "platform/base/errors.h"
#include "tests/support/testutil.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfiguracaoInternet, BuiltInValuesWithoutAFileOrKey)
{
    // These defaults are also the yardstick for the reads below, so they are pinned to literal
    // text first.
    const ConfiguracaoInternet padrao = PadraoConfiguracaoInternet();
    EXPECT_EQ(padrao.enderecoSite, "http://www.editoravandrel.com.br/");
    EXPECT_EQ(padrao.enderecoRevista, "http://www.editoravandrel.com.br/revista/");
    EXPECT_EQ(padrao.servidorSmtp, "smtp.editoravandrel.com.br");

    TempDir dir;
    DefinePastaPrograma(dir.path());
    // With no such file in the folder, the path is still given, under the lower-case name.
    EXPECT_EQ(ArquivoConfiguracao(), dir / "lumiral.ini");
    EXPECT_EQ(LeConfiguracaoInternet(), padrao);

    // The key stands under another section and [Internet] holds just a comment, so neither may
    // alter a default.
    writeBytes(dir / "lumiral.ini", "[Outra]\r\nEnderecoSite=nada disso\r\n[Internet]\r\n; nada\r\n");
    EXPECT_EQ(LeConfiguracaoInternet(), padrao);
}

TEST(ConfiguracaoInternet, TheFileReplacesEachKeyItHolds)
{
    TempDir dir;
    // File, section and key names differ in case from the usual spelling, and the first value has
    // blanks on both sides that must be trimmed.
    writeBytes(dir / "LUMIRAL.INI",
               "[internet]\r\n"
               "enderecosite = http://127.0.0.1:8123/cartoes-teste/ \r\n"
               "ServidorSMTP=mail.example-2.org\r\n");
    DefinePastaPrograma(dir.path());
    EXPECT_EQ(ArquivoConfiguracao(), dir / "LUMIRAL.INI");
    // Starting from the defaults leaves enderecoRevista as built in, since the file does not name
    // it.
    ConfiguracaoInternet esperado = PadraoConfiguracaoInternet();
    esperado.enderecoSite = "http://127.0.0.1:8123/cartoes-teste/";
    esperado.servidorSmtp = "mail.example-2.org";
    EXPECT_EQ(LeConfiguracaoInternet(), esperado);

    // Values that must be accepted unaltered: a scheme in capitals, a query with a fragment, and a
    // bracketed IPv6 address with a port.
    writeBytes(dir / "LUMIRAL.INI",
               "[Internet]\r\nEnderecoSite=HTTPS://Cartoes.Example/\r\nEnderecoRevista=https://revista.example/n?a=1&b=2#x\r\n"
               "ServidorSMTP=[2001:db8::25]:587\r\n");
    EXPECT_EQ(LeConfiguracaoInternet(),
              (ConfiguracaoInternet{"HTTPS://Cartoes.Example/", "https://revista.example/n?a=1&b=2#x", "[2001:db8::25]:587"}));
}

TEST(ConfiguracaoInternet, AMalformedValueIsRefusedNamingKeyAndFile)
{
    // One bad value per row with the reason expected. The site address must end in "/", while the
    // magazine address has no row asking for that.
    const struct {
        const char* chave;
        std::string valor;
        const char* motivo;
    } cases[] = {
        {"EnderecoSite", "", "está vazia"},
        {"EnderecoSite", "www.exemplo.com.br/", "precisa começar com http:// ou https://"},
        {"EnderecoSite", "ftp://exemplo.com.br/", "precisa começar com http:// ou https://"},
        {"EnderecoSite", "http:/exemplo.com.br/", "precisa começar com http:// ou https://"},
        {"EnderecoSite", "http://", "não tem o nome de um servidor"},
        {"EnderecoSite", "http:///cartoes/", "não tem o nome de um servidor"},
        {"EnderecoSite", "http://exemplo.com.br", "precisa terminar com \"/\""},
        {"EnderecoSite", "http://exemplo.com.br/cartoes", "precisa terminar com \"/\""},
        {"EnderecoSite", "http://exemplo.com.br/meus cartoes/", "não pode conter espaços"},
        {"EnderecoSite", "http://exemplo.com.br/\t/", "não pode conter espaços"},
        {"EnderecoSite", "http://exemplo.com.br/\"/", "não pode conter o caractere \""},
        {"EnderecoSite", "http://exemplo.com.br/'/", "não pode conter o caractere '"},
        {"EnderecoSite", "http://exemplo.com.br/<b>/", "não pode conter o caractere <"},
        {"EnderecoSite", "http://exemplo.com.br/>/", "não pode conter o caractere >"},
        {"EnderecoSite", "http://exemplo.com.br\\x/", "não pode conter o caractere \\"},
        {"EnderecoSite", "http://exemplo.com.br/\x01/", "não pode conter caracteres de controle"},
        {"EnderecoSite", "http://exemplo.com.br/\x7F/", "não pode conter caracteres de controle"},
        {"EnderecoSite", "http://edi\xE7\xE3o.com.br/", "só pode conter caracteres ASCII"},
        {"EnderecoRevista", "", "está vazia"},
        {"EnderecoRevista", "revista.exemplo.com.br", "precisa começar com http:// ou https://"},
        {"EnderecoRevista", "http://exemplo.com.br/a b", "não pode conter espaços"},
        {"EnderecoRevista", "https://?x", "não tem o nome de um servidor"},
        {"ServidorSMTP", "", "está vazia"},
        {"ServidorSMTP", "smtp exemplo", "precisa ser o nome ou o endereço IP de um servidor (letras, algarismos, \".\", \"-\", \"_\", \":\", \"[\", \"]\")"},
        {"ServidorSMTP", "smtp.exemplo.com.br/x", "precisa ser o nome ou o endereço IP de um servidor (letras, algarismos, \".\", \"-\", \"_\", \":\", \"[\", \"]\")"},
        {"ServidorSMTP", "smtp\x01", "precisa ser o nome ou o endereço IP de um servidor (letras, algarismos, \".\", \"-\", \"_\", \":\", \"[\", \"]\")"},
    };
    for (const auto& c : cases) {
        // A new folder for each row keeps one bad value from reaching the next read.
        TempDir dir;
        writeBytes(dir / "lumiral.ini", std::string("[Internet]\r\n") + c.chave + "=" + c.valor + "\r\n");
        try {
            LeConfiguracaoInternet(dir / "lumiral.ini");
            // Reached only if the read did not throw; it records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << c.chave << "=" << c.valor << ": no error";
        } catch (const Error& e) {
            // The whole message is compared, so the key's spelling and the full path of the file
            // are part of what is promised.
            EXPECT_EQ(std::string(e.what()), std::string("A configuração ") + c.chave + " em " + (dir / "lumiral.ini").string() +
                                                 " não é válida: " + c.motivo)
                << c.valor;
        }
    }
}

} // namespace
