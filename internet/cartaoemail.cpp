/*
 * Builds the HTML body of a mail that carries a card, and the card's lines as plain UTF-8 text.
 * HtmlEmailCartao derives the background from the card's text colour, fits the picture to the
 * mail's width, then appends the table rows to one string in the order they are shown. The card's
 * text and sender are Windows-1252 and pass through LinhaHtmlCartao, while the mail's own text is
 * already UTF-8 and goes straight to HtmlDoTexto, where both are escaped. No state is kept between
 * calls.
 */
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
    // Red sits in the lowest byte and blue in the third, the reverse of HTML's #RRGGBB order.
    const int r = corTexto & 0xFF;
    const int g = (corTexto >> 8) & 0xFF;
    const int b = (corTexto >> 16) & 0xFF;
    // Perceived brightness (ITU-R BT.601 weights), 0..255.
    const int brilho = (299 * r + 587 * g + 114 * b) / 1000;
    // Light text gets the dark background, dark text the light one: pure green gives 587 * 255 /
    // 1000 = 149, so dark; pure red gives 76, so light. brilhoRodape compares against the light
    // value literally, so the two must change together.
    return brilho >= 128 ? "#1E3B2C" : "#FFF8EC";
}

// Each line ends in a break, the last one too, so an empty line still shows as a blank one.
std::string TextoHtmlCartao(const std::vector<std::string>& texto)
{
    std::string html;
    for (const std::string& linha : texto)
        html += LinhaHtmlCartao(linha) + "<br>";
    return html;
}

std::string LinhaHtmlCartao(std::string_view linha)
{
    return HtmlDoTexto(fromCp1252(linha));
}

// Escapes in a single pass, so the & of an entity just written is not escaped again: a<b gives
// a&lt;b. Line feeds and tabs become blanks as well, so callers must split lines first and add
// their own breaks.
std::string HtmlDoTexto(const QString& texto)
{
    std::string html;
    {
        for (const QChar c : texto) {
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
    }
    return html;
}

// The wording enters the HTML unescaped, so it must stay free of markup characters.
std::string LinhaAnexoEmail(const CartaoNet& cartao)
{
    return cartao.musica > 0 ? "A página do cartão, com a música, segue anexa como cartao.htm: abra-a no navegador."
                             : "A página do cartão segue anexa como cartao.htm: abra-a no navegador.";
}

// contentId goes into the cid: URL as given, so it must come without the angle brackets of the
// Content-ID header.
std::string HtmlEmailCartao(const CartaoNet& cartao, std::string_view contentId, QSize tamanho,
                            const std::vector<std::string>& textoEmail)
{
    const std::string fundo = FundoEmail(cartao.corTexto);
    const std::string cor = "#" + CorHtml(cartao.corTexto);
    const int largura = std::clamp(tamanho.width(), 1, LarguraMaximaEmail);
    // Multiplies before dividing to keep the proportions in whole numbers: were the limit 600,
    // 1200 x 900 would give 600 x 450. A very flat picture still gets height 1, and a width of
    // zero or less gives 1 x 1.
    const int altura = tamanho.width() > 0 ? std::max(1, tamanho.height() * largura / tamanho.width()) : 1;
    const std::string rodape = brilhoRodape(fundo);
    std::string h;
    h += "<!DOCTYPE html>\r\n";
    h += "<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Cartão de Natal</title></head>\r\n";
    h += "<body style=\"margin:0;padding:0;background-color:" + fundo + ";\">\r\n";
    // The background is repeated on the outer table because some mail programs ignore the body's
    // style.
    h += "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
         "style=\"width:100%;background-color:" + fundo + ";\"><tr><td align=\"center\" style=\"padding:16px 8px;\">\r\n";
    h += "<table role=\"presentation\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
         "style=\"width:100%;max-width:" + std::to_string(LarguraMaximaEmail) + "px;\">\r\n";
    h += "<tr><td align=\"center\" style=\"padding:0 12px 16px 12px;font-family:Arial,Helvetica,sans-serif;"
         "font-size:22px;line-height:1.4;font-weight:bold;color:" + cor + ";\">Um cartão de Natal para você</td></tr>\r\n";
    h += "<tr><td align=\"center\" style=\"padding:0 0 16px 0;\"><img src=\"cid:" + std::string(contentId) +
         "\" alt=\"Cartão de Natal\" width=\"" + std::to_string(largura) + "\" height=\"" + std::to_string(altura) +
         "\" style=\"display:block;width:" + std::to_string(largura) +
         "px;max-width:100%;height:auto;border:0;\"></td></tr>\r\n";
    h += "<tr><td align=\"center\" style=\"padding:0 12px 16px 12px;font-family:Arial,Helvetica,sans-serif;"
         "font-size:18px;line-height:1.5;font-weight:bold;color:" + cor +
         ";overflow-wrap:anywhere;word-break:break-word;\">\r\n";
    h += TextoHtmlCartao(cartao.texto) + "\r\n";
    h += "</td></tr>\r\n";
    // Who sent it and what the attachment is, in words: a mail that is a picture and a file only
    // looks like the mails that filters put aside.
    const std::string remetente = !cartao.nome.empty() ? cartao.nome : cartao.remetente;
    // The name wins over the sender's address field; with both empty the row is left out.
    if (!remetente.empty())
        h += "<tr><td align=\"center\" style=\"padding:0 12px 16px 12px;font-family:Arial,Helvetica,sans-serif;"
             "font-size:16px;line-height:1.5;color:" + cor + ";overflow-wrap:anywhere;word-break:break-word;\">"
             "Enviado por " + LinhaHtmlCartao(remetente) + "</td></tr>\r\n";
    h += "<tr><td align=\"center\" style=\"padding:8px 12px;font-family:Arial,Helvetica,sans-serif;font-size:14px;"
         "line-height:1.5;color:" + cor + ";\">" + LinhaAnexoEmail(cartao) + "</td></tr>\r\n";
    h += "<tr><td align=\"center\" style=\"padding:0 12px 12px 12px;font-family:Arial,Helvetica,sans-serif;"
         "font-size:14px;line-height:1.5;color:" + cor + ";\">No celular, toque no anexo e escolha abri-lo com o "
         "navegador. No computador, salve o anexo e abra-o com um clique duplo.</td></tr>\r\n";
    // The mail's own text, as the plain version gives it: a paragraph for each group of lines.
    std::string paragrafo;
    // Writes the gathered lines as one row and empties the buffer. An empty buffer writes nothing,
    // so several blank lines in a row leave no empty rows.
    const auto fechaParagrafo = [&] {
        if (!paragrafo.empty())
            h += "<tr><td align=\"center\" style=\"padding:0 12px 12px 12px;font-family:Arial,Helvetica,sans-serif;"
                 "font-size:14px;line-height:1.5;color:" + cor + ";overflow-wrap:anywhere;word-break:break-word;\">" +
                 paragrafo + "</td></tr>\r\n";
        paragrafo.clear();
    };
    for (const std::string& linha : textoEmail) {
        if (linha.empty()) {
            fechaParagrafo();
            continue;
        }
        // The break goes before every line but a paragraph's first: "a", "b", "", "c" gives the
        // rows a<br>b and c.
        paragrafo += (paragrafo.empty() ? "" : "<br>") + HtmlDoTexto(QString::fromStdString(linha));
    }
    // The last group has no blank line after it to close it; without this call it would be lost.
    fechaParagrafo();
    h += "<tr><td align=\"center\" style=\"padding:8px 12px;font-family:Arial,Helvetica,sans-serif;font-size:12px;"
         "color:" + rodape + ";\">Cartão enviado através do site da Editora Vandrel.</td></tr>\r\n";
    h += "</table>\r\n</td></tr></table>\r\n</body></html>\r\n";
    return h;
}

// Lines come back unescaped and without line ends, one for each card line, empty ones included.
std::vector<std::string> TextoSimplesCartao(const CartaoNet& cartao)
{
    std::vector<std::string> linhas;
    for (const std::string& linha : cartao.texto)
        linhas.push_back(fromCp1252(linha).toStdString());
    return linhas;
}
