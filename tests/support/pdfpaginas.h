#pragma once
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <vector>

// The pages of a PDF file as images, rendered by poppler's pdftoppm (an independent reader) at
// 'dpi', without antialiasing so that a hairline stays one dark pixel. Empty when the file cannot
// be read.
inline std::vector<QImage> paginasPdf(const std::filesystem::path& pdf, int dpi)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"),
                                         QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
                                         QStringLiteral("-png"), QString::fromStdString(pdf.string()),
                                         dir.filePath(QStringLiteral("p"))});
    p.waitForFinished(60000);
    std::vector<QImage> paginas;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return paginas;
    QStringList nomes = QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name);
    for (const QString& nome : nomes)
        paginas.push_back(QImage(dir.filePath(nome)).convertToFormat(QImage::Format_RGB32));
    return paginas;
}

// The darkest grey level (0 black … 255 white) in a square of 2r + 1 pixels around (x, y).
inline int maisEscuro(const QImage& img, int x, int y, int r = 1)
{
    int minimo = 255;
    for (int j = y - r; j <= y + r; ++j)
        for (int i = x - r; i <= x + r; ++i)
            if (img.valid(i, j))
                minimo = std::min(minimo, qGray(img.pixel(i, j)));
    return minimo;
}
