/*
 * Pins down the HTML page made from an Internet card, byte for byte. MontaPaginaCartao turns a
 * card and the names of its picture and melody into a list of lines; PaginaDoCartao first picks
 * those names from the lists by the card's positions. TextoPaginaCartao joins the lines with CR
 * LF, and GravaPaginaCartao puts the same bytes on disk. The last tests cover what must survive
 * when the page cannot be written or its name is a link.
 */
#include "common/uteis.h"
#include "internet/paginacartao.h"
#include "platform/base/errors.h"
#include "tests/support/testutil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

using Linhas = std::vector<std::string>;

// Ends with a slash because the page appends "cartoes/natal/..." straight to it.
const std::string kSite = "http://www.exemplo.com.br/";

// Builds a card with only the fields the page depends on. The defaults give black text, the first
// picture and melody position 0, which means no melody. Text is given as single-byte Windows-1252,
// hence the \x escapes in the tests.
CartaoNet cartao(Linhas texto, int cor = 0, int musica = 0)
{
    CartaoNet c;
    c.texto = std::move(texto);
    c.corTexto = cor;
    c.musica = musica;
    c.imagem = 0;
    return c;
}

// [SECTION] The page lines

TEST(MontaPaginaCartao, WholePageWithMelody)
{
    // The melody position 4 is not looked up here: it only has to be above 0, since the name comes
    // as its own argument. Colour 255 has just its low byte set, which is red, so the page says
    // #FF0000.
    const Linhas paginas = MontaPaginaCartao(cartao({"Feliz Natal!", "", "1<2&3", "Cora\xE7\xE3o"}, 255, 4),
                                             "Arvore Azul", "Noite Feliz", kSite);
    // Nineteen lines: eight for the melody script, four for the text and seven that are on each
    // page. Later tests index into this layout, so a line added or moved here shifts their
    // positions too.
    const Linhas esperado = {
        "<HTML><HEAD><TITLE>Cart&atilde;o de Natal</TITLE></HEAD><BODY BACKGROUND=\"http://www.exemplo.com.br/cartoes/natal/imagens/fundo.jpg\">",
        "<script language=\"JavaScript\">",
        "<!--",
        "bname = navigator.appName;if ((bname == \"Microsoft Internet Explorer\"))",
        "{document.writeln('<bgsound src=\"http://www.exemplo.com.br/cartoes/natal/musicas/noite_feliz.mid\" loop=\"infinite\" autostart=\"true\">');}",
        "else",
        "{document.writeln('<embed src=\"http://www.exemplo.com.br/cartoes/natal/musicas/noite_feliz.mid\" loop=\"infinite\" autostart=\"true\" hidden>');};",
        "//-->",
        "</script>",
        "<CENTER><TABLE BORDER=0 WIDTH=\"375\">",
        "<TR><TD><CENTER><img src=\"http://www.exemplo.com.br/cartoes/natal/imagens/arvore_azul.jpg\"></CENTER></TD></TR>",
        "<TR><TD><FONT FACE=\"Arial\" COLOR=#FF0000><B>",
        "Feliz Natal!<BR>",
        "<BR>",
        "1&lt;2&amp;3<BR>",
        "Cora\xE7\xE3o<BR>",
        "</B></FONT></TD></TR></TABLE>",
        "<P><HR><FONT SIZE=\"-1\">Cart\xE3o enviado atrav\xE9s do site da Editora Vandrel. Visite-nos: "
        "<A HREF=\"http://www.exemplo.com.br/\">http://www.exemplo.com.br/</A></FONT></CENTER>",
        "</BODY></HTML>",
    };
    EXPECT_EQ(paginas, esperado);
}

TEST(MontaPaginaCartao, NoMelodyBlockWithoutAMelody)
{
    const Linhas esperado = {
        "<HTML><HEAD><TITLE>Cart&atilde;o de Natal</TITLE></HEAD><BODY BACKGROUND=\"https://cartoes.test/x/cartoes/natal/imagens/fundo.jpg\">",
        "<CENTER><TABLE BORDER=0 WIDTH=\"375\">",
        "<TR><TD><CENTER><img src=\"https://cartoes.test/x/cartoes/natal/imagens/sino.jpg\"></CENTER></TD></TR>",
        "<TR><TD><FONT FACE=\"Arial\" COLOR=#000000><B>",
        "Oi<BR>",
        "</B></FONT></TD></TR></TABLE>",
        "<P><HR><FONT SIZE=\"-1\">Cart\xE3o enviado atrav\xE9s do site da Editora Vandrel. Visite-nos: "
        "<A HREF=\"https://cartoes.test/x/\">https://cartoes.test/x/</A></FONT></CENTER>",
        "</BODY></HTML>",
    };
    // The melody block needs both a position above 0 and a name. Each row lacks at least one of
    // them and must give the very same page, with no trace of the script.
    const struct {
        const char* why;
        int musica;
        std::optional<std::string_view> nome;
    } cases[] = {
        {"Nenhuma", 0, std::nullopt},
        {"nothing selected", -1, std::nullopt},
        {"a name but position 0", 0, "Noite Feliz"},
        {"a name but position -1", -1, "Noite Feliz"},
        {"a position but no name", 3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MontaPaginaCartao(cartao({"Oi"}, 0, c.musica), "sino", c.nome, "https://cartoes.test/x/"), esperado) << c.why;
}

TEST(MontaPaginaCartao, TextLines)
{
    // Typed entities are escaped again, so "&copy" becomes "&amp;copy" and the reader sees what
    // was typed. Quotes stay as they are because the text stands between tags, not inside an
    // attribute.
    const struct {
        const char* why;
        Linhas texto;
        Linhas paginas;
    } cases[] = {
        {"empty text: colour line then the closing line", {}, {}},
        {"one empty line", {""}, {"<BR>"}},
        {"middle empty line", {"A", "", "B"}, {"A<BR>", "<BR>", "B<BR>"}},
        {"markup and entities shown as typed", {"1<2&3", "<b>\"x\"</b>", "Para <Maria>", "&copy &amp;"},
         {"1&lt;2&amp;3<BR>", "&lt;b&gt;\"x\"&lt;/b&gt;<BR>", "Para &lt;Maria&gt;<BR>", "&amp;copy &amp;amp;<BR>"}},
        {"a script in a card file stays text", {"<script>alert(1)</script>"},
         {"&lt;script&gt;alert(1)&lt;/script&gt;<BR>"}},
        {"quotes and other punctuation kept", {"\"'; # ? % \\"}, {"\"'; # ? % \\<BR>"}},
        {"blanks kept at both ends", {"  a  "}, {"  a  <BR>"}},
        {"Windows-1252 bytes kept", {"\xC9 \xE9 \x80"}, {"\xC9 \xE9 \x80<BR>"}},
    };
    for (const auto& c : cases) {
        const Linhas paginas = MontaPaginaCartao(cartao(c.texto), "sino", std::nullopt, kSite);
        // Without a melody the page has four lines before the text and three after it. For "A",
        // "", "B" that makes 10 lines, with the text at 4 to 6 and the closing line at 7. The size
        // is asserted first because the checks below index by it.
        ASSERT_EQ(paginas.size(), 7 + c.paginas.size()) << c.why;
        EXPECT_EQ(paginas[3], "<TR><TD><FONT FACE=\"Arial\" COLOR=#000000><B>") << c.why;
        EXPECT_EQ(Linhas(paginas.begin() + 4, paginas.end() - 3), c.paginas) << c.why;
        EXPECT_EQ(paginas[4 + c.paginas.size()], "</B></FONT></TD></TR></TABLE>") << c.why;
    }
}

TEST(MontaPaginaCartao, WebNamesOfPictureAndMelody)
{
    // Names become web names by lowering ASCII letters and turning each blank into an underscore,
    // so two blanks give two. Bytes from 0x80 up pass unchanged. The double quote would end the
    // src attribute and the apostrophe the script's single-quoted string, so both are encoded; a
    // percent sign is too, making "100% Natal" "100%25_natal".
    const struct {
        const char* imagem;
        const char* musica;
        const char* webImagem;
        const char* webMusica;
    } cases[] = {
        {"Arvore Azul", "Noite Feliz", "arvore_azul", "noite_feliz"},
        {"sino", "bate-o-sino", "sino", "bate-o-sino"},                       // unchanged
        {"Estrela de Bel\xC9m", "A  B", "estrela_de_bel\xC9m", "a__b"},        // accented capital stays
        // What an address or the script string cannot carry is percent-encoded, nothing else.
        {"Jo\xE3o d'Arc", "Rock'n Roll", "jo\xE3o_d%27arc", "rock%27n_roll"},
        {"N\xBA #1?", "100% Natal", "n\xBA_%231%3F", "100%25_natal"},
        {"a\"onerror=\"x", "<b>", "a%22onerror=%22x", "%3Cb%3E"},
        {"a\\b", "tab\there", "a%5Cb", "tab%09here"},
        {"\x80 & ;+,=@$!()[]{}~", "\x7F\x01", "\x80_&_;+,=@$!()[]{}~", "%7F%01"},
    };
    for (const auto& c : cases) {
        const Linhas paginas = MontaPaginaCartao(cartao({"x"}, 0, 1), c.imagem, c.musica, kSite);
        // Includes the closing quote, so nothing may follow ".mid" in the address.
        const std::string mid = kSite + "cartoes/natal/musicas/" + c.webMusica + ".mid\"";
        EXPECT_NE(paginas[4].find("src=\"" + mid + " loop"), std::string::npos) << paginas[4];
        EXPECT_NE(paginas[6].find("src=\"" + mid + " loop"), std::string::npos) << paginas[6];
        EXPECT_EQ(paginas[10], "<TR><TD><CENTER><img src=\"" + kSite + "cartoes/natal/imagens/" + c.webImagem +
                                   ".jpg\"></CENTER></TD></TR>");
    }
}

TEST(CorHtml, RedGreenBlueInUpperCase)
{
    // The colour holds red in its lowest byte, then green, then blue, the reverse of the HTML
    // order. 0x123456 is therefore written as 56, 34, 12.
    const struct {
        int cor;
        const char* hex;
    } cases[] = {
        {0, "000000"},
        {255, "FF0000"},
        {65280, "00FF00"},
        {16711680, "0000FF"},
        {16777215, "FFFFFF"},
        {0x123456, "563412"},
        {0xABCDEF, "EFCDAB"},
        {0x7F0000FF, "FF0000"},   // a fourth byte never reaches the page
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorHtml(c.cor), c.hex) << c.cor;
        // With no text and no melody the colour line is still at index 3, so this checks that the
        // page uses the same conversion.
        EXPECT_EQ(MontaPaginaCartao(cartao({}, c.cor), "s", std::nullopt, kSite)[3],
                  std::string("<TR><TD><FONT FACE=\"Arial\" COLOR=#") + c.hex + "><B>");
    }
}

// [SECTION] Picking the names by position

TEST(PaginaDoCartao, PicksNamesByPosition)
{
    const Linhas imagens = {"anjo", "Papai Noel"};
    // Entry 0 stands for no melody, so position 2 picks "Bate o Sino" and the first real melody is
    // at 1.
    const Linhas musicas = {"Nenhuma", "A", "Bate o Sino"};
    CartaoNet c = cartao({"x"}, 0, 2);
    c.imagem = 1;
    EXPECT_EQ(PaginaDoCartao(c, imagens, musicas, kSite), MontaPaginaCartao(c, "Papai Noel", "Bate o Sino", kSite));

    // With three entries, 3 is the first position past the end. A melody that cannot be found is
    // left out of the page, whereas a missing picture is an error.
    const struct {
        const char* why;
        int musica;
    } semMusica[] = {{"Nenhuma", 0}, {"nothing selected", -1}, {"beyond the list", 3}};
    for (const auto& m : semMusica) {
        c.musica = m.musica;
        const Linhas paginas = PaginaDoCartao(c, imagens, musicas, kSite);
        EXPECT_EQ(paginas, MontaPaginaCartao(c, "Papai Noel", std::nullopt, kSite)) << m.why;
        EXPECT_EQ(paginas.size(), 8u) << m.why;
    }
}

TEST(PaginaDoCartao, NoPictureIsAnError)
{
    // 2 is the first position past a list of two. The case after the loop uses position 0, which
    // fails only because the list is empty.
    for (const int imagem : {-1, 2, 100}) {
        CartaoNet c = cartao({"x"});
        c.imagem = imagem;
        EXPECT_THROW(PaginaDoCartao(c, {"a", "b"}, {"Nenhuma"}, kSite), Error) << imagem;
    }
    CartaoNet c = cartao({"x"});
    EXPECT_THROW(PaginaDoCartao(c, {}, {"Nenhuma"}, kSite), Error);
}

// [SECTION] The file

TEST(GravaPaginaCartao, EveryLineEndsWithCrLfAndTheFileIsReplaced)
{
    TempDir dir;
    // Sets the program folder for the whole process; ArquivoPaginaCartao builds its path from it,
    // so this has to come first.
    DefinePastaPrograma(dir.path());
    EXPECT_EQ(ArquivoPaginaCartao(), dir / "cartao.htm");

    // The old content is longer than the new page, so any tail left by writing over it without
    // truncating would show in the comparison.
    writeBytes(dir / "cartao.htm", std::string(5000, 'x'));
    const CartaoNet c = cartao({"Feliz Natal", "", "Cora\xE7\xE3o"}, 16711680, 1);
    const Linhas paginas = PaginaDoCartao(c, {"Sino"}, {"Nenhuma", "Noite Feliz"}, kSite);
    GravaPaginaCartao(ArquivoPaginaCartao(), paginas);
    const std::string primeira = readBytes(dir / "cartao.htm");

    std::string esperado;
    for (const std::string& linha : paginas)
        esperado += linha + "\r\n";
    EXPECT_EQ(primeira, esperado);
    EXPECT_EQ(TextoPaginaCartao(paginas), esperado);
    // The expected text above is joined from the same lines that were written, so this literal
    // ending ties the file to fixed bytes.
    EXPECT_TRUE(primeira.ends_with("</B></FONT></TD></TR></TABLE>\r\n"
                                   "<P><HR><FONT SIZE=\"-1\">Cart\xE3o enviado atrav\xE9s do site da Editora Vandrel. Visite-nos: "
                                   "<A HREF=\"http://www.exemplo.com.br/\">http://www.exemplo.com.br/</A></FONT></CENTER>\r\n"
                                   "</BODY></HTML>\r\n"));
    // One line feed and one carriage return per entry also shows that no entry carries a line
    // break of its own.
    EXPECT_EQ(std::count(primeira.begin(), primeira.end(), '\n'), static_cast<long>(paginas.size()));
    EXPECT_EQ(std::count(primeira.begin(), primeira.end(), '\r'), static_cast<long>(paginas.size()));

    // The same card again: the same bytes, and nothing else left in the folder.
    GravaPaginaCartao(ArquivoPaginaCartao(), PaginaDoCartao(c, {"Sino"}, {"Nenhuma", "Noite Feliz"}, kSite));
    EXPECT_EQ(readBytes(dir / "cartao.htm"), primeira);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(GravaPaginaCartao, AnUnwritableFolderGivesAnErrorAndKeepsTheOldPage)
{
    TempDir dir;
    // The page sits in a subfolder that loses its write permission, while the parent is opened to
    // 0755 so that another user can still reach it.
    const auto pasta = dir / "programa";
    std::filesystem::create_directory(pasta);
    writeBytes(pasta / "cartao.htm", "antigo\r\n");
    ::chmod(pasta.c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);

    // Run as an unprivileged user because root is not held back by permission bits. The exit code
    // tells the outcomes apart: 0 for the expected message, 2 for an Error with other words, 1
    // when no Error came.
    const int code = runAsNobody([&] {
        try {
            GravaPaginaCartao(pasta / "cartao.htm", MontaPaginaCartao(cartao({"x"}), "s", std::nullopt, kSite));
        } catch (const Error& e) {
            return std::string(e.what()) == "Unable to write to " + (pasta / "cartao.htm").string() ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    // Read back after the failed attempt: the old page must be whole, and the count below shows
    // that no partial file was left beside it.
    EXPECT_EQ(readBytes(pasta / "cartao.htm"), "antigo\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);

    // A read-only page in a writable folder is refused too, rather than silently replaced.
    TempDir outra;
    // Replacing a file by renaming needs write permission on the folder, not on the file. With the
    // folder at 0777 and the page at 0444 such a replacement would succeed, so the refusal has to
    // come from looking at the page itself.
    writeBytes(outra / "cartao.htm", "antigo\r\n");
    ::chmod((outra / "cartao.htm").c_str(), 0444);
    ::chmod(outra.path().c_str(), 0777);
    // Any Error counts here, whatever its message; 1 means that the write went through.
    EXPECT_EQ(runAsNobody([&] {
                  try {
                      GravaPaginaCartao(outra / "cartao.htm", {"novo"});
                  } catch (const Error&) {
                      return 0;
                  }
                  return 1;
              }),
              0);
    EXPECT_EQ(readBytes(outra / "cartao.htm"), "antigo\r\n");
}

TEST(GravaPaginaCartao, ALinkAtThePageNameIsReplacedNotFollowed)
{
    TempDir dir;
    writeBytes(dir / "alvo.txt", "fora");
    // Opening the page name for writing in the ordinary way would follow this link and overwrite
    // alvo.txt.
    std::filesystem::create_symlink(dir / "alvo.txt", dir / "cartao.htm");
    GravaPaginaCartao(dir / "cartao.htm", {"<HTML>"});
    EXPECT_EQ(readBytes(dir / "alvo.txt"), "fora");
    // The link itself must be gone, with a plain file in its place; an unchanged target alone
    // would not show that the page was written.
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "cartao.htm"));
    EXPECT_EQ(readBytes(dir / "cartao.htm"), "<HTML>\r\n");
}

} // namespace
