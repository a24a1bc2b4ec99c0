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
    std::string arquivoImagem;        // ImagemArquivo: the picture's file name, or empty
    std::string arquivoMusica;        // MusicaArquivo: the melody's file name, or empty

    bool operator==(const CartaoNet&) const = default;
};

inline constexpr const char* SecaoCartaoNet = "NETCARD";

// What a card file without one of the keys gives for it. The text has no "!" here, unlike the
// editor's new card.
CartaoNet PadraoCartaoNet();

// Writes the keys into section "NETCARD" in the order CorTexto, Texto, Musica, Imagem, Nome,
// Remetente, Destinatario, ImagemArquivo, MusicaArquivo, creating the file if needed. Other sections and keys of an existing
// file stay. The seven values reach the file together, in one replacement; a failed write throws
// Error("Unable to write to <file>") and leaves the file as it was.
void GravaCartaoNet(const std::filesystem::path& arquivo, const CartaoNet& cartao);

// Reads the seven keys with the defaults of PadraoCartaoNet: a text key takes its default only when
// it is missing, a number key also when its value is not a whole number. The text is split at
// each 0xFE. CorTexto keeps its three colour bytes only (see corTexto in cartaonet.cpp).
// A missing file reads as the defaults.
CartaoNet LeCartaoNet(const std::filesystem::path& arquivo);

// The two file names from the positions, as the editor's lists give them ('listaImagens' without
// extension, 'listaMusicas' with "Nenhuma" first): entry + ".jpg" / ".mid", or empty for "Nenhuma"
// and for a position outside its list. Done before a card is written.
void NomeiaArquivos(CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                    const std::vector<std::string>& listaMusicas);

// The positions from the file names, for every reader of a card file: a name whose file is in its
// list (the exact name first, else one that differs only in letter case) gives that entry's
// position, so that files added to or removed from the folders leave the card as it was made; a
// name that is missing or whose file has gone leaves the stored position. The names then follow
// the positions (NomeiaArquivos).
void LocalizaArquivos(CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                      const std::vector<std::string>& listaMusicas);
