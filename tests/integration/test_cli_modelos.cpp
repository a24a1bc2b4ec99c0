// lumiral-cli and the ready-made cards: the list, and a model's name where a card file is taken.
#include "tests/support/testutil.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Saida {
    int codigo = -1;
    QString saida;
    QString erros;
};

class CliModelos : public ::testing::Test {
protected:
    // Takes the real assets but replaces the models folder with four chosen cards, so that the
    // list can be compared word for word whatever other models the assets hold.
    void SetUp() override
    {
        copyAssets(dir / "programa");
        std::filesystem::remove_all(dir / "programa" / "modelos");
        std::filesystem::create_directories(dir / "programa" / "modelos");
        // Two printed cards (.PCD) and two internet cards (.ICD), copied in an order other than
        // the one expected in the list.
        for (const char* nome : {"Natal em família.PCD", "Ano-Novo.PCD", "Noite Santa.ICD", "Criançada.ICD"})
            std::filesystem::copy_file(std::filesystem::path(LUMIRAL_ASSETS) / "modelos" / nome,
                                       dir / "programa" / "modelos" / nome);
        // A file with another extension, which must not appear in the list.
        writeBytes(dir / "programa" / "modelos" / "leia-me.txt", "not a model");
    }

    // pasta is the working folder of the program, against which it resolves relative names; when
    // empty, the program keeps that of the test process.
    Saida roda(const QStringList& args, const std::filesystem::path& pasta = {})
    {
        QProcess p;
        p.setProgram(QStringLiteral(LUMIRAL_BUILD_DIR "/lumiral-cli"));
        p.setArguments(QStringList{QStringLiteral("--folder"), QString::fromStdString((dir / "programa").string())} + args);
        if (!pasta.empty())
            p.setWorkingDirectory(QString::fromStdString(pasta.string()));
        p.start();
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString em(const char* nome) const { return QString::fromStdString((dir / nome).string()); }

    TempDir dir;
};

TEST_F(CliModelos, ListsPrintedThenInternetModelsOneALineInTheProgramsOrder)
{
    const Saida s = roda({QStringLiteral("models")});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    // Printed cards come first and each kind is in alphabetical order: "Natal em família" was
    // copied before "Ano-Novo" but is listed after it.
    EXPECT_EQ(s.saida, QString::fromUtf8("printed Ano-Novo\nprinted Natal em família\ninternet Criançada\ninternet Noite Santa\n"));
    EXPECT_EQ(roda({QStringLiteral("models"), QStringLiteral("extra")}).codigo, 2);

    // A missing models folder is no error: the list is empty and the exit code still 0.
    std::filesystem::remove_all(dir / "programa" / "modelos");
    const Saida vazia = roda({QStringLiteral("models")});
    EXPECT_EQ(vazia.codigo, 0);
    EXPECT_EQ(vazia.saida, QString());
}

TEST_F(CliModelos, PrintPdfPreviewAndHtmlTakeAModelsName)
{
    const Saida pdf = roda({QStringLiteral("print-pdf"), QString::fromUtf8("Natal em família"), em("modelo.pdf")});
    EXPECT_EQ(pdf.codigo, 0) << pdf.erros.toStdString();
    // file_size throws when the file is missing; the lower bound only rules out an almost empty
    // PDF.
    EXPECT_GT(std::filesystem::file_size(dir / "modelo.pdf"), 1000u);

    const Saida png = roda({QStringLiteral("preview"), QStringLiteral("Ano-Novo"), QStringLiteral("0"), em("capa.png")});
    EXPECT_EQ(png.codigo, 0) << png.erros.toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir / "capa.png"));

    const Saida htm = roda({QStringLiteral("html"), QStringLiteral("Noite Santa"), em("cartao.htm")});
    EXPECT_EQ(htm.codigo, 0) << htm.erros.toStdString();
    // \xF3 is "ó" as one Latin-1 byte. In UTF-8 it would be two bytes, and this search would not
    // find it.
    EXPECT_NE(readBytes(dir / "cartao.htm").find("Gl\xF3ria a Deus nas alturas"), std::string::npos);

    // A model of the other kind is not taken; an unknown name fails as a missing file does.
    const Saida outro = roda({QStringLiteral("html"), QStringLiteral("Ano-Novo"), em("x.htm")});
    EXPECT_EQ(outro.codigo, 1);
    EXPECT_TRUE(outro.erros.contains(QStringLiteral("Cannot open file"))) << outro.erros.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir / "x.htm"));
}

TEST_F(CliModelos, AnExistingPathWinsOverAModelOfTheSameName)
{
    // A card of the user's named like the model, in the working folder: that file is printed.
    writeBytes(dir / "Ano-Novo", "not a card at all");
    // The working folder is what makes the bare name a path to the file just written. The error
    // about its content shows that this file was read and not the model.
    const Saida s = roda({QStringLiteral("print-pdf"), QStringLiteral("Ano-Novo"), em("a.pdf")}, dir.path());
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erros.contains(QStringLiteral("is not a printed card"))) << s.erros.toStdString();
    std::filesystem::remove(dir / "Ano-Novo");
    // The same command with the file gone falls back to the model and prints it.
    EXPECT_EQ(roda({QStringLiteral("print-pdf"), QStringLiteral("Ano-Novo"), em("a.pdf")}, dir.path()).codigo, 0);
}

} // namespace
