/*
 * Tells a card file in the first argument from anything else, by its extension and then by a look
 * at the disk; the list without the card rests on that same test.
 */
#include "app/linhacomando.h"

#include <QString>
#include <system_error>

TipoCartao TipoDoCartao(const std::filesystem::path& arquivo)
{
    const QString extensao = QString::fromStdString(arquivo.extension().string());
    if (extensao.compare(QStringLiteral(".pcd"), Qt::CaseInsensitive) == 0)
        return TipoCartao::Impresso;
    if (extensao.compare(QStringLiteral(".icd"), Qt::CaseInsensitive) == 0)
        return TipoCartao::Internet;
    return TipoCartao::Nenhum;
}

std::optional<std::filesystem::path> CartaoDaLinhaDeComando(const QStringList& argumentos)
{
    // The size is tested first, because at(1) needs a second entry and the list may hold the
    // program's name alone.
    if (argumentos.size() < 2 || argumentos.at(1).isEmpty())
        return std::nullopt;
    const std::filesystem::path arquivo(argumentos.at(1).toStdString());
    if (TipoDoCartao(arquivo) == TipoCartao::Nenhum)
        return std::nullopt;
    // With an error code, a path that cannot be examined counts as no card instead of throwing.
    std::error_code erro;
    if (!std::filesystem::is_regular_file(arquivo, erro))
        return std::nullopt;
    std::filesystem::path absoluto = std::filesystem::absolute(arquivo, erro);
    if (erro)
        return std::nullopt;
    return absoluto;
}

QStringList ArgumentosSemCartao(const QStringList& argumentos)
{
    QStringList resto = argumentos;
    if (CartaoDaLinhaDeComando(argumentos))
        resto.removeAt(1);
    return resto;
}
