#pragma once
#include <filesystem>
#include <string>
#include <vector>

// One internet card, as the card files (.ICD) hold it: section "NETCARD" of an INI file.
// Texts are Windows-1252 bytes. The picture and the melody are positions in the editor's two
// lists (ListaImagens, ListaMusicas), not names.
struct CartaoNet {
    std::vector<std::string> texto;   // one entry per line as the editor shows it
    int corTexto = 0;                 // red + 256 × green + 65536 × blue
    int musica = 0;                   // 0 "Nenhuma", 1.. a melody, -1 nothing selected
    int imagem = 0;                   // 0.. a picture, -1 nothing selected
    std::string nome;
    std::string remetente;
    std::string destinatario;

    bool operator==(const CartaoNet&) const = default;
};

inline constexpr const char* SecaoCartaoNet = "NETCARD";

// What a card file without one of the keys gives for it. The text has no "!" here, unlike the
// editor's new card.
CartaoNet PadraoCartaoNet();

// Writes the seven keys into section "NETCARD" in the order CorTexto, Texto, Musica, Imagem, Nome,
// Remetente, Destinatario, creating the file if needed. Other sections and keys of an existing
// file stay. The seven values reach the file together, in one replacement; a failed write throws
// Error("Unable to write to <file>") and leaves the file as it was.
void GravaCartaoNet(const std::filesystem::path& arquivo, const CartaoNet& cartao);

// Reads the seven keys with the defaults of PadraoCartaoNet: a text key takes its default only when
// it is missing, a number key also when its value is not a whole number. The text is split at
// each 0xFE. CorTexto keeps its three colour bytes only (see corTexto in cartaonet.cpp).
// A missing file reads as the defaults.
CartaoNet LeCartaoNet(const std::filesystem::path& arquivo);
