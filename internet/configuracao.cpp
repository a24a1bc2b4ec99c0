#include "internet/configuracao.h"

#include "common/uteis.h"
#include "platform/errors.h"
#include "platform/inifile.h"

#include <optional>
#include <string_view>

namespace {

bool comecaCom(std::string_view texto, std::string_view prefixo)
{
    if (texto.size() < prefixo.size())
        return false;
    for (std::size_t i = 0; i < prefixo.size(); ++i) {
        char c = texto[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefixo[i])
            return false;
    }
    return true;
}

// What is wrong with an address, or nothing. Every byte must survive a double-quoted HTML
// attribute, a single-quoted JavaScript string and a mail line unchanged.
std::optional<std::string> problemaEndereco(std::string_view valor, bool barraFinal)
{
    if (valor.empty())
        return "it is empty";
    for (const char ch : valor) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t')
            return "it must not contain blanks";
        if (c < 0x20 || c == 0x7F)
            return "it must not contain control characters";
        if (c >= 0x80)
            return "it must contain only ASCII characters";
        if (c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\')
            return std::string("it must not contain the character ") + ch;
    }
    std::size_t inicio;
    if (comecaCom(valor, "http://"))
        inicio = 7;
    else if (comecaCom(valor, "https://"))
        inicio = 8;
    else
        return "it must start with http:// or https://";
    if (inicio == valor.size() || valor[inicio] == '/' || valor[inicio] == '?' || valor[inicio] == '#')
        return "it has no host name";
    if (barraFinal && valor.back() != '/')
        return "it must end with \"/\"";
    return std::nullopt;
}

std::optional<std::string> problemaServidor(std::string_view valor)
{
    if (valor.empty())
        return "it is empty";
    for (const char c : valor) {
        const bool permitido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!permitido)
            return "it must be a host name or an IP address (letters, digits, \".\", \"-\", \"_\", \":\", \"[\", \"]\")";
    }
    return std::nullopt;
}

template <typename Verifica>
void leChave(const IniFile& ini, const char* chave, std::string& destino, Verifica verifica)
{
    if (!ini.valueExists(SecaoConfiguracaoInternet, chave))
        return;
    std::string valor = ini.readString(SecaoConfiguracaoInternet, chave, "");
    if (const std::optional<std::string> problema = verifica(valor)) {
        throw Error("The setting " + std::string(chave) + " in " +
                    std::filesystem::absolute(ini.fileName()).string() + " is not valid: " + *problema);
    }
    destino = std::move(valor);
}

} // namespace

ConfiguracaoInternet PadraoConfiguracaoInternet()
{
    return {
        "http://www.editoravandrel.com.br/",
        "http://www.editoravandrel.com.br/revista/",
        "smtp.editoravandrel.com.br",
    };
}

std::filesystem::path ArquivoConfiguracao()
{
    return ArquivoPrograma("lumiral.ini");
}

ConfiguracaoInternet LeConfiguracaoInternet(const std::filesystem::path& arquivo)
{
    ConfiguracaoInternet config = PadraoConfiguracaoInternet();
    const IniFile ini(arquivo);
    const IniFile::Snapshot leitura(ini);
    leChave(ini, "EnderecoSite", config.enderecoSite, [](std::string_view v) { return problemaEndereco(v, true); });
    leChave(ini, "EnderecoRevista", config.enderecoRevista, [](std::string_view v) { return problemaEndereco(v, false); });
    leChave(ini, "ServidorSMTP", config.servidorSmtp, problemaServidor);
    // Switches, read as the profile functions read a Boolean: an integer, non-zero meaning on.
    config.paginaCompleta = ini.readBool(SecaoConfiguracaoInternet, "PaginaCompleta", false);
    config.audioNoSite = ini.readBool(SecaoConfiguracaoInternet, "AudioNoSite", false);
    return config;
}
