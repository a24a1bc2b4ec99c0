/*
 * Builds the editor's font and picture lists and turns a chosen entry back into a file path,
 * adding again the extension that EntradasFiguras cut off.
 */
#include "printed/escolhas.h"

#include "common/uteis.h"
#include "printed/paginas.h"

#include <algorithm>

QStringList ListaFontes(const QStringList& nomesInstalados)
{
    QStringList lista;
    for (const QString& nome : nomesInstalados) {
        if (!lista.contains(nome, Qt::CaseInsensitive))
            lista.append(nome);
    }
    std::stable_sort(lista.begin(), lista.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return lista;
}

int IndiceFonte(const QStringList& lista, const QString& fonte)
{
    if (lista.isEmpty())
        return -1;
    const auto indice = lista.indexOf(fonte);
    // A font missing from the list falls back to entry 0: with Arial and Tahoma listed, "tahoma"
    // selects Arial.
    return indice < 0 ? 0 : static_cast<int>(indice);
}

QStringList EntradasFiguras(const std::vector<std::string>& arquivos)
{
    QStringList entradas{QString::fromLatin1(EntradaNenhuma)};
    for (const std::string& arquivo : arquivos) {
        QString nome = QString::fromUtf8(arquivo.data(), static_cast<qsizetype>(arquivo.size()));
        // Four characters are the length of ".wmf"; a name of four or fewer becomes empty.
        nome.chop(4);
        entradas.append(nome);
    }
    return entradas;
}

std::filesystem::path CaminhoDaEntrada(int pagina, const QString& entrada)
{
    return ArquivoPrograma(PastaFiguras(pagina)) / (entrada.toStdString() + ".wmf");
}
