#pragma once
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

// A spelling checker over one Hunspell dictionary (the .aff and .dic pair). Hunspell itself is
// opened the first time a checker is made. Not thread-safe: one thread at a time (a checker may be
// made in one thread and used in another afterwards).
class SpellChecker {
public:
    // The checker of the dictionary 'affix' + 'words'; throws Error when the files or Hunspell are
    // missing. Takes a noticeable time (a third of a second for Brazilian Portuguese).
    SpellChecker(const std::filesystem::path& affix, const std::filesystem::path& words);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // Whether the dictionary knows the word (a word of wordsOf(): letters, inner hyphens and
    // apostrophes; any apostrophe).
    bool knows(const QString& word) const;
    // Up to 'most' spellings the dictionary offers for the word, best first.
    QStringList suggestions(const QString& word, int most) const;
    // From now on the word is known, for this checker only (nothing is written): a capitalised
    // word is known capitalised and in capitals, a word in small letters in every form.
    void add(const QString& word);

    struct Api;   // Hunspell's functions

private:
    const Api& api;
    void* handle;
};
