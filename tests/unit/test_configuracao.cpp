#include "common/uteis.h"
#include "internet/configuracao.h"
#include "platform/errors.h"
#include "tests/support/testutil.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfiguracaoInternet, BuiltInValuesWithoutAFileOrKey)
{
    const ConfiguracaoInternet padrao = PadraoConfiguracaoInternet();
    EXPECT_EQ(padrao.enderecoSite, "http://www.editoravandrel.com.br/");
    EXPECT_EQ(padrao.enderecoRevista, "http://www.editoravandrel.com.br/revista/");
    EXPECT_EQ(padrao.servidorSmtp, "smtp.editoravandrel.com.br");

    TempDir dir;
    DefinePastaPrograma(dir.path());
    EXPECT_EQ(ArquivoConfiguracao(), dir / "lumiral.ini");
    EXPECT_EQ(LeConfiguracaoInternet(), padrao);

    writeBytes(dir / "lumiral.ini", "[Outra]\r\nEnderecoSite=nada disso\r\n[Internet]\r\n; nada\r\n");
    EXPECT_EQ(LeConfiguracaoInternet(), padrao);
}

TEST(ConfiguracaoInternet, TheFileReplacesEachKeyItHolds)
{
    TempDir dir;
    writeBytes(dir / "LUMIRAL.INI",
               "[internet]\r\n"
               "enderecosite = http://127.0.0.1:8123/cartoes-teste/ \r\n"
               "ServidorSMTP=mail.example-2.org\r\n");
    DefinePastaPrograma(dir.path());
    EXPECT_EQ(ArquivoConfiguracao(), dir / "LUMIRAL.INI");
    ConfiguracaoInternet esperado = PadraoConfiguracaoInternet();
    esperado.enderecoSite = "http://127.0.0.1:8123/cartoes-teste/";
    esperado.servidorSmtp = "mail.example-2.org";
    EXPECT_EQ(LeConfiguracaoInternet(), esperado);

    writeBytes(dir / "LUMIRAL.INI",
               "[Internet]\r\nEnderecoSite=HTTPS://Cartoes.Example/\r\nEnderecoRevista=https://revista.example/n?a=1&b=2#x\r\n"
               "ServidorSMTP=[2001:db8::25]:587\r\n");
    EXPECT_EQ(LeConfiguracaoInternet(),
              (ConfiguracaoInternet{"HTTPS://Cartoes.Example/", "https://revista.example/n?a=1&b=2#x", "[2001:db8::25]:587"}));
}

TEST(ConfiguracaoInternet, AMalformedValueIsRefusedNamingKeyAndFile)
{
    const struct {
        const char* chave;
        std::string valor;
        const char* motivo;
    } cases[] = {
        {"EnderecoSite", "", "it is empty"},
        {"EnderecoSite", "www.exemplo.com.br/", "it must start with http:// or https://"},
        {"EnderecoSite", "ftp://exemplo.com.br/", "it must start with http:// or https://"},
        {"EnderecoSite", "http:/exemplo.com.br/", "it must start with http:// or https://"},
        {"EnderecoSite", "http://", "it has no host name"},
        {"EnderecoSite", "http:///cartoes/", "it has no host name"},
        {"EnderecoSite", "http://exemplo.com.br", "it must end with \"/\""},
        {"EnderecoSite", "http://exemplo.com.br/cartoes", "it must end with \"/\""},
        {"EnderecoSite", "http://exemplo.com.br/meus cartoes/", "it must not contain blanks"},
        {"EnderecoSite", "http://exemplo.com.br/\t/", "it must not contain blanks"},
        {"EnderecoSite", "http://exemplo.com.br/\"/", "it must not contain the character \""},
        {"EnderecoSite", "http://exemplo.com.br/'/", "it must not contain the character '"},
        {"EnderecoSite", "http://exemplo.com.br/<b>/", "it must not contain the character <"},
        {"EnderecoSite", "http://exemplo.com.br/>/", "it must not contain the character >"},
        {"EnderecoSite", "http://exemplo.com.br\\x/", "it must not contain the character \\"},
        {"EnderecoSite", "http://exemplo.com.br/\x01/", "it must not contain control characters"},
        {"EnderecoSite", "http://exemplo.com.br/\x7F/", "it must not contain control characters"},
        {"EnderecoSite", "http://edi\xE7\xE3o.com.br/", "it must contain only ASCII characters"},
        {"EnderecoRevista", "", "it is empty"},
        {"EnderecoRevista", "revista.exemplo.com.br", "it must start with http:// or https://"},
        {"EnderecoRevista", "http://exemplo.com.br/a b", "it must not contain blanks"},
        {"EnderecoRevista", "https://?x", "it has no host name"},
        {"ServidorSMTP", "", "it is empty"},
        {"ServidorSMTP", "smtp exemplo", "it must be a host name or an IP address (letters, digits, \".\", \"-\", \"_\", \":\", \"[\", \"]\")"},
        {"ServidorSMTP", "smtp.exemplo.com.br/x", "it must be a host name or an IP address (letters, digits, \".\", \"-\", \"_\", \":\", \"[\", \"]\")"},
        {"ServidorSMTP", "smtp\x01", "it must be a host name or an IP address (letters, digits, \".\", \"-\", \"_\", \":\", \"[\", \"]\")"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeBytes(dir / "lumiral.ini", std::string("[Internet]\r\n") + c.chave + "=" + c.valor + "\r\n");
        try {
            LeConfiguracaoInternet(dir / "lumiral.ini");
            ADD_FAILURE() << c.chave << "=" << c.valor << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("The setting ") + c.chave + " in " + (dir / "lumiral.ini").string() +
                                                 " is not valid: " + c.motivo)
                << c.valor;
        }
    }
}

} // namespace
