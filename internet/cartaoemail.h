#pragma once
#include "internet/cartaonet.h"

#include <QSize>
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

// The HTML version (UTF-8) of a card whose picture is the inline part 'contentId' of 'tamanho'
// pixels (drawn at most LarguraMaximaEmail wide, never wider than it is).
std::string HtmlEmailCartao(const CartaoNet& cartao, std::string_view contentId, QSize tamanho);

// The card's text as the plain version carries it after the mail text: the lines in UTF-8.
std::vector<std::string> TextoSimplesCartao(const CartaoNet& cartao);
