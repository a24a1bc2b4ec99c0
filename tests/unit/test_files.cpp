#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/testutil.h"

#include <gtest/gtest.h>

TEST(Files, ResolvesWindowsNamesCaseInsensitively)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "bordas");
    writeBytes(dir / "bordas" / "BORDAS.INI", "x");
    std::filesystem::create_directories(dir / "dados");
    writeBytes(dir / "dados" / "cartao.bmp", "x");

    EXPECT_EQ(resolveRelative(dir.path(), "BORDAS\\BORDAS.INI"), dir / "bordas" / "BORDAS.INI");
    EXPECT_EQ(resolveRelative(dir.path(), "Dados\\CARTAO.BMP"), dir / "dados" / "cartao.bmp");
    EXPECT_EQ(resolveRelative(dir.path(), "dados/cartao.bmp"), dir / "dados" / "cartao.bmp");
    // Not there yet: the name as the program asked for it.
    EXPECT_EQ(resolveRelative(dir.path(), "TEMP.TMP"), dir / "TEMP.TMP");
    EXPECT_EQ(resolveRelative(dir.path(), "novo\\x.ini"), dir / "novo" / "x.ini");
}

TEST(Files, ExactSpellingWinsOverAnotherCase)
{
    TempDir dir;
    writeBytes(dir / "a.txt", "lower");
    writeBytes(dir / "A.txt", "upper");
    EXPECT_EQ(resolveRelative(dir.path(), "A.txt"), dir / "A.txt");
    EXPECT_EQ(resolveRelative(dir.path(), "a.txt"), dir / "a.txt");
}

TEST(Files, ListingMatchesSortsAndFilters)
{
    TempDir dir;
    for (const char* name : {"Sino.wmf", "anjo.WMF", "Bola.wmf", ".oculto.wmf", "leia.txt", "estrela.wmfx", "Árvore.wmf"})
        writeBytes(dir / name, "x");
    std::filesystem::create_directories(dir / "pasta.wmf");
    std::filesystem::create_symlink("/nonexistent-target", dir / "quebrado.wmf");

    EXPECT_EQ(listFiles(dir.path(), "*.wmf"),
              (std::vector<std::string>{"anjo.WMF", "Bola.wmf", "Sino.wmf", "Árvore.wmf"}));
    EXPECT_EQ(listFiles(dir.path(), "?ola.*"), (std::vector<std::string>{"Bola.wmf"}));
    EXPECT_TRUE(listFiles(dir.path(), "*.jpg").empty());
}

TEST(Files, MissingFolderIsAnErrorThatNamesIt)
{
    TempDir dir;
    try {
        listFiles(dir / "cliparts", "*.wmf");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "cliparts").string()), std::string::npos) << e.what();
    }
}
