/*
 * Checks how a command line is split into a card file and the remaining arguments, and how a file
 * name's extension decides the card type. The fixture fills a temporary folder with real files, a
 * folder and links, since the answer depends on what exists on disk as well as on the name. Each
 * table row is run through both command line functions, so the card found and the arguments left
 * over must agree. The type check works on names alone and needs no files.
 */
#include "app/linhacomando.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class LinhaDeComando : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(dir / "Natal.PCD", "[0]\r\nTexto=x\r\n");
        writeBytes(dir / "natal.icd", "[NETCARD]\r\n");
        // Empty, yet expected to count as a card: the content plays no part in the choice.
        writeBytes(dir / "Misto.pCd", "");
        writeBytes(dir / "notas.txt", "");
        writeBytes(dir / "PCD", "");
        std::filesystem::create_directory(dir / "Pasta.PCD");
        std::filesystem::create_symlink(dir / "Natal.PCD", dir / "Atalho.PCD");
        // The target is never created, so the name has a card's extension but following the link
        // finds nothing.
        std::filesystem::create_symlink(dir / "sumiu.ICD", dir / "Quebrado.ICD");
    }
    QString em(const char* nome) const { return QString::fromStdString((dir / nome).string()); }
    TempDir dir;
};

TEST_F(LinhaDeComando, AnExistingCardFileIsACardAnythingElseTheServer)
{
    const struct {
        QStringList argumentos;
        const char* cartao;   // nullptr: no card, the first argument (if any) stays the server
        const char* porque;
    } casos[] = {
        {{"lumiral", em("Natal.PCD")}, "Natal.PCD", "a printed card"},
        {{"lumiral", em("natal.icd")}, "natal.icd", "an internet card, extension in lower case"},
        {{"lumiral", em("Misto.pCd")}, "Misto.pCd", "extension in mixed case"},
        {{"lumiral", em("Atalho.PCD")}, "Atalho.PCD", "a link to a card"},
        {{"lumiral", em("Natal.PCD"), "mais"}, "Natal.PCD", "later arguments do not matter"},
        {{"lumiral"}, nullptr, "no argument"},
        {{"lumiral", "smtp.example.com"}, nullptr, "a server name"},
        {{"lumiral", em("Falta.PCD")}, nullptr, "a card file that does not exist"},
        {{"lumiral", em("Quebrado.ICD")}, nullptr, "a link that leads nowhere"},
        {{"lumiral", em("Pasta.PCD")}, nullptr, "a folder with a card's extension"},
        {{"lumiral", em("notas.txt")}, nullptr, "an existing file of another kind"},
        {{"lumiral", em("PCD")}, nullptr, "a file named like the extension"},
        {{"lumiral", ""}, nullptr, "an empty argument"},
        {{"lumiral", "smtp.example.com", em("Natal.PCD")}, nullptr, "only the first argument can be a card"},
    };
    for (const auto& c : casos) {
        const auto cartao = CartaoDaLinhaDeComando(c.argumentos);
        if (c.cartao) {
            ASSERT_TRUE(cartao.has_value()) << c.porque;
            // For a link the expected path is the link's own, Atalho.PCD, not the Natal.PCD it
            // points to.
            EXPECT_EQ(*cartao, dir / c.cartao) << c.porque;
            // Only index 1 is dropped: {"lumiral", card, "mais"} must become {"lumiral", "mais"}.
            EXPECT_EQ(ArgumentosSemCartao(c.argumentos), c.argumentos.mid(0, 1) + c.argumentos.mid(2)) << c.porque;
        } else {
            EXPECT_FALSE(cartao.has_value()) << c.porque;
            EXPECT_EQ(ArgumentosSemCartao(c.argumentos), c.argumentos) << c.porque;
        }
    }
}

TEST_F(LinhaDeComando, ARelativeNameIsMadeAbsolute)
{
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
    const auto cartao = CartaoDaLinhaDeComando({"lumiral", "Natal.PCD"});
    const auto nenhum = CartaoDaLinhaDeComando({"lumiral", "Outro.PCD"});
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // later tests in the temporary folder.
    QDir::setCurrent(antes);
    ASSERT_TRUE(cartao.has_value());
    EXPECT_EQ(*cartao, dir / "Natal.PCD");
    EXPECT_FALSE(nenhum.has_value());
}

TEST(TipoDoCartao, ByTheExtensionInAnyCase)
{
    // Only the last suffix counts, so "a.b.iCd" is Internet while "a.PCD.txt" is Nenhum; ".pcd" is
    // a bare name with a leading dot, not an extension.
    const struct {
        const char* nome;
        TipoCartao tipo;
    } casos[] = {
        {"a.PCD", TipoCartao::Impresso}, {"a.pcd", TipoCartao::Impresso},  {"/x/y.Pcd", TipoCartao::Impresso},
        {"a.ICD", TipoCartao::Internet}, {"a.icd", TipoCartao::Internet},  {"a.b.iCd", TipoCartao::Internet},
        {"a.PCD.txt", TipoCartao::Nenhum}, {"PCD", TipoCartao::Nenhum},    {"a.PCDX", TipoCartao::Nenhum},
        {".pcd", TipoCartao::Nenhum},    {"a.", TipoCartao::Nenhum},        {"", TipoCartao::Nenhum},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TipoDoCartao(c.nome), c.tipo) << c.nome;
}

} // namespace
