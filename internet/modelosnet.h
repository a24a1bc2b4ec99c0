#pragma once
#include <QImage>
#include <QSize>
#include <filesystem>
#include <string>
#include <vector>

// The gallery's thumbnail of an internet model: its picture, decoded and stretched as the editor's
// preview shows it, and under it the card's first line of text in the card's colour, on the light
// ground of the card's page, as large as fits. 'imagens' is the editor's picture list
// (ListaImagens), to which the card refers by position. Drawn at the pixel ratio 'razao': the
// picture decoded for those device pixels, the text in the screen's pixels.
//
// Throws the platform's Error when the model cannot be shown as it is: a file with no NETCARD
// section (not a card, or damaged), a picture number that names no picture of the list, a
// picture that cannot be loaded.
QImage MiniaturaNet(const std::filesystem::path& arquivo, const std::vector<std::string>& imagens, qreal razao = 1);

// The size of that thumbnail: the preview's proportions at 176 pixels across, and the text's band.
QSize TamanhoMiniaturaNet();
