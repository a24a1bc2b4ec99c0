#pragma once
#include <QImage>
#include <QSize>
#include <QStringList>
#include <filesystem>

// The gallery's thumbnail of a printed model: its cover, drawn as the editor's preview draws it
// (PreviewDaPagina) with the editor's font list 'fontes', at the preview's size and the pixel
// ratio 'razao'.
//
// Throws the platform's Error when the model cannot be shown as it is: a file with no cover
// section (not a card, or damaged), a cover picture number that names no clip-art of the folder,
// a clip-art that cannot be loaded.
QImage MiniaturaImpressa(const std::filesystem::path& arquivo, const QStringList& fontes, qreal razao = 1);

// The size the gallery shows a printed model at: half the preview's.
QSize TamanhoMiniaturaImpressa();
