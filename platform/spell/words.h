#pragma once
#include <QString>
#include <vector>

// A word of a text, as a spelling checker sees it: letters (with their accents), joined by an
// apostrophe or a hyphen that stands between two letters ("d'água", "guarda-chuva"). Digits,
// blanks and every other sign end a word; a word that touches a digit ("2026a") is not one.
struct WordSpan {
    int start;    // in UTF-16 code units of the text
    int length;
    bool operator==(const WordSpan&) const = default;
};

std::vector<WordSpan> wordsOf(const QString& text);

// The word as a dictionary spells it: the typographic apostrophe (’) and the modifier letter
// apostrophe become the plain one.
QString plainWord(QString word);
