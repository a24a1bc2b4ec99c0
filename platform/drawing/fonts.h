#pragma once
#include <QFont>
#include <QStringList>

// The screen's font list: the installed families by their plain names (see plainFontFamilies),
// in the font database's order, then "Times New Roman", "Arial" and "Courier New" when the system
// maps each to a face with the same metrics (Liberation Serif, Sans and Mono, or Tinos, Arimo and
// Cousine), since cards made elsewhere name them. Not sorted.
QStringList screenFontNames();

// Family names as the font database gives them, made fit for a font list that cards store: the
// foundry that tells apart two families of one name goes ("C059 [urw]" → "C059"), each name comes
// once (letter case ignored, the first spelling kept), and the generic "Sans Serif", "Serif" and
// "Monospace", which name no face, are left out.
QStringList plainFontFamilies(const QStringList& families);

// The family the system draws for a requested name (after its substitutions).
QString resolvedFontFamily(const QString& name);

// The windows' font: MS Sans Serif, 11 pixels high; where it is missing, the face with Arial's
// metrics, so that captions stay inside controls laid out for it.
QFont windowFont();
