#pragma once
#include <QFont>
#include <QStringList>

// The screen's font list: the installed families, each once (letter case ignored), in the font
// database's order, then "Times New Roman", "Arial" and "Courier New" when the system maps each
// to a face with the same metrics (Liberation Serif, Sans and Mono, or Tinos, Arimo and Cousine),
// since cards made elsewhere name them. Not sorted.
QStringList screenFontNames();

// The family the system draws for a requested name (after its substitutions).
QString resolvedFontFamily(const QString& name);

// The windows' font: MS Sans Serif, 11 pixels high; where it is missing, the face with Arial's
// metrics, so that captions stay inside controls laid out for it.
QFont windowFont();
