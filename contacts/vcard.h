#pragma once
#include "contacts/contatos.h"

#include <string>
#include <string_view>

// vCard files (.vcf), as phones, webmails and desktop address books export them.
//
// LeVCard reads versions 2.1, 3.0 and 4.0 alike: lines folded with a leading blank or tab,
// quoted-printable values with their soft line breaks, CHARSET parameters (UTF-8 and the Western
// sets; without one, valid UTF-8 is UTF-8 and anything else Windows-1252), a byte order mark,
// grouped properties ("item1.EMAIL"), 2.1's bare parameters ("EMAIL;INTERNET;PREF"), escaped
// \\ \, \; \n. It takes FN (or N, or ORG) as the name, every EMAIL (a preferred one first) and one
// ADR (a preferred or home one first). Any bytes may come in: what cannot be read is named in
// 'problemas' by its line number, and everything else is read. A vCard without name, e-mail or
// address is no contact.
LeituraContatos LeVCard(std::string_view bytes);

// The contacts as a vCard 4.0 file (UTF-8, CRLF, lines folded at 75 bytes), which LeVCard and
// other address books read back. The address goes into ADR's first seven components as every
// reader knows them (number after the street, complement as the extended address), and, when there
// is a number or a district, also into the street number, street name and district components that
// later vCard versions add after them, so that reading it back here loses nothing.
std::string EscreveVCard(const QList<Contato>& contatos);

// True when the bytes look like a vCard file rather than a table.
bool PareceVCard(std::string_view bytes);
