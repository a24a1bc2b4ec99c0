/*
 * Builds the internet settings from the built-in values, overwriting only those that the INI file
 * gives. Each text key goes through leChave, which hands its value to a checker; the checker
 * returns nothing for a good value, or the end of a Portuguese sentence that leChave puts into the
 * Error it throws. The two switches skip the checkers. The result is a local struct, so a refused
 * key never leaves the caller with half-read settings.
 */
#include "internet/configuracao.h"

#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/storage/inifile.h"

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
        return "está vazia";
    for (const char ch : valor) {
        // Where char is signed, the byte 0xE9 would be negative and pass for a control character;
        // unsigned, it reaches the ASCII test.
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t')
            return "não pode conter espaços";
        if (c < 0x20 || c == 0x7F)
            return "não pode conter caracteres de controle";
        if (c >= 0x80)
            return "só pode conter caracteres ASCII";
        if (c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\')
            return std::string("não pode conter o caractere ") + ch;
    }
    std::size_t inicio;
    if (comecaCom(valor, "http://"))
        inicio = 7;
    else if (comecaCom(valor, "https://"))
        inicio = 8;
    else
        return "precisa começar com http:// ou https://";
    if (inicio == valor.size() || valor[inicio] == '/' || valor[inicio] == '?' || valor[inicio] == '#')
        return "não tem o nome de um servidor";
    if (barraFinal && valor.back() != '/')
        return "precisa terminar com \"/\"";
    return std::nullopt;
}

std::optional<std::string> problemaServidor(std::string_view valor)
{
    if (valor.empty())
        return "está vazia";
    for (const char c : valor) {
        const bool permitido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!permitido)
            return "precisa ser o nome ou o endereço IP de um servidor (letras, algarismos, \".\", \"-\", \"_\", \":\", \"[\", \"]\")";
    }
    return std::nullopt;
}

// An absent key returns before the check and leaves destino as it was, while a present but empty
// one reaches the checker and is refused.
template <typename Verifica>
void leChave(const IniFile& ini, const char* chave, std::string& destino, Verifica verifica)
{
    if (!ini.valueExists(SecaoConfiguracaoInternet, chave))
        return;
    std::string valor = ini.readString(SecaoConfiguracaoInternet, chave, "");
    if (const std::optional<std::string> problema = verifica(valor)) {
        throw Error("A configuração " + std::string(chave) + " em " +
                    std::filesystem::absolute(ini.fileName()).string() + " não é válida: " + *problema);
    }
    destino = std::move(valor);
}

} // namespace

ConfiguracaoInternet PadraoConfiguracaoInternet()
{
    // The order follows the struct's fields; the switches, left out, take their initialisers,
    // false.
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
