#include "common/desfazer.h"
#include "platform/ui/menutexto.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace {

// Whether typing this closes a word: a blank or a line break.
bool FechaPalavra(QStringView texto)
{
    for (const QChar c : texto)
        if (c.isSpace() || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            return true;
    return false;
}

constexpr const char* PropriedadeCaixa = "lumiralHistoricoCaixa";

} // namespace

HistoricoCartao::HistoricoCartao(QObject* parent) : QObject(parent), m_pausa(new QTimer(this))
{
    m_pausa->setSingleShot(true);
    m_pausa->setInterval(PausaMs);
    connect(m_pausa, &QTimer::timeout, this, &HistoricoCartao::FechaDigitacao);
    connect(&m_pilha, &QUndoStack::cleanChanged, this, [this](bool limpo) { emit alteradoMudou(!limpo); });
}

HistoricoCartao::~HistoricoCartao()
{
    // The stack says it is clean as it goes; the editor is going too, and its card is no cleaner.
    m_pilha.blockSignals(true);
    blockSignals(true);
}

void HistoricoCartao::Inicia(bool alterado)
{
    m_pausa->stop();
    m_digitando = false;
    Recomeca();
    m_pilha.clear();
    if (alterado)
        m_pilha.resetClean();
}

void HistoricoCartao::Digitando(const QObject* caixa, bool fimDePalavra)
{
    if (Suspensa())
        return;
    if (m_digitando && caixa != m_caixa)
        FechaDigitacao();
    m_digitando = true;
    m_caixa = caixa;
    if (fimDePalavra)
        FechaDigitacao();
    else
        m_pausa->start();
}

void HistoricoCartao::FechaDigitacao()
{
    m_pausa->stop();
    if (!m_digitando)
        return;
    m_digitando = false;
    if (!Mudou())
        return;
    m_pilha.push(NovoPasso(QStringLiteral("Digitação"), 0));
    emit cartaoMudou();
}

void HistoricoCartao::Registra(const QString& descricao, int origem)
{
    if (Suspensa())
        return;
    FechaDigitacao();
    if (!Mudou())
        return;
    m_pilha.push(NovoPasso(descricao, origem));
    emit cartaoMudou();
}

// A card that cannot be taken (its working file cannot be read) makes no step: the change's own
// handler has reported the problem, and a step comes with the next change that can be taken.
bool HistoricoCartao::Mudou()
{
    try {
        return CapturaDiferente();
    } catch (...) {
        return false;
    }
}

bool HistoricoCartao::Alterado()
{
    FechaDigitacao();
    return !m_pilha.isClean();
}

void HistoricoCartao::Gravado()
{
    FechaDigitacao();
    m_pilha.setClean();
}

void HistoricoCartao::Desfaz()
{
    FechaDigitacao();
    if (!m_pilha.canUndo())
        return;
    m_pilha.undo();
    emit cartaoMudou();
}

void HistoricoCartao::Refaz()
{
    FechaDigitacao();
    if (!m_pilha.canRedo())
        return;
    m_pilha.redo();
    emit cartaoMudou();
}

bool HistoricoCartao::TeclaDesfaz(int tecla, Qt::KeyboardModifiers modificadores)
{
    modificadores &= ~Qt::KeypadModifier;
    return tecla == Qt::Key_Z && modificadores == Qt::ControlModifier;
}

bool HistoricoCartao::TeclaRefaz(int tecla, Qt::KeyboardModifiers modificadores)
{
    modificadores &= ~Qt::KeypadModifier;
    return (tecla == Qt::Key_Z && modificadores == (Qt::ControlModifier | Qt::ShiftModifier)) ||
           (tecla == Qt::Key_Y && modificadores == Qt::ControlModifier);
}

void HistoricoCartao::LigaTexto(QPlainTextEdit* caixa)
{
    // The box keeps no history of its own: its undo would skip the card's other changes.
    caixa->setUndoRedoEnabled(false);
    // What the last edit put in, read once the box says its text changed (a box whose signals the
    // editor holds back while it loads a page says nothing, and nothing is recorded).
    auto inserido = std::make_shared<QString>();
    QTextDocument* documento = caixa->document();
    connect(documento, &QTextDocument::contentsChange, this, [documento, inserido](int posicao, int, int inseridos) {
        if (inseridos <= 0) {
            inserido->clear();
            return;
        }
        QTextCursor cursor(documento);
        cursor.setPosition(std::min(posicao, documento->characterCount() - 1));
        cursor.setPosition(std::min(posicao + inseridos, documento->characterCount() - 1), QTextCursor::KeepAnchor);
        *inserido = cursor.selectedText();
    });
    connect(caixa, &QPlainTextEdit::textChanged, this, [this, caixa, inserido] { Digitando(caixa, FechaPalavra(*inserido)); });
    caixa->setProperty(PropriedadeCaixa, true);
    caixa->installEventFilter(this);
    caixa->viewport()->installEventFilter(this);
}

void HistoricoCartao::LigaTexto(QLineEdit* campo)
{
    connect(campo, &QLineEdit::textEdited, this, [this, campo](const QString& texto) {
        const int cursor = campo->cursorPosition();
        Digitando(campo, cursor > 0 && FechaPalavra(QStringView(texto).mid(cursor - 1, 1)));
    });
    campo->setProperty(PropriedadeCaixa, true);
    campo->installEventFilter(this);
}

bool HistoricoCartao::eventFilter(QObject* objeto, QEvent* evento)
{
    // The box itself, or the viewport of a text box, which gets the mouse's context menu.
    QWidget* caixa = qobject_cast<QWidget*>(objeto);
    if (caixa && !caixa->property(PropriedadeCaixa).toBool() && caixa->parentWidget() &&
        caixa->parentWidget()->property(PropriedadeCaixa).toBool())
        caixa = caixa->parentWidget();
    if (!caixa)
        return false;
    switch (evento->type()) {
    case QEvent::FocusOut:
        // The words typed here are a step of their own before another control changes the card.
        if (objeto == caixa)
            FechaDigitacao();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool desfaz = TeclaDesfaz(tecla->key(), tecla->modifiers());
        const bool refaz = TeclaRefaz(tecla->key(), tecla->modifiers());
        if (!desfaz && !refaz)
            return false;
        // The key is the box's: the window's shortcut does not take it as well.
        tecla->accept();
        if (evento->type() == QEvent::KeyPress) {
            if (desfaz)
                Desfaz();
            else
                Refaz();
        }
        return true;
    }
    case QEvent::ContextMenu: {
        auto* pedido = static_cast<QContextMenuEvent*>(evento);
        MenuDoTexto(caixa, objeto == caixa ? pedido->pos() : caixa->mapFromGlobal(pedido->globalPos()));
        return true;
    }
    default:
        return false;
    }
}

// The box's usual menu, its "Desfazer" and "Refazer" acting on the card's history.
void HistoricoCartao::MenuDoTexto(QWidget* caixa, const QPoint& onde)
{
    QMenu* menu = nullptr;
    if (auto* texto = qobject_cast<QPlainTextEdit*>(caixa)) {
        const QPoint ponto = texto->viewport()->mapFrom(texto, onde);
        menu = texto->createStandardContextMenu(ponto);
        CompletaMenuTexto(*menu, *texto, ponto);
    } else if (auto* campo = qobject_cast<QLineEdit*>(caixa))
        menu = campo->createStandardContextMenu();
    if (!menu)
        return;
    const QPointer<QMenu> guarda(menu);
    for (QAction* acao : menu->actions()) {
        const bool desfaz = acao->objectName() == QLatin1String("edit-undo");
        const bool refaz = acao->objectName() == QLatin1String("edit-redo");
        if (!desfaz && !refaz)
            continue;
        disconnect(acao, &QAction::triggered, nullptr, nullptr);
        // The box's own undo is off, and with it the keys its menu shows: the card's keys instead.
        acao->setText(acao->text().section(u'\t', 0, 0) + u'\t' +
                      QKeySequence(desfaz ? QKeySequence::Undo : QKeySequence::Redo).toString(QKeySequence::NativeText));
        acao->setEnabled(desfaz ? m_pilha.canUndo() || m_digitando : m_pilha.canRedo() && !m_digitando);
        connect(acao, &QAction::triggered, this, desfaz ? &HistoricoCartao::Desfaz : &HistoricoCartao::Refaz);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(caixa->mapToGlobal(onde));
}
