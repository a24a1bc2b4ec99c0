/*
 * Checks two layers of the spelling code: the splitting of a text into words, which needs no
 * dictionary, and the checker that looks words up in Hunspell's Brazilian Portuguese files. Tests
 * on the fixture are skipped where the word list is not installed, while the splitting and
 * missing-file tests run everywhere. Each dictionary test builds its own checker from the two
 * paths below, then asks it for known words, suggestions or the effect of an added word.
 */
#include "platform/base/errors.h"
#include "platform/spell/spellchecker.h"
#include "platform/spell/words.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::filesystem::path Afixos = "/usr/share/hunspell/pt_BR.aff";
const std::filesystem::path Palavras = "/usr/share/hunspell/pt_BR.dic";

// Cuts each span out of the text with mid(), so start and length must count QString's UTF-16
// units, not UTF-8 bytes. "São João" with a separate combining accent therefore gives a second
// word of five units.
QStringList palavrasDe(const QString& texto)
{
    QStringList lista;
    for (const WordSpan& w : wordsOf(texto))
        lista << texto.mid(w.start, w.length);
    return lista;
}

TEST(PalavrasDoTexto, SeparamSeComoOLeitorAsVe)
{
    struct Caso {
        const char* texto;
        QStringList palavras;
        const char* porque;
    } casos[] = {
        {"Feliz Natal!", {"Feliz", "Natal"}, "punctuation ends a word"},
        {"coração, ação e União", {"coração", "ação", "e", "União"}, "accented letters belong to the word"},
        {"um guarda-chuva novo", {"um", "guarda-chuva", "novo"}, "an inner hyphen joins"},
        {"copo d'água e d’água", {"copo", "d'água", "e", "d’água"}, "either apostrophe joins"},
        {"- fim -", {"fim"}, "a hyphen beside a blank is no part of a word"},
        {"'aspas' e \"outras\"", {"aspas", "e", "outras"}, "quotes around a word are not part of it"},
        {"Natal-", {"Natal"}, "a trailing hyphen"},
        {"em 2026 e 3a vez", {"em", "e", "vez"}, "a word with digits is skipped whole"},
        {"linha1\nlinha dois", {"linha", "dois"}, "across lines; a word with a digit alone is skipped"},
        {"", {}, "nothing"},
        {"São João\u0301", {"São", "João\u0301"}, "a combining accent stays in its word"},
    };
    // Words are compared unit by unit with no normalisation, so a combining accent must come back
    // exactly as it went in.
    for (const auto& c : casos)
        EXPECT_EQ(palavrasDe(QString::fromUtf8(c.texto)), c.palavras) << c.porque;
}

class Verificador : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so the checker is not built on
        // paths that do not exist.
        if (!std::filesystem::exists(Palavras))
            GTEST_SKIP() << "hunspell-pt-br is not installed";
    }
};

TEST_F(Verificador, ConheceAsPalavrasDoPortugues)
{
    SpellChecker verificador(Afixos, Palavras);
    struct Caso {
        const char* palavra;
        bool conhecida;
        const char* porque;
    } casos[] = {
        {"coração", true, "accented"},
        {"coracao", false, "the accents missing"},
        {"Natal", true, "capitalised"},
        {"NATAL", true, "in capitals"},
        {"natal", true, "small letters"},
        {"Brasil", true, "a proper name"},
        {"guarda-chuva", true, "hyphenated"},
        {"bem-vindo", true, "hyphenated"},
        {"bem-vndo", false, "hyphenated, one part misspelt"},
        {"d'água", true, "plain apostrophe"},
        {"d’água", true, "typographic apostrophe, as word processors type it"},
        {"caixa-d’água", true, "hyphen and apostrophe"},
        {"felis", false, "misspelt"},
        {"Felis", false, "misspelt, capitalised"},
        {"São", true, "capital with tilde"},
        {"àquele", true, "grave accent"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(verificador.knows(QString::fromUtf8(c.palavra)), c.conhecida) << c.palavra << ": " << c.porque;
}

TEST_F(Verificador, SugereAteOLimite)
{
    SpellChecker verificador(Afixos, Palavras);
    const QStringList sugestoes = verificador.suggestions(QStringLiteral("coracao"), 5);
    ASSERT_FALSE(sugestoes.isEmpty());
    EXPECT_EQ(sugestoes.first(), QStringLiteral("coração"));
    EXPECT_LE(verificador.suggestions(QStringLiteral("felis"), 5).size(), 5);
    // The same word with a higher limit yields more than five, without which the check above would
    // also pass for a word that simply has few suggestions.
    EXPECT_GT(verificador.suggestions(QStringLiteral("felis"), 50).size(), 5) << "the limit is what cuts the list";
    EXPECT_TRUE(verificador.suggestions(QStringLiteral("felis"), 5).contains(QStringLiteral("feliz")));
}

TEST_F(Verificador, PalavraAcrescentadaPassaASerConhecida)
{
    SpellChecker verificador(Afixos, Palavras);
    // The word must be unknown beforehand, or the checks after add() would prove nothing.
    ASSERT_FALSE(verificador.knows(QStringLiteral("Wandersleya")));
    verificador.add(QStringLiteral("Wandersleya"));
    EXPECT_TRUE(verificador.knows(QStringLiteral("Wandersleya")));
    EXPECT_TRUE(verificador.knows(QStringLiteral("WANDERSLEYA")));
    EXPECT_FALSE(verificador.knows(QStringLiteral("wandersleya"))) << "a name is known capitalised only";
    ASSERT_FALSE(verificador.knows(QStringLiteral("xurumbé'quinho")));
    // Added with the typographic apostrophe and looked up with the plain one, so both spellings
    // have to lead to the same entry.
    verificador.add(QString::fromUtf8("xurumbé’quinho"));
    EXPECT_TRUE(verificador.knows(QStringLiteral("xurumbé'quinho"))) << "either apostrophe, as the text box has it";
}

TEST(VerificadorSemDicionario, DizQualArquivoFalta)
{
    try {
        SpellChecker verificador("/nao/existe/pt_BR.aff", "/nao/existe/pt_BR.dic");
        FAIL() << "a checker without its files";
    } catch (const Error& e) {
        // Only the path of the affix file has to appear in the message; its wording stays free.
        EXPECT_NE(std::string(e.what()).find("/nao/existe/pt_BR.aff"), std::string::npos) << e.what();
    }
}

} // namespace
