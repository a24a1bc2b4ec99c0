/*
 * Puts a small arrow over the right end of a push button and turns both a click on it and
 * Shift+F10 into the button's customContextMenuRequested signal. The menu itself is opened by
 * whoever is connected to that signal. An event filter owned by the button catches the key and
 * moves the arrow whenever the button is resized.
 */
#include "platform/ui/botaomenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int LarguraSeta = 13, Margem = 3;

void AbreMenu(QPushButton* botao)
{
    // The point is the button's bottom-left corner in its own coordinates, so a menu opened there
    // drops below the button.
    emit botao->customContextMenuRequested(QPoint(0, botao->height()));
}

class TeclaDoMenu : public QObject {
public:
    TeclaDoMenu(QPushButton* botao, QToolButton* seta) : QObject(botao), m_botao(botao), m_seta(seta)
    {
        botao->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            // The modifiers must be exactly Shift; Ctrl+Shift+F10 goes on to the button.
            if (tecla->key() == Qt::Key_F10 && tecla->modifiers() == Qt::ShiftModifier) {
                AbreMenu(m_botao);
                return true;
            }
        } else if (evento->type() == QEvent::Resize) {
            // A button of 100 by 30 gives the arrow x 84, width 13 and height 24, leaving 3 pixels
            // free at the right, top and bottom.
            m_seta->setGeometry(m_botao->width() - LarguraSeta - Margem, Margem, LarguraSeta,
                                m_botao->height() - 2 * Margem);
        }
        return false;
    }

private:
    QPushButton* m_botao;
    QToolButton* m_seta;
};

} // namespace

void MostraMenuDoBotao(QPushButton* botao)
{
    auto* seta = new QToolButton(botao);
    seta->setObjectName(QStringLiteral("setaMenu"));
    seta->setArrowType(Qt::DownArrow);
    seta->setAutoRaise(true);
    seta->setFocusPolicy(Qt::NoFocus);   // the keyboard has Shift+F10 and the Menu key
    seta->setToolTip(QStringLiteral("Mais opções"));
    seta->setAccessibleName(QStringLiteral("Mais opções"));
    seta->setGeometry(botao->width() - LarguraSeta - Margem, Margem, LarguraSeta, botao->height() - 2 * Margem);
    QObject::connect(seta, &QToolButton::clicked, botao, [botao] { AbreMenu(botao); });
    new TeclaDoMenu(botao, seta);
}
