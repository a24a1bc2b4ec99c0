#pragma once
#include "internet/cartaonet.h"
#include "internet/configuracao.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The page of a card as it is sent and shown, following the switches of the settings:
//
// - neither switch: the page of PaginaDoCartao, byte for byte;
// - audioNoSite: that page with one more table row under the picture: a caption ("Ouça a música
//   do cartão") and a visible <audio controls loop> of the site's
//   "cartoes/natal/musicas/<web name>.ogg", which ExportaSite writes beside the MIDI file. The
//   MIDI block stays for the browsers that still play it;
// - paginaCompleta (wins over audioNoSite): the page needs no site and no network: the background
//   and the picture are data: addresses, the MIDI block (which fetches from the site) is left out,
//   and the audio row carries the melody itself (MusicaWeb) as a data: address, and a word too
//   long for the table breaks inside it. Layout, text, colours and footer stay as they are.
//
// In both pages that are not the default one, the table is never wider than the window, and the
// picture shows at its own size but never wider than the window (a large photo on a phone).
//
// Browsers start no sound before the reader's gesture, so the control is visible rather than
// autoplaying. Without a melody, or with one that cannot be played (a damaged file), the page
// has no audio row and is otherwise the same. The chosen picture is read first, whatever the
// switches (TipoImagemCartao): one that cannot be shown throws Error, like a missing picture, and
// so does a background that cannot be read.
std::vector<std::string> PaginaParaEnvio(const CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                                         const std::vector<std::string>& listaMusicas,
                                         const ConfiguracaoInternet& config);

// The caption and control row under the picture, for the melody at 'endereco'.
std::string LinhaAudioCartao(const std::string& endereco);

// Reads a card's picture as the editor's preview does and gives its type for a data: address:
// "image/jpeg", or "image/png" for a PNG (also one named ".jpg"). A file that the preview cannot
// show throws the preview's own Error; a picture that browsers do not show (a Windows metafile
// named ".jpg") throws an Error naming the file.
std::string TipoImagemCartao(const std::filesystem::path& arquivo);

// A picture's bytes as they may leave the machine (the mail's picture, the self-contained page,
// the site): nothing about where, when or with what it was taken. A JPEG keeps its image data, its
// JFIF header, its colour profile (ICC) and Adobe's colour segment, and of its EXIF only the
// orientation (in a minimal EXIF of its own, so the picture still stands as it should); every other
// application segment (EXIF with GPS and maker notes, XMP, IPTC, thumbnails…), every comment and
// anything after the end of the image go. A PNG keeps its image, transparency, animation and colour
// chunks (and the orientation, likewise); texts, times, EXIF and unknown chunks go. Bytes that are
// neither are returned unchanged; a JPEG or PNG whose structure stops adding up is cut there.
std::string ImagemSemMetadados(std::string_view bytes);

// The same for a file (readFile's errors).
std::string ImagemDoArquivoSemMetadados(const std::filesystem::path& arquivo);
