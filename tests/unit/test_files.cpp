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
              (std::vector<std::string>{"anjo.WMF", "Árvore.wmf", "Bola.wmf", "Sino.wmf"}));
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

// Listings read as a Brazilian reader reads them: pictures and melodies are stored in cards by
// their position in these lists, so the order must be the same on every machine.
TEST(Files, ListingOrderIsAlphabeticalIgnoringCaseAndAccents)
{
    const std::vector<std::string> inOrder = {
        "anjo",          // case ignored at first: "anjo" before "Árvore" before "Bola"
        "arvore",        // equal but for accents and case: plain first,
        "Arvore",        // then the capital,
        "árvore",        // then the accented letter,
        "Árvore",        // accented capital last
        "Árvore de Natal",
        "Bola",
        "Cartao",
        "Cartão",
        "cartas",        // "cartão" is "cartao" at first: before "cartas"
        "Casa",
        "ébano",         // the accent does not send É after Z, and "ébano" < "Éden" at first
        "eden",
        "Éden",
        "Presentes",
        "Presépio",      // "presep" after "presen"
        "Treno",
        "Trenó",
        "Trenó do Papai Noel",
        "Zebra",
    };
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        for (std::size_t j = 0; j < inOrder.size(); ++j) {
            const int expected = i < j ? -1 : (i == j ? 0 : 1);
            EXPECT_EQ(compareFileNames(inOrder[i], inOrder[j]), expected) << inOrder[i] << " / " << inOrder[j];
        }
    }

    // A name with a decomposed accent ("A" + combining acute) is the same letters as the composed one:
    // it sorts beside it, the two kept apart by their bytes in a fixed order.
    const std::string composed = "\xC3\x81rvore";
    const std::string decomposed = "A\xCC\x81rvore";
    EXPECT_LT(compareFileNames("anjo", decomposed), 0);
    EXPECT_LT(compareFileNames(decomposed, "Bola"), 0);
    EXPECT_EQ(compareFileNames(composed, decomposed), -compareFileNames(decomposed, composed));
    EXPECT_NE(compareFileNames(composed, decomposed), 0);

    TempDir dir;
    for (const char* name : {"Zebra.mid", "Éden.mid", "ébano.mid", "Bola.mid", "Árvore.mid", "anjo.mid", "Papai.mid"})
        writeBytes(dir / name, "x");
    EXPECT_EQ(listFiles(dir.path(), "*.mid"), (std::vector<std::string>{"anjo.mid", "Árvore.mid", "Bola.mid", "ébano.mid",
                                                                        "Éden.mid", "Papai.mid", "Zebra.mid"}));
}
