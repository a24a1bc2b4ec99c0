/*
 * Shows the address book in a window where contacts are searched, edited, imported and, in a
 * choosing mode, ticked. The four buttons that change the book share one path: the handler changes
 * m_catalogo, then GravaLivro writes it, rebuilds the rows through Preenche and reports trouble.
 * Rows carry positions in the book, which shift with each change, while ticks live in m_marcados
 * under the keys of Chave, which do not depend on position. m_preenchendo tells ItemMudou whether
 * a tick comes from the user or from the code. EscolheContatos runs the whole window modally, and
 * two replaceable handlers can answer in place of the dialogs.
 */
#include "common/plural.h"
#include "contacts/catalogo.h"

#include "common/editores.h"
#include "platform/base/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/drawing/fonts.h"
#include "platform/ui/acessibilidade.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The static is built on the first call, and the reference lets setEditorContatoHandler swap it in
// place. An empty std::function tests false, which is how EditaContato knows to show the real
// dialog.
EditorContatoHandler& editorContato()
{
    static EditorContatoHandler handler;
    return handler;
}

EscolhaContatosHandler& escolhaContatos()
{
    static EscolhaContatosHandler handler;
    return handler;
}

const QString Titulo = QStringLiteral("Catálogo de endereços");

// What identifies a contact across the book's changes of order.
QString Chave(const Contato& c)
{
    if (!c.emails.isEmpty())
        return c.emails.first().toCaseFolded();
    // Without an e-mail, the name and all address parts count. The separator keeps the parts
    // apart, so "ab" followed by "c" differs from "a" followed by "bc", and it makes this kind of
    // key never empty.
    const EnderecoPostal& e = c.endereco;
    return QStringList{c.nome, e.logradouro, e.numero, e.complemento, e.bairro, e.cidade, e.estado, e.cep}.join(
        QChar(0x1F));
}

std::optional<Contato> EditaContato(QWidget* parent, const Contato& contato)
{
    if (editorContato())
        return editorContato()(parent, contato);
    DialogoContato dialogo(contato, parent);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.contato();
}

} // namespace

EditorContatoHandler setEditorContatoHandler(EditorContatoHandler handler)
{
    // The old handler goes back to the caller, who can set it again afterwards.
    return std::exchange(editorContato(), std::move(handler));
}

EscolhaContatosHandler setEscolhaContatosHandler(EscolhaContatosHandler handler)
{
    return std::exchange(escolhaContatos(), std::move(handler));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The contact dialog

DialogoContato::DialogoContato(const Contato& c, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(c == Contato() ? QStringLiteral("Novo contato") : QStringLiteral("Alterar contato"));
    setFont(windowFont());
    auto* formulario = new QFormLayout;
    // Each call appends one row, so the order of the calls below is the order of the form.
    const auto campo = [&](const char* rotulo, const QString& valor) {
        auto* edit = new QLineEdit(valor, this);
        formulario->addRow(QString::fromUtf8(rotulo), edit);
        return edit;
    };
    editNome = campo("Nome:", c.nome);
    memoEmails = new QPlainTextEdit(c.emails.join(QLatin1Char('\n')), this);
    // Without this, Tab would put a tab character into the text instead of moving to the next
    // field.
    memoEmails->setTabChangesFocus(true);
    memoEmails->setFixedHeight(memoEmails->fontMetrics().lineSpacing() * 3 + 12);
    formulario->addRow(QStringLiteral("E-mails (um por linha):"), memoEmails);
    editLogradouro = campo("Logradouro (rua, avenida):", c.endereco.logradouro);
    editNumero = campo("Número:", c.endereco.numero);
    editComplemento = campo("Complemento:", c.endereco.complemento);
    editBairro = campo("Bairro:", c.endereco.bairro);
    editCidade = campo("Cidade:", c.endereco.cidade);
    editEstado = campo("Estado (UF):", c.endereco.estado);
    editEstado->setMaxLength(2);
    editCep = campo("CEP:", c.endereco.cep);
    editCep->setMaxLength(9);
    editCep->setPlaceholderText(QStringLiteral("00000-000"));

    buttonOk = new QPushButton(QStringLiteral("OK"), this);
    buttonCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    buttonOk->setDefault(true);
    // accept is virtual, so this click reaches DialogoContato::accept and its check, although the
    // base class is named here.
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancela, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(buttonOk);
    botoes->addWidget(buttonCancela);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(formulario);
    tudo->addLayout(botoes);
    resize(420, sizeHint().height());
}

Contato DialogoContato::contato() const
{
    Contato c;
    c.nome = editNome->text();
    c.emails = memoEmails->toPlainText().split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    c.endereco.logradouro = editLogradouro->text();
    c.endereco.numero = editNumero->text();
    c.endereco.complemento = editComplemento->text();
    c.endereco.bairro = editBairro->text();
    c.endereco.cidade = editCidade->text();
    c.endereco.estado = editEstado->text().toUpper();
    c.endereco.cep = editCep->text();
    return c;
}

void DialogoContato::accept()
{
    // The check runs on a cleaned copy, so a name of blanks alone counts as empty. Returning
    // before QDialog::accept keeps the dialog open with what was typed, and contato() still hands
    // out the raw fields.
    const Contato c = Normaliza(contato());
    if (c.nome.isEmpty() && c.emails.isEmpty()) {
        messageBox(this, QStringLiteral("Preencha o nome ou o e-mail do contato."), QStringLiteral("Erro"),
                   MessageIcon::Error);
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The window

TformCatalogo::TformCatalogo(Escolha escolha, QWidget* parent, std::filesystem::path arquivo)
    : QDialog(parent), m_escolha(escolha), m_catalogo(std::move(arquivo))
{
    setWindowTitle(Titulo);
    setFont(windowFont());

    editBusca = new QLineEdit(this);
    editBusca->setPlaceholderText(QStringLiteral("Procurar por nome, e-mail ou cidade"));
    editBusca->setClearButtonEnabled(true);
    auto* rotuloBusca = new QLabel(QStringLiteral("&Procurar:"), this);
    rotuloBusca->setBuddy(editBusca);

    lista = new QTreeWidget(this);
    lista->setAccessibleName(QStringLiteral("Contatos"));
    lista->setColumnCount(3);
    lista->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("E-mail"), QStringLiteral("Cidade")});
    lista->setRootIsDecorated(false);
    lista->setUniformRowHeights(true);
    lista->setAllColumnsShowFocus(true);
    lista->header()->setStretchLastSection(true);
    lista->setColumnWidth(0, 200);
    lista->setColumnWidth(1, 220);

    labelContagem = new QLabel(this);
    labelPendente = new QLabel(this);
    labelPendente->setWordWrap(true);
    labelPendente->setStyleSheet(QStringLiteral("color: #a00000"));
    labelPendente->hide();

    const auto botao = [this](const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the search
        // field would then press one of them. Only "OK", when it exists, is made the default.
        b->setAutoDefault(false);
        return b;
    };
    buttonNovo = botao("Novo…");
    buttonAltera = botao("Alterar…");
    buttonRemove = botao("Remover");
    buttonImporta = botao("Importar…");
    // Stays null when nothing can be chosen, so code that uses it has to test it first, as the
    // layout below does.
    buttonOk = nullptr;
    if (m_escolha != Escolha::Nenhuma) {
        buttonOk = botao("OK");
        buttonOk->setDefault(true);
        connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    }
    buttonCancela = botao(m_escolha == Escolha::Nenhuma ? "Fechar" : "Cancelar");
    connect(buttonCancela, &QPushButton::clicked, this, &QDialog::reject);

    auto* busca = new QHBoxLayout;
    busca->addWidget(rotuloBusca);
    busca->addWidget(editBusca);
    auto* acoes = new QHBoxLayout;
    for (QPushButton* b : {buttonNovo, buttonAltera, buttonRemove, buttonImporta})
        acoes->addWidget(b);
    acoes->addStretch();
    if (buttonOk)
        acoes->addWidget(buttonOk);
    acoes->addWidget(buttonCancela);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(busca);
    tudo->addWidget(lista);
    tudo->addWidget(labelContagem);
    tudo->addWidget(labelPendente);
    tudo->addLayout(acoes);
    resize(620, 420);

    // Turns a handler into a slot without parameters that runs inside guarded. Qt drops surplus
    // signal arguments, so the same wrapper also serves itemDoubleClicked, which sends an item and
    // a column.
    const auto liga = [this](void (TformCatalogo::*handler)()) {
        return [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(buttonNovo, &QPushButton::clicked, this, liga(&TformCatalogo::buttonNovoClick));
    connect(buttonAltera, &QPushButton::clicked, this, liga(&TformCatalogo::buttonAlteraClick));
    connect(buttonRemove, &QPushButton::clicked, this, liga(&TformCatalogo::buttonRemoveClick));
    connect(buttonImporta, &QPushButton::clicked, this, liga(&TformCatalogo::buttonImportaClick));
    connect(editBusca, &QLineEdit::textChanged, this, [this] { Preenche(); });
    connect(lista, &QTreeWidget::itemDoubleClicked, this, liga(&TformCatalogo::buttonAlteraClick));
    connect(lista, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ItemMudou(item); });

    NomeiaControles(this);
    // The book has to be opened before Preenche, which reads its rows from it. The warning waits
    // until the list is filled and belongs to the parent, because this window is not on screen
    // during its own construction.
    const QString aviso = m_catalogo.abre();
    Preenche();
    if (!aviso.isEmpty())
        messageBox(parent, aviso, Titulo, MessageIcon::Warning);
}

bool TformCatalogo::PodeMarcar(const Contato& c) const
{
    // This one test decides who gets a tick box, whose tick survives an edit and who is returned
    // by escolhidos. The return after the switch covers a value outside the enum.
    switch (m_escolha) {
    case Escolha::Nenhuma: return false;
    case Escolha::PorEmail: return !c.emails.isEmpty();
    case Escolha::PorEndereco: return c.temEndereco();
    }
    return false;
}

void TformCatalogo::Preenche()
{
    // The rows are already in the tree when their data and ticks are set, so each setting emits
    // itemChanged. The flag makes ItemMudou ignore those signals, which would otherwise be taken
    // for clicks of the user.
    m_preenchendo = true;
    // Must be read before clear(), which destroys the current item. It is a position, not a
    // contact: after a change in the book the same number may belong to another one, and
    // GravaLivro then selects by key.
    const int atual = PosicaoAtual();
    lista->clear();
    const QList<Contato>& contatos = m_catalogo.livro().contatos();
    const QList<int> posicoes = m_catalogo.livro().busca(editBusca->text());
    for (const int p : posicoes) {
        const Contato& c = contatos[p];
        auto* item = new QTreeWidgetItem(lista, {c.nomeMostrado(), c.emails.join(QLatin1String(", ")), c.endereco.cidade});
        // With a search active, row and position differ: the first row may be position 7 of the
        // book. All code that goes from a row to a contact reads this value.
        item->setData(0, Qt::UserRole, p);
        if (m_escolha != Escolha::Nenhuma) {
            if (PodeMarcar(c)) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // The tick comes from m_marcados and not from the old row, so a contact hidden by
                // a search is still ticked when it shows up again.
                item->setCheckState(0, m_marcados.contains(Chave(c)) ? Qt::Checked : Qt::Unchecked);
            } else {
                // Tree items are checkable by default, so the flag has to be taken away. As no
                // check state is set either, the row shows no box.
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
                item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
                item->setToolTip(0, m_escolha == Escolha::PorEmail ? QStringLiteral("Este contato não tem e-mail.")
                                                                    : QStringLiteral("Este contato não tem endereço."));
            }
        }
        if (p == atual)
            lista->setCurrentItem(item);
    }
    m_preenchendo = false;
    AtualizaContagem();
}

void TformCatalogo::AtualizaContagem()
{
    const QString total = Contagem(m_catalogo.livro().tamanho(), "contato", "contatos");
    const int mostrados = lista->topLevelItemCount();
    QString contagem = mostrados == m_catalogo.livro().tamanho() ? total : QStringLiteral("%1 de %2").arg(mostrados).arg(total);
    // Counts through escolhidos and not through the visible boxes, so ticked contacts that the
    // search hides are included. With 3 of 12 rows shown, the text starts with "3 de" and can
    // still report 5 ticks.
    if (m_escolha != Escolha::Nenhuma)
        contagem += QStringLiteral(", ") + Contagem(escolhidos().size(), "marcado", "marcados");
    labelContagem->setText(contagem);
}

void TformCatalogo::ItemMudou(QTreeWidgetItem* item)
{
    // Leaves at once for changes made by Preenche or by the loop below, which would otherwise call
    // this method again for each row it ticks.
    if (m_preenchendo || m_escolha == Escolha::Nenhuma)
        return;
    const int p = item->data(0, Qt::UserRole).toInt();
    const QList<Contato>& contatos = m_catalogo.livro().contatos();
    if (p < 0 || p >= contatos.size())
        return;
    const QString chave = Chave(contatos[p]);
    const Qt::CheckState estado = item->checkState(0);
    if (estado == Qt::Checked)
        m_marcados.insert(chave);
    else
        m_marcados.remove(chave);
    // Qt is still inside the item's change (the view's delegate holds it): the list is never
    // rebuilt here. Only the rows of the same contact follow the tick, and the count changes.
    m_preenchendo = true;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* outro = lista->topLevelItem(i);
        const int q = outro->data(0, Qt::UserRole).toInt();
        // Contacts with the same key share one entry in m_marcados, so their boxes have to agree.
        // A row without a box is skipped: of two contacts with one e-mail, only one may have the
        // address that PorEndereco asks for.
        if (outro != item && outro->flags().testFlag(Qt::ItemIsUserCheckable) && q >= 0 && q < contatos.size() &&
            Chave(contatos[q]) == chave)
            outro->setCheckState(0, estado);
    }
    m_preenchendo = false;
    AtualizaContagem();
}

int TformCatalogo::PosicaoAtual() const
{
    const QTreeWidgetItem* item = lista->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QList<int> TformCatalogo::linhasMostradas() const
{
    QList<int> linhas;
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        linhas += lista->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    return linhas;
}

void TformCatalogo::marca(const QList<Contato>& contatos)
{
    m_marcados.clear();
    for (const Contato& c : contatos)
        m_marcados.insert(Chave(Normaliza(c)));
    Preenche();
}

QList<Contato> TformCatalogo::escolhidos() const
{
    QList<Contato> resultado;
    // Walking the book, not the set, gives the book's order and passes over keys without a
    // contact. PodeMarcar is asked again because a key may belong to a contact that does not
    // qualify in this mode.
    for (const Contato& c : m_catalogo.livro().contatos())
        if (PodeMarcar(c) && m_marcados.contains(Chave(c)))
            resultado += c;
    return resultado;
}

void TformCatalogo::GravaLivro(const QString& chaveAtual)
{
    QStringList conflitos;
    QString falha;
    // An Error is kept as text so that the list and the pending label are brought up to date
    // before the user reads about it. If grava throws, conflitos stays empty and only the failure
    // is reported.
    try {
        conflitos = m_catalogo.grava();
    } catch (const Error& e) {
        falha = QString::fromUtf8(e.what());
    }
    Preenche();
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista->topLevelItem(i);
        // The first row with the key becomes current. An empty key matches no contact, so the row
        // chosen by Preenche stays, and a contact hidden by the search cannot be selected.
        if (Chave(m_catalogo.livro().contatos()[item->data(0, Qt::UserRole).toInt()]) == chaveAtual) {
            lista->setCurrentItem(item);
            break;
        }
    }
    // Comes before the message boxes, which are modal, so the label already shows the current
    // state behind them.
    MostraPendentes();
    const QString arquivo = QString::fromStdString(m_catalogo.arquivo().string());
    if (!falha.isEmpty())
        messageBox(this,
                   QStringLiteral("Não foi possível gravar o catálogo de endereços %1: %2\n\nA lista mostra o "
                                  "catálogo como ele está no disco. A mudança não gravada fica guardada e será "
                                  "gravada junto com a próxima.")
                       .arg(arquivo, falha),
                   Titulo, MessageIcon::Error);
    if (!conflitos.isEmpty())
        messageBox(this,
                   QStringLiteral("O catálogo de endereços %1 foi mudado por outro programa enquanto estava aberto "
                                  "aqui. As mudanças dos dois foram juntadas, mas:\n\n%2")
                       .arg(arquivo, conflitos.join(QLatin1Char('\n'))),
                   Titulo, MessageIcon::Warning);
}

void TformCatalogo::MostraPendentes()
{
    const QList<AlteracaoContato>& pendentes = m_catalogo.pendentes();
    if (pendentes.isEmpty()) {
        labelPendente->hide();
        labelPendente->clear();
        return;
    }
    QStringList quais;
    // An added or changed contact is named as it is after the change, a removed one as it was
    // before.
    for (const AlteracaoContato& a : pendentes) {
        switch (a.tipo) {
        case AlteracaoContato::Tipo::Adiciona: quais += QStringLiteral("%1 (novo)").arg(a.depois.nomeMostrado()); break;
        case AlteracaoContato::Tipo::Altera: quais += QStringLiteral("%1 (alterado)").arg(a.depois.nomeMostrado()); break;
        case AlteracaoContato::Tipo::Remove: quais += QStringLiteral("%1 (removido)").arg(a.antes.nomeMostrado()); break;
        }
    }
    labelPendente->setText(QStringLiteral("Ainda não gravado em %1: %2.")
                               .arg(QString::fromStdString(m_catalogo.arquivo().string()), quais.join(QLatin1String(", "))));
    labelPendente->setToolTip(m_catalogo.erroPendente());
    labelPendente->show();
}

void TformCatalogo::buttonNovoClick()
{
    const auto novo = EditaContato(this, Contato());
    if (!novo)
        return;
    const int p = m_catalogo.adiciona(*novo);
    const Contato& agora = m_catalogo.livro().contatos()[p];
    // Someone who adds a contact while choosing most likely wants it, so it starts ticked if it
    // qualifies. In the mode Nenhuma PodeMarcar is false and nothing is inserted.
    if (PodeMarcar(agora))
        m_marcados.insert(Chave(agora));
    // A search for another word would hide the new contact, and GravaLivro could then not make it
    // current.
    editBusca->clear();
    GravaLivro(Chave(agora));
}

void TformCatalogo::buttonAlteraClick()
{
    const int p = PosicaoAtual();
    if (p < 0 || p >= m_catalogo.livro().tamanho())
        return;
    const Contato antes = m_catalogo.livro().contatos()[p];
    const auto depois = EditaContato(this, antes);
    if (!depois)
        return;
    // The edit may change the first e-mail and with it the key, so the tick is taken from the old
    // key and put on the new one. It is dropped if the contact no longer qualifies, for example
    // after losing its only e-mail.
    const bool marcado = m_marcados.remove(Chave(antes));
    const int nova = m_catalogo.altera(p, *depois);
    const Contato& agora = m_catalogo.livro().contatos()[nova];
    if (marcado && PodeMarcar(agora))
        m_marcados.insert(Chave(agora));
    GravaLivro(Chave(agora));
}

void TformCatalogo::buttonRemoveClick()
{
    const int p = PosicaoAtual();
    if (p < 0 || p >= m_catalogo.livro().tamanho())
        return;
    // The key has to be taken before the removal, after which position p no longer means this
    // contact.
    m_marcados.remove(Chave(m_catalogo.livro().contatos()[p]));
    m_catalogo.remove(p);
    GravaLivro(QString());
}

void TformCatalogo::buttonImportaClick()
{
    FileDialogSettings settings;
    settings.mode = FileDialogSettings::Mode::Open;
    settings.title = QStringLiteral("Importar contatos");
    settings.filter = QStringLiteral("Contatos (*.vcf *.VCF *.vcard *.csv *.CSV);;vCard (*.vcf *.VCF *.vcard);;"
                                     "Tabela CSV (*.csv *.CSV);;Todos os arquivos (*)");
    settings.initialFolder = QDir::homePath();
    settings.fileMustExist = true;
    const auto arquivo = runFileDialog(this, settings);
    if (!arquivo)
        return;
    const LeituraContatos leitura = LeArquivoContatos(std::filesystem::path(arquivo->toStdString()));
    const ResultadoImportacao resultado = m_catalogo.importa(leitura);
    // Saving comes before the report, so messages about a failed write or a clash appear first and
    // the import summary last.
    GravaLivro(QString());

    QString texto = QStringLiteral("Importação de %1: %2, %3.")
                        .arg(*arquivo, Contagem(resultado.novos, "contato novo", "contatos novos"),
                             resultado.mesclados == 1
                                 ? QStringLiteral("1 já estava no catálogo e foi completado")
                                 : QStringLiteral("%1 já estavam no catálogo e foram completados").arg(resultado.mesclados));
    if (!resultado.problemas.isEmpty()) {
        // Limits the height of the message: with 20 problems, 15 are listed and the last line says
        // "… e mais 5".
        constexpr int Mostradas = 15;
        texto += QStringLiteral("\n\nLinhas que não puderam ser lidas:\n");
        texto += resultado.problemas.mid(0, Mostradas).join(QLatin1Char('\n'));
        if (resultado.problemas.size() > Mostradas)
            texto += QStringLiteral("\n… e mais %1").arg(resultado.problemas.size() - Mostradas);
    }
    messageBox(this, texto, Titulo, resultado.problemas.isEmpty() ? MessageIcon::Information : MessageIcon::Warning);
}

std::optional<QList<Contato>> EscolheContatos(QWidget* parent, Escolha escolha, const QList<Contato>& marcados)
{
    if (escolhaContatos())
        return escolhaContatos()(parent, escolha, marcados);
    TformCatalogo janela(escolha, parent);
    janela.marca(marcados);
    // Nothing means the user cancelled, while "OK" without ticks gives an empty list. Callers have
    // to tell the two apart.
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.escolhidos();
}
