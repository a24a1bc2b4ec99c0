/*
 * Looks up Hunspell's C functions at run time and wraps one dictionary handle in an object. Each
 * word is put through plainWord() and turned into UTF-8 before it reaches Hunspell, so checking,
 * suggesting and adding agree on apostrophes and hyphens. The function table is shared by all
 * checkers, while the handle belongs to one and is destroyed with it.
 */
#include "platform/spell/spellchecker.h"

#include "platform/base/dynlib.h"
#include "platform/base/errors.h"
#include "platform/spell/words.h"

#include <hunspell/hunspell.h>

struct SpellChecker::Api {
    decltype(&Hunspell_create) create;
    decltype(&Hunspell_destroy) destroy;
    decltype(&Hunspell_spell) spell;
    decltype(&Hunspell_suggest) suggest;
    decltype(&Hunspell_free_list) freeList;
    decltype(&Hunspell_add) add;
};

namespace {

// Hunspell's functions, looked up once; throws Error (not remembered) when the library is missing.
const SpellChecker::Api& loadHunspell()
{
    // The library is declared before the table, so it is open when the pointers are looked up.
    static const DynamicLibrary library("libhunspell-1.7.so.0", "libhunspell-1.7-0");
    static const SpellChecker::Api api{
        library.function<decltype(&Hunspell_create)>("Hunspell_create"),
        library.function<decltype(&Hunspell_destroy)>("Hunspell_destroy"),
        library.function<decltype(&Hunspell_spell)>("Hunspell_spell"),
        library.function<decltype(&Hunspell_suggest)>("Hunspell_suggest"),
        library.function<decltype(&Hunspell_free_list)>("Hunspell_free_list"),
        library.function<decltype(&Hunspell_add)>("Hunspell_add"),
    };
    return api;
}

Hunhandle* asHandle(void* h)
{
    return static_cast<Hunhandle*>(h);
}

// The dictionaries Debian ships are in UTF-8 ("SET UTF-8"); a word goes in as such.
QByteArray encoded(const QString& word)
{
    return plainWord(word).toUtf8();
}

} // namespace

SpellChecker::SpellChecker(const std::filesystem::path& affix, const std::filesystem::path& words)
    : api(loadHunspell()), handle(nullptr)
{
    // With an error code the test reports false instead of throwing, so a missing file ends in the
    // Error below, which names that file.
    std::error_code ec;
    for (const auto& file : {affix, words})
        if (!std::filesystem::is_regular_file(file, ec))
            throw Error("Cannot open file " + file.string());
    handle = api.create(affix.c_str(), words.c_str());
    if (!handle)
        throw Error("Cannot open file " + words.string());
}

SpellChecker::~SpellChecker()
{
    api.destroy(asHandle(handle));
}

bool SpellChecker::knows(const QString& word) const
{
    return api.spell(asHandle(handle), encoded(word).constData()) != 0;
}

QStringList SpellChecker::suggestions(const QString& word, int most) const
{
    // The strings are copied into the result before the list is freed. The free takes n, not the
    // number copied: with n = 5 and most = 3, three are copied and five released.
    char** list = nullptr;
    const int n = api.suggest(asHandle(handle), &list, encoded(word).constData());
    QStringList result;
    for (int i = 0; i < n && result.size() < most; ++i)
        result << QString::fromUtf8(list[i]);
    if (list)
        api.freeList(asHandle(handle), &list, n);
    return result;
}

void SpellChecker::add(const QString& word)
{
    api.add(asHandle(handle), encoded(word).constData());
}
