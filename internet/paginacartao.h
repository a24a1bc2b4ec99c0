#pragma once
#include "internet/cartaonet.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The page "cartao.htm" that carries an internet card to its recipient. It holds no picture or
// sound of its own: the background, the picture and the melody are fetched from the publisher's
// site under fixed paths below enderecoSite (an absolute address ending in "/"):
//   cartoes/natal/imagens/fundo.jpg, cartoes/natal/imagens/<web name>.jpg,
//   cartoes/natal/musicas/<web name>.mid
// where the web name is NomeWeb of the list entry. In the addresses, the characters that an address
// or the script's string cannot carry (" ' # ? % < > \ and control characters) are percent-encoded;
// every other byte of the name is kept. Everything is Windows-1252 bytes; the card's text lines keep
// their bytes except "&", "<" and ">", written as "&amp;", "&lt;" and "&gt;".

inline constexpr const char* CaminhoFundoSite = "cartoes/natal/imagens/fundo.jpg";
inline constexpr const char* CaminhoImagensSite = "cartoes/natal/imagens/";
inline constexpr const char* CaminhoMusicasSite = "cartoes/natal/musicas/";

// The page's type and character set, as a mail that carries it names them.
inline constexpr const char* TipoPaginaCartao = "text/html; charset=windows-1252";

// The colour as six upper-case hexadecimal digits: red (lowest byte), green, blue.
std::string CorHtml(int corTexto);

// The page lines, without line ends. The melody block (the script that plays it) is written only
// when cartao.musica > 0 and a melody name is given; -1 and 0 mean no melody.
std::vector<std::string> MontaPaginaCartao(const CartaoNet& cartao, std::string_view nomeImagem,
                                           std::optional<std::string_view> nomeMusica,
                                           std::string_view enderecoSite);

// The page of a card whose picture and melody are positions in the two lists (ListaImagens,
// ListaMusicas). A picture position outside the list throws Error: there is no page without a
// picture. A melody position outside the list counts as no melody, as the editor shows it.
std::vector<std::string> PaginaDoCartao(const CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                                        const std::vector<std::string>& listaMusicas, std::string_view enderecoSite);

// Each line followed by CR LF, the last one too.
std::string TextoPaginaCartao(const std::vector<std::string>& linhas);

// Replaces the file with the page at once (see writeFileAtomically): on failure the old file
// stays and Error("Unable to write to <file>") is thrown. A link at that name is replaced by the
// page, never followed.
void GravaPaginaCartao(const std::filesystem::path& arquivo, const std::vector<std::string>& linhas);

// The program folder's "cartao.htm", the page that each sending writes and attaches.
std::filesystem::path ArquivoPaginaCartao();
