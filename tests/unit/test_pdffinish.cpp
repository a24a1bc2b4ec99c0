/*
 * Runs finishPdf on PDFs that Qt itself writes. One test compares the finished file with the
 * original through the command-line programs pdffonts, pdfimages, pdftotext and pdftoppm; the
 * other feeds it inputs that it must hand back unfinished, which shows as an empty optional.
 * pdfDoQt makes the input, grava puts bytes on disk under a name, and roda runs a program on them
 * and returns what it printed. The programs and the Liberation Serif font have to be installed for
 * the first test to pass.
 */
#include "platform/drawing/pdffinish.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A PDF as Qt writes it: a line of text and, unless told otherwise, a small picture enlarged.
QByteArray pdfDoQt(const QString& pasta, bool comTexto = true, bool comFigura = true)
{
    const QString nome = pasta + QStringLiteral("/qt.pdf");
    {
        // The inner block ends the painter and then the writer, which completes the file; read any
        // earlier, it would lack its table and its end.
        QPdfWriter pdf(nome);
        // At 600 dots per inch the coordinates below are 1/600 inch; the test turns them into
        // pixels of a 150 dpi rendering with * 150 / 600.
        pdf.setResolution(600);
        QPainter pintor(&pdf);
        if (comTexto) {
            pintor.setFont(QFont(QStringLiteral("Liberation Serif"), 24));
            pintor.drawText(QPointF(300, 600), QStringLiteral("Feliz Natal"));
        }
        if (comFigura) {
            QImage xadrez(4, 4, QImage::Format_RGB32);
            // A chequerboard of just two colours, red where x + y is even: any shade in between
            // that shows up in a rendering comes from smoothing.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    xadrez.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFFFF0000);
            // Without this hint Qt may store the picture as JPEG, whose losses would blend the two
            // colours.
            pintor.setRenderHint(QPainter::LosslessImageRendering, true);
            // Four pixels over 2000 units: each covers 500 units, or 125 pixels at 150 dpi, so
            // blocks and smooth passages are easy to tell apart.
            pintor.drawImage(QRectF(300, 900, 2000, 2000), xadrez);
        }
        pintor.drawLine(0, 0, 1000, 1000);
    }
    QFile f(nome);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QString grava(const QString& pasta, const QString& nome, const QByteArray& bytes)
{
    const QString caminho = pasta + QLatin1Char('/') + nome;
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return caminho;
}

QString roda(const QString& programa, const QStringList& args, QString* erros = nullptr)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    if (erros)
        *erros = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every object of the cross-reference table starts where the table says, and 'startxref' leads
// to the table: read by our own eyes, since PDF readers rebuild a broken table without a word.
void tabelaCerta(const QByteArray& pdf)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    ASSERT_GE(startxref, 0);
    // Skips the nine letters of the word and takes the next line: "startxref\n1234\n%%EOF" gives
    // 1234.
    const qsizetype tabela = pdf.mid(startxref + 9).trimmed().split('\n').first().trimmed().toLongLong();
    ASSERT_EQ(pdf.mid(tabela, 4), "xref");
    const QList<QByteArray> linhas = pdf.mid(tabela, startxref - tabela).split('\n');
    ASSERT_GE(linhas.size(), 3);
    // The line after "xref" holds the number of the first object and the count of entries, as in
    // "0 23"; the entries start at linhas[2].
    const QList<QByteArray> secao = linhas[1].split(' ');
    const int primeiro = secao[0].toInt();
    const int quantos = secao[1].toInt();
    int vistos = 0;
    for (int i = 0; i < quantos; ++i) {
        const QByteArray& linha = linhas[2 + i];
        // Entries marked "f" are free, like that of object 0, and have no object to look for.
        if (!linha.contains(" n"))
            continue;
        // An entry such as "0000000015 00000 n" begins with the offset, in ten digits.
        const qsizetype onde = linha.left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(onde).startsWith(QByteArray::number(primeiro + i) + " 0 obj"))
            << "object " << primeiro + i << " is not at " << onde;
        ++vistos;
    }
    // Keeps the check from passing on a table where no entry was looked at.
    EXPECT_GT(vistos, 5);
}

} // namespace

TEST(FinishPdf, NamesTheSubsetAndSmoothsThePictureAndKeepsTheRest)
{
    QTemporaryDir pasta;
    const QByteArray doQt = pdfDoQt(pasta.path());
    const std::optional<QByteArray> pronto = finishPdf(doQt);
    ASSERT_TRUE(pronto);
    tabelaCerta(*pronto);
    const QString antes = grava(pasta.path(), QStringLiteral("antes.pdf"), doQt);
    const QString depois = grava(pasta.path(), QStringLiteral("depois.pdf"), *pronto);

    // pdffonts: name type encoding emb sub uni; Qt's own file says "no" to sub.
    const QString fontesAntes = roda(QStringLiteral("pdffonts"), {antes});
    EXPECT_TRUE(fontesAntes.contains(QRegularExpression(QStringLiteral("yes +no +yes")))) << fontesAntes.toStdString();
    QString erros;
    const QString fontes = roda(QStringLiteral("pdffonts"), {depois}, &erros);
    // Six capitals and a plus sign before the font's name mark a subset; the last three columns
    // are emb, sub and uni.
    EXPECT_TRUE(fontes.contains(QRegularExpression(QStringLiteral("\\n[A-Z]{6}\\+LiberationSerif +CID TrueType +Identity-H +yes +yes +yes"))))
        << fontes.toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.toStdString();

    // pdfimages -list: ... enc interp ...: the picture kept its pixels and asks to be smoothed.
    const QStringList imagens = roda(QStringLiteral("pdfimages"), {QStringLiteral("-list"), depois}).split('\n', Qt::SkipEmptyParts);
    // Two lines of heading and one for the only picture.
    ASSERT_EQ(imagens.size(), 3) << imagens.join('\n').toStdString();
    const QStringList campos = imagens[2].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(campos.size(), 10);
    EXPECT_EQ(campos[8], QStringLiteral("image")) << imagens[2].toStdString();
    EXPECT_EQ(campos[9], QStringLiteral("yes")) << imagens[2].toStdString();

    // The page reads and looks the same, apart from the smoothing of the enlarged picture.
    EXPECT_EQ(roda(QStringLiteral("pdftotext"), {depois, QStringLiteral("-")}),
              roda(QStringLiteral("pdftotext"), {antes, QStringLiteral("-")}));
    roda(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), antes,
                                      pasta.path() + QStringLiteral("/antes")});
    roda(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), depois,
                                      pasta.path() + QStringLiteral("/depois")});
    const QImage a(pasta.path() + QStringLiteral("/antes-1.png"));
    const QImage b(pasta.path() + QStringLiteral("/depois-1.png"));
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    // The text, above the picture, is untouched; inside the picture the smoothed copy has
    // colours between red and white that the blocky one has not.
    const QRect texto(0, 0, a.width(), 900 * 150 / 600);
    EXPECT_EQ(a.copy(texto), b.copy(texto));
    // Counts the different colours in rows 250 to 699 and columns 100 to 549. That stays clear of
    // the picture's edges, where blending with the page would add shades of its own.
    const auto tons = [](const QImage& imagem) {
        QSet<QRgb> vistos;
        for (int y = 1000 * 150 / 600; y < 2800 * 150 / 600; ++y)
            for (int x = 400 * 150 / 600; x < 2200 * 150 / 600; ++x)
                vistos.insert(imagem.pixel(x, y));
        return vistos.size();
    };
    EXPECT_LE(tons(a), 4);
    EXPECT_GT(tons(b), 20);

    // Finished once is finished.
    EXPECT_FALSE(finishPdf(*pronto));
}

TEST(FinishPdf, LeavesAloneWhatItDoesNotKnowOrNeedNotChange)
{
    QTemporaryDir pasta;
    const QByteArray doQt = pdfDoQt(pasta.path());
    QByteArray tabelaErrada = doQt;
    const qsizetype startxref = tabelaErrada.lastIndexOf("startxref");
    // The offset's first digit stands ten characters on, after the word and its line break: a
    // table at 23456 would be looked for at 93456.
    tabelaErrada.replace(startxref + 10, 1, "9");
    QByteArray objetoFora = doQt;
    // Neither the table nor the startxref value is adjusted, so they point too early by the length
    // of the comment.
    objetoFora.insert(20, "% a comment that moves every object\n");
    const struct {
        QByteArray pdf;
        const char* porque;
    } casos[] = {
        {pdfDoQt(pasta.path(), false, false), "neither a font nor a picture"},
        {doQt.left(doQt.size() / 2), "cut short: no table"},
        {tabelaErrada, "startxref leads elsewhere"},
        {objetoFora, "an offset that does not lead to its object"},
        {QByteArray(), "nothing at all"},
        {QByteArray("startxref\n99999999999999999999\n%%EOF\n"), "an offset out of reach"},
    };
    for (const auto& c : casos)
        EXPECT_FALSE(finishPdf(c.pdf)) << c.porque;
}
