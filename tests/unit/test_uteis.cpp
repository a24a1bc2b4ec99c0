/*
 * Exercises the text and path helpers through GoogleTest: web names, lookups under the program
 * folder, and the text shown for stored lines. The program folder is state that outlasts the call
 * setting it, so the folder tests set it before they query it.
 */
#include "common/editores.h"
#include "common/uteis.h"
#include "tests/support/testutil.h"

#include <gtest/gtest.h>

// Every expected name is as long as its input: blanks are neither merged nor trimmed.
TEST(NomeWeb, LowersAsciiAndReplacesBlanks)
{
    const struct {
        const char* nome;
        const char* web;
    } cases[] = {
        {"Noite Feliz", "noite_feliz"},
        {"Arvore Azul", "arvore_azul"},
        {"sino", "sino"},                              // nothing to change
        {"A  B", "a__b"},                              // each blank its own "_"
        {" x ", "_x_"},
        {"\xC1rvore Natal", "\xC1rvore_natal"},        // accented capital kept
        {"\xC9 \xE9", "\xC9_\xE9"},
        {"", ""},
        {"Z-9_Q.mid", "z-9_q.mid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NomeWeb(c.nome), c.web) << c.nome;
}

TEST(PastaPrograma, FollowsTheFolderItIsGivenWithTrailingSeparator)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "Dados");
    // The mixed-case names on disk make the lookup below match regardless of case and turn the
    // backslash into a folder step.
    writeBytes(dir / "Dados" / "Cartao.BMP", "x");
    DefinePastaPrograma(dir.path());
    EXPECT_EQ(PastaPrograma(), dir.path().string() + "/");
    EXPECT_EQ(ArquivoPrograma("dados\\cartao.bmp"), dir / "Dados" / "Cartao.BMP");
    // Nothing by this name exists here, so it comes back joined to the folder with its case kept.
    EXPECT_EQ(ArquivoPrograma("TEMP.TMP"), dir / "TEMP.TMP");
}

TEST(PastaDialogos, IsTheProgramFolderWithoutItsTrailingSeparator)
{
    const std::string antes = PastaPrograma();
    TempDir dir;
    // The literal is split because a hex escape swallows following hex digits, and the "e" would
    // join \xB5.
    std::filesystem::create_directories(dir / "Cart\xC3\xB5" "es");   // UTF-8 on the disk
    const struct {
        std::filesystem::path pasta;
        QString dialogos;
    } cases[] = {
        {dir.path(), QString::fromStdString(dir.path().string())},
        {dir / "Cart\xC3\xB5" "es", QString::fromStdString(dir.path().string()) + QString::fromUtf8("/Cart\xC3\xB5" "es")},
        {"/", "/"},   // the root keeps its only separator
    };
    for (const auto& c : cases) {
        DefinePastaPrograma(c.pasta);
        EXPECT_EQ(PastaDialogos(), c.dialogos) << c.pasta;
    }
    // EXPECT_EQ does not leave the test on a mismatch, so the earlier folder is still put back.
    DefinePastaPrograma(antes);
}

// Lines are joined with breaks, plus one more when the last is empty: {"a", ""} joins to "a\n" and
// becomes "a\n\n". This also keeps {""} distinct from no lines.
TEST(TextoDasLinhas, ShowsTheStoredLinesSoThatTheBoxGivesThemBack)
{
    const struct {
        std::vector<std::string> linhas;
        const char* texto;   // UTF-8
    } cases[] = {
        {{}, ""},
        {{"Feliz Natal"}, "Feliz Natal"},
        {{"Feliz", "Natal"}, "Feliz\nNatal"},
        {{"", "b"}, "\nb"},
        {{"a", ""}, "a\n\n"},   // an empty last line needs a break of its own
        {{""}, "\n"},
        {{"Cora\xE7\xE3o \x80"}, "Cora\xC3\xA7\xC3\xA3o \xE2\x82\xAC"},   // Windows-1252 bytes shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextoDasLinhas(c.linhas), QString::fromUtf8(c.texto)) << c.texto;
}
