#pragma once
#include "contacts/contatos.h"

#include <string_view>

// Contact tables with a header line, as Google Contacts and Outlook export them (and as a person
// makes one in a spreadsheet with the columns Nome, E-mail, Logradouro, Número, Complemento,
// Bairro, Cidade, Estado, CEP).
//
// Fields are separated by commas, or by semicolons or tabs when the header has more of those (as
// Outlook writes in a Brazilian Windows); a field in double quotes may hold separators, line breaks
// and doubled quotes. The text is UTF-8 with or without a byte order mark, UTF-16 with one, or else
// Windows-1252. Columns are known by their header: Google's "Name" / "First Name" / "Given Name",
// "Last Name" / "Family Name", "E-mail 1 - Value" (several addresses joined by " ::: "),
// "Address 1 - Street", "- City", "- Region", "- Postal Code", "- Extended Address"; Outlook's
// "First Name", "Middle Name", "Last Name", "E-mail Address", "E-mail 2 Address", "Home Street",
// "Home City", "Home State", "Home Postal Code", "Business ..." (a home address is preferred, then
// the first address given). Any bytes may come in: a record that cannot be read is named in
// 'problemas' by the line it starts on.
LeituraContatos LeCsv(std::string_view bytes);
