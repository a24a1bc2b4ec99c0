#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>

// The address book: the people a card goes to, with their e-mail addresses and, for the envelopes
// of the printed card, their postal address. No widgets here: the book is read, searched, merged
// and written by the windows, the command line and the printing alike.

// A Brazilian postal address, as the envelope prints it. Every part is optional.
struct EnderecoPostal {
    QString logradouro;    // "Rua das Flores"
    QString numero;        // "123", "s/n"
    QString complemento;   // "Apto 42"
    QString bairro;        // "Centro"
    QString cidade;
    QString estado;        // the state's two letters: "SP"
    QString cep;           // "01234-567"

    bool vazio() const;
    bool operator==(const EnderecoPostal&) const = default;
};

// The vCard a contact was read from, as the vCard reader keeps it (vcard.h).
struct OrigemVCard;

struct Contato {
    QString nome;
    QStringList emails;        // the first is the one a card is sent to
    EnderecoPostal endereco;   // vazio() when the contact has none
    // The vCard it was read from, when it was: what the book does not hold (phones, birthdays,
    // photos, notes, a second address, the country...) is written back from there as it was read.
    // No part of the contact's identity: two contacts are equal when name, e-mails and address are.
    std::shared_ptr<const OrigemVCard> origem{};

    // The name, or the first e-mail for a contact without one.
    QString nomeMostrado() const;
    QString emailPrincipal() const { return emails.isEmpty() ? QString() : emails.first(); }
    bool temEndereco() const { return !endereco.vazio(); }
    bool operator==(const Contato& outro) const
    {
        return nome == outro.nome && emails == outro.emails && endereco == outro.endereco;
    }
};

// The order of the book: by the name shown, as a Brazilian reader expects (letter case and accents
// ignored at first, "Álvaro" among the A's), the same collation as the program's file listings;
// contacts of the same name by their first e-mail. Returns <0, 0 or >0.
int ComparaContatos(const Contato& a, const Contato& b);

// A text folded for searching: letter case and accents gone ("Conceição" → "conceicao").
QString DobraParaBusca(const QString& texto);

// What an import brought into the book.
struct ResultadoImportacao {
    int novos = 0;          // contacts added
    int mesclados = 0;      // contacts that were already there (same e-mail) and were completed
    QStringList problemas;  // one entry per line that could not be read: "linha 12: ..."
};

// What a reader got out of a file: the contacts it could read and the lines it could not.
struct LeituraContatos {
    QList<Contato> contatos;
    QStringList problemas;
};

class LivroContatos {
public:
    // The contacts in the book's order.
    const QList<Contato>& contatos() const { return m_contatos; }
    int tamanho() const { return static_cast<int>(m_contatos.size()); }

    // Adds a contact in its place in the order; returns its position.
    int adiciona(Contato contato);
    // Replaces the contact at 'posicao' (which may move); returns its new position.
    int altera(int posicao, Contato contato);
    void remove(int posicao);

    // Adds the contact, or merges it into the one that has one of its e-mails (letter case
    // ignored); a contact without e-mail merges only into an identical one. Merging keeps what
    // the book holds and adds what it lacks: the other e-mails, a name where it has none, the
    // address where it has none. True when it merged.
    bool mescla(Contato contato);
    ResultadoImportacao importa(const LeituraContatos& leitura);

    // Positions of the contacts whose name, e-mails or city contain every word of 'texto' (letter
    // case and accents ignored); all of them for an empty text.
    QList<int> busca(const QString& texto) const;

    // The position of the contact that has this e-mail (letter case ignored), or -1.
    int procuraEmail(const QString& email) const;

private:
    QList<Contato> m_contatos;
};

// Puts a street line as address books write it ("Rua das Flores, 123", possibly followed by more
// lines: "Rua das Flores, 123\nApto 42") into the address: the number after the last comma when it
// looks like one (digits first, or "s/n"), the other lines after the complement.
void PreencheRua(EnderecoPostal& endereco, const QString& rua);

// Contacts cleaned as the book keeps them: blanks trimmed, e-mails without duplicates (letter case
// ignored) nor empty entries, and a "mailto:" prefix dropped.
Contato Normaliza(Contato contato);
