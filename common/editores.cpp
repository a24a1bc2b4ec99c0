/*
 * Turns the program's byte strings into text for Qt: UTF-8 for the folder, Windows-1252 for a
 * card's lines.
 */
#include "common/editores.h"

#include "common/uteis.h"
#include "platform/base/cp1252.h"

#include <QStringList>

QString PastaDialogos()
{
    std::string pasta = PastaPrograma();
    while (pasta.size() > 1 && pasta.back() == '/')
        pasta.pop_back();
    return QString::fromUtf8(pasta.data(), static_cast<qsizetype>(pasta.size()));
}

QString TextoDasLinhas(const std::vector<std::string>& linhas)
{
    QStringList pedacos;
    for (const std::string& linha : linhas)
        pedacos += fromCp1252(linha);
    QString texto = pedacos.join(QLatin1Char('\n'));
    // join puts breaks only between lines: {"a", ""} gives "a\n", and this makes it "a\n\n".
    if (!linhas.empty() && linhas.back().empty())
        texto += QLatin1Char('\n');
    return texto;
}
