/*
 * Keeps a list of entry makers for each text box and runs them, in the order they were added, on a
 * menu being built for that box. The map is keyed by the box's address, and a box's list is
 * dropped when the box is destroyed.
 */
#include "platform/ui/menutexto.h"

#include <QHash>
#include <QList>
#include <QPlainTextEdit>

namespace {

QHash<const QPlainTextEdit*, QList<EntradasMenuTexto>>& entradasPorCaixa()
{
    static QHash<const QPlainTextEdit*, QList<EntradasMenuTexto>> entradas;
    return entradas;
}

} // namespace

void AcrescentaAoMenuTexto(QPlainTextEdit* caixa, EntradasMenuTexto entradas)
{
    auto& todas = entradasPorCaixa();
    // Only the first addition connects the cleanup. Without it, a later box at the same address
    // would inherit the old entries. The lambda uses the pointer as a key and never dereferences
    // it.
    if (!todas.contains(caixa))
        QObject::connect(caixa, &QObject::destroyed, [caixa] { entradasPorCaixa().remove(caixa); });
    todas[caixa].append(std::move(entradas));
}

void CompletaMenuTexto(QMenu& menu, QPlainTextEdit& caixa, const QPoint& ponto)
{
    // A copy: an entry maker may add entries for another box meanwhile.
    const QList<EntradasMenuTexto> entradas = entradasPorCaixa().value(&caixa);
    for (const EntradasMenuTexto& e : entradas)
        e(menu, caixa, ponto);
}
