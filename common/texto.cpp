/*
 * Packs lines into one string and unpacks it; {"a", "", "b"} survives the round trip, while {"a",
 * ""} comes back as {"a"}.
 */
#include "common/texto.h"

std::string JuntaTexto(const std::vector<std::string>& linhas)
{
    std::string texto;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (i > 0)
            texto.push_back(SeparadorLinhas);
        texto += linhas[i];
    }
    return texto;
}

std::vector<std::string> SeparaTexto(std::string_view texto)
{
    std::vector<std::string> linhas;
    std::string atual;
    for (const char c : texto) {
        if (c == SeparadorLinhas) {
            linhas.push_back(std::move(atual));
            // A moved-from string has unspecified contents, so it is emptied before reuse.
            atual.clear();
        } else {
            atual.push_back(c);
        }
    }
    if (!atual.empty())
        linhas.push_back(std::move(atual));
    return linhas;
}
