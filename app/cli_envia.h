#pragma once
#include "internet/destinatarios.h"

#include <filesystem>
#include <string>
#include <vector>

// lumiral-cli send CARD.ICD [--server HOST[:PORT]]: mails an internet card file as the editor's
// "Enviar o cartão" does. 0 when the card was sent, 1 on any failure, 2 on a usage error.
// With one or more "--to ADDRESS" (an address, or "Name <address>", or any file that is there, read
// as an address book whose contacts with an e-mail each get the card), the card goes to that list
// instead of its own recipient field (EnviaCartaoParaLista); a book in which no contact has an
// e-mail says so and gives 1. "--resend-maybe" mails again those whose mail may have arrived
// ("talvez enviado" in the record), as the same message. Everything echoed from the card, a book
// or a server shows its control characters escaped ("\x0a").
int ComandoEnvia(const std::vector<std::string>& args);

// The card file 'arquivo' to each of 'destinatarios', each with a mail of their own, as
// EnviaParaDestinatarios does, with the record "CARD.ICD.enviados" beside the card. One line on
// stdout per recipient, in the list's order: the address, ": " and its outcome ("Cartão enviado.",
// that it already had the card, "talvez enviado: " and why, or the message of the step that
// failed); the technical reason of a failure on stderr. 0 when every recipient has the card (now
// or before), 1 otherwise (a mail of unknown fate included), 2 for an empty list. The address
// book's contacts come in here too, read into Destinatario.
int EnviaCartaoParaLista(const std::filesystem::path& arquivo, const std::vector<Destinatario>& destinatarios,
                         const std::vector<std::string>& servidorArgumento, bool reenviarTalvez = false);
