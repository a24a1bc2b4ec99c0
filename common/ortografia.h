#pragma once
#include <QObject>
#include <QStringList>
#include <filesystem>
#include <memory>

class QPlainTextEdit;
class QMenu;
class SpellChecker;

// Spelling of the card texts in Brazilian Portuguese (Hunspell with Debian's hunspell-pt-br).
//
// A text box that AtivaOrtografia has been given underlines in red every word the dictionary does
// not know, as the user types, and its context menu offers, above its usual entries, up to five
// spellings and "Adicionar ao dicionário". The dictionary also knows the words of the user's own
// list (PastaPrograma/dicionario.txt, one word a line, read when the dictionary is loaded) and the
// names in the address book.
//
// The dictionary is loaded in a thread of its own the first time a text box with spelling is shown,
// so that neither the start-up nor the window waits for it; the boxes are underlined once it is
// there. Without the dictionary (or Hunspell) nothing is underlined and nothing is said.
void AtivaOrtografia(QPlainTextEdit* memo);

// The one dictionary of the program, with the user's words in it.
class DicionarioOrtografia : public QObject {
    Q_OBJECT
public:
    static DicionarioOrtografia& instancia();

    // Starts loading, once; does nothing when loading has begun or ended.
    void carrega();
    // The checker, once loaded; nullptr before, and for good when there is no dictionary.
    SpellChecker* verificador() const { return m_verificador.get(); }
    // Whether loading has ended, with or without a dictionary.
    bool terminado() const { return m_estado == Estado::Pronto || m_estado == Estado::Ausente; }

    // Whether the word should be underlined: false while there is no checker.
    bool desconhecida(const QString& palavra) const;
    // Up to five spellings for the word.
    QStringList sugestoes(const QString& palavra) const;
    // Adds the word to the user's list (written at once) and to the checker. Throws Error when the
    // list cannot be written.
    void adiciona(const QString& palavra);

    // The user's list of words.
    static std::filesystem::path ArquivoPalavras();

    // For tests: forgets the loaded dictionary (waiting for a load under way) and takes the next one
    // from these files.
    void redefine(const std::filesystem::path& afixos, const std::filesystem::path& palavras);

signals:
    // Loading has ended, or a word was added (in the thread of the windows).
    void mudou();

private:
    DicionarioOrtografia();
    ~DicionarioOrtografia() override;

    enum class Estado { Desmudou, Carregando, Pronto, Ausente };
    Estado m_estado = Estado::Desmudou;
    std::filesystem::path m_afixos, m_palavras;
    std::shared_ptr<SpellChecker> m_verificador;
    class QThread* m_carga = nullptr;
};
