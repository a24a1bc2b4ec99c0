#pragma once
#include <string>
#include <vector>

// lumiral-cli send CARD.ICD [--server HOST[:PORT]]: mails an internet card file as the editor's
// "Enviar o cartão" does. 0 when the card was sent, 1 on any failure, 2 on a usage error.
int ComandoEnvia(const std::vector<std::string>& args);
