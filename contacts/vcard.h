#pragma once
#include "contacts/contatos.h"

#include <QStringList>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A vCard as it was read: its bytes (from BEGIN:VCARD to the end of END:VCARD's line), its logical
// lines (folded lines joined) as spans of those bytes, and which of them gave the contact its name,
// e-mails and address. Only a vCard read without a fault is kept.
struct OrigemVCard {
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> linhas;   // offset and length, line end included
    std::string versao;                                        // "2.1", "3.0", "4.0"...
    std::string fimDeLinha;                                    // "\r\n", "\n" or "\r"
    int linhaFn = -1;
    std::vector<int> linhasEmail;
    int linhaAdr = -1;
    QStringList componentesAdr;   // the chosen ADR's components, escapes undone
    int linhaFim = -1;            // END:VCARD
    Contato lido;                 // name, e-mails and address as read (without origem)
};

// vCard files (.vcf), as phones, webmails and desktop address books export them.
//
// LeVCard reads versions 2.1, 3.0 and 4.0 alike: lines folded with a leading blank or tab,
// quoted-printable values with their soft line breaks, CHARSET parameters (any set the decoder knows;
// without one, valid UTF-8 is UTF-8 and anything else Windows-1252, but for an e-mail address: one
// with bytes beyond ASCII in a vCard that is not UTF-8 is never guessed, its contact is named in
// 'problemas' and left out), a byte order mark,
// grouped properties ("item1.EMAIL"), 2.1's bare parameters ("EMAIL;INTERNET;PREF"), escaped
// \\ \, \; \n. It takes FN (or N, or ORG) as the name, every EMAIL (a preferred one first) and one
// ADR (a preferred or home one first). Any bytes may come in: what cannot be read is named in
// 'problemas' by its line number, and everything else is read. A vCard without name, e-mail or
// address is no contact.
LeituraContatos LeVCard(std::string_view bytes);

// The contacts as a vCard file, which LeVCard and other address books read back. A contact read
// from a vCard (Contato::origem) and not changed since is written back byte for byte. One changed
// since keeps every line, property, parameter and group of its vCard that does not hold what
// changed: only the name's, the e-mails' or the address's lines are written anew (in the vCard's
// own version and line ends), and the address keeps its components that the book does not hold
// (the country, a room, a building...). Any other contact is written as vCard 4.0 (UTF-8, CRLF,
// lines folded at 75 bytes). The address goes into ADR's first seven components as every reader
// knows them (number after the street, complement as the extended address), and, when there is a
// number or a district, or when the street line alone would not read back as the same street and
// number, also into the street number, street name and district components that later vCard
// versions add after them, so that reading it back here loses nothing.
std::string EscreveVCard(const QList<Contato>& contatos);

// True when the bytes look like a vCard file rather than a table.
bool PareceVCard(std::string_view bytes);
