/*
 * Builds the screen's list of font names and chooses the font of the windows. The database's
 * families pass through plainFontFamilies first; then resolvedFontFamily tells what the system
 * substitutes for three classic names, and those that land on a compatible face are appended.
 * Duplicates are found by case-folded keys, while the lists keep the spelling first met.
 */
#include "platform/drawing/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSet>

QString resolvedFontFamily(const QString& name)
{
    // QFontInfo describes the font actually matched, whereas the QFont would only repeat the
    // requested name.
    QFont font(name);
    font.setPixelSize(16);
    return QFontInfo(font).family();
}

QStringList plainFontFamilies(const QStringList& families)
{
    // Anchored at the end, so just the last bracketed group goes, with the spaces around it;
    // brackets inside a name stay.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]\\s*$"));
    // Keep these in lower case: they are compared with case-folded names.
    static const QSet<QString> generic = {QStringLiteral("sans serif"), QStringLiteral("serif"),
                                          QStringLiteral("monospace")};
    QStringList names;
    QSet<QString> seen;
    for (const QString& family : families) {
        const QString name = QString(family).remove(foundry).trimmed();
        const QString key = name.toCaseFolded();
        if (name.isEmpty() || generic.contains(key) || seen.contains(key))
            continue;
        seen.insert(key);
        names.append(name);
    }
    return names;
}

QStringList screenFontNames()
{
    QStringList names = plainFontFamilies(QFontDatabase::families());
    QSet<QString> seen;
    for (const QString& name : names)
        seen.insert(name.toCaseFolded());
    // A name the system really has installed is already in 'seen', so it is not listed twice.
    const auto add = [&](const QString& name) {
        const QString key = name.toCaseFolded();
        if (seen.contains(key))
            return;
        seen.insert(key);
        names.append(name);
    };

    struct Alias {
        const char* name;
        const char* compatible[2];
    };
    static const Alias aliases[] = {
        {"Times New Roman", {"Liberation Serif", "Tinos"}},
        {"Arial", {"Liberation Sans", "Arimo"}},
        {"Courier New", {"Liberation Mono", "Cousine"}},
    };
    for (const Alias& alias : aliases) {
        const QString resolved = resolvedFontFamily(QString::fromLatin1(alias.name));
        for (const char* face : alias.compatible) {
            // Where Arial resolves to Liberation Sans, "Arial" is added; where it resolves to
            // DejaVu Sans, it is not.
            if (resolved.compare(QString::fromLatin1(face), Qt::CaseInsensitive) == 0) {
                add(QString::fromLatin1(alias.name));
                break;
            }
        }
    }
    return names;
}

QFont windowFont()
{
    // The layouts were drawn for MS Sans Serif; where it is missing, the Arial-metric face keeps
    // captions inside their controls (a generic sans face such as DejaVu Sans is too wide).
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // Pixels, not points, so the height does not change with the screen's dots per inch.
    font.setPixelSize(11);
    return font;
}
