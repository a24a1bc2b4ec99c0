#pragma once
#include <QStringList>
#include <filesystem>
#include <optional>

// What the program's command line names. Its one argument names the SMTP server of the internet
// cards, unless it is a card file: then the program opens that card (a file manager starts the
// program that way).

enum class TipoCartao { Nenhum, Impresso, Internet };

// The kind of card a file name stands for, by its extension alone: ".PCD" a printed card, ".ICD"
// an internet card, in any letter case.
TipoCartao TipoDoCartao(const std::filesystem::path& arquivo);

// The card file that the command line (the program's name first) names: its first argument, when
// that is an existing regular file (or a link to one) whose kind is a card's. The path is made
// absolute against the working folder. Otherwise nothing, and the argument stays the SMTP server.
std::optional<std::filesystem::path> CartaoDaLinhaDeComando(const QStringList& argumentos);

// The command line as the internet-card editor reads it: without the card, when the first argument
// is one, so that a card file is never taken for the SMTP server.
QStringList ArgumentosSemCartao(const QStringList& argumentos);
