#pragma once
#include "internet/cartaonet.h"

#include <QSize>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The card as the mail itself shows it, beside the attached page: an HTML version with the picture
// carried inside the mail (named by "cid:") and the card's text in its colour. Mail programs and
// webmails show such a version at once, where they would not open the attached page nor fetch
// its pictures from the site. Everything it needs travels with the mail: inline styles only, no
// script, no address outside the mail. The layout is one column at most 600 pixels wide that
// narrows to the screen of a phone.

inline constexpr int LarguraMaximaEmail = 600;   // px

// The background behind a text colour (red + 256 × green + 65536 × blue): a pale one under a dark
// text, a dark one under a light text, so that the text always reads. "#RRGGBB".
std::string FundoEmail(int corTexto);

// The card's text lines (Windows-1252) for HTML, UTF-8: "&", "<", ">", '"' and "'" as entities,
// the lines joined by "<br>" (an empty line gives only its "<br>").
std::string TextoHtmlCartao(const std::vector<std::string>& texto);

// One line of text (Windows-1252) for HTML, UTF-8, escaped as TextoHtmlCartao does, without "<br>".
std::string LinhaHtmlCartao(std::string_view linha);
// The same for a Unicode text.
std::string HtmlDoTexto(const QString& texto);

// The line under the card that says what the attached page is (UTF-8).
std::string LinhaAnexoEmail(const CartaoNet& cartao);

// The HTML version (UTF-8) of a card whose picture is the inline part 'contentId' of 'tamanho'
// pixels (drawn at most LarguraMaximaEmail wide, never wider than it is), with the card's text,
// the sender's name (or address) and LinhaAnexoEmail under it, then the mail's own text
// ('textoEmail', UTF-8 lines; an empty line ends a paragraph), as the plain version carries it.
std::string HtmlEmailCartao(const CartaoNet& cartao, std::string_view contentId, QSize tamanho,
                            const std::vector<std::string>& textoEmail = {});

// The card's text as the plain version carries it after the mail text: the lines in UTF-8.
std::vector<std::string> TextoSimplesCartao(const CartaoNet& cartao);
