#pragma once
#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>

#include <chrono>
#include <functional>
#include <utility>

class QLineEdit;
class QPlainTextEdit;
class QTimer;

// The editors' undo and redo: every change of the card becomes one step of a QUndoStack, back to
// the card as it was started or opened. A step holds the whole card before and after it (the card
// is small), so that any change at all, made by any control, is undone the same way.
//
// Typing makes one step per word or pause: the step closes when a blank or a line break is typed,
// after a pause, when the box loses the focus (before another control changes the card), and
// before an undo. Other changes
// are steps of their own; those of one control that follow each other within the pause (a scroll
// bar held down, an arrow key kept pressed) join into one step.
class HistoricoCartao : public QObject {
    Q_OBJECT
public:
    static constexpr int PausaMs = 800;

    explicit HistoricoCartao(QObject* parent);
    ~HistoricoCartao() override;

    QUndoStack& pilha() { return m_pilha; }

    // The card starts over as it now stands (a new card, an opened one): nothing to undo or redo.
    // With 'alterado' the card counts as changed until it is saved (a recovered card).
    void Inicia(bool alterado = false);
    // The user typed or deleted in a text box; 'fimDePalavra' closes the step at once.
    void Digitando(const QObject* caixa, bool fimDePalavra);
    // Any other change the user made; 'origem' (1 and up) names the control for joining steps.
    void Registra(const QString& descricao, int origem = 0);
    // The typing not yet recorded becomes its step.
    void FechaDigitacao();
    // The card changed since it was started, opened or last saved.
    bool Alterado();
    // The card as it stands has been saved.
    void Gravado();
    void Desfaz();
    void Refaz();

    // While a step is put back, or while it lives, the editor's own changes of its controls are no
    // user's changes: they are not recorded.
    class Suspenso {
    public:
        explicit Suspenso(HistoricoCartao& h) : m_h(h) { ++m_h.m_suspenso; }
        ~Suspenso() { --m_h.m_suspenso; }
        Suspenso(const Suspenso&) = delete;
        Suspenso& operator=(const Suspenso&) = delete;

    private:
        HistoricoCartao& m_h;
    };
    bool Suspensa() const { return m_suspenso > 0; }

    // Ties a text box or a field to the history: its typing is recorded, its own undo gives way to
    // the card's (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and the context menu's "Desfazer" and "Refazer").
    void LigaTexto(QPlainTextEdit* caixa);
    void LigaTexto(QLineEdit* campo);

    // Whether a key is one of the undo or redo shortcuts.
    static bool TeclaDesfaz(int tecla, Qt::KeyboardModifiers modificadores);
    static bool TeclaRefaz(int tecla, Qt::KeyboardModifiers modificadores);

signals:
    // The card became changed, or unchanged (saved, or undone back to where it was saved).
    void alteradoMudou(bool alterado);
    // The card changed through a step, an undo or a redo.
    void cartaoMudou();

protected:
    using Relogio = std::chrono::steady_clock;

    // Takes the card as it now stands; true when it differs from the last recorded card.
    virtual bool CapturaDiferente() = 0;
    // The step from the last recorded card to the one just taken, which becomes the last.
    virtual QUndoCommand* NovoPasso(const QString& descricao, int origem) = 0;
    // The card as it now stands becomes the last recorded card.
    virtual void Recomeca() = 0;

private:
    bool Mudou();
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void MenuDoTexto(QWidget* caixa, const QPoint& onde);

    QUndoStack m_pilha;
    QTimer* m_pausa;
    bool m_digitando = false;
    const QObject* m_caixa = nullptr;   // where the typing not yet recorded was done
    int m_suspenso = 0;
};

// The history of one kind of card. 'Estado' is the card as the editor holds it, with == telling
// whether two are the same card. 'captura' takes it from the editor; 'restaura' puts one back
// into the editor, with 'onde' the card after the step concerned (an editor may show the part of
// the card where the change was made).
template <class Estado>
class Historico final : public HistoricoCartao {
public:
    using Captura = std::function<Estado()>;
    using Restaura = std::function<void(const Estado& cartao, const Estado& onde)>;

    Historico(QObject* parent, Captura captura, Restaura restaura)
        : HistoricoCartao(parent), m_captura(std::move(captura)), m_restaura(std::move(restaura))
    {
    }

    const Estado& Atual() const { return m_atual; }

protected:
    bool CapturaDiferente() override
    {
        m_novo = m_captura();
        return !(m_novo == m_atual);
    }

    QUndoCommand* NovoPasso(const QString& descricao, int origem) override
    {
        auto* passo = new Passo(*this, m_atual, m_novo, descricao, origem);
        m_atual = m_novo;
        return passo;
    }

    void Recomeca() override { m_atual = m_captura(); }

private:
    class Passo final : public QUndoCommand {
    public:
        Passo(Historico& h, Estado antes, Estado depois, const QString& descricao, int origem)
            : QUndoCommand(descricao), m_h(h), m_antes(std::move(antes)), m_depois(std::move(depois)),
              m_origem(origem), m_quando(Relogio::now())
        {
        }
        void undo() override { m_h.Poe(m_antes, m_depois); }
        void redo() override
        {
            // Pushed after the change was made: the card already stands as it ends.
            if (m_primeira) {
                m_primeira = false;
                return;
            }
            m_h.Poe(m_depois, m_depois);
        }
        int id() const override { return m_origem > 0 ? m_origem : -1; }
        bool mergeWith(const QUndoCommand* outro) override
        {
            const auto* seguinte = static_cast<const Passo*>(outro);
            if (seguinte->m_quando - m_quando > std::chrono::milliseconds(PausaMs))
                return false;
            m_depois = seguinte->m_depois;
            m_quando = seguinte->m_quando;
            setObsolete(m_antes == m_depois);
            return true;
        }

    private:
        Historico& m_h;
        Estado m_antes;
        Estado m_depois;
        int m_origem;
        Relogio::time_point m_quando;
        bool m_primeira = true;
    };

    void Poe(const Estado& cartao, const Estado& onde)
    {
        {
            const Suspenso suspenso(*this);
            m_restaura(cartao, onde);
        }
        // What the editor made of it: a control may hold the card a little differently.
        m_atual = m_captura();
    }

    Captura m_captura;
    Restaura m_restaura;
    Estado m_atual{};
    Estado m_novo{};
};
