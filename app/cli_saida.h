#pragma once
#include <filesystem>
#include <string>

// What a file that lumiral-cli writes (a PDF) may replace: nothing, or a regular file that is not
// the file being read ('entrada': the card, the address book). A link is followed (its target is
// written, the link stays), as when a card is saved. Throws Error("Unable to write to …") naming
// what stands there otherwise.
void VerificaSaida(const std::filesystem::path& saida, const std::filesystem::path& entrada);

// An option's value as the user may type it: 'valor' equal to 'nome' with letter case ignored.
bool IgualSemCaixa(const std::string& valor, const char* nome);
