#include "internet/cartaoemail.h"

#include "internet/paginacartao.h"
#include "platform/base/cp1252.h"

#include <algorithm>

namespace {

// The footer's grey, softer than the text on either background.
std::string brilhoRodape(const std::string& fundo) { return fundo == "#FFF8EC" ? "#6B6B6B" : "#C8C8C8"; }

} // namespace

std::string FundoEmail(int corTexto)
{
    const int r = corTexto & 0xFF;
    const int g = (corTexto >> 8) & 0xFF;
    const int b = (corTexto >> 16) & 0xFF;
    // Perceived brightness (ITU-R BT.601 weights), 0..255.
    const int brilho = (299 * r + 587 * g + 114 * b) / 1000;
    return brilho >= 128 ? "#1E3B2C" : "#FFF8EC";
}

std::string TextoHtmlCartao(const std::vector<std::string>& texto)
{
    std::string html;
    for (const std::string& linha : texto) {
        for (const QChar c : fromCp1252(linha)) {
            switch (c.unicode()) {
            case '&': html += "&amp;"; break;
            case '<': html += "&lt;"; break;
            case '>': html += "&gt;"; break;
            case '"': html += "&quot;"; break;
            case '\'': html += "&#39;"; break;
            default:
                // A control byte (a hand-written card file may hold one) would not show: a blank.
                if (c.unicode() < 0x20)
                    html += ' ';
                else
                    html += QString(c).toStdString();
            }
        }
        html += "<br>";
    }
    return html;
}

std::string HtmlEmailCartao(const CartaoNet& cartao, std::string_view contentId, QSize tamanho)
{
    const std::string fundo = FundoEmail(cartao.corTexto);
    const std::string cor = "#" + CorHtml(cartao.corTexto);
    const int largura = std::clamp(tamanho.width(), 1, LarguraMaximaEmail);
    const int altura = tamanho.width() > 0 ? std::max(1, tamanho.height() * largura / tamanho.width()) : 1;
    const std::string rodape = brilhoRodape(fundo);
    std::string h;
    h += "<!DOCTYPE html>\r\n";
    h += "<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Cartão de Natal</title></head>\r\n";
    h += "<body style=\"margin:0;padding:0;background-color:" + fundo + ";\">\r\n";
    h += "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
         "style=\"width:100%;background-color:" + fundo + ";\"><tr><td align=\"center\" style=\"padding:16px 8px;\">\r\n";
    h += "<table role=\"presentation\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
         "style=\"width:100%;max-width:" + std::to_string(LarguraMaximaEmail) + "px;\">\r\n";
    h += "<tr><td align=\"center\" style=\"padding:0 0 16px 0;\"><img src=\"cid:" + std::string(contentId) +
         "\" alt=\"Cartão de Natal\" width=\"" + std::to_string(largura) + "\" height=\"" + std::to_string(altura) +
         "\" style=\"display:block;width:" + std::to_string(largura) +
         "px;max-width:100%;height:auto;border:0;\"></td></tr>\r\n";
    h += "<tr><td align=\"center\" style=\"padding:0 12px 16px 12px;font-family:Arial,Helvetica,sans-serif;"
         "font-size:18px;line-height:1.5;font-weight:bold;color:" + cor +
         ";overflow-wrap:anywhere;word-break:break-word;\">\r\n";
    h += TextoHtmlCartao(cartao.texto) + "\r\n";
    h += "</td></tr>\r\n";
    h += "<tr><td align=\"center\" style=\"padding:8px 12px;font-family:Arial,Helvetica,sans-serif;font-size:12px;"
         "color:" + rodape + ";\">Cartão enviado através do site da Editora Vandrel.</td></tr>\r\n";
    h += "</table>\r\n</td></tr></table>\r\n</body></html>\r\n";
    return h;
}

std::vector<std::string> TextoSimplesCartao(const CartaoNet& cartao)
{
    std::vector<std::string> linhas;
    for (const std::string& linha : cartao.texto)
        linhas.push_back(fromCp1252(linha).toStdString());
    return linhas;
}
