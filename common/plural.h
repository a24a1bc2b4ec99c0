#pragma once
#include <QString>

// A count with its word in Portuguese: the singular for one only ("1 contato", "0 contatos",
// "2 contatos").
inline QString Contagem(qsizetype n, const char* singular, const char* plural)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? singular : plural);
}
