#pragma once
#include "contacts/arquivocontatos.h"
#include "contacts/contatos.h"

#include <QDialog>
#include <QSet>
#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The dialog that adds or edits one contact: name, e-mails (one a line) and the postal address.
class DialogoContato : public QDialog {
    Q_OBJECT
public:
    explicit DialogoContato(const Contato& contato, QWidget* parent = nullptr);
    // The contact as the fields hold it (not yet cleaned: the book cleans what it keeps).
    Contato contato() const;

    QLineEdit* editNome;
    QPlainTextEdit* memoEmails;
    QLineEdit* editLogradouro;
    QLineEdit* editNumero;
    QLineEdit* editComplemento;
    QLineEdit* editBairro;
    QLineEdit* editCidade;
    QLineEdit* editEstado;
    QLineEdit* editCep;
    QPushButton* buttonOk;
    QPushButton* buttonCancela;

    void accept() override;
};

// Edits a contact in place of the user: tests answer the contact dialog here. Returns the handler
// that was set before; an empty handler restores the real dialog. The handler returns the edited
// contact, or nothing for "Cancelar".
using EditorContatoHandler = std::function<std::optional<Contato>(QWidget* parent, const Contato& contato)>;
EditorContatoHandler setEditorContatoHandler(EditorContatoHandler handler);

// Which contacts the window lets the user tick.
enum class Escolha {
    Nenhuma,       // the book only: no ticks, one button "Fechar"
    PorEmail,      // recipients of an internet card: contacts with an e-mail
    PorEndereco,   // envelopes: contacts with a postal address
};

// The window "Catálogo de endereços": the book's contacts in its order (name, e-mail, city), a
// search that filters as the user types, "Novo…", "Alterar…", "Remover", "Importar…". Each change
// is written to the book's file at once, merged into what another program wrote there meanwhile
// (a clash is told in a message). When the file cannot be written, the list shows the book as the
// file holds it, and the changes not written are named with the error under the list until a
// later change writes them too. In a choosing mode each contact that qualifies has a
// tick box, and "OK" gives back the ticked ones in the book's order.
class TformCatalogo : public QDialog {
    Q_OBJECT
public:
    // Opens the book's file; a damaged or unreadable one is reported in one message box.
    explicit TformCatalogo(Escolha escolha = Escolha::Nenhuma, QWidget* parent = nullptr,
                           std::filesystem::path arquivo = ArquivoContatos());

    // Ticks the contacts of the book that have the same first e-mail (or, without e-mail, the same
    // name and address) as one of these; the others are unticked.
    void marca(const QList<Contato>& contatos);
    // The ticked contacts, in the book's order.
    QList<Contato> escolhidos() const;

    CatalogoContatos& catalogo() { return m_catalogo; }
    // The book's positions of the rows the list shows, top to bottom.
    QList<int> linhasMostradas() const;

    // Handlers, public so that tests can drive them as the buttons would.
    void buttonNovoClick();
    void buttonAlteraClick();
    void buttonRemoveClick();
    void buttonImportaClick();

    QLineEdit* editBusca;
    QTreeWidget* lista;
    QLabel* labelContagem;
    QLabel* labelPendente;        // the changes that could not be written, and why
    QPushButton* buttonNovo;
    QPushButton* buttonAltera;
    QPushButton* buttonRemove;
    QPushButton* buttonImporta;
    QPushButton* buttonOk;        // in a choosing mode only
    QPushButton* buttonCancela;   // "Cancelar", or "Fechar" without a choosing mode

private:
    void Preenche();
    // Writes the book and shows it as it is then, the contact with this key current.
    void GravaLivro(const QString& chaveAtual);
    void MostraPendentes();
    void AtualizaContagem();   // the count under the list, from the rows shown and the ticks
    int PosicaoAtual() const;
    bool PodeMarcar(const Contato& c) const;
    void ItemMudou(QTreeWidgetItem* item);

    Escolha m_escolha;
    CatalogoContatos m_catalogo;
    QSet<QString> m_marcados;   // keys of the ticked contacts
    bool m_preenchendo = false;
};

// Shows the window in a choosing mode with 'marcados' ticked; the ticked contacts after "OK", or
// nothing after "Cancelar".
std::optional<QList<Contato>> EscolheContatos(QWidget* parent, Escolha escolha, const QList<Contato>& marcados);

// Answers EscolheContatos in place of the user (tests). Returns the handler set before.
using EscolhaContatosHandler =
    std::function<std::optional<QList<Contato>>(QWidget* parent, Escolha escolha, const QList<Contato>& marcados)>;
EscolhaContatosHandler setEscolhaContatosHandler(EscolhaContatosHandler handler);
