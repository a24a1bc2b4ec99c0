#pragma once
#include <QString>
#include <string>

// One person a card goes to, as the address book or the command line gives it: the name that the
// mail shows in its To: field (may be empty) and the e-mail address. Texts are Unicode; the
// sending turns them into the mail's own encoding.
struct Destinatario {
    QString nome;
    QString email;

    bool operator==(const Destinatario&) const = default;
};

// The To: field of the mail to 'd' (UTF-8): "Nome <email>", or the bare address when there is no
// name. In the name, "<", ">" and control characters become blanks, so that
// the field always names exactly this one address; the mail's composer quotes or encodes the rest.
std::string CampoDestinatario(const Destinatario& d);

// Whether the address can go into an envelope: a bare address (local-part@domain) (isAddrSpec), so that no blank,
// quote, control character, "<", ">", "," or ";" can name another address or add a parameter.
// The sender's address is held to the same rule.
bool EnderecoValido(const QString& email);

// How the status window and the summary name 'd': the name, or the address when there is none.
QString NomeParaMostrar(const Destinatario& d);

// "Nome <email>" or a bare address, as typed on a command line, read back into a recipient.
Destinatario DestinatarioDoTexto(const QString& texto);
