#pragma once
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

// What both card editors share at the border between their controls and the card.

// The folder the editors' file dialogs start in: the program folder without its trailing
// separator (the root stays "/").
QString PastaDialogos();

// The text a text box shows for a card's stored lines (Windows-1252 bytes). A last line that is
// empty gets a line break of its own after it, or reading the box back would not count it.
QString TextoDasLinhas(const std::vector<std::string>& linhas);

// An editor that can be shown with a card file open in it. The menu opens a card that the program
// was given (from the command line, or handed over by a second start) this way.
class EditorCartao {
public:
    // The next showing starts the new card as every showing does, then opens this card file as
    // "Abrir outro cartão" does after its dialog. A card that cannot be read is reported as that
    // button reports it, and the new card stays. Only the next showing is concerned.
    virtual void AbreAoMostrar(const std::filesystem::path& arquivo) = 0;

protected:
    ~EditorCartao() = default;
};
