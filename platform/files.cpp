/*
 * Compares file names without regard to case, where the file system itself may not. Both the mask
 * match and the path lookup compare names through the same Unicode case folding, so they agree on
 * what counts as equal. Listing a folder filters its entries through the mask match, then sorts
 * them by folded name.
 */
#include "platform/files.h"

#include "platform/errors.h"

#include <QString>
#include <algorithm>
#include <system_error>

namespace {

QString folded(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toCaseFolded();
}

// Matches name from n against mask from m, recursing only after a star. Both strings must already
// be folded, since characters are compared exactly.
bool wildcard(const QString& name, qsizetype n, const QString& mask, qsizetype m)
{
    while (m < mask.size()) {
        if (mask[m] == u'*') {
            while (m < mask.size() && mask[m] == u'*')
                ++m;
            if (m == mask.size())
                return true;
            // The star takes k - n characters: for "*.wmf" on "a.b.wmf", k = 0, 1 and 2 fail and k
            // = 3 matches.
            for (qsizetype k = n; k <= name.size(); ++k) {
                if (wildcard(name, k, mask, m))
                    return true;
            }
            return false;
        }
        if (n == name.size())
            return false;
        if (mask[m] != u'?' && mask[m] != name[n])
            return false;
        ++n;
        ++m;
    }
    return n == name.size();
}

} // namespace

bool matchesMask(std::string_view name, std::string_view mask)
{
    return wildcard(folded(name), 0, folded(mask), 0);
}

std::filesystem::path resolveRelative(const std::filesystem::path& base, std::string_view relative)
{
    std::filesystem::path result = base;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t stop = relative.find_first_of("\\/", start);
        if (stop == std::string_view::npos)
            stop = relative.size();
        const std::string_view component = relative.substr(start, stop - start);
        start = stop + 1;
        // Skipping empty components keeps a leading or doubled separator from changing the path;
        // an empty relative name returns base.
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            result = result.parent_path();
            continue;
        }
        std::filesystem::path next = result / std::string(component);
        std::error_code ec;
        if (!std::filesystem::exists(next, ec)) {
            const QString wanted = folded(component);
            // If the folder cannot be opened, the loop runs zero times and next keeps the spelling
            // asked for.
            for (const auto& entry : std::filesystem::directory_iterator(result, ec)) {
                const std::string name = entry.path().filename().string();
                if (folded(name) == wanted) {
                    next = entry.path();
                    break;
                }
            }
        }
        result = next;
    }
    return result;
}

std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view mask)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        throw Error(formatMessage("Cannot open folder %s", std::filesystem::absolute(folder).string()));
    std::vector<std::string> names;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code typeError;
        // An entry whose type cannot be read is skipped instead of ending the listing.
        if (!entry.is_regular_file(typeError))
            continue;
        if (matchesMask(name, mask))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = folded(a).compare(folded(b));
        // Names equal but for case fall back to byte order, so "A.wmf" precedes "a.wmf" whatever
        // order the folder gives.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}
