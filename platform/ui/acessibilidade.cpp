/*
 * Gives unnamed focusable controls a nearby label as their buddy, and paints a focus frame on
 * scroll bars that accept Tab. The entry point does the work at once on a visible window;
 * otherwise it leaves a one-shot event filter that waits for the Show event. Labels and controls
 * are compared by their rectangles in window coordinates, so the geometry must be settled before
 * the matching runs. The filter objects are children of the widgets they watch and are destroyed
 * with them.
 */
#include "platform/ui/acessibilidade.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

#include <limits>

namespace {

// How far a label may stand from its control, in pixels of the window.
constexpr int AcimaNoMaximo = 18, AEsquerdaNoMaximo = 40, Tolerancia = 4;

QRect NaJanela(const QWidget* w, const QWidget* janela)
{
    return QRect(w->mapTo(janela, QPoint(0, 0)), w->size());
}

// How far the label is from the control when it names it; -1 when it does not stand there.
int Distancia(const QRect& rotulo, const QRect& controle)
{
    const bool acima = rotulo.bottom() <= controle.top() + Tolerancia &&
                       controle.top() - rotulo.bottom() <= AcimaNoMaximo &&
                       rotulo.left() >= controle.left() - Tolerancia && rotulo.left() < controle.right();
    if (acima)
        return controle.top() - rotulo.bottom();
    // The label's vertical centre must fall within the control's height, so a label of a
    // neighbouring row is not taken. For a control with left 100, top 40 and bottom 59, a label
    // with right edge 89 and centre 50 gives distance 11.
    const int meio = rotulo.center().y();
    const bool aEsquerda = rotulo.right() <= controle.left() + Tolerancia &&
                           controle.left() - rotulo.right() <= AEsquerdaNoMaximo && meio >= controle.top() &&
                           meio <= controle.bottom();
    if (aEsquerda)
        return controle.left() - rotulo.right();
    return -1;
}

// Draws the focus frame over a control whose style shows no focus of its own (Fusion's scroll
// bars), once the control has painted itself.
class MostraFoco : public QObject {
public:
    explicit MostraFoco(QWidget* controle) : QObject(controle) { controle->installEventFilter(this); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        auto* controle = static_cast<QWidget*>(objeto);
        if (evento->type() != QEvent::Paint || m_pintando || !controle->hasFocus())
            return false;
        // Calling event() directly does not go through event filters; the flag lets any other
        // paint that reaches the bar meanwhile pass without a second frame.
        m_pintando = true;
        static_cast<QObject*>(controle)->event(evento);   // the control's own painting first
        m_pintando = false;
        QPainter pintor(controle);
        QStyleOptionFocusRect opcao;
        opcao.initFrom(controle);
        opcao.rect = controle->rect().adjusted(1, 1, -1, -1);
        opcao.backgroundColor = controle->palette().color(QPalette::Window);
        controle->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opcao, &pintor, controle);
        // The event has been handled by the call above. Returning false would make Qt deliver it
        // again and paint the control over the frame.
        return true;
    }

private:
    bool m_pintando = false;
};

void Associa(QWidget* janela)
{
    for (QScrollBar* barra : janela->findChildren<QScrollBar*>())
        if (barra->focusPolicy() & Qt::TabFocus)
            new MostraFoco(barra);
    const auto rotulos = janela->findChildren<QLabel*>();
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        // The search is recursive and also finds controls inside child windows; the window() test
        // leaves those out, since they are not laid out in this window.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->accessibleName().isEmpty() || w->window() != janela)
            continue;
        if (auto* botao = qobject_cast<QAbstractButton*>(w); botao && !botao->text().isEmpty())
            continue;
        const QRect controle = NaJanela(w, janela);
        QLabel* melhor = nullptr;
        int menor = std::numeric_limits<int>::max();
        for (QLabel* rotulo : rotulos) {
            // A buddy set for an earlier control excludes that label here, so one label never
            // names two controls. When two controls compete for a label, the one found first gets
            // it.
            if (rotulo->text().isEmpty() || rotulo->buddy() || rotulo->window() != janela)
                continue;
            const int d = Distancia(NaJanela(rotulo, janela), controle);
            // The strict comparison keeps the first label found on a tie. With distances 12, 5 and
            // 5, the second label wins.
            if (d >= 0 && d < menor) {
                menor = d;
                melhor = rotulo;
            }
        }
        if (melhor)
            melhor->setBuddy(w);
    }
}

class NaPrimeiraVez : public QObject {
public:
    explicit NaPrimeiraVez(QWidget* janela) : QObject(janela) { janela->installEventFilter(this); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show) {
            Associa(static_cast<QWidget*>(objeto));
            // Removing the filter at once keeps a second Show from repeating the work before the
            // deletion happens. The deletion is deferred because this object's own method is still
            // running.
            objeto->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void NomeiaControles(QWidget* janela)
{
    if (janela->isVisible())
        Associa(janela);
    else
        new NaPrimeiraVez(janela);
}
