#pragma once
#include <filesystem>
#include <string>

// The publisher's addresses, which the internet card needs: the web site that serves the card's
// pictures and melodies, the magazine's page named in the mail, and the SMTP server.
//
// Built-in values, replaceable by the program folder's settings file "lumiral.ini" (Windows-1252,
// INI layout), section [Internet]:
//   EnderecoSite=http://www.editoravandrel.com.br/           absolute http(s) address ending in "/"
//   EnderecoRevista=http://www.editoravandrel.com.br/revista/ absolute http(s) address
//   ServidorSMTP=smtp.editoravandrel.com.br                  host, host:port or [IPv6]:port
//   PaginaCompleta=0    1: the page carries its background, picture and melody (no site needed)
//   AudioNoSite=0       1: the page that fetches from the site also offers the melody as audio
// A missing file or key keeps the built-in value. A key that is present must hold a valid value:
// the addresses go into the page and the mail as they are, so one that would break them (empty,
// no http:// or https:// with a host, blanks, control characters, non-ASCII, " ' < > \, or a site
// without its final "/") is refused with an Error naming the key and the file.
struct ConfiguracaoInternet {
    std::string enderecoSite;
    std::string enderecoRevista;
    std::string servidorSmtp;
    bool paginaCompleta = false;
    bool audioNoSite = false;

    bool operator==(const ConfiguracaoInternet&) const = default;
};

inline constexpr const char* SecaoConfiguracaoInternet = "Internet";

ConfiguracaoInternet PadraoConfiguracaoInternet();

// The program folder's "lumiral.ini" (its name matched case-insensitively).
std::filesystem::path ArquivoConfiguracao();

ConfiguracaoInternet LeConfiguracaoInternet(const std::filesystem::path& arquivo);
inline ConfiguracaoInternet LeConfiguracaoInternet() { return LeConfiguracaoInternet(ArquivoConfiguracao()); }
