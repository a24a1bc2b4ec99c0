#pragma once
#include "contacts/contatos.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The address book on disk: "contatos.vcf" (vCard 4.0) in the user's program folder, where
// another address book can read it too.

std::filesystem::path ArquivoContatos();

// A file of contacts to import, or one handed to the command line: a vCard file, or else a table
// with a header line. Throws Error("Cannot open file ...") when it cannot be read.
LeituraContatos LeArquivoContatos(const std::filesystem::path& arquivo);
// The same from bytes already read.
LeituraContatos LeContatos(std::string_view bytes);

// A change made to the book, remembered until it is in the file.
struct AlteracaoContato {
    enum class Tipo { Adiciona, Altera, Remove } tipo;
    Contato antes;    // Altera, Remove: the contact as it was
    Contato depois;   // Adiciona, Altera: the contact as it is now
};

// The book as read from its file, and written back at each change.
//
// The changes made here are remembered until they are in the file. Writing reads the file again
// first: when another program changed it meanwhile (replaced it, appended to it), the changes made
// here are made on what is there now, and grava() names the ones that clash (a contact changed here
// that the other program changed or removed is kept as a contact of its own; a contact removed here
// that the other program changed is not removed). Contacts that nobody changed are written back
// byte for byte (see EscreveVCard). Should the writing fail, the book shows the file as it is on
// the disk, and the changes made here wait in pendentes(), with the error, for the next grava().
//
// A damaged file opens with what could be read, and abre() gives the one message to show. Such a
// book is never written over the file silently: the first grava() keeps the file's bytes as they
// were read under a name of their own beside it ("contatos.vcf.danificado", or with ".2", ".3"...
// when that exists), and only then replaces the file. A file that exists but cannot be read at all
// is never replaced: grava() refuses.
class CatalogoContatos {
public:
    explicit CatalogoContatos(std::filesystem::path arquivo = ArquivoContatos());

    // Reads the file (a missing one is an empty book). Returns the message for a damaged or
    // unreadable file, empty when all was read.
    QString abre();

    // The changes, made in the book at once and remembered for grava(). Positions are the book's.
    int adiciona(Contato contato);
    int altera(int posicao, Contato contato);
    void remove(int posicao);
    // Merges the contacts into the book (LivroContatos::importa).
    ResultadoImportacao importa(const LeituraContatos& leitura);

    // Writes the changes into the file as it is now, atomically. Returns one line for each change
    // that clashed with another program's, empty when none did. Throws Error ("Unable to write to
    // ...") when the file could not be written; the changes are then pendentes().
    QStringList grava();

    const LivroContatos& livro() const { return m_livro; }
    const std::filesystem::path& arquivo() const { return m_arquivo; }
    // Where the damaged file's bytes were kept, once grava() has kept them.
    const std::optional<std::filesystem::path>& copiaDanificada() const { return m_copia; }
    // The changes not yet in the file, and why the last grava() failed.
    const QList<AlteracaoContato>& pendentes() const { return m_alteracoes; }
    const QString& erroPendente() const { return m_erro; }

private:
    void MostraDisco(QList<Contato> noDisco, std::optional<std::string> bytes);

    std::filesystem::path m_arquivo;
    LivroContatos m_livro;
    QList<Contato> m_noDisco;                 // the file's contacts in its order, as last read or written
    std::optional<std::string> m_lidos;       // the file's bytes then (nothing: there was no file)
    QList<AlteracaoContato> m_alteracoes;
    QString m_erro;
    std::optional<std::string> m_danificado;   // the bytes of a file read only in part, until kept
    std::optional<std::filesystem::path> m_copia;
    bool m_ilegivel = false;
};
