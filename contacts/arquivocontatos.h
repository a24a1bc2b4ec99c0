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

// The book as read from its file, and written back whole at each change.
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
    // Writes the whole book atomically (Error "Unable to write to ..." on failure).
    void grava();

    LivroContatos& livro() { return m_livro; }
    const LivroContatos& livro() const { return m_livro; }
    const std::filesystem::path& arquivo() const { return m_arquivo; }
    // Where the damaged file's bytes were kept, once grava() has kept them.
    const std::optional<std::filesystem::path>& copiaDanificada() const { return m_copia; }

private:
    std::filesystem::path m_arquivo;
    LivroContatos m_livro;
    std::optional<std::string> m_danificado;   // the bytes of a file read only in part, until kept
    std::optional<std::filesystem::path> m_copia;
    bool m_ilegivel = false;
};
