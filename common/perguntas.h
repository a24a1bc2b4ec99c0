#pragma once
#include <QString>

#include <functional>

class HistoricoCartao;
class IniFile;
class QWidget;

// The questions the editors ask before a card could be lost, and the mark in a working file that
// tells the next start of the program that the card there was never saved.

// "O arquivo … já existe. Deseja substituí-lo?" (Sim / Não, "Não" at Enter and Escape) when the
// chosen file exists; true when it may be written (a new file, or "Sim").
bool PodeSubstituir(QWidget* pai, const QString& arquivo, const QString& titulo);

// Before the card in the editor gives way to another (leaving, a new card, opening a card, a
// model): when it changed since it was started, opened or saved, "Gravar as alterações do
// cartão?" with Gravar / Não gravar / Cancelar. "Gravar" runs 'grava', which says whether the card
// was saved (its dialog may be cancelled). True when the editor may go on.
bool PodeDeixarCartao(QWidget* pai, HistoricoCartao& historico, const std::function<bool()>& grava);

// "Recuperar o cartão que não foi gravado?" (Recuperar / Descartar); true for "Recuperar", which is
// also what Enter and Escape answer: nothing is lost without the user's word.
bool PerguntaRecuperar(QWidget* pai);

// The working file's mark: the card it holds was changed and not saved.
bool CartaoNaoGravado(const IniFile& trabalho);
void MarcaNaoGravado(IniFile& trabalho, bool naoGravado);
