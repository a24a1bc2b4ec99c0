/*
 * Cuts a text into word spans in one pass from left to right, and brings typographic apostrophes
 * and hyphens to their plain forms.
 */
#include "platform/spell/words.h"

namespace {

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019' || c == u'\u02bc';
}

bool isHyphen(QChar c)
{
    return c == u'-' || c == u'\u2010';
}

bool isWordLetter(QChar c)
{
    return c.isLetter() || c.isMark();
}

} // namespace

std::vector<WordSpan> wordsOf(const QString& text)
{
    std::vector<WordSpan> words;
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        if (!isWordLetter(text[i]) && !text[i].isDigit()) {
            ++i;
            continue;
        }
        const int start = i;
        bool digits = false;
        while (i < n) {
            const QChar c = text[i];
            if (isWordLetter(c)) {
                ++i;
            } else if (c.isDigit()) {
                digits = true;
                ++i;
            } else if ((isApostrophe(c) || isHyphen(c)) && i + 1 < n && isWordLetter(text[i + 1]) &&
                       isWordLetter(text[i - 1])) {
                // Looking back is in range, because the run's first character is a letter or
                // digit. "a--b" gives {0,1} and {3,1}, since neither hyphen has letters on both
                // sides.
                ++i;
            } else {
                break;
            }
        }
        // A run with a digit is consumed whole, then dropped, so "2026a" doesn't leave "a" behind.
        if (!digits)
            words.push_back({start, i - start});
    }
    return words;
}

QString plainWord(QString word)
{
    word.replace(u'\u2019', u'\'');
    word.replace(u'\u02bc', u'\'');
    word.replace(u'\u2010', u'-');
    return word;
}
