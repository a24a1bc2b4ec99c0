#pragma once
#include "common/texto.h"   // JuntaTexto, SeparaTexto: the Texto key of every page

#include <string>
#include <string_view>
#include <vector>

class IniFile;

// The three pages of a printed card and their settings, as the working file "TEMP.TMP" and the
// card files (.PCD) hold them: one INI section per page ("0", "1", "2"). Texts are Windows-1252.

inline constexpr int NumeroPaginas = 3;
enum Pagina { Capa = 0, PaginaTexto = 1, ContraCapa = 2 };

// Who reads a page: the editor and the printing differ only in the cover's default picture.
enum class Leitor { Editor, Impressao };

struct ConfigPagina {
    std::string fonte;
    int tamanhoTexto = 0;
    int alinhamento = 0;
    int posicaoHorizontal = 0;   // inner pages only
    int posicaoVertical = 0;     // inner pages only
    int figura = 0;              // Imagem on the cover, Borda on the inner pages
    std::string arquivoFigura;   // ImagemArquivo / BordaArquivo: the picture's file name, or empty
    std::string foto;            // cover only: Foto, "fotos/<file name>" (Windows-1252), or empty
    int fotoAjuste = 0;          // cover only: FotoAjuste, 0 "Preencher", 1 "Ajustar"
    int corTexto = 0;            // red + 256 × green + 65536 × blue
    std::vector<std::string> linhas;

    bool operator==(const ConfigPagina&) const = default;
};

std::string SecaoPagina(int pagina);             // "0", "1", "2"
bool PaginaComBorda(int pagina);                 // pages 1 and 2
const char* ChaveFigura(int pagina);             // "Imagem" or "Borda"
const char* ChaveArquivoFigura(int pagina);      // "ImagemArquivo" or "BordaArquivo"
const char* PastaFiguras(int pagina);            // "cliparts" or "bordas"
const char* NomePagina(int pagina);              // "Capa", "Página de Texto", "Contra-Capa" (UTF-8)

ConfigPagina PadraoPagina(int pagina, Leitor leitor);

// Erases the sections "0", "1", "2", in this order.
void LimpaCartao(IniFile& trabalho);

// Erases the page's section and writes its keys in the fixed order (cover: Fonte, TamanhoTexto,
// Alinhamento, Imagem, CorTexto, Texto; inner pages: Fonte, TamanhoTexto, Alinhamento,
// PosicaoHorizontal, PosicaoVertical, Borda, CorTexto, Texto), then the picture's file name
// (ImagemArquivo or BordaArquivo, empty for none), and on a cover with a photo Foto and
// FotoAjuste. The page reaches the file in one
// piece; a write that fails throws and leaves the file as it was.
void GravaPagina(IniFile& trabalho, int pagina, const ConfigPagina& config);

// Reads a page with the reader's defaults (a missing key, or an integer key that is no number),
// values as they stand.
ConfigPagina LePagina(const IniFile& arquivo, int pagina, Leitor leitor);

// The same, with the picture found by its name: when the stored file name is one of 'arquivos'
// (the page folder's sorted listing, UTF-8 names), the picture number becomes that file's entry,
// so that a file added to or removed from the folder does not change the card's picture; when the
// name is missing or its file has gone, the stored number stands, as cards without names are read.
// Either way 'arquivoFigura' ends as the file of the resulting number, or empty when it names none.
ConfigPagina LePagina(const IniFile& arquivo, int pagina, Leitor leitor, const std::vector<std::string>& arquivos);

// The file name (Windows-1252, as the card file holds it) of picture number 'figura' of the
// listing, or empty for "Nenhuma" and for a number outside the listing.
std::string ArquivoDaFigura(int figura, const std::vector<std::string>& arquivos);

// The entry of the listing whose file name is 'nome' (Windows-1252): 1 + its index, the exact
// name first, else one that differs only in letter case; -1 when none or 'nome' is empty.
int FiguraDoArquivo(std::string_view nome, const std::vector<std::string>& arquivos);

// What the editor's controls make of a loaded page: sizes and positions brought into their
// ranges (10..100, 0..100, 0..100), an alignment outside 0..2 and a picture number that is not
// an entry of the picture list (0 = "Nenhuma" .. entradasFiguras - 1) become -1 (no selection).
ConfigPagina AjustaParaEditor(ConfigPagina config, int entradasFiguras);

// Copies the sections "0", "1", "2" from one file to the other, pair by pair in file order, empty
// values included: the target's section is erased first, and a section missing from the source
// stays missing. A key that stands twice in a section is copied once, with its first value, the
// one that reading the key gives. Other sections of the target are left alone. Saving a card is
// CopiaPaginas(trabalho, cartao); opening one is CopiaPaginas(cartao, trabalho).
void CopiaPaginas(const IniFile& origem, IniFile& destino);
