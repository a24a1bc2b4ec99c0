#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The files that the publisher's web site must serve for the pages of internet cards, taken from
// the program folder: the background "site/fundo.jpg", every picture of ListaImagens and every
// melody of ListaMusicas, under the fixed paths of the page (see paginacartao.h) with their web
// names:
//   cartoes/natal/imagens/fundo.jpg
//   cartoes/natal/imagens/<NomeWeb(picture)>.jpg
//   cartoes/natal/musicas/<NomeWeb(melody)>.mid
//   cartoes/natal/musicas/<NomeWeb(melody)>.ogg   the same melody as Ogg Opus (MusicaWeb), for
//                                                  the pages' <audio> element
// File names on the site are the web names in UTF-8 (what browsers ask for). The pictures go as
// ImagemSemMetadados leaves them: without what their files tell about where they were taken.

// Copies those files into the folder 'destino' (created if needed), replacing files of the same
// name, and gives their paths relative to it in the order written. Nothing is written outside
// 'destino', and nothing at all unless every file can go: before the first file is written, every
// name is checked and every file read. An empty 'destino', a picture or melody file whose name has
// characters outside Windows-1252 (no card could name it), a file that cannot be read, a picture
// that a card's page could not show (TipoImagemCartao: an empty or damaged photo), a web name
// that is not a plain file name (empty, "." or "..", with "/", "\" or a control character), or two
// entries sharing one web name gives an Error and writes nothing. A folder inside 'destino' that
// leads elsewhere (a link) gives an Error and writes nothing more; a link in place of a file is
// replaced, its target left alone. A melody that cannot be played gets no ".ogg"; a line saying so
// goes into 'avisos' when given.
std::vector<std::string> ExportaSite(const std::filesystem::path& destino, std::vector<std::string>* avisos = nullptr);
