/*
 * Tests how a card's pages are kept in ini files: the text packed into one value, the defaults,
 * storing, reading, and the copying between the working file and a card file. GravaPagina and
 * LePagina handle one page, each in a section of its own, while CopiaPaginas and LimpaCartao treat
 * the three pages together and leave other sections alone. Reading takes values as they stand, and
 * AjustaParaEditor fits them to what the editor can show. Many tests compare the raw bytes of the
 * file, so key order, line ends and Windows-1252 characters are part of what is pinned.
 */
#include "platform/base/errors.h"
#include "platform/storage/inifile.h"
#include "printed/paginas.h"
#include "tests/support/testutil.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A constant of its own because a hexadecimal escape takes in every hex digit after it: "\xFEB"
// would be one character too large for a byte, not the separator followed by B.
const std::string FE = "\xFE";

TEST(TextoPagina, JoinAndSplit)
{
    const struct {
        const char* why;
        std::vector<std::string> linhas;
        std::string valor;
    } roundTrips[] = {
        {"no lines", {}, ""},
        {"one line", {"Feliz Natal!"}, "Feliz Natal!"},
        {"middle empty line", {"A", "", "B"}, "A" + FE + FE + "B"},
        {"first line empty", {"", "B"}, FE + "B"},
        {"accents stay bytes", {"deseja a voc\xEA"}, "deseja a voc\xEA"},
    };
    // Both directions must agree for these values, so that storing a page and reading it back
    // leaves its lines unchanged.
    for (const auto& c : roundTrips) {
        EXPECT_EQ(JuntaTexto(c.linhas), c.valor) << c.why;
        EXPECT_EQ(SeparaTexto(c.valor), c.linhas) << c.why;
    }
    // Reading only: a trailing separator gives no empty last line; each separator ends a line.
    EXPECT_EQ(SeparaTexto("A" + FE), (std::vector<std::string>{"A"}));
    // Compare this with the empty value above, which gives no lines at all: a lone separator ends
    // one empty line.
    EXPECT_EQ(SeparaTexto(FE), (std::vector<std::string>{""}));
    EXPECT_EQ(SeparaTexto(FE + FE), (std::vector<std::string>{"", ""}));
    // The letter thorn is the separator: it comes back as a line break.
    EXPECT_EQ(SeparaTexto("ab\xFE" "cd"), (std::vector<std::string>{"ab", "cd"}));
}

TEST(PaginasCartao, DefaultsOfTheTwoReaders)
{
    // The editor and the printing share their defaults except for the cover's picture: 19 in the
    // editor, 3 in print. A cover without a picture key therefore reads differently in each, while
    // the inner page and the back agree.
    const ConfigPagina capaEditor = PadraoPagina(Capa, Leitor::Editor);
    EXPECT_EQ(capaEditor.fonte, "Times New Roman");
    EXPECT_EQ(capaEditor.tamanhoTexto, 100);
    EXPECT_EQ(capaEditor.alinhamento, 2);
    EXPECT_EQ(capaEditor.figura, 19);
    EXPECT_EQ(capaEditor.linhas, (std::vector<std::string>{"Feliz Natal!"}));
    EXPECT_EQ(PadraoPagina(Capa, Leitor::Impressao).figura, 3);

    const ConfigPagina texto = PadraoPagina(PaginaTexto, Leitor::Editor);
    EXPECT_EQ(texto.tamanhoTexto, 70);
    EXPECT_EQ(texto.posicaoHorizontal, 50);
    EXPECT_EQ(texto.posicaoVertical, 50);
    EXPECT_EQ(texto.figura, 6);
    EXPECT_EQ(texto.linhas, (std::vector<std::string>{"A Editora Vandrel", "deseja a voc\xEA", "um Feliz Natal!"}));
    EXPECT_EQ(PadraoPagina(PaginaTexto, Leitor::Impressao), texto);

    const ConfigPagina contra = PadraoPagina(ContraCapa, Leitor::Editor);
    EXPECT_EQ(contra.figura, 0);
    EXPECT_TRUE(contra.linhas.empty());
    EXPECT_EQ(PadraoPagina(ContraCapa, Leitor::Impressao), contra);
}

TEST(PaginasCartao, StoreWritesTheKeysInOrderAndReplacesTheSection)
{
    TempDir dir;
    // The old [1] has a key that no page uses. It must vanish, since storing replaces the section
    // and does not merge into it; [outra] must stay.
    writeBytes(dir / "TEMP.TMP", "[1]\r\nVelha=1\r\nFonte=x\r\n[outra]\r\nk=v\r\n");
    IniFile trabalho(dir / "TEMP.TMP");

    ConfigPagina capa = PadraoPagina(Capa, Leitor::Editor);
    // -1 stands for no selection and has to survive storing as it is, here for the picture and
    // below for the alignment.
    capa.figura = -1;
    capa.corTexto = 255;
    GravaPagina(trabalho, Capa, capa);

    // The picture's name comes after the keys older readers know, so they find those unchanged.

    ConfigPagina pagina1 = PadraoPagina(PaginaTexto, Leitor::Editor);
    pagina1.linhas = {"A", "", "B"};
    pagina1.alinhamento = -1;
    pagina1.arquivoFigura = "Estrela \xE9.wmf";
    GravaPagina(trabalho, PaginaTexto, pagina1);

    // A replaced section goes to the end of the file, so [1] now follows [0]. The cover keeps its
    // picture under Imagem and has no position keys; the inner page uses Borda and stores both
    // positions.
    EXPECT_EQ(readBytes(dir / "TEMP.TMP"),
              "[outra]\r\nk=v\r\n"
              "[0]\r\nFonte=Times New Roman\r\nTamanhoTexto=100\r\nAlinhamento=2\r\nImagem=-1\r\nCorTexto=255\r\nTexto=Feliz Natal!\r\nImagemArquivo=\r\n"
              "[1]\r\nFonte=Times New Roman\r\nTamanhoTexto=70\r\nAlinhamento=-1\r\nPosicaoHorizontal=50\r\n"
              "PosicaoVertical=50\r\nBorda=6\r\nCorTexto=0\r\nTexto=A\xFE\xFE" "B\r\nBordaArquivo=Estrela \xE9.wmf\r\n");

    EXPECT_EQ(LePagina(trabalho, Capa, Leitor::Editor), capa);
    // Read as for printing, yet equal to what the editor stored: every key is present, so no
    // reader's default comes into play. Without a listing the picture's name is returned as
    // stored.
    EXPECT_EQ(LePagina(trabalho, PaginaTexto, Leitor::Impressao), pagina1);
}

// The picture by name: a stored name whose file is in the listing chooses the entry; otherwise the
// stored number stands, as in a card written before names were kept.
TEST(PaginasCartao, ThePictureIsFoundByItsNameWhenItsFileIsThere)
{
    // The listing is in UTF-8, whereas card files hold Windows-1252, so the accented name has
    // different bytes on each side and must be converted before it can match.
    const std::vector<std::string> arquivos{"Abeto.wmf", "Anjo.wmf", "\xC3\x81rvore.wmf", "sino.WMF"};
    const struct {
        const char* why;
        std::string secao;
        int figura;
        std::string arquivo;
    } cases[] = {
        {"the name wins over the number", "Imagem=1\r\nImagemArquivo=sino.WMF\r\n", 4, "sino.WMF"},
        {"an accented name (Windows-1252 in the file)", "Imagem=4\r\nImagemArquivo=\xC1rvore.wmf\r\n", 3, "\xC1rvore.wmf"},
        {"letter case differs", "Imagem=1\r\nImagemArquivo=SINO.wmf\r\n", 4, "sino.WMF"},
        {"no name: an older card", "Imagem=2\r\n", 2, "Anjo.wmf"},
        {"empty name", "Imagem=2\r\nImagemArquivo=\r\n", 2, "Anjo.wmf"},
        {"the named file has gone", "Imagem=2\r\nImagemArquivo=Estrela.wmf\r\n", 2, "Anjo.wmf"},
        {"gone, and the number names no file", "Imagem=9\r\nImagemArquivo=Estrela.wmf\r\n", 9, ""},
        {"Nenhuma", "Imagem=0\r\nImagemArquivo=\r\n", 0, ""},
        {"no key at all: the editor's default", "", 19, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeBytes(dir / "c.PCD", "[0]\r\n" + c.secao);
        // Numbers count from 1 within the listing, as 0 is "Nenhuma": sino.WMF, the fourth file,
        // is 4. The name returned is the listing's spelling, so SINO.wmf comes back as sino.WMF.
        // When the number decides, the name is that of its entry, or empty if there is none, as
        // for 9 among four files.
        const ConfigPagina lida = LePagina(IniFile(dir / "c.PCD"), Capa, Leitor::Editor, arquivos);
        EXPECT_EQ(lida.figura, c.figura) << c.why;
        EXPECT_EQ(lida.arquivoFigura, c.arquivo) << c.why;
    }
    // The inner pages keep theirs in BordaArquivo.
    TempDir dir;
    // The three values point at different entries: the number at 1, BordaArquivo at 2 and
    // ImagemArquivo at 4. Only the answer 2 shows that the right key was read.
    writeBytes(dir / "c.PCD", "[2]\r\nBorda=1\r\nBordaArquivo=Anjo.wmf\r\nImagemArquivo=sino.WMF\r\n");
    EXPECT_EQ(LePagina(IniFile(dir / "c.PCD"), ContraCapa, Leitor::Editor, arquivos).figura, 2);
}

TEST(PaginasCartao, ReadingUsesDefaultsForMissingOrBadValues)
{
    TempDir dir;
    // Each bad or missing value falls back on its own; the other keys of the section are still
    // used.
    writeBytes(dir / "c.PCD", "[0]\r\nTamanhoTexto=grande\r\nTexto=\r\nImagem=0x0A\r\n"
                              "[2]\r\nfonte=Arial\r\nBORDA=50\r\n");
    const IniFile arquivo(dir / "c.PCD");

    const ConfigPagina capa = LePagina(arquivo, Capa, Leitor::Editor);
    EXPECT_EQ(capa.tamanhoTexto, 100);          // not a number
    EXPECT_TRUE(capa.linhas.empty());           // present and empty: not the default
    EXPECT_EQ(capa.figura, 10);                 // hexadecimal
    EXPECT_EQ(capa.fonte, "Times New Roman");

    const ConfigPagina pagina1 = LePagina(arquivo, PaginaTexto, Leitor::Editor);
    EXPECT_EQ(pagina1, PadraoPagina(PaginaTexto, Leitor::Editor));   // missing section

    const ConfigPagina contra = LePagina(arquivo, ContraCapa, Leitor::Impressao);
    EXPECT_EQ(contra.fonte, "Arial");           // names ignore case
    EXPECT_EQ(contra.figura, 50);               // printing reads values as they stand
}

TEST(PaginasCartao, EditorClampsAndDropsSelectionsThatDoNotExist)
{
    // Positions and sizes out of range move to the nearest limit: 5 becomes 10, -3 becomes 0 and
    // 250 becomes 100. Selections do not, because the nearest entry would be a different choice;
    // they become -1, none selected.
    ConfigPagina c = PadraoPagina(PaginaTexto, Leitor::Editor);
    c.tamanhoTexto = 5;
    c.posicaoHorizontal = -3;
    c.posicaoVertical = 250;
    c.alinhamento = 3;
    c.figura = 50;
    const ConfigPagina ajustada = AjustaParaEditor(c, 13);   // "Nenhuma" + 12 borders
    EXPECT_EQ(ajustada.tamanhoTexto, 10);
    EXPECT_EQ(ajustada.posicaoHorizontal, 0);
    EXPECT_EQ(ajustada.posicaoVertical, 100);
    EXPECT_EQ(ajustada.alinhamento, -1);
    EXPECT_EQ(ajustada.figura, -1);

    // With 13 entries the last valid number is 12, and 13 is already one too many. The editor's
    // default cover picture, 19, is dropped from a list of 13 but kept in one of 25.
    const struct {
        int figura, entradas, esperado;
    } figuras[] = {{0, 13, 0}, {12, 13, 12}, {13, 13, -1}, {-1, 13, -1}, {-7, 13, -1}, {19, 13, -1}, {19, 25, 19}};
    for (const auto& f : figuras) {
        c.figura = f.figura;
        EXPECT_EQ(AjustaParaEditor(c, f.entradas).figura, f.esperado) << f.figura << " of " << f.entradas;
    }
}

TEST(PaginasCartao, ClearErasesTheThreePagesOnly)
{
    TempDir dir;
    // The pages stand out of order, with a foreign section between them, and [1] has no keys: its
    // bare header must go too.
    writeBytes(dir / "TEMP.TMP", "[0]\r\na=1\r\n[x]\r\nk=v\r\n[2]\r\nb=2\r\n[1]\r\n");
    IniFile trabalho(dir / "TEMP.TMP");
    LimpaCartao(trabalho);
    EXPECT_EQ(readBytes(dir / "TEMP.TMP"), "[x]\r\nk=v\r\n");
}

TEST(PaginasCartao, SaveAndOpenCopyPairByPair)
{
    TempDir dir;
    IniFile trabalho(dir / "TEMP.TMP");
    ConfigPagina capa = PadraoPagina(Capa, Leitor::Editor);
    // No lines are stored as "Texto=" with nothing after it, and the copy must carry that key
    // over.
    capa.linhas = {};
    GravaPagina(trabalho, Capa, capa);
    // A key that no page knows. It has to reach the card, which shows that the copy takes over
    // what the section holds and not just the known fields.
    trabalho.writeString("0", "Extra", "fica");

    // An existing card file with a page 2 and a section of its own.
    writeBytes(dir / "c.PCD", "[meu]\r\nnota=sim\r\n[2]\r\nTexto=velho\r\n");
    IniFile cartao(dir / "c.PCD");
    CopiaPaginas(trabalho, cartao);
    // The card's old page 2 is gone although the working file has none: a page missing in the
    // source is removed from the target, so no text of an earlier card is left behind.
    EXPECT_EQ(readBytes(dir / "c.PCD"),
              "[meu]\r\nnota=sim\r\n"
              "[0]\r\nFonte=Times New Roman\r\nTamanhoTexto=100\r\nAlinhamento=2\r\nImagem=19\r\nCorTexto=0\r\nTexto=\r\nImagemArquivo=\r\nExtra=fica\r\n");

    // Opening a file with only page 1 empties pages 0 and 2 of the working file.
    writeBytes(dir / "so1.PCD", "[1]\r\nTexto=Ol\xE1\r\nBorda=3\r\n");
    CopiaPaginas(IniFile(dir / "so1.PCD"), trabalho);
    EXPECT_EQ(readBytes(dir / "TEMP.TMP"), "[1]\r\nTexto=Ol\xE1\r\nBorda=3\r\n");
    // With its section gone, the cover reads as the defaults, not as the card that was open
    // before.
    EXPECT_EQ(LePagina(trabalho, Capa, Leitor::Editor), PadraoPagina(Capa, Leitor::Editor));
    EXPECT_EQ(LePagina(trabalho, PaginaTexto, Leitor::Editor).linhas, (std::vector<std::string>{"Ol\xE1"}));
}

// A key that stands twice in a page's section reads as its first occurrence, and the copy that
// opening or saving a card makes keeps that value: the preview drawn from the card file and the
// editor and the printing, which read the working file, agree.
TEST(PaginasCartao, ADuplicatedKeyReadsAsItsFirstOccurrenceAlsoAfterACopy)
{
    const struct {
        const char* porque;
        int pagina;
        std::string secao;   // the lines of the section, the duplicate after the first
        const char* chave;
        std::string primeiro;
    } casos[] = {
        {"text", Capa, "Texto=PRIMEIRO\r\nTexto=SEGUNDO\r\n", "Texto", "PRIMEIRO"},
        {"text, the later one in other letter case", PaginaTexto, "Texto=PRIMEIRO\r\nAlinhamento=0\r\ntexto=SEGUNDO\r\n",
         "Texto", "PRIMEIRO"},
        {"an empty first value", ContraCapa, "Texto=\r\nTexto=SEGUNDO\r\n", "Texto", ""},
        {"a number", PaginaTexto, "PosicaoVertical=10\r\nPOSICAOVERTICAL=90\r\n", "PosicaoVertical", "10"},
        {"the picture", Capa, "Imagem=2\r\nImagem=5\r\n", "Imagem", "2"},
        {"the font", ContraCapa, "Fonte=Arial\r\nFonte=Times New Roman\r\n", "Fonte", "Arial"},
    };
    // A copy that wrote one pair after another, each replacing the last, would end with SEGUNDO
    // while the card itself reads PRIMEIRO. Reading the card before the copy gives the value that
    // both copies are held to.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porque);
        TempDir dir;
        writeBytes(dir / "c.PCD", "[" + SecaoPagina(c.pagina) + "]\r\n" + c.secao);
        const IniFile cartao(dir / "c.PCD");
        IniFile trabalho(dir / "TEMP.TMP");
        const ConfigPagina doCartao = LePagina(cartao, c.pagina, Leitor::Editor);

        CopiaPaginas(cartao, trabalho);   // opening the card
        EXPECT_EQ(trabalho.readString(SecaoPagina(c.pagina), c.chave, "?"), c.primeiro);
        EXPECT_EQ(LePagina(trabalho, c.pagina, Leitor::Editor), doCartao);
        // Compared field by field because the two readers have different default pictures for the
        // cover: in the first case, with no picture key, whole pages would differ by 19 against 3.
        const ConfigPagina impressa = LePagina(trabalho, c.pagina, Leitor::Impressao);
        EXPECT_EQ(impressa.linhas, doCartao.linhas);
        EXPECT_EQ(impressa.posicaoVertical, doCartao.posicaoVertical);
        EXPECT_EQ(impressa.fonte, doCartao.fonte);
        // The copy holds the key once.
        int vezes = 0;
        // Compares names without regard to letter case, so a leftover "texto" beside "Texto" would
        // count as a second one.
        for (const auto& [chave, valor] : trabalho.readSectionValues(SecaoPagina(c.pagina)))
            vezes += sameIniName(chave, c.chave);
        EXPECT_EQ(vezes, 1);

        IniFile salvo(dir / "salvo.PCD");
        CopiaPaginas(cartao, salvo);   // saving it again
        EXPECT_EQ(LePagina(salvo, c.pagina, Leitor::Editor), doCartao);
    }
    // The first occurrences of the table's cases, as read from the card itself.
    TempDir dir;
    writeBytes(dir / "c.PCD", "[1]\r\nTexto=PRIMEIRO\r\nTexto=SEGUNDO\r\nPosicaoVertical=10\r\nPosicaoVertical=90\r\n");
    const ConfigPagina pagina1 = LePagina(IniFile(dir / "c.PCD"), PaginaTexto, Leitor::Editor);
    EXPECT_EQ(pagina1.linhas, (std::vector<std::string>{"PRIMEIRO"}));
    EXPECT_EQ(pagina1.posicaoVertical, 10);
}

TEST(PaginasCartao, EmptyTextSurvivesSaveAndOpen)
{
    TempDir dir;
    IniFile trabalho(dir / "TEMP.TMP");
    ConfigPagina pagina1 = PadraoPagina(PaginaTexto, Leitor::Editor);
    // This page has default lines of its own. If the empty text were not stored as a key, opening
    // the card would bring them back.
    pagina1.linhas = {};
    GravaPagina(trabalho, PaginaTexto, pagina1);
    IniFile cartao(dir / "vazio.PCD");
    CopiaPaginas(trabalho, cartao);
    // Emptied first, so that what is read at the end can only have come from the card file.
    LimpaCartao(trabalho);
    CopiaPaginas(cartao, trabalho);
    EXPECT_TRUE(LePagina(trabalho, PaginaTexto, Leitor::Editor).linhas.empty());
}

// Each operation on the working file or a card file replaces that file once, with all it writes.
TEST(PaginasCartao, EachStoreSaveAndOpenWritesItsFileOnce)
{
    TempDir dir;
    IniFile trabalho(dir / "TEMP.TMP");
    IniFile cartao(dir / "c.PCD");
    // The cases share both files and run in this order: the card is saved before the working file
    // is cleared, and opening it then fills the working file again. The lambdas run only in the
    // loop below, after the files have been prepared.
    const struct {
        const char* why;
        const char* file;
        std::function<void()> run;
    } cases[] = {
        {"storing a page", "TEMP.TMP", [&] { GravaPagina(trabalho, PaginaTexto, PadraoPagina(PaginaTexto, Leitor::Editor)); }},
        {"saving the card", "c.PCD", [&] { CopiaPaginas(trabalho, cartao); }},
        {"saving it again over itself", "c.PCD", [&] { CopiaPaginas(trabalho, cartao); }},
        {"clearing the card", "TEMP.TMP", [&] { LimpaCartao(trabalho); }},
        {"opening the card", "TEMP.TMP", [&] { CopiaPaginas(cartao, trabalho); }},
    };
    for (int p = 0; p < NumeroPaginas; ++p)
        GravaPagina(trabalho, p, PadraoPagina(p, Leitor::Editor));
    writeBytes(dir / "c.PCD", "[meu]\r\nnota=sim\r\n[2]\r\nTexto=velho\r\n");
    // Writing key by key would be counted for each key; an inner page alone has nine.
    for (const auto& c : cases)
        EXPECT_EQ(writesOf(dir.path(), c.file, c.run), 1) << c.why;
    // Also shows that the last copy did its work: the page comes from the saved card, where it has
    // replaced the old "velho".
    EXPECT_EQ(LePagina(trabalho, ContraCapa, Leitor::Editor), PadraoPagina(ContraCapa, Leitor::Editor));
}

TEST(PaginasCartao, AFullDiskLeavesTheOldCardWhole)
{
    SmallDisk disco(16 * 1024);
    if (!disco.mounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here (needs root)";
    // The working file lies outside the small disk, so only the card file can run out of room.
    TempDir dir;
    IniFile trabalho(dir / "TEMP.TMP");
    for (int p = 0; p < NumeroPaginas; ++p) {
        ConfigPagina pagina = PadraoPagina(p, Leitor::Editor);
        // Three pages of 600 characters put at least 1800 bytes of text into the new card.
        pagina.linhas = {std::string(600, 'x')};
        GravaPagina(trabalho, p, pagina);
    }
    std::string antigo = "[0]\r\nTexto=velho\r\n[meu]\r\n";
    // Brings the old card to 96 bytes less than a block: with blocks of 4096 bytes it has 4000 and
    // fits in one. A card that keeps this line and takes in the 1800 bytes of text no longer does.
    antigo += "; " + std::string(disco.blockSize() - 100 - antigo.size(), '-') + "\r\n";
    const auto arquivo = disco / "c.PCD";
    writeBytes(arquivo, antigo);
    // Must come after the old card is written, as that needs a block of its own. The single block
    // left is too little for the new contents, so the write fails partway and not at its start.
    disco.fillLeaving(1);
    ASSERT_EQ(disco.freeBlocks(), 1u);

    IniFile cartao(arquivo);
    try {
        CopiaPaginas(trabalho, cartao);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The message must name the card file itself, not any other file used while writing.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + arquivo.string());
    }
    // The bytes on disk decide: neither a cut nor an emptied card may be left after the failure.
    EXPECT_EQ(readBytes(arquivo), antigo);
}

} // namespace
