#pragma once
#include <functional>

class QMenu;
class QPlainTextEdit;
class QPoint;

// A text box's context menu is built in one place (whoever shows it: the box's own menu, or the
// editors' history, which puts its own undo in it); others add their entries to it here. An entry
// maker gets the menu before it is shown and the point of the box's viewport that was clicked.
using EntradasMenuTexto = std::function<void(QMenu& menu, QPlainTextEdit& caixa, const QPoint& ponto)>;

// Adds entries to every context menu of 'caixa' from now on (for as long as the box lives).
void AcrescentaAoMenuTexto(QPlainTextEdit* caixa, EntradasMenuTexto entradas);

// Lets the entry makers of 'caixa' add theirs to 'menu'.
void CompletaMenuTexto(QMenu& menu, QPlainTextEdit& caixa, const QPoint& ponto);
