/*
 * Saves cards to INI-style files, reads them back and checks both the raw bytes and the resulting
 * record, then does the same for the lists that turn picture and melody files into menu entries.
 * Tests start from cartaoExemplo or hand-written bytes inside a TempDir, so the writer can be
 * judged without the reader and the two can also be checked against one another. The list
 * functions take no folder argument: DefinePastaPrograma has to run before them and decides where
 * they look. Strings in a card are Windows-1252 bytes, while file names on disk are UTF-8, which
 * is why the same word appears with different escapes.
 */
#include "common/uteis.h"
#include "internet/cartaonet.h"
#include "internet/listas.h"
#include "platform/base/errors.h"
#include "tests/support/testutil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Linhas = std::vector<std::string>;

// The empty middle line and the bytes above 0x7F exercise the separator and the encoding.
// arquivoMusica is left unset, so a saved sample ends with an empty MusicaArquivo key.
CartaoNet cartaoExemplo()
{
    CartaoNet c;
    c.texto = {"Feliz Natal", "", "Jo\xE3o & Maria"};
    c.corTexto = 255;
    c.musica = -1;
    c.imagem = 3;
    c.nome = "Jo\xE3o";
    c.remetente = "joao@exemplo.com.br";
    c.destinatario = "maria@exemplo.com.br";
    c.arquivoImagem = "Pres\xE9pio.jpg";
    return c;
}

// [SECTION] Writing

// The two file names come after the seven keys older readers know.
TEST(GravaCartaoNet, NewFileHoldsTheSevenKeysInOrderThenTheNames)
{
    TempDir dir;
    GravaCartaoNet(dir / "c.ICD", cartaoExemplo());
    // Comparing the whole file fixes the key order, the CRLF line ends and the lack of a byte
    // order mark. Text lines are joined by the byte 0xFE, so the empty second line shows up as two
    // of them in a row.
    EXPECT_EQ(readBytes(dir / "c.ICD"),
              "[NETCARD]\r\n"
              "CorTexto=255\r\n"
              "Texto=Feliz Natal\xFE\xFEJo\xE3o & Maria\r\n"
              "Musica=-1\r\n"
              "Imagem=3\r\n"
              "Nome=Jo\xE3o\r\n"
              "Remetente=joao@exemplo.com.br\r\n"
              "Destinatario=maria@exemplo.com.br\r\n"
              "ImagemArquivo=Pres\xE9pio.jpg\r\n"
              "MusicaArquivo=\r\n");
}

// Runs each row through a save and a load, with the other fields taken from the sample card, and
// checks the stored bytes separately from the record that comes back.
TEST(GravaCartaoNet, TextAndColourValues)
{
    const struct {
        const char* why;
        Linhas texto;
        int cor;
        // Separators stand between lines, so n lines give n - 1 of them: {"A", "", "B"} is stored
        // with two. In the table the literal is split before "B" because B is a hex digit and
        // would otherwise be read into the \xFE escape.
        std::string textoGravado;
        std::string corGravada;
        // Differs from texto when the last line is empty, as one trailing empty line does not
        // survive: {"A", ""} is stored as A plus a separator and returns as {"A"}, {"", ""}
        // returns as {""}, and {""} returns as no lines.
        Linhas textoLido;
    } cases[] = {
        {"middle empty line", {"A", "", "B"}, 0, "A\xFE\xFE" "B", "0", {"A", "", "B"}},
        {"empty last line is lost", {"A", ""}, 255, "A\xFE", "255", {"A"}},
        {"no lines", {}, 16711680, "", "16711680", {}},
        {"one empty line", {""}, 16777215, "", "16777215", {}},
        {"only empty lines", {"", ""}, 65280, "\xFE", "65280", {""}},
        {"bytes kept as they are", {"1<2&3 \xE7\xE3o"}, 0, "1<2&3 \xE7\xE3o", "0", {"1<2&3 \xE7\xE3o"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CartaoNet cartao = cartaoExemplo();
        cartao.texto = c.texto;
        cartao.corTexto = c.cor;
        GravaCartaoNet(dir / "c.ICD", cartao);
        const std::string bytes = readBytes(dir / "c.ICD");
        // Including the line break before the key and the start of the next key pins both ends of
        // the value, so a surplus separator at the end would be noticed.
        EXPECT_NE(bytes.find("\r\nTexto=" + c.textoGravado + "\r\nMusica="), std::string::npos) << c.why;
        EXPECT_NE(bytes.find("[NETCARD]\r\nCorTexto=" + c.corGravada + "\r\n"), std::string::npos) << c.why;
        const CartaoNet lido = LeCartaoNet(dir / "c.ICD");
        EXPECT_EQ(lido.texto, c.textoLido) << c.why;
        EXPECT_EQ(lido.corTexto, c.cor) << c.why;
        // The loss of a trailing empty line is expected, so the reference takes the lines as read.
        // The comparison of whole records then shows that no other field was disturbed.
        cartao.texto = c.textoLido;
        EXPECT_EQ(lido, cartao) << c.why;
    }
}

// Section and key names match whatever their letter case and keep the spelling found in the file.
// Known keys are replaced where they stand, and the missing ones are added at the end of the
// section, before [Depois], in the usual order.
TEST(GravaCartaoNet, OverAnExistingFileKeepsOtherKeysAndSections)
{
    TempDir dir;
    writeBytes(dir / "c.ICD",
               "; feito a m\xE3o\r\n"
               "[Outra]\r\nChave=1\r\n"
               "[netcard]\r\nnome=Antigo\r\nExtra=fica\r\nMUSICA=9\r\n"
               "[Depois]\r\nX=y\r\n");
    GravaCartaoNet(dir / "c.ICD", cartaoExemplo());
    EXPECT_EQ(readBytes(dir / "c.ICD"),
              "; feito a m\xE3o\r\n"
              "[Outra]\r\nChave=1\r\n"
              "[netcard]\r\nnome=Jo\xE3o\r\nExtra=fica\r\nMUSICA=-1\r\n"
              "CorTexto=255\r\nTexto=Feliz Natal\xFE\xFEJo\xE3o & Maria\r\nImagem=3\r\n"
              "Remetente=joao@exemplo.com.br\r\nDestinatario=maria@exemplo.com.br\r\n"
              "ImagemArquivo=Pres\xE9pio.jpg\r\nMusicaArquivo=\r\n"
              "[Depois]\r\nX=y\r\n");
    EXPECT_EQ(LeCartaoNet(dir / "c.ICD"), cartaoExemplo());
}

TEST(GravaCartaoNet, AnUnwritableFolderGivesAnErrorNamingTheFileAndKeepsIt)
{
    TempDir dir;
    const auto pasta = dir / "somente-leitura";
    std::filesystem::create_directory(pasta);
    const std::string antigo = "[NETCARD]\r\nNome=Antigo\r\n";
    // The old card has to be written before the folder loses its write permission. The outer
    // folder is opened to 0755 so that another user can reach the inner one.
    writeBytes(pasta / "c.ICD", antigo);
    ::chmod(pasta.c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);

    // Permission bits do not stop root, hence the change of user. The outcome travels back as a
    // number: 0 for the right message, 2 for an error with another text, 1 for no error at all.
    const int code = runAsNobody([&] {
        try {
            GravaCartaoNet(pasta / "c.ICD", cartaoExemplo());
        } catch (const Error& e) {
            return std::string(e.what()) == "Unable to write to " + (pasta / "c.ICD").string() ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readBytes(pasta / "c.ICD"), antigo);
    // A single entry means that the failed save left no temporary file beside the card.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);
}

// Renaming a new file onto the link's own name would turn the link into a plain file and leave the
// target old. The link must therefore still be a link, and the target must hold the card after its
// earlier section.
TEST(GravaCartaoNet, SavingThroughALinkWritesItsTarget)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "cartoes");
    writeBytes(dir / "cartoes" / "natal.ICD", "[Outra]\r\nx=1\r\n");
    std::filesystem::create_symlink(dir / "cartoes" / "natal.ICD", dir / "atalho.ICD");
    GravaCartaoNet(dir / "atalho.ICD", cartaoExemplo());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "atalho.ICD"));
    EXPECT_EQ(LeCartaoNet(dir / "cartoes" / "natal.ICD"), cartaoExemplo());
    EXPECT_TRUE(readBytes(dir / "cartoes" / "natal.ICD").starts_with("[Outra]\r\nx=1\r\n[NETCARD]\r\n"));
}

TEST(GravaCartaoNet, ASaveWritesTheFileOnceAndKeepsModeOwnerAndLinks)
{
    const struct {
        const char* why;
        mode_t mode;
        bool otherOwner;   // a card of another user, saved by root
        bool hardLink;     // the card has a second name
    } cases[] = {
        {"a card the group may read", 0640, false, false},
        {"a card of another user", 0644, true, false},
        {"a card with a second name", 0600, false, true},
    };
    for (const auto& c : cases) {
        // Giving a file to another user needs root, so this row is passed over for ordinary users
        // while the other two still run.
        if (c.otherOwner && ::geteuid() != 0)
            continue;
        TempDir dir;
        const auto arquivo = dir / "c.ICD";
        writeBytes(arquivo, "[Outra]\r\nx=1\r\n[NETCARD]\r\nNome=Antigo\r\n");
        // An explicit chmod gives exactly the wanted mode, whereas the mode at creation depends on
        // the umask of the process.
        ASSERT_EQ(::chmod(arquivo.c_str(), c.mode), 0);
        if (c.otherOwner) {
            // User and group get different numbers, so that exchanging them on restoring would be
            // detected.
            ASSERT_EQ(::chown(arquivo.c_str(), 4321, 4322), 0);
        }
        if (c.hardLink)
            std::filesystem::create_hard_link(arquivo, dir / "copia.ICD");
        // Taken after the mode, the owner and the second name are in place, since it is the state
        // that the save has to preserve.
        struct stat antes {};
        ASSERT_EQ(::stat(arquivo.c_str(), &antes), 0);

        EXPECT_EQ(writesOf(dir.path(), "c.ICD", [&] { GravaCartaoNet(arquivo, cartaoExemplo()); }), 1) << c.why;

        struct stat depois {};
        ASSERT_EQ(::stat(arquivo.c_str(), &depois), 0);
        EXPECT_EQ(LeCartaoNet(arquivo), cartaoExemplo()) << c.why;
        // The 14 bytes are the foreign section in full: 7 for [Outra], 3 for x=1 and 2 for each of
        // the two line ends.
        EXPECT_EQ(readBytes(arquivo).substr(0, 14), "[Outra]\r\nx=1\r\n") << c.why;
        // The mask removes the file type bits from st_mode and leaves the permissions with the
        // setuid, setgid and sticky bits.
        EXPECT_EQ(depois.st_mode & 07777, c.mode) << c.why;
        EXPECT_EQ(depois.st_uid, antes.st_uid) << c.why;
        EXPECT_EQ(depois.st_gid, antes.st_gid) << c.why;
        if (c.hardLink) {
            EXPECT_EQ(readBytes(dir / "copia.ICD"), readBytes(arquivo)) << c.why << ": the link was split";
            // The same inode shows that the content was written into the existing file. A
            // replacement by rename would leave the second name pointing at the old card. The
            // other rows do not demand this.
            EXPECT_EQ(depois.st_ino, antes.st_ino) << c.why;
        }
    }
}

TEST(GravaCartaoNet, AFullDiskLeavesTheOldCardWholeAndSaysSo)
{
    SmallDisk disco(16 * 1024);
    if (!disco.mounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here (needs root)";
    // An old card that nearly fills a block: the first keys of the new card still fit in it, the
    // whole new card does not.
    std::string antigo = "[NETCARD]\r\nCorTexto=0\r\nNome=Antigo\r\n[Outra]\r\n";
    // Pads the old card to 96 bytes short of a block. With blocks of 4096 bytes the dashes fill it
    // up to 3996 and the semicolon, blank and line end add 4, giving 4000.
    antigo += "; " + std::string(disco.blockSize() - 100 - antigo.size(), '-') + "\r\n";
    const auto arquivo = disco / "c.ICD";
    writeBytes(arquivo, antigo);
    // The disk is filled after the old card is stored, or there might be no room for that card
    // itself.
    disco.fillLeaving(1);
    ASSERT_EQ(disco.freeBlocks(), 1u);
    CartaoNet novo = cartaoExemplo();
    // The long name pushes the new card past one block, so a complete copy beside the old card
    // would need two blocks where one is free.
    novo.nome = std::string(300, 'N');

    try {
        GravaCartaoNet(arquivo, novo);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + arquivo.string());
    }
    EXPECT_EQ(readBytes(arquivo), antigo);
    // The two entries are the card and what fillLeaving used to take up the space.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disco.path()), std::filesystem::directory_iterator()), 2)
        << "a temporary file left";
}

// [SECTION] Reading

TEST(LeCartaoNet, DefaultsAndOddValues)
{
    const CartaoNet padrao = PadraoCartaoNet();
    EXPECT_EQ(padrao.texto, Linhas{"A Editora Vandrel lhe deseja um Feliz Natal"});
    EXPECT_EQ(padrao.corTexto, 0);
    EXPECT_EQ(padrao.musica, 5);
    EXPECT_EQ(padrao.imagem, 0);
    EXPECT_EQ(padrao.nome, "Seu Nome");
    EXPECT_EQ(padrao.remetente, "Seu e-mail");
    EXPECT_EQ(padrao.destinatario, "E-mail de quem vai receber o cart\xE3o");

    // Applies a change to a copy of the defaults, so a row states just the fields in which it
    // departs from them.
    const auto com = [&padrao](auto muda) {
        CartaoNet c = padrao;
        muda(c);
        return c;
    };
    const struct {
        const char* why;
        std::string arquivo;
        // Numbers that are missing, empty, malformed or too large, such as 4294967296 (2 to the
        // 32nd), fall back to the default. Text keys differ: present but empty means an empty
        // value, and the default applies when the key is absent.
        CartaoNet esperado;
    } cases[] = {
        {"only the section line", "[NETCARD]\r\n", padrao},
        {"no such section", "[Outra]\r\nMusica=1\r\nNome=x\r\n", padrao},
        {"empty file", "", padrao},
        {"melody not a number", "[NETCARD]\r\nMusica=abc\r\n", padrao},
        {"picture present but empty", "[NETCARD]\r\nImagem=\r\n", padrao},
        {"not a whole number", "[NETCARD]\r\nMusica=3.5\r\nImagem=1e2\r\n", padrao},
        {"number beyond 32 bits", "[NETCARD]\r\nMusica=4294967296\r\n", padrao},
        {"text present but empty", "[NETCARD]\r\nTexto=\r\n", com([](CartaoNet& c) { c.texto = {}; })},
        {"texts present but empty", "[NETCARD]\r\nNome=\r\nRemetente=\r\nDestinatario=\r\n",
         com([](CartaoNet& c) { c.nome = c.remetente = c.destinatario = ""; })},
        {"a lone separator", "[NETCARD]\r\nTexto=\xFE\r\n", com([](CartaoNet& c) { c.texto = {""}; })},
        {"hexadecimal and signs", "[NETCARD]\r\nMusica=0x10\r\nImagem=-1\r\n",
         com([](CartaoNet& c) { c.musica = 16; c.imagem = -1; })},
        {"plus sign and blanks", "[NETCARD]\r\nMusica = +3 \r\nImagem=  7\r\n",
         com([](CartaoNet& c) { c.musica = 3; c.imagem = 7; })},
        {"names in any letter case", "[netcard]\r\nMUSICA=2\r\nnome=Ana\r\ntexto=a\xFE" "b\r\n",
         com([](CartaoNet& c) { c.musica = 2; c.nome = "Ana"; c.texto = {"a", "b"}; })},
        {"white", "[NETCARD]\r\nCorTexto=16777215\r\n", com([](CartaoNet& c) { c.corTexto = 0xFFFFFF; })},
        {"blue in hexadecimal", "[NETCARD]\r\nCorTexto=0xFF0000\r\n", com([](CartaoNet& c) { c.corTexto = 0xFF0000; })},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeBytes(dir / "c.ICD", c.arquivo);
        EXPECT_EQ(LeCartaoNet(dir / "c.ICD"), c.esperado) << c.why;
    }

    TempDir dir;
    // A file that does not exist counts as a card of defaults and raises no error, unlike a path
    // that exists but is not a regular file.
    EXPECT_EQ(LeCartaoNet(dir / "nao-existe.ICD"), padrao);
}

// The value is read as a 32-bit pattern and its top byte is dropped: 2147483647 is 0x7FFFFFFF and
// gives 0xFFFFFF, while -16777216 is 0xFF000000 and gives 0. Values above the signed range, like
// 0x80000005, are accepted too.
TEST(LeCartaoNet, ColourOutsideTwentyFourBitsKeepsItsThreeColourBytes)
{
    const struct {
        const char* valor;
        int cor;
    } cases[] = {
        {"-1", 0xFFFFFF},              // all bits set: white
        {"16777216", 0},               // only the fourth byte: black
        {"0x010000FF", 0x0000FF},      // a flag byte above pure red
        {"0x80000005", 0x000005},      // a system-colour style value
        {"-16777216", 0},
        {"2147483647", 0xFFFFFF},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeBytes(dir / "c.ICD", std::string("[NETCARD]\r\nCorTexto=") + c.valor + "\r\n");
        EXPECT_EQ(LeCartaoNet(dir / "c.ICD").corTexto, c.cor) << c.valor;
    }
}

// [SECTION] The lists of pictures and melodies

TEST(LeCartaoNet, AFileWithAUtf8MarkIsDecoded)
{
    TempDir dir;
    // Decoding comes before splitting: the bytes C3 BE become 0xFE, which then separates two
    // lines. The snowman has no place in Windows-1252 and turns into a question mark.
    writeBytes(dir / "c.ICD", "\xEF\xBB\xBF[NETCARD]\r\nTexto=Cora\xC3\xA7\xC3\xA3o\xC3\xBE" "Feliz \xE2\x98\x83\r\n"
                              "Nome=Jo\xC3\xA3o\r\nMusica=2\r\n");
    const CartaoNet lido = LeCartaoNet(dir / "c.ICD");
    // "þ" is the line separator in Windows-1252 as in any card file.
    EXPECT_EQ(lido.texto, (Linhas{"Cora\xE7\xE3o", "Feliz ?"}));
    EXPECT_EQ(lido.nome, "Jo\xE3o");
    EXPECT_EQ(lido.musica, 2);

    // Saved over, it stays a UTF-8 file with its mark and reads back the same card.
    GravaCartaoNet(dir / "c.ICD", lido);
    // The card in memory already holds the question mark, so that is what the save writes, and the
    // original character is gone from the file.
    const std::string bytes = readBytes(dir / "c.ICD");
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF[NETCARD]\r\nTexto=Cora\xC3\xA7\xC3\xA3o\xC3\xBE" "Feliz ?\r\n")) << bytes;
    EXPECT_EQ(LeCartaoNet(dir / "c.ICD"), lido);
}

TEST(LeCartaoNet, SomethingOtherThanAFileIsAnError)
{
    TempDir dir;
    // Opening a pipe for reading blocks until somebody opens it for writing, and here nobody does.
    // The reader has to look at the kind of file before it waits for data.
    ASSERT_EQ(::mkfifo((dir / "fifo.ICD").c_str(), 0600), 0);
    ::alarm(20);   // a read that waits for a writer ends the test program instead of hanging it
    // A pipe, a device and a folder go through the same check. One alarm covers the three and is
    // cancelled after the loop so that it cannot end a later test.
    for (const std::filesystem::path& nome : {dir / "fifo.ICD", std::filesystem::path("/dev/null"), dir.path()}) {
        try {
            LeCartaoNet(nome);
            ADD_FAILURE() << nome << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + nome.string());
        }
    }
    ::alarm(0);
}

TEST(ListasNet, SortedEntriesWithoutExtensionInWindows1252)
{
    TempDir dir;
    // A folder whose name ends in .jpg must not be listed as a picture.
    std::filesystem::create_directories(dir / "netimg" / "pasta.jpg");
    std::filesystem::create_directories(dir / "netmidi");
    // Left out are the wrong extension, the hidden file and the name "jpg", which has no dot. The
    // backslashes are ordinary characters in a Linux file name.
    for (const char* nome : {"Papai.JPG", "anjo.jpg", "\xC3\x81rvore Azul.jpg", "leia.txt", ".oculto.jpg", "jpg", "x\\..\\y.jpg"})
        writeBytes(dir / "netimg" / nome, "x");
    for (const char* nome : {"b.MID", "A.mid", "Noite Feliz.mid", "c.midi"})
        writeBytes(dir / "netmidi" / nome, "x");
    DefinePastaPrograma(dir.path());

    // Accents and case are ignored at first: "Árvore" stands among the A's.
    EXPECT_EQ(ListaImagens(), (Linhas{"anjo", "\xC1rvore Azul", "Papai", "x\\..\\y"}));
    // "Nenhuma" takes position 0, so real melodies start at 1. "c.midi" is absent because the
    // extension must be mid as a whole, in whatever letter case.
    EXPECT_EQ(ListaMusicas(), (Linhas{"Nenhuma", "A", "b", "Noite Feliz"}));

    // Each entry finds its file again, whatever the letter case on disk.
    EXPECT_EQ(ArquivoImagem("\xC1rvore Azul"), dir / "netimg" / "\xC3\x81rvore Azul.jpg");
    EXPECT_EQ(ArquivoImagem("Papai"), dir / "netimg" / "Papai.JPG");
    EXPECT_EQ(ArquivoMusica("b"), dir / "netmidi" / "b.MID");
    EXPECT_EQ(ArquivoImagem("x\\..\\y"), dir / "netimg" / "x\\..\\y.jpg");   // one name, not a way up
    EXPECT_EQ(ArquivoMusica("Noite Feliz"), dir / "netmidi" / "Noite Feliz.mid");
}

// A card keeps its picture and melody by name: saved, then a picture and a melody added that sort
// before the chosen ones, and opened again, it refers to the same files. Once a named file has
// gone, the stored position chooses, as for a card that holds no names.
TEST(ListasNet, ACardKeepsItsPictureAndMelodyByName)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "netimg");
    std::filesystem::create_directories(dir / "netmidi");
    for (const char* nome : {"Anjo.jpg", "Pres\xC3\xA9pio.jpg", "Sinos.jpg"})
        writeBytes(dir / "netimg" / nome, "x");
    for (const char* nome : {"Bate o Sino.mid", "Noite Feliz.mid"})
        writeBytes(dir / "netmidi" / nome, "x");
    DefinePastaPrograma(dir.path());

    CartaoNet cartao = cartaoExemplo();
    cartao.imagem = 1;   // "Presépio"
    cartao.musica = 2;   // "Noite Feliz"
    // Turns the positions into file names, with the extension that list entries lack. It has to
    // run before the save, as the names are what later finds the files again.
    NomeiaArquivos(cartao, ListaImagens(), ListaMusicas());
    EXPECT_EQ(cartao.arquivoImagem, "Pres\xE9pio.jpg");
    EXPECT_EQ(cartao.arquivoMusica, "Noite Feliz.mid");
    GravaCartaoNet(dir / "c.ICD", cartao);

    // Loads the card and both lists afresh at each call, so that changes made on disk between
    // calls are seen, and returns the two chosen entries as text.
    const auto abre = [&] {
        CartaoNet lido = LeCartaoNet(dir / "c.ICD");
        const Linhas imagens = ListaImagens();
        const Linhas musicas = ListaMusicas();
        LocalizaArquivos(lido, imagens, musicas);
        // A position outside the list, negative ones included, gives "-" instead of reading beyond
        // the vector.
        const auto em = [](const Linhas& lista, int i) {
            return i >= 0 && static_cast<std::size_t>(i) < lista.size() ? lista[static_cast<std::size_t>(i)] : "-";
        };
        return em(imagens, lido.imagem) + " / " + em(musicas, lido.musica);
    };
    EXPECT_EQ(abre(), "Pres\xE9pio / Noite Feliz");

    // Both new names sort ahead of the chosen ones: "Presépio" moves from 1 to 2 and "Noite Feliz"
    // from 2 to 3. The stored positions alone would now select "Anjo" and "Bate o Sino".
    writeBytes(dir / "netimg" / "Abeto.jpg", "x");
    writeBytes(dir / "netmidi" / "Adeste Fideles.mid", "x");
    EXPECT_EQ(abre(), "Pres\xE9pio / Noite Feliz");

    std::filesystem::remove(dir / "netimg" / "Pres\xC3\xA9pio.jpg");
    std::filesystem::remove(dir / "netmidi" / "Noite Feliz.mid");
    EXPECT_EQ(abre(), "Anjo / Bate o Sino");   // positions 1 and 2 of the lists as they are now

    // "Nenhuma" has no file: no name, and reading keeps the position.
    cartao.musica = 0;
    // The card still carries "Noite Feliz.mid" from the first call, so this also shows that an old
    // name is cleared.
    NomeiaArquivos(cartao, ListaImagens(), ListaMusicas());
    EXPECT_EQ(cartao.arquivoMusica, "");
}

TEST(ListasNet, AMissingFolderIsAnError)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "netimg");
    DefinePastaPrograma(dir.path());
    // An existing folder without pictures gives an empty list; it is the absence of the folder
    // that raises the error below.
    EXPECT_TRUE(ListaImagens().empty());
    try {
        ListaMusicas();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível abrir a pasta " + (dir / "netmidi").string());
    }
}

} // namespace
