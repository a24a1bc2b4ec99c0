#pragma once

#include <QByteArray>
#include <optional>

// Two marks that Qt's PDF writer leaves out, put into a PDF it wrote:
// - an embedded font subset is named by its tag ("ABCDEF+Name") in its font dictionaries too, not
//   only in its descriptor, so that readers know it is a subset;
// - every image asks to be smoothed (/Interpolate true) where a viewer or a printer enlarges it,
//   instead of being shown as a block of squares.
// Nothing else changes: the objects keep their numbers and contents, the cross-reference table is
// written anew for the shifted offsets. A file of any other layout than Qt's (no classic
// cross-reference table, an offset that does not lead to its object) gives nullopt, and the caller
// keeps the file as it is; so does a file that needs neither mark.
std::optional<QByteArray> finishPdf(const QByteArray& pdf);
