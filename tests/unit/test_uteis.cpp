#include "common/uteis.h"
#include "tests/support/testutil.h"

#include <gtest/gtest.h>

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
    writeBytes(dir / "Dados" / "Cartao.BMP", "x");
    DefinePastaPrograma(dir.path());
    EXPECT_EQ(PastaPrograma(), dir.path().string() + "/");
    EXPECT_EQ(ArquivoPrograma("dados\\cartao.bmp"), dir / "Dados" / "Cartao.BMP");
    EXPECT_EQ(ArquivoPrograma("TEMP.TMP"), dir / "TEMP.TMP");
}
