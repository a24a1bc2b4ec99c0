#pragma once
#include "internet/cartaonet.h"
#include "internet/configuracao.h"

#include <string>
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
//   and the audio row carries the melody itself (MusicaWeb) as a data: address. Layout, text,
//   colours and footer stay as they are.
//
// Browsers start no sound before the reader's gesture, so the control is visible rather than
// autoplaying. Without a melody, or with one that cannot be played (a damaged file), the page
// has no audio row and is otherwise the same. A picture or background that cannot be read
// throws Error, like a missing picture.
std::vector<std::string> PaginaParaEnvio(const CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                                         const std::vector<std::string>& listaMusicas,
                                         const ConfiguracaoInternet& config);

// The caption and control row under the picture, for the melody at 'endereco'.
std::string LinhaAudioCartao(const std::string& endereco);
