/*
 * Converts recipients to and from the text "Nome <email>", and gives the address check and the
 * display name.
 */
#include "internet/destinatarios.h"
#include "platform/mail/smtp.h"

namespace {

bool quebraCampo(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>';
}

} // namespace

std::string CampoDestinatario(const Destinatario& d)
{
    QString nome = d.nome;
    for (QChar& c : nome)
        if (quebraCampo(c))
            c = u' ';
    // Runs after the replacement so that the new blanks collapse too: "Ana <x>" ends as "Ana x".
    nome = nome.simplified();
    const QString email = d.email.trimmed();
    if (nome.isEmpty())
        return email.toStdString();
    return (nome + QStringLiteral(" <") + email + u'>').toStdString();
}

bool EnderecoValido(const QString& email) { return isAddrSpec(email.trimmed().toStdString()); }

QString NomeParaMostrar(const Destinatario& d)
{
    const QString nome = d.nome.simplified();
    return nome.isEmpty() ? d.email.trimmed() : nome;
}

Destinatario DestinatarioDoTexto(const QString& texto)
{
    const qsizetype abre = texto.indexOf(u'<');
    const qsizetype fecha = texto.indexOf(u'>', abre + 1);
    if (abre < 0 || fecha < 0)
        return {QString(), texto.trimmed()};
    QString nome = texto.left(abre).trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (nome.size() >= 2 && nome.front() == u'"' && nome.back() == u'"')
        nome = nome.mid(1, nome.size() - 2);
    // For "Ana <a@b>", abre is 4 and fecha 8, so mid(5, 3) gives "a@b".
    return {nome, texto.mid(abre + 1, fecha - abre - 1).trimmed()};
}
