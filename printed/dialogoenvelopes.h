#pragma once
#include "printed/envelopes.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Envelopes e etiquetas": the envelope size or the sheet of labels, the label to start at, and
// the sender printed on the envelopes; a warning naming the contacts whose address does not fit on
// the chosen envelope or label and will be cut short.
class DialogoEnvelopes : public QDialog {
    Q_OBJECT
public:
    DialogoEnvelopes(QList<Contato> contatos, std::optional<Contato> remetente, QWidget* parent = nullptr);

    PedidoEnvelopes pedido() const;
    const std::optional<Contato>& remetente() const { return m_remetente; }

    void buttonRemetenteClick();

    QRadioButton* radioDL;
    QRadioButton* radioC5;
    QRadioButton* radioC6;
    QRadioButton* radioA4;
    QRadioButton* radioCarta;
    QSpinBox* spinInicio;
    QLabel* labelRemetente;
    QPushButton* buttonRemetente;
    QLabel* labelNaoCabem;
    QPushButton* buttonOk;
    QPushButton* buttonCancela;

private:
    void Atualiza();
    QList<Contato> m_contatos;
    std::optional<Contato> m_remetente;
};

// The printed editor's "Imprimir envelopes…": the contacts ticked in the address book (those with
// a postal address), the sender asked once and kept, the format, the print dialog, then one job.
void ImprimeEnvelopesDoEditor(QWidget* parent);

// Tests answer in place of the user: the sender's dialog (nothing for "Cancelar") and the format
// dialog (nothing for "Cancelar"). Each returns the handler that was set before.
using RemetenteHandler = std::function<std::optional<Contato>(QWidget* parent, const Contato& atual)>;
RemetenteHandler setRemetenteHandler(RemetenteHandler handler);
using PedidoEnvelopesHandler = std::function<std::optional<PedidoEnvelopes>(DialogoEnvelopes& dialogo)>;
PedidoEnvelopesHandler setPedidoEnvelopesHandler(PedidoEnvelopesHandler handler);
