/*
 * Checks ExportaSite, which copies the background, pictures and melodies of the program folder
 * into cartoes/natal under a site folder, giving them web names. ExportaSite is told only the
 * destination, so each test first calls programa to build a small program folder and make it the
 * current one, then exports and looks at the disk. The main rule is that names, collisions and
 * file contents are checked before the first write, so an export refused for one of these leaves
 * no site folder at all. The other rules are that links are not written through and that files are
 * copied byte for byte.
 */
#include "common/uteis.h"
#include "internet/exportasite.h"
#include "platform/base/errors.h"
#include "tests/support/testutil.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Nomes = std::vector<std::string>;

// A photo that reads, with the given bytes in a colour profile (which the site keeps, and which
// no reader here looks at): each picture file of a test differs from the others.
std::string foto(const std::string& marca)
{
    // Read once and shared by all calls, since only the inserted profile differs between photos.
    static const std::string bytes = readBytes(std::filesystem::path(LUMIRAL_ASSETS) / "netimg" / "Presentes.jpg");
    // The explicit length of 14 keeps the NUL after the 11 letters and the two bytes that follow
    // it; without it the string would end at the NUL.
    const std::string perfil = std::string("ICC_PROFILE\0\x01\x01", 14) + marca;
    // A JPEG segment's length counts its own two bytes but not the marker. For the mark "img
    // a.jpg", 9 characters, perfil has 23 bytes and n is 25, stored high byte first as 00 19.
    const std::size_t n = perfil.size() + 2;
    // The segment goes right after the two bytes that open every JPEG, so the rest of the photo is
    // untouched and still decodes.
    return bytes.substr(0, 2) + std::string{'\xFF', '\xE2', static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} +
           perfil + bytes.substr(2);
}

// A program folder with a background, the given pictures and melodies (each file holds its name;
// a picture as a photo followed by its name).
void programa(const TempDir& dir, const Nomes& imagens, const Nomes& musicas)
{
    // The background and the melodies hold plain text, not real media, so these tests also rely on
    // the export copying both without decoding them. Pictures are decoded, which is why they need
    // foto.
    std::filesystem::create_directories(dir / "programa" / "site");
    std::filesystem::create_directories(dir / "programa" / "netimg");
    std::filesystem::create_directories(dir / "programa" / "netmidi");
    writeBytes(dir / "programa" / "site" / "fundo.jpg", "fundo");
    for (const std::string& nome : imagens)
        writeBytes(dir / "programa" / "netimg" / nome, foto("img " + nome));
    for (const std::string& nome : musicas)
        writeBytes(dir / "programa" / "netmidi" / nome, "mid " + nome);
    // The program folder is a global setting, so the last call wins; a test that loops over cases
    // calls programa again for each new folder.
    DefinePastaPrograma(dir / "programa");
}

// Lists everything below a folder, with "/" after directories so that an unwanted empty one shows
// up too. The order of a directory iterator is unspecified, hence the sort; it compares bytes,
// which puts names starting with an accented letter last.
Nomes arquivosEm(const std::filesystem::path& pasta)
{
    Nomes nomes;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
        nomes.push_back(std::filesystem::relative(e.path(), pasta).string() + (e.is_directory() ? "/" : ""));
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

TEST(ExportaSite, CopiesBackgroundPicturesAndMelodiesUnderTheirWebNames)
{
    TempDir dir;
    // Web names are in lower case with blanks turned into underscores, but the accented capital
    // stays as it is. Extensions match in any letter case, and leia.txt must be skipped.
    programa(dir, {"Arvore Azul.jpg", "sino.JPG", "\xC3\x81rvore.jpg", "leia.txt"}, {"Noite Feliz.MID", "b.mid"});
    // An older export: its files are replaced, others stay.
    std::filesystem::create_directories(dir / "site" / "cartoes" / "natal" / "imagens");
    writeBytes(dir / "site" / "cartoes" / "natal" / "imagens" / "sino.jpg", "velho");
    writeBytes(dir / "site" / "index.html", "publicador");

    const Nomes escritos = ExportaSite(dir / "site");
    // The result lists only the files written, relative to the site: background, pictures, then
    // melodies. The accented name comes before sino.jpg here but after it in the list below,
    // because the export does not order names by their bytes.
    EXPECT_EQ(escritos, (Nomes{"cartoes/natal/imagens/fundo.jpg", "cartoes/natal/imagens/arvore_azul.jpg",
                               "cartoes/natal/imagens/\xC3\x81rvore.jpg", "cartoes/natal/imagens/sino.jpg",
                               "cartoes/natal/musicas/b.mid", "cartoes/natal/musicas/noite_feliz.mid"}));
    EXPECT_EQ(arquivosEm(dir / "site"),
              (Nomes{"cartoes/", "cartoes/natal/", "cartoes/natal/imagens/", "cartoes/natal/imagens/arvore_azul.jpg",
                     "cartoes/natal/imagens/fundo.jpg", "cartoes/natal/imagens/sino.jpg",
                     "cartoes/natal/imagens/\xC3\x81rvore.jpg", "cartoes/natal/musicas/",
                     "cartoes/natal/musicas/b.mid", "cartoes/natal/musicas/noite_feliz.mid", "index.html"}));
    const auto site = dir / "site" / "cartoes" / "natal";
    EXPECT_EQ(readBytes(site / "imagens" / "fundo.jpg"), "fundo");
    // The profile holds the source's own name, so equal bytes prove both that the right file was
    // copied and that it was not encoded again.
    EXPECT_EQ(readBytes(site / "imagens" / "arvore_azul.jpg"), foto("img Arvore Azul.jpg"));
    EXPECT_EQ(readBytes(site / "imagens" / "sino.jpg"), foto("img sino.JPG"));
    EXPECT_EQ(readBytes(site / "imagens" / "\xC3\x81rvore.jpg"), foto("img \xC3\x81rvore.jpg"));
    EXPECT_EQ(readBytes(site / "musicas" / "noite_feliz.mid"), "mid Noite Feliz.MID");
    EXPECT_EQ(readBytes(dir / "site" / "index.html"), "publicador");
}

TEST(ExportaSite, RefusesNamesThatCollideOrAreNoPlainFileNames)
{
    // An empty erro marks the case in which the export must succeed. Two names collide when they
    // differ only in what the web name drops, such as letter case or a blank against an
    // underscore. The backslash name is a single ordinary file on this system, but would read as a
    // path on others.
    const struct {
        const char* why;
        Nomes imagens;
        Nomes musicas;
        std::string erro;
    } cases[] = {
        {"two pictures, one web name", {"Anjo.jpg", "anjo.JPG"}, {},
         "the picture \"Anjo\" and the picture \"anjo\" would both be cartoes/natal/imagens/anjo.jpg on the site"},
        {"a blank and an underscore", {}, {"a b.mid", "a_b.mid"},
         "the melody \"a_b\" and the melody \"a b\" would both be cartoes/natal/musicas/a_b.mid on the site"},
        {"a picture over the background", {"Fundo.jpg"}, {},
         "the picture \"Fundo\" and the background would both be cartoes/natal/imagens/fundo.jpg on the site"},
        {"a backslash", {"a\\..\\..\\x.jpg"}, {},
         "The picture \"a\\..\\..\\x\" has the web name \"a\\..\\..\\x\", which is not a plain file name"},
        {"a control character", {}, {"a\tb.mid"},
         "The melody \"a\tb\" has the web name \"a\tb\", which is not a plain file name"},
        {"only the extension", {}, {"...mid"}, ""},   // a dot file: not listed at all
    };
    for (const auto& c : cases) {
        TempDir dir;
        programa(dir, c.imagens, c.musicas);
        if (c.erro.empty()) {
            // One file written means the background alone: "...mid" was passed over.
            EXPECT_EQ(ExportaSite(dir / "site").size(), 1u) << c.why;
            continue;
        }
        try {
            ExportaSite(dir / "site");
            ADD_FAILURE() << c.why << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.erro) << c.why;
        }
        // Even the empty folder must not exist, so a refused export leaves nothing to clean up.
        EXPECT_FALSE(std::filesystem::exists(dir / "site")) << c.why << ": written before the check";
    }
}

TEST(ExportaSite, NeverWritesThroughALinkOutsideTheFolder)
{
    TempDir dir;
    programa(dir, {"sino.jpg"}, {});
    std::filesystem::create_directories(dir / "fora");
    std::filesystem::create_directories(dir / "site");
    // The link stands for a folder in the middle of the target path; following it would put the
    // files into "fora".
    std::filesystem::create_directory_symlink(dir / "fora", dir / "site" / "cartoes");
    try {
        ExportaSite(dir / "site");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "The folder " + (dir / "site" / "cartoes").string() +
                                             " is a link; the site is only written into real folders");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "fora"));

    // A link in place of a file is replaced, and its target left alone.
    std::filesystem::remove(dir / "site" / "cartoes");
    // Removing the link leaves "fora" in place, so real folders can now take its name and only the
    // last part of the path is a link.
    std::filesystem::create_directories(dir / "site" / "cartoes" / "natal" / "imagens");
    writeBytes(dir / "fora" / "alvo", "fora");
    std::filesystem::create_symlink(dir / "fora" / "alvo", dir / "site" / "cartoes" / "natal" / "imagens" / "sino.jpg");
    ExportaSite(dir / "site");
    // Opening the existing name for writing would have followed the link and overwritten this
    // file.
    EXPECT_EQ(readBytes(dir / "fora" / "alvo"), "fora");
    EXPECT_EQ(readBytes(dir / "site" / "cartoes" / "natal" / "imagens" / "sino.jpg"), foto("img sino.jpg"));
}

TEST(ExportaSite, AMissingBackgroundIsAnError)
{
    TempDir dir;
    programa(dir, {"sino.jpg"}, {});
    // Removed after programa has made it, so the missing background is the only thing wrong.
    std::filesystem::remove(dir / "programa" / "site" / "fundo.jpg");
    try {
        ExportaSite(dir / "site");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (dir / "programa" / "site" / "fundo.jpg").string());
    }
}

TEST(ExportaSite, ChecksEveryFileBeforeWritingTheFirst)
{
    // Both bad names come late in the order of work, so an export that wrote as it went would
    // already have left files behind. In the first, Ñ and ñ exist in Windows-1252; only the last
    // character does not.
    const struct {
        const char* why;
        Nomes imagens;
        Nomes musicas;
        std::string erro;   // with "@" for the program folder
    } cases[] = {
        {"a name outside Windows-1252, after many good ones",
         {"a.jpg", "b.jpg", "c.jpg", "\xC3\x91o\xC3\xB1o \xF0\x9F\x8E\x84.jpg"}, {"m.mid"},
         "The picture file @/netimg/\xC3\x91o\xC3\xB1o \xF0\x9F\x8E\x84.jpg has a name with characters outside "
         "Windows-1252; rename it"},
        {"a melody name outside Windows-1252", {"a.jpg"}, {"\xE2\x98\x83.mid"},
         "The melody file @/netmidi/\xE2\x98\x83.mid has a name with characters outside Windows-1252; rename it"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        programa(dir, c.imagens, c.musicas);
        std::string erro = c.erro;
        // The temporary folder is known only at run time. Each erro needs its "@": without one,
        // find returns npos and replace throws.
        erro.replace(erro.find('@'), 1, (dir / "programa").string());
        try {
            ExportaSite(dir / "site");
            ADD_FAILURE() << c.why << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), erro) << c.why;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "site")) << c.why << ": written before the check";
    }

    // A melody that cannot be read, listed after every picture: no picture is written either.
    TempDir dir;
    programa(dir, {"a.jpg", "b.jpg"}, {"z.mid"});
    ::chmod((dir / "programa" / "netmidi" / "z.mid").c_str(), 0);
    ::chmod(dir.path().c_str(), 0777);
    // Root can read a file whatever its mode, so the export runs as an unprivileged user. The
    // folder was opened to everyone for the same user's sake: if it could not write there, the
    // absence of "site" would prove nothing. The result is 0 for the expected error, 2 for another
    // one and 1 for none.
    EXPECT_EQ(runAsNobody([&] {
                  try {
                      ExportaSite(dir / "site");
                  } catch (const Error& e) {
                      return std::string(e.what()) == "Cannot open file " + (dir / "programa" / "netmidi" / "z.mid").string() ? 0 : 2;
                  }
                  return 1;
              }),
              0);
    EXPECT_FALSE(std::filesystem::exists(dir / "site"));
}

// A picture that a card's page could not show stops the export before anything is written, with
// the error that names the file; a PNG named ".jpg" is a picture like any other.
TEST(ExportaSite, APictureThatCannotBeReadStopsItBeforeAnythingIsWritten)
{
    QImage pequena(4, 3, QImage::Format_RGB32);
    pequena.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Fatal on purpose: with an empty png the last part of this test would fail for the wrong
    // reason.
    ASSERT_TRUE(pequena.save(&buffer, "PNG"));
    // Files that cannot serve as pictures although they are named ".jpg". The cut photo begins
    // like a proper JPEG, so looking at the first bytes is not enough to catch it.
    const struct {
        const char* why;
        std::string bytes;
    } ruins[] = {
        {"an empty file", ""},
        {"text", "Feliz Natal!"},
        {"a photo cut before its picture data", foto("").substr(0, 200)},
        {"a metafile, which browsers do not show", readBytes(std::filesystem::path(LUMIRAL_TESTDATA) / "wmf" / "wmfjs__rect.wmf")},
    };
    for (const auto& c : ruins) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        programa(dir, {"a.jpg", "b.jpg"}, {"m.mid"});
        // The name sorts after the two good pictures, so they have already passed when this one is
        // reached.
        const auto arquivo = dir / "programa" / "netimg" / "zz vazio.jpg";
        writeBytes(arquivo, c.bytes);
        try {
            ExportaSite(dir / "site");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Only the path is looked for, as the wording may differ between kinds of damage.
            EXPECT_NE(std::string(e.what()).find(arquivo.string()), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "site")) << "written before the check";
    }

    TempDir dir;
    programa(dir, {"a.jpg"}, {});
    writeBytes(dir / "programa" / "netimg" / "png.jpg", png.toStdString());
    ExportaSite(dir / "site");
    // The PNG keeps its ".jpg" name and its bytes: the content decides whether it is a picture,
    // and nothing is converted.
    EXPECT_EQ(readBytes(dir / "site" / "cartoes" / "natal" / "imagens" / "png.jpg"), png.toStdString());
}

TEST(ExportaSite, AnEmptyFolderNameIsAPlainError)
{
    TempDir dir;
    programa(dir, {"a.jpg"}, {});
    try {
        // An empty path joined with "cartoes" is a relative path, so without this error the site
        // would land in the current directory.
        ExportaSite("");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No folder was given for the site");
    }
}

} // namespace
