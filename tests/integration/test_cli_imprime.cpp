/*
 * Runs the built lumiral-cli as a separate process and judges it from outside, by its exit code,
 * its error output and the files it leaves. The fixture gives each test a new temporary folder
 * with a small program folder and a card whose three pages have different solid colours, so that a
 * page in the wrong place shows as a wrong colour. The PDFs are read back as rendered images or
 * through pdfinfo, pdffonts and pdftotext. Tests that loop over cases keep one folder for all
 * rounds, so what one round leaves is there for the next unless it is removed or rewritten.
 */
#include "tests/support/folhavirada.h"
#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// lumiral-cli print-pdf, run as a user runs it, on a program folder of its own.
namespace {

struct Saida {
    // -1 marks a run that ended in a crash. A Unix program that exits by itself gives 0 to 255, so
    // no expected code can match it.
    int codigo = -1;
    QString erro;
};

class ImprimePdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "programa" / "cliparts");
        std::filesystem::create_directories(dir / "programa" / "bordas");
        // The metafile colours have red in the low byte, while the images read back have it in the
        // high byte: 0x0000FF here is the red that a test looks for as 0xFF0000, and the 0xFF0000
        // of B2.wmf comes back as the blue 0x0000FF.
        writeBytes(dir / "programa" / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
        writeBytes(dir / "programa" / "bordas" / "B1.wmf", metafileSolido(0x00FF00));
        writeBytes(dir / "programa" / "bordas" / "B2.wmf", metafileSolido(0xFF0000));
        // Section 0 is the cover, 1 the text page and 2 the back cover. The border numbers are
        // crossed, section 1 taking border 2 and section 2 border 1, so the text page is blue and
        // the back cover green.
        writeBytes(dir / "cartao.pcd",
                   "[0]\r\nImagem=1\r\nTexto=Natal\r\n"
                   "[1]\r\nBorda=2\r\nTexto=Dentro\r\n"
                   "[2]\r\nBorda=1\r\nTexto=Fora\r\n");
    }

    // --folder goes before the command's name and args after it, so a test passes only the card,
    // the output and the options of print-pdf. The call blocks until the program ends, for up to
    // two minutes, and the child inherits the umask of this process. Standard output is not
    // returned.
    Saida roda(const QStringList& args)
    {
        QProcess p;
        p.setProgram(QStringLiteral(LUMIRAL_BUILD_DIR "/lumiral-cli"));
        p.setArguments(QStringList{QStringLiteral("--folder"), QString::fromStdString((dir / "programa").string()),
                                   QStringLiteral("print-pdf")} +
                       args);
        p.start();
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }
    // Only joins the names, so the file need not exist and nome may hold a subfolder, as
    // "falta/saida.pdf" does.
    QString caminho(const char* nome) const { return QString::fromStdString((dir / nome).string()); }

    TempDir dir;
};

// The size of a page in points, from pdfinfo.
QString tamanhoPagina(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    // From a line such as "Page size:  595 x 842 pts (A4)", mid(10) drops the ten characters of
    // the label and trimmed() the padding. The unit stays at the end, which is why callers compare
    // with startsWith.
    for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (linha.startsWith(QLatin1String("Page size:")))
            return linha.mid(10).trimmed();
    // Without such a line the result is empty, and the callers' startsWith checks fail.
    return {};
}

} // namespace

TEST_F(ImprimePdf, WritesBothSidesAsTwoPages)
{
    const Saida s = roda({caminho("cartao.pcd"), caminho("cartao.pdf")});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.isEmpty()) << s.erro.toStdString();
    EXPECT_TRUE(tamanhoPagina(caminho("cartao.pdf")).startsWith("595 x 842")) << tamanhoPagina(caminho("cartao.pdf")).toStdString();
    // At 36 dpi one pixel is two points, so positions in points are halved to find the pixel.
    const auto paginas = paginasPdf(dir / "cartao.pdf", 36);
    // Stops the test here on a wrong count, because the pages are indexed below.
    ASSERT_EQ(paginas.size(), 2u);
    // A4 at 36 dpi is 298 × 421: the card's top band runs from about y 21 to 155, the fold at x 149.
    const QImage& lado1 = paginas[0];
    const QImage& lado2 = paginas[1];
    // The mask drops the alpha byte. x 224 is about the middle of the right panel (149 to 298) and
    // x 74 that of the left one (0 to 149); y 60 and y 40 both lie inside the card's band.
    EXPECT_EQ(lado1.pixel(224, 60) & 0xFFFFFF, 0xFF0000u) << "the cover on the right panel";
    EXPECT_EQ(lado1.pixel(74, 60) & 0xFFFFFF, 0xFFFFFFu) << "the left panel blank on side 1";
    EXPECT_EQ(lado2.pixel(74, 40) & 0xFFFFFF, 0x00FF00u) << "the back cover on the left panel";
    EXPECT_EQ(lado2.pixel(224, 40) & 0xFFFFFF, 0x0000FFu) << "the text page on the right panel";
    // y 250 is well under the band's end at about 155, and x 150 is next to the fold.
    EXPECT_EQ(lado2.pixel(150, 250) & 0xFFFFFF, 0xFFFFFFu) << "nothing below the card";

    // The PDF, made in memory, got the marks that Qt's writer leaves out before it was written: its
    // fonts say they are subsets (pdffonts' "sub" column) and read back as the card's words.
    QProcess fontes;
    fontes.start(QStringLiteral("pdffonts"), {caminho("cartao.pdf")});
    fontes.waitForFinished(30000);
    const QString lista = QString::fromUtf8(fontes.readAllStandardOutput());
    // Matches a row of the table: a line break, a tag of six capitals and a plus sign before the
    // font's name, the type, the encoding, then "yes" for embedded and "yes" for subset.
    EXPECT_TRUE(lista.contains(QRegularExpression(QStringLiteral("\\n[A-Z]{6}\\+\\S+ +CID TrueType +Identity-H +yes +yes"))))
        << lista.toStdString();
    QProcess texto;
    // The "-" makes pdftotext write to standard output instead of a file.
    texto.start(QStringLiteral("pdftotext"), {caminho("cartao.pdf"), QStringLiteral("-")});
    texto.waitForFinished(30000);
    const QString palavras = QString::fromUtf8(texto.readAllStandardOutput());
    // One word from each page of the card: the cover, the text page and the back cover.
    for (const char* palavra : {"Natal", "Dentro", "Fora"})
        EXPECT_TRUE(palavras.contains(QLatin1String(palavra))) << palavra << " in " << palavras.toStdString();
}

TEST_F(ImprimePdf, PaperOrientationAndResolution)
{
    // The sizes are in points. Letter is 612 x 792 and --landscape swaps its sides; "a5" shows
    // that the paper's name may be in lower case; 600 and 72 dpi show that the resolution does not
    // change the page size.
    const struct {
        QStringList opcoes;
        const char* tamanho;
    } casos[] = {
        {{"--paper", "Letter", "--landscape"}, "792 x 612"},
        {{"--paper", "a5", "--dpi", "600"}, "420 x 595"},
        {{"--paper", "Legal", "--dpi", "72"}, "612 x 1008"},
    };
    for (const auto& c : casos) {
        // Without this, the PDF of the round before could pass for the output of this one.
        std::filesystem::remove(dir / "saida.pdf");
        const Saida s = roda(QStringList{caminho("cartao.pcd"), caminho("saida.pdf")} + c.opcoes);
        ASSERT_EQ(s.codigo, 0) << c.opcoes.join(' ').toStdString() << ": " << s.erro.toStdString();
        EXPECT_TRUE(tamanhoPagina(caminho("saida.pdf")).startsWith(c.tamanho)) << c.opcoes.join(' ').toStdString();
        // Only the number of pages matters here, so a coarse 20 dpi is enough.
        EXPECT_EQ(paginasPdf(dir / "saida.pdf", 20).size(), 2u);
    }
}

// --duplex: the pages that a printer turning the sheet about that edge is given. Side 2 turned as
// that printer turns the sheet puts the back cover behind the cover and the text page behind the
// blank panel, in both orientations; an unknown edge is refused.
TEST_F(ImprimePdf, DuplexGivesThePagesOfATwoSidedPrinter)
{
    // The same pages and pictures as cartao.pcd but with empty texts, so that the regions of
    // colour measured below come from the pictures alone.
    writeBytes(dir / "semtexto.pcd", "[0]\r\nImagem=1\r\nTexto=\r\n[1]\r\nBorda=2\r\nTexto=\r\n[2]\r\nBorda=1\r\nTexto=\r\n");
    for (const char* borda : {"long", "short"}) {
        for (const bool paisagem : {false, true}) {
            const QString nome = QStringLiteral("%1 edge, %2").arg(borda, paisagem ? "landscape" : "portrait");
            QStringList args{caminho("semtexto.pcd"), caminho("frenteverso.pdf"), QStringLiteral("--duplex"), borda};
            if (paisagem)
                args << QStringLiteral("--landscape");
            const Saida s = roda(args);
            ASSERT_EQ(s.codigo, 0) << nome.toStdString() << ": " << s.erro.toStdString();
            const auto paginas = paginasPdf(dir / "frenteverso.pdf", 36);
            ASSERT_EQ(paginas.size(), 2u) << nome.toStdString();
            // The string_view makes this a comparison of characters; comparing two const char*
            // would compare their addresses.
            const QImage virado =
                viraFolha(paginas[1], std::string_view(borda) == "long" ? Virada::BordaLonga : Virada::BordaCurta);
            // Page 1 is measured as it is and page 2 after the turn, so both are seen from the
            // same side and a picture behind another has the same coordinates.
            const QRect capa = regiaoDaCor(paginas[0], 0xFF0000);
            const QRect contracapa = regiaoDaCor(virado, 0x00FF00);
            const QRect texto = regiaoDaCor(virado, 0x0000FF);
            ASSERT_FALSE(capa.isEmpty() || contracapa.isEmpty() || texto.isEmpty()) << nome.toStdString();
            // One pixel of tolerance, two points at 36 dpi, leaves room for the rounding of edges
            // when the pages are rendered and turned.
            EXPECT_NEAR(capa.left(), contracapa.left(), 1) << nome.toStdString();
            EXPECT_NEAR(capa.right(), contracapa.right(), 1) << nome.toStdString();
            EXPECT_NEAR(capa.top(), contracapa.top(), 1) << nome.toStdString();
            // The blank panel is left of the cover, so the text page has to end before the back
            // cover begins.
            EXPECT_LT(texto.right(), contracapa.left()) << nome.toStdString();
            EXPECT_NEAR(texto.top(), contracapa.top(), 1) << nome.toStdString();
        }
    }
    const Saida s = roda({caminho("semtexto.pcd"), caminho("outro.pdf"), QStringLiteral("--duplex"), QStringLiteral("top")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Unknown duplex mode top"))) << s.erro.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir / "outro.pdf"));
}

TEST_F(ImprimePdf, ErrorsGiveOneLineExitCodeOneAndNoFile)
{
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // 5 bytes for the section line, 7 for "Texto=a", the zero, "b" and the last line break make
    // 16.
    writeBytes(dir / "binario.pcd", std::string("[0]\r\nTexto=a\0b\r\n", 16));
    // A well-formed file whose one section is not named after a page.
    writeBytes(dir / "vazio.pcd", "[outra]\r\nchave=1\r\n");
    // This card is in order itself; its case fails through the clip-art that the loop damages.
    writeBytes(dir / "quebrado.pcd", "[0]\r\nImagem=1\r\n");
    const struct {
        QStringList args;
        const char* porque;
    } casos[] = {
        {{caminho("nada.pcd"), caminho("saida.pdf")}, "a card file that does not exist"},
        {{caminho("binario.pcd"), caminho("saida.pdf")}, "a binary file"},
        {{caminho("vazio.pcd"), caminho("saida.pdf")}, "no page section"},
        {{caminho("cartao.pcd"), caminho("saida.pdf"), "--paper", "A3"}, "an unknown paper"},
        {{caminho("cartao.pcd"), caminho("saida.pdf"), "--dpi", "71"}, "below 72 dpi"},
        {{caminho("cartao.pcd"), caminho("saida.pdf"), "--dpi", "2401"}, "above 2400 dpi"},
        {{caminho("cartao.pcd"), caminho("saida.pdf"), "--dpi", "300x"}, "not a number"},
        {{caminho("quebrado.pcd"), caminho("saida.pdf")}, "a clip-art that is no metafile"},
        {{caminho("cartao.pcd"), caminho("falta/saida.pdf")}, "a folder that does not exist"},
    };
    for (const auto& c : casos) {
        // The case is picked by the words of its reason, so the text "clip-art" must stay in that
        // reason and out of the others. The clip-art is rewritten in each round, which brings the
        // good one back for the cases after it.
        const bool precisaAnjo = QString::fromUtf8(c.porque).contains("clip-art");
        writeBytes(dir / "programa" / "cliparts" / "Anjo.wmf", precisaAnjo ? std::string("no metafile") : metafileSolido(0x0000FF));
        const Saida s = roda(c.args);
        EXPECT_EQ(s.codigo, 1) << c.porque;
        EXPECT_EQ(s.erro.count('\n'), 1) << c.porque << ": " << s.erro.toStdString();
        EXPECT_TRUE(s.erro.startsWith("lumiral-cli print-pdf: ")) << c.porque << ": " << s.erro.toStdString();
        EXPECT_FALSE(std::filesystem::exists(dir / "saida.pdf")) << c.porque;
        // Looks for the output's name inside every name in the folder, so a temporary file named
        // after the output and left behind is caught too.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find("saida.pdf"), std::string::npos) << c.porque;
    }
    // Exit code 2 is for a wrong command line, here a missing output name and then an option that
    // is not accepted; 1 is for a run that was understood but failed.
    EXPECT_EQ(roda({caminho("cartao.pcd")}).codigo, 2);
    EXPECT_EQ(roda({caminho("cartao.pcd"), caminho("saida.pdf"), "--copies", "2"}).codigo, 2);
}

// A card whose cover photo has gone from the program folder is not printed without it: the error
// names the photo's file. With the photo back, the same card prints.
TEST_F(ImprimePdf, ACoverPhotoThatHasGoneIsNamedAndNothingIsWritten)
{
    writeBytes(dir / "foto.pcd", "[0]\r\nImagem=0\r\nTexto=Natal\r\nFoto=fotos/sumiu.png\r\nFotoAjuste=0\r\n");
    const Saida s = roda({caminho("foto.pcd"), caminho("saida.pdf")});
    EXPECT_EQ(s.codigo, 1) << s.erro.toStdString();
    // The card names the photo relative to the program folder, while the message has to give its
    // full path.
    const std::string esperado = (dir / "programa" / "fotos" / "sumiu.png").string();
    EXPECT_TRUE(s.erro.startsWith("lumiral-cli print-pdf: ")) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QString::fromStdString(esperado))) << s.erro.toStdString();
    EXPECT_EQ(s.erro.count('\n'), 1) << s.erro.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir / "saida.pdf"));

    QImage foto(40, 30, QImage::Format_RGB32);
    foto.fill(Qt::blue);
    std::filesystem::create_directories(dir / "programa" / "fotos");
    // QImage::save does not create folders, hence the create_directories before it, and it reports
    // failure only by its result.
    ASSERT_TRUE(foto.save(QString::fromStdString((dir / "programa" / "fotos" / "sumiu.png").string())));
    const Saida ok = roda({caminho("foto.pcd"), caminho("saida.pdf")});
    EXPECT_EQ(ok.codigo, 0) << ok.erro.toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir / "saida.pdf"));
}

// What the PDF is written over: a file is replaced (through a link, its target), anything else is
// refused and left as it was, and so is the card itself under any of its names.
TEST_F(ImprimePdf, WhatTheOutputNameMayReplace)
{
    // Kept in memory to put the card back before each round and to tell afterwards whether a
    // refused run changed it.
    const std::string cartao = readBytes(dir / "cartao.pcd");
    enum class Espera { Pdf, Recusa };
    const struct {
        const char* porque;
        std::function<bool(const std::filesystem::path&)> prepara;   // makes what stands at the output name
        // Set only while the program runs; prepara works under the umask of the test process.
        mode_t umask;
        Espera espera;
        // Every Pdf case must give a value, because the check dereferences it; the Recusa cases
        // leave it empty.
        std::optional<mode_t> modo;     // of the file written (through a link, of its target)
        const char* alvo = nullptr;     // the file a link leads to, written in its place
        const char* motivo = nullptr;   // part of the refusal's message
        // The card's name on the command line. Only the case of the same name twice changes it, to
        // that of the output.
        const char* nomeCartao = "cartao.pcd";
    } casos[] = {
        {"a new file, umask 022", [](const auto&) { return true; }, 022, Espera::Pdf, 0644},
        {"a new file, umask 077", [](const auto&) { return true; }, 077, Espera::Pdf, 0600},
        {"an existing 0644 file, umask 077",
         [](const auto& s) { writeBytes(s, "velho"); return ::chmod(s.c_str(), 0644) == 0; }, 077, Espera::Pdf, 0644},
        {"an existing 0640 file",
         [](const auto& s) { writeBytes(s, "velho"); return ::chmod(s.c_str(), 0640) == 0; }, 022, Espera::Pdf, 0640},
        {"a link to a file",
         [this](const auto& s) {
             // Mode 0604 is one that umask 022 would not give a new file (0644), so finding it
             // afterwards shows that the target's own mode was kept.
             writeBytes(dir / "alvo.pdf", "velho");
             ::chmod((dir / "alvo.pdf").c_str(), 0604);
             // A relative target is resolved from the link's folder, so this leads to the alvo.pdf
             // beside it.
             std::filesystem::create_symlink("alvo.pdf", s);
             return true;
         },
         022, Espera::Pdf, 0604, "alvo.pdf"},
        {"a link to nothing yet", [](const auto& s) { std::filesystem::create_symlink("novo.pdf", s); return true; },
         022, Espera::Pdf, 0644, "novo.pdf"},
        {"a FIFO", [](const auto& s) { return ::mkfifo(s.c_str(), 0644) == 0; }, 022, Espera::Recusa, {}, nullptr, "a FIFO"},
        {"a folder", [](const auto& s) { return std::filesystem::create_directory(s); }, 022, Espera::Recusa, {}, nullptr,
         "a folder"},
        {"a socket",
         [](const auto& s) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un endereco{};
             endereco.sun_family = AF_UNIX;
             // sun_path is short and snprintf cuts a longer path. The socket would then stand
             // under another name, and the lstat check in the loop would stop the test.
             std::snprintf(endereco.sun_path, sizeof endereco.sun_path, "%s", s.c_str());
             // bind is what creates the socket's node, and the node stays after the descriptor is
             // closed.
             const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
             ::close(fd);
             return ok;
         },
         022, Espera::Recusa, {}, nullptr, "a socket"},
        {"a link to a FIFO",
         [this](const auto& s) {
             // A link may be made before its target exists. The refusal has to name what the link
             // leads to, a FIFO, and not the link.
             std::filesystem::create_symlink(dir / "fifo", s);
             return ::mkfifo((dir / "fifo").c_str(), 0644) == 0;
         },
         022, Espera::Recusa, {}, nullptr, "a FIFO"},
        {"the card itself, the same name twice",
         [&cartao](const auto& s) { writeBytes(s, cartao); return true; }, 022, Espera::Recusa, {}, nullptr,
         "the card being printed", "saida.pdf"},
        {"the card through a link", [this](const auto& s) { std::filesystem::create_symlink(dir / "cartao.pcd", s); return true; },
         022, Espera::Recusa, {}, nullptr, "the card being printed"},
        {"the card through a hard link", [this](const auto& s) { std::filesystem::create_hard_link(dir / "cartao.pcd", s); return true; },
         022, Espera::Recusa, {}, nullptr, "the card being printed"},
    };
    for (const auto& c : casos) {
        const auto saida = dir / "saida.pdf";
        // remove_all also clears the folder case, and it removes a link without touching its
        // target.
        std::filesystem::remove_all(saida);
        for (const char* resto : {"alvo.pdf", "novo.pdf", "fifo"})
            std::filesystem::remove(dir / resto);
        // Removed before it is written, so that each round starts with a new file under this name
        // and not with one that an earlier round linked or altered.
        std::filesystem::remove(dir / "cartao.pcd");
        writeBytes(dir / "cartao.pcd", cartao);
        ASSERT_TRUE(c.prepara(saida)) << c.porque;
        struct stat antes {};
        // lstat looks at the link itself, so a link to nothing yet counts as existing.
        const bool existia = ::lstat(saida.c_str(), &antes) == 0;
        // A refusal means nothing unless something stands at the output name; only a Pdf case may
        // start with the name free.
        ASSERT_TRUE(existia || c.espera == Espera::Pdf) << c.porque;

        // The umask belongs to the whole process and passes to the child, so it is set just before
        // the run and restored right after it, before the test writes files of its own.
        const mode_t anterior = ::umask(c.umask);
        const Saida s = roda({caminho(c.nomeCartao), caminho("saida.pdf"), "--dpi", "72"});
        ::umask(anterior);

        if (c.espera == Espera::Pdf) {
            EXPECT_EQ(s.codigo, 0) << c.porque << ": " << s.erro.toStdString();
            const auto escrito = c.alvo ? dir / c.alvo : saida;
            EXPECT_EQ(readBytes(escrito).substr(0, 5), "%PDF-") << c.porque;
            // Holds in both directions: a link must still be a link after the printing, and a
            // plain output must not have become one.
            EXPECT_EQ(std::filesystem::is_symlink(saida), c.alvo != nullptr) << c.porque << ": the link replaced";
            struct stat escritoStat {};
            EXPECT_EQ(::stat(escrito.c_str(), &escritoStat), 0) << c.porque;
            // st_mode also holds the file type, which the mask removes: 0100644 for a regular file
            // becomes 0644.
            EXPECT_EQ(escritoStat.st_mode & 07777, *c.modo) << c.porque;
        } else {
            EXPECT_EQ(s.codigo, 1) << c.porque;
            EXPECT_EQ(s.erro.count('\n'), 1) << c.porque << ": " << s.erro.toStdString();
            EXPECT_TRUE(s.erro.contains(QString::fromStdString(saida.string()))) << c.porque << ": " << s.erro.toStdString();
            EXPECT_TRUE(s.erro.contains(QString::fromUtf8(c.motivo))) << c.porque << ": " << s.erro.toStdString();
            struct stat depois {};
            EXPECT_EQ(::lstat(saida.c_str(), &depois), 0) << c.porque << ": gone";
            // The mode includes the file type, so together with the inode number it shows that the
            // same node is still there and not a new file under its name.
            EXPECT_EQ(depois.st_mode, antes.st_mode) << c.porque << ": replaced";
            EXPECT_EQ(depois.st_ino, antes.st_ino) << c.porque << ": replaced";
            EXPECT_EQ(readBytes(dir / c.nomeCartao), cartao) << c.porque << ": the card was written over";
        }
    }
}

// A device node at the output name is refused and stays (made here with mknod, never a device of
// the system's own).
TEST_F(ImprimePdf, ADeviceAtTheOutputNameIsRefusedAndKept)
{
    const auto saida = dir / "saida.pdf";
    // mknod for a device usually needs privileges, so a refusal skips the test instead of failing
    // it.
    if (::mknod(saida.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node is not permitted here";
    const Saida s = roda({caminho("cartao.pcd"), caminho("saida.pdf"), "--dpi", "72"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.contains("a character device")) << s.erro.toStdString();
    struct stat depois {};
    ASSERT_EQ(::lstat(saida.c_str(), &depois), 0);
    // A PDF put in its place would be a regular file; the device number below shows that it is
    // still the same device.
    EXPECT_TRUE(S_ISCHR(depois.st_mode));
    EXPECT_EQ(depois.st_rdev, ::makedev(1, 3));
}

// A clip-art that is damaged in any of these ways stops the printing with the loading error that
// names it, as the editor shows it; a metafile cut where a record ends is no exception.
TEST_F(ImprimePdf, ADamagedClipArtGivesTheLoadingError)
{
    // The file ends with a drawing record of 14 bytes and an end-of-file record of 6. Cutting 6 or
    // 20 bytes therefore stops at the end of a record, while cutting 9 takes the last record and 3
    // bytes of the drawing.
    const std::string inteiro = metafileSolido(0x0000FF);
    const struct {
        std::string bytes;
        const char* porque;
    } casos[] = {
        {inteiro.substr(0, inteiro.size() - 6), "cut where a record ends, before the end-of-file record"},
        {inteiro.substr(0, inteiro.size() - 6 - 14), "cut where a record ends, before its drawing"},
        {inteiro.substr(0, inteiro.size() - 9), "cut inside a record"},
        {"", "empty"},
        {"GIF89a\x01\x00\x01\x00 and more bytes after the header", "another kind of file"},
    };
    const QString anjo = QString::fromStdString((dir / "programa" / "cliparts" / "Anjo.wmf").string());
    for (const auto& c : casos) {
        writeBytes(dir / "programa" / "cliparts" / "Anjo.wmf", c.bytes);
        const Saida s = roda({caminho("cartao.pcd"), caminho("saida.pdf")});
        EXPECT_EQ(s.codigo, 1) << c.porque;
        EXPECT_EQ(s.erro.count('\n'), 1) << c.porque << ": " << s.erro.toStdString();
        // The prefix is compared up to the colon after the full path; the reason that follows
        // differs with the damage and is left open.
        EXPECT_TRUE(s.erro.startsWith("lumiral-cli print-pdf: Metarquivo inválido " + anjo + ": ")) << c.porque << ": "
                                                                                                  << s.erro.toStdString();
        EXPECT_FALSE(std::filesystem::exists(dir / "saida.pdf")) << c.porque;
    }
}

// A position or size out of its range is printed as the editor would hold it after opening the
// card: 250 as 100, a negative value as the lower bound, and any 32-bit value alike.
TEST_F(ImprimePdf, ValuesOutOfRangePrintAsTheEditorClampsThem)
{
    const struct {
        const char* chave;
        int minimo;
        int maximo;
    } chaves[] = {{"PosicaoHorizontal", 0, 100}, {"PosicaoVertical", 0, 100}, {"TamanhoTexto", 10, 100}};
    // Prints a card with the one value added to its text page, the last section written, and
    // returns that side's image, or a null image when there are not two pages. The checks inside
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto imprime = [&](const std::string& chave, long long valor) {
        // \xE3 is "ã" as a single Latin-1 byte; the escape ends there because "o" is no
        // hexadecimal digit.
        writeBytes(dir / "valor.pcd", "[0]\r\nImagem=1\r\nTexto=Natal\r\n"
                                      "[1]\r\nBorda=0\r\nTexto=Dentro do cart\xE3o\r\n" + chave + "=" + std::to_string(valor) + "\r\n");
        std::filesystem::remove(dir / "valor.pdf");
        const Saida s = roda({caminho("valor.pcd"), caminho("valor.pdf"), "--dpi", "72"});
        EXPECT_EQ(s.codigo, 0) << chave << "=" << valor << ": " << s.erro.toStdString();
        const auto paginas = paginasPdf(dir / "valor.pdf", 24);
        return paginas.size() == 2 ? paginas[1] : QImage();
    };
    for (const auto& k : chaves) {
        // The two ends of the range, printed as valid values, are the references for the values
        // outside it.
        const QImage minimo = imprime(k.chave, k.minimo);
        const QImage maximo = imprime(k.chave, k.maximo);
        ASSERT_FALSE(minimo.isNull());
        ASSERT_NE(minimo, maximo) << k.chave << ": the two ends must be told apart";
        // All four lie outside each range, so one comparison picks the reference: for
        // TamanhoTexto, -1 is below 10 and must print as 10, and 250 must print as 100. The last
        // two are the limits of a 32-bit integer.
        for (const long long valor : {-1LL, 250LL, 2147483647LL, -2147483648LL}) {
            const QImage impresso = imprime(k.chave, valor);
            EXPECT_EQ(impresso, valor < k.minimo ? minimo : maximo) << k.chave << "=" << valor;
        }
    }
}
