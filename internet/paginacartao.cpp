#include "internet/paginacartao.h"

#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"

namespace {

// A web name as it goes into the page's addresses. Only what the address or the script string
// that carries it cannot hold is percent-encoded: the quotes would end the attribute or the
// script string, "#" and "?" would end the path, "%" would start an escape, "<" and ">" would end
// the script's markup, "\" counts as "/" in a browser's address, control characters end the line.
// Every other byte stays as it is, accented letters too: the browser sends them as UTF-8, the
// name the exported site holds.
std::string EnderecoWeb(std::string_view nome)
{
    static constexpr char digitos[] = "0123456789ABCDEF";
    std::string web;
    for (const char ch : NomeWeb(nome)) {
        const auto c = static_cast<unsigned char>(ch);
        const bool codifica = c < 0x20 || c == 0x7F || ch == '"' || ch == '\'' || ch == '#' || ch == '?' ||
                              ch == '%' || ch == '<' || ch == '>' || ch == '\\';
        if (codifica) {
            web.push_back('%');
            web.push_back(digitos[c >> 4]);
            web.push_back(digitos[c & 0xFu]);
        } else {
            web.push_back(ch);
        }
    }
    return web;
}

// A text line of the card: "&", "<" and ">" as entities, so that the recipient reads what the
// sender typed and markup in a card file never becomes part of the page. Every other byte stays.
std::string TextoHtml(std::string_view linha)
{
    std::string html;
    html.reserve(linha.size());
    for (const char ch : linha) {
        switch (ch) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        default: html.push_back(ch);
        }
    }
    return html;
}

} // namespace

std::string CorHtml(int corTexto)
{
    static constexpr char digitos[] = "0123456789ABCDEF";
    std::string hex;
    for (int byte = 0; byte < 3; ++byte) {
        const unsigned valor = (static_cast<unsigned>(corTexto) >> (8 * byte)) & 0xFFu;
        hex.push_back(digitos[valor >> 4]);
        hex.push_back(digitos[valor & 0xFu]);
    }
    return hex;
}

std::vector<std::string> MontaPaginaCartao(const CartaoNet& cartao, std::string_view nomeImagem,
                                           std::optional<std::string_view> nomeMusica,
                                           std::string_view enderecoSite)
{
    const std::string site(enderecoSite);
    std::vector<std::string> linhas;
    linhas.push_back("<HTML><HEAD><TITLE>Cart&atilde;o de Natal</TITLE></HEAD><BODY BACKGROUND=\"" + site +
                     CaminhoFundoSite + "\">");
    if (cartao.musica > 0 && nomeMusica) {
        const std::string musica = site + CaminhoMusicasSite + EnderecoWeb(*nomeMusica) + ".mid";
        linhas.push_back("<script language=\"JavaScript\">");
        linhas.push_back("<!--");
        linhas.push_back("bname = navigator.appName;if ((bname == \"Microsoft Internet Explorer\"))");
        linhas.push_back("{document.writeln('<bgsound src=\"" + musica + "\" loop=\"infinite\" autostart=\"true\">');}");
        linhas.push_back("else");
        linhas.push_back("{document.writeln('<embed src=\"" + musica + "\" loop=\"infinite\" autostart=\"true\" hidden>');};");
        linhas.push_back("//-->");
        linhas.push_back("</script>");
    }
    linhas.push_back("<CENTER><TABLE BORDER=0 WIDTH=\"375\">");
    linhas.push_back("<TR><TD><CENTER><img src=\"" + site + CaminhoImagensSite + EnderecoWeb(nomeImagem) +
                     ".jpg\"></CENTER></TD></TR>");
    linhas.push_back("<TR><TD><FONT FACE=\"Arial\" COLOR=#" + CorHtml(cartao.corTexto) + "><B>");
    for (const std::string& linha : cartao.texto)
        linhas.push_back(TextoHtml(linha) + "<BR>");
    linhas.push_back("</B></FONT></TD></TR></TABLE>");
    linhas.push_back("<P><HR><FONT SIZE=\"-1\">Cart\xE3o enviado atrav\xE9s do site da Editora Vandrel. Visite-nos: <A HREF=\"" +
                     site + "\">" + site + "</A></FONT></CENTER>");
    linhas.push_back("</BODY></HTML>");
    return linhas;
}

std::vector<std::string> PaginaDoCartao(const CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                                        const std::vector<std::string>& listaMusicas, std::string_view enderecoSite)
{
    if (cartao.imagem < 0 || static_cast<std::size_t>(cartao.imagem) >= listaImagens.size())
        throw Error("Nenhuma imagem do cartão está selecionada");
    std::optional<std::string_view> musica;
    if (cartao.musica > 0 && static_cast<std::size_t>(cartao.musica) < listaMusicas.size())
        musica = listaMusicas[static_cast<std::size_t>(cartao.musica)];
    return MontaPaginaCartao(cartao, listaImagens[static_cast<std::size_t>(cartao.imagem)], musica, enderecoSite);
}

std::string TextoPaginaCartao(const std::vector<std::string>& linhas)
{
    std::string texto;
    for (const std::string& linha : linhas) {
        texto += linha;
        texto += "\r\n";
    }
    return texto;
}

void GravaPaginaCartao(const std::filesystem::path& arquivo, const std::vector<std::string>& linhas)
{
    // Always a file of its own: a link at the page's name is replaced, never followed.
    writeFileAtomically(arquivo, TextoPaginaCartao(linhas), LinkHandling::Replace);
}

std::filesystem::path ArquivoPaginaCartao()
{
    return std::filesystem::path(PastaPrograma()) / "cartao.htm";
}
