#pragma once
#include <QString>
#include <string>
#include <vector>

// What both card editors share at the border between their controls and the card.

// The folder the editors' file dialogs start in: the program folder without its trailing
// separator (the root stays "/").
QString PastaDialogos();

// The text a text box shows for a card's stored lines (Windows-1252 bytes). A last line that is
// empty gets a line break of its own after it, or reading the box back would not count it.
QString TextoDasLinhas(const std::vector<std::string>& linhas);
