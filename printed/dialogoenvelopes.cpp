/*
 * Takes the printing of envelopes and labels from the choice of contacts to the closing warnings.
 * ImprimeEnvelopesDoEditor gets the contacts and the stored sender, shows DialogoEnvelopes, lets
 * the user set up the printer and hands the result to ImprimeEnvelopes. Inside the dialog the
 * controls themselves hold the choice: pedido() reads them into a request, and Atualiza()
 * recomputes the dependent controls and the warning after a change of format or sender. Two
 * replaceable handlers can answer in place of the dialogs.
 */
#include "printed/dialogoenvelopes.h"

#include "contacts/catalogo.h"
#include "platform/ui/dialogs.h"
#include "platform/base/errors.h"
#include "platform/drawing/fonts.h"
#include "platform/ui/acessibilidade.h"
#include "platform/ui/messagebox.h"
#include "platform/drawing/printer.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString Titulo = QStringLiteral("Envelopes e etiquetas");

// The handler lives in a function-local static, built at the first call. The reference returned
// lets setRemetenteHandler replace it in place; while it is empty the real dialog is shown.
RemetenteHandler& remetenteHandler()
{
    static RemetenteHandler h;
    return h;
}

PedidoEnvelopesHandler& pedidoHandler()
{
    static PedidoEnvelopesHandler h;
    return h;
}

// Returns nothing on cancel, which the callers treat differently: the first printing stores an
// empty sender, while the dialog's button keeps the old one. A handler's answer is passed on as it
// is, without going through Normaliza.
std::optional<Contato> PerguntaRemetente(QWidget* parent, const Contato& atual)
{
    if (remetenteHandler())
        return remetenteHandler()(parent, atual);
    DialogoContato dialogo(atual, parent);
    dialogo.setWindowTitle(QStringLiteral("Remetente dos envelopes"));
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return Normaliza(dialogo.contato());
}

// Joins the sender's address lines into one text. A contact with neither name nor postal address,
// such as the empty one stored after a cancel, reads the same as no sender.
QString Resumo(const std::optional<Contato>& remetente)
{
    if (!remetente || (remetente->nome.isEmpty() && !remetente->temEndereco()))
        return QStringLiteral("Remetente: nenhum");
    return QStringLiteral("Remetente: ") + LinhasEndereco(*remetente).join(QStringLiteral(", "));
}

// The contacts whose address is cut short, named one a line.
QString MensagemNaoCabem(const QStringList& nomes, bool etiquetas)
{
    if (nomes.isEmpty())
        return {};
    // The names go in with the last arg call: a percent sign and a digit inside a contact's name
    // would be taken for a place marker by a later one.
    return QString::fromUtf8("O endereço destes contatos não cabe %1, mesmo em letra de %2 pontos, e será cortado "
                             "com “…”:\n%3")
        .arg(etiquetas ? QString::fromUtf8("na etiqueta") : QString::fromUtf8("no envelope"))
        .arg(MenorTamanhoEndereco)
        .arg(nomes.join(QLatin1Char('\n')));
}

} // namespace

RemetenteHandler setRemetenteHandler(RemetenteHandler handler)
{
    return std::exchange(remetenteHandler(), std::move(handler));
}

PedidoEnvelopesHandler setPedidoEnvelopesHandler(PedidoEnvelopesHandler handler)
{
    return std::exchange(pedidoHandler(), std::move(handler));
}

DialogoEnvelopes::DialogoEnvelopes(QList<Contato> contatos, std::optional<Contato> remetente, QWidget* parent)
    : QDialog(parent), m_contatos(std::move(contatos)), m_remetente(std::move(remetente))
{
    setWindowTitle(Titulo);
    setFont(windowFont());
    auto* layout = new QVBoxLayout(this);
    const qsizetype n = m_contatos.size();
    layout->addWidget(new QLabel(n == 1 ? QStringLiteral("1 contato escolhido.")
                                        : QStringLiteral("%1 contatos escolhidos.").arg(n),
                                 this));

    auto* grupo = new QGroupBox(QStringLiteral("Imprimir em"), this);
    auto* opcoes = new QVBoxLayout(grupo);
    radioDL = new QRadioButton(QString::fromUtf8("Envelope DL (110 × 220 mm)"), grupo);
    radioC5 = new QRadioButton(QString::fromUtf8("Envelope C5 (162 × 229 mm)"), grupo);
    radioC6 = new QRadioButton(QString::fromUtf8("Envelope C6 (114 × 162 mm)"), grupo);
    radioA4 = new QRadioButton(QString::fromUtf8("Etiquetas A4, 3 × 7 (63,5 × 38,1 mm)"), grupo);
    radioCarta = new QRadioButton(QString::fromUtf8("Etiquetas Carta, 3 × 10 (2⅝ × 1 pol.)"), grupo);
    for (QRadioButton* r : {radioDL, radioC5, radioC6, radioA4, radioCarta})
        opcoes->addWidget(r);
    // Checked before the toggled signals are connected, so Atualiza does not run while the spin
    // box and labels it touches are still unbuilt.
    radioDL->setChecked(true);
    layout->addWidget(grupo);

    auto* linhaInicio = new QHBoxLayout;
    auto* labelInicio = new QLabel(QString::fromUtf8("Começar na etiqueta:"), this);
    spinInicio = new QSpinBox(this);
    spinInicio->setToolTip(QString::fromUtf8("Contada ao longo das linhas a partir de 1, para aproveitar uma folha já usada em parte"));
    labelInicio->setBuddy(spinInicio);
    linhaInicio->addWidget(labelInicio);
    linhaInicio->addWidget(spinInicio);
    linhaInicio->addStretch();
    layout->addLayout(linhaInicio);

    auto* linhaRemetente = new QHBoxLayout;
    labelRemetente = new QLabel(this);
    labelRemetente->setWordWrap(true);
    buttonRemetente = new QPushButton(QString::fromUtf8("Remetente…"), this);
    buttonRemetente->setAutoDefault(false);
    linhaRemetente->addWidget(labelRemetente, 1);
    linhaRemetente->addWidget(buttonRemetente);
    layout->addLayout(linhaRemetente);

    labelNaoCabem = new QLabel(this);
    labelNaoCabem->setWordWrap(true);
    layout->addWidget(labelNaoCabem);

    auto* botoes = new QDialogButtonBox(this);
    buttonOk = botoes->addButton(QStringLiteral("Imprimir…"), QDialogButtonBox::AcceptRole);
    buttonCancela = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);

    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonRemetente, &QPushButton::clicked, this, [this] { buttonRemetenteClick(); });
    for (QRadioButton* r : {radioDL, radioC5, radioC6, radioA4, radioCarta})
        connect(r, &QRadioButton::toggled, this, [this](bool marcado) {
            // Once per choice: the radio button that goes off tells nothing new.
            if (marcado)
                Atualiza();
        });
    NomeiaControles(this);
    Atualiza();
}

// Brings what depends on the format and the sender up to date. The range must be set before
// pedido() is called, because setRange lowers a value above the new maximum and pedido() reads the
// spin box: 25 chosen on the 3 × 10 sheet cannot stand on the 3 × 7 one.
void DialogoEnvelopes::Atualiza()
{
    const bool etiquetas = radioA4->isChecked() || radioCarta->isChecked();
    // With an envelope chosen the A4 sheet's count is used; the spin box is then disabled and
    // pedido() does not read it.
    const int porFolha = Geometria(radioCarta->isChecked() ? FolhaEtiquetas::Carta_3x10 : FolhaEtiquetas::A4_3x7).porFolha();
    spinInicio->setRange(1, porFolha);
    spinInicio->setEnabled(etiquetas);
    // The sender goes on envelopes only.
    labelRemetente->setEnabled(!etiquetas);
    buttonRemetente->setEnabled(!etiquetas);
    labelRemetente->setText(Resumo(m_remetente));
    // Lays out the whole selection again, on a measuring image and not on the printer, so the list
    // can differ slightly from the one the printing returns.
    const QStringList naoCabem = ContatosQueNaoCabem(m_contatos, m_remetente, pedido());
    labelNaoCabem->setVisible(!naoCabem.isEmpty());
    labelNaoCabem->setText(MensagemNaoCabem(naoCabem, etiquetas));
}

void DialogoEnvelopes::buttonRemetenteClick()
{
    // A cancel leaves the member and the stored file as they were. An accepted sender is stored at
    // once, whether or not anything is printed afterwards.
    if (const auto novo = PerguntaRemetente(this, m_remetente.value_or(Contato{}))) {
        m_remetente = *novo;
        GravaRemetente(*novo);
        Atualiza();
    }
}

PedidoEnvelopes DialogoEnvelopes::pedido() const
{
    PedidoEnvelopes p;
    // DL has no branch of its own: it relies on the envelope that a new PedidoEnvelopes starts
    // with.
    if (radioC5->isChecked())
        p.envelope = FormatoEnvelope::C5;
    else if (radioC6->isChecked())
        p.envelope = FormatoEnvelope::C6;
    else if (radioA4->isChecked() || radioCarta->isChecked()) {
        // An empty envelope is what marks a request for labels; the printing code tests it before
        // it looks at the sheet.
        p.envelope.reset();
        p.etiquetas = radioCarta->isChecked() ? FolhaEtiquetas::Carta_3x10 : FolhaEtiquetas::A4_3x7;
        p.etiquetaInicial = spinInicio->value();
    }
    return p;
}

void ImprimeEnvelopesDoEditor(QWidget* parent)
{
    const auto contatos = EscolheContatos(parent, Escolha::PorEndereco, {});
    if (!contatos || contatos->isEmpty())
        return;

    // The sender is asked the first time; "Cancelar" there means none, and is not asked again
    // ("Remetente…" changes it).
    std::optional<Contato> remetente = LeRemetente();
    if (!remetente) {
        // The empty contact is stored too: the file's existence is what tells LeRemetente that the
        // question has been asked.
        remetente = PerguntaRemetente(parent, Contato{}).value_or(Contato{});
        GravaRemetente(*remetente);
    }

    DialogoEnvelopes dialogo(*contatos, remetente, parent);
    std::optional<PedidoEnvelopes> pedido;
    if (pedidoHandler())
        pedido = pedidoHandler()(dialogo);
    else if (dialogo.exec() == QDialog::Accepted)
        pedido = dialogo.pedido();
    if (!pedido)
        return;
    // Taken back from the dialog, which worked on its own copy and may hold a sender changed
    // there.
    remetente = dialogo.remetente();

    QPrinter qprinter(QPrinter::HighResolution);
    // Set before the print dialog so that it starts from the right paper and orientation.
    PreparaPapel(qprinter, *pedido);
    if (!runPrintDialog(parent, qprinter))
        return;
    // The dialog may have changed the paper; the envelope or the sheet is what was chosen here.
    PreparaPapel(qprinter, *pedido);
    Printer impressora(qprinter);
    impressora.setTitle(pedido->envelope ? QStringLiteral("Envelopes") : QStringLiteral("Etiquetas"));
    const ResultadoEnvelopes resultado = ImprimeEnvelopes(impressora, *contatos, remetente, *pedido);
    if (!resultado.semEndereco.isEmpty())
        messageBox(parent,
                   QString::fromUtf8("Estes contatos não têm endereço postal e ficaram sem %1:\n%2")
                       .arg(pedido->envelope ? QStringLiteral("envelope") : QStringLiteral("etiqueta"),
                            resultado.semEndereco.join(QLatin1Char('\n'))),
                   Titulo, MessageIcon::Warning);
    if (!resultado.cortados.isEmpty())
        messageBox(parent, MensagemNaoCabem(resultado.cortados, !pedido->envelope), Titulo, MessageIcon::Warning);
}
