#pragma once
#include <QImage>
#include <QStringList>

class IniFile;

// A page of a card file drawn as the editor's preview shows it, without the editor: the page is
// read with the editor's defaults and brought into the ranges of its controls, its picture number
// becomes the entry of the page's picture list (folder listed under the program folder), and a
// font that is not in 'fontes' becomes the first one, as the editor's font list would have it.
// At a pixel ratio 'razao' above 1 the same page, laid out in the same 265 × 334 logical pixels,
// is drawn with 'razao' times the pixels each way (the image's device pixel ratio says so).
// Throws the platform's errors (a missing picture folder, a picture that cannot be loaded).
QImage PreviewDaPagina(const IniFile& cartao, int pagina, const QStringList& fontes, qreal razao = 1);
