#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QProcess>
#include <gtest/gtest.h>

// lumiral-cli print-pdf, run as a user runs it, on a program folder of its own.
namespace {

struct Saida {
    int codigo = -1;
    QString erro;
};

class ImprimePdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "programa" / "cliparts");
        std::filesystem::create_directories(dir / "programa" / "bordas");
        writeBytes(dir / "programa" / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
        writeBytes(dir / "programa" / "bordas" / "B1.wmf", metafileSolido(0x00FF00));
        writeBytes(dir / "programa" / "bordas" / "B2.wmf", metafileSolido(0xFF0000));
        writeBytes(dir / "cartao.pcd",
                   "[0]\r\nImagem=1\r\nTexto=Natal\r\n"
                   "[1]\r\nBorda=2\r\nTexto=Dentro\r\n"
                   "[2]\r\nBorda=1\r\nTexto=Fora\r\n");
    }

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
    QString caminho(const char* nome) const { return QString::fromStdString((dir / nome).string()); }

    TempDir dir;
};

// The size of a page in points, from pdfinfo.
QString tamanhoPagina(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (linha.startsWith(QLatin1String("Page size:")))
            return linha.mid(10).trimmed();
    return {};
}

} // namespace

TEST_F(ImprimePdf, WritesBothSidesAsTwoPages)
{
    const Saida s = roda({caminho("cartao.pcd"), caminho("cartao.pdf")});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.isEmpty()) << s.erro.toStdString();
    EXPECT_TRUE(tamanhoPagina(caminho("cartao.pdf")).startsWith("595 x 842")) << tamanhoPagina(caminho("cartao.pdf")).toStdString();
    const auto paginas = paginasPdf(dir / "cartao.pdf", 36);
    ASSERT_EQ(paginas.size(), 2u);
    // A4 at 36 dpi is 298 × 421: the card's top band runs from about y 21 to 155, the fold at x 149.
    const QImage& lado1 = paginas[0];
    const QImage& lado2 = paginas[1];
    EXPECT_EQ(lado1.pixel(224, 60) & 0xFFFFFF, 0xFF0000u) << "the cover on the right panel";
    EXPECT_EQ(lado1.pixel(74, 60) & 0xFFFFFF, 0xFFFFFFu) << "the left panel blank on side 1";
    EXPECT_EQ(lado2.pixel(74, 40) & 0xFFFFFF, 0x00FF00u) << "the back cover on the left panel";
    EXPECT_EQ(lado2.pixel(224, 40) & 0xFFFFFF, 0x0000FFu) << "the text page on the right panel";
    EXPECT_EQ(lado2.pixel(150, 250) & 0xFFFFFF, 0xFFFFFFu) << "nothing below the card";
}

TEST_F(ImprimePdf, PaperOrientationAndResolution)
{
    const struct {
        QStringList opcoes;
        const char* tamanho;
    } casos[] = {
        {{"--paper", "Letter", "--landscape"}, "792 x 612"},
        {{"--paper", "a5", "--dpi", "600"}, "420 x 595"},
        {{"--paper", "Legal", "--dpi", "72"}, "612 x 1008"},
    };
    for (const auto& c : casos) {
        std::filesystem::remove(dir / "saida.pdf");
        const Saida s = roda(QStringList{caminho("cartao.pcd"), caminho("saida.pdf")} + c.opcoes);
        ASSERT_EQ(s.codigo, 0) << c.opcoes.join(' ').toStdString() << ": " << s.erro.toStdString();
        EXPECT_TRUE(tamanhoPagina(caminho("saida.pdf")).startsWith(c.tamanho)) << c.opcoes.join(' ').toStdString();
        EXPECT_EQ(paginasPdf(dir / "saida.pdf", 20).size(), 2u);
    }
}

TEST_F(ImprimePdf, ErrorsGiveOneLineExitCodeOneAndNoFile)
{
    writeBytes(dir / "binario.pcd", std::string("[0]\r\nTexto=a\0b\r\n", 16));
    writeBytes(dir / "vazio.pcd", "[outra]\r\nchave=1\r\n");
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
        const bool precisaAnjo = QString::fromUtf8(c.porque).contains("clip-art");
        writeBytes(dir / "programa" / "cliparts" / "Anjo.wmf", precisaAnjo ? std::string("no metafile") : metafileSolido(0x0000FF));
        const Saida s = roda(c.args);
        EXPECT_EQ(s.codigo, 1) << c.porque;
        EXPECT_EQ(s.erro.count('\n'), 1) << c.porque << ": " << s.erro.toStdString();
        EXPECT_TRUE(s.erro.startsWith("lumiral-cli print-pdf: ")) << c.porque << ": " << s.erro.toStdString();
        EXPECT_FALSE(std::filesystem::exists(dir / "saida.pdf")) << c.porque;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find("saida.pdf"), std::string::npos) << c.porque;
    }
    EXPECT_EQ(roda({caminho("cartao.pcd")}).codigo, 2);
    EXPECT_EQ(roda({caminho("cartao.pcd"), caminho("saida.pdf"), "--copies", "2"}).codigo, 2);
}
