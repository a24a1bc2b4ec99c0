#include "platform/drawing/pdffinish.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace {

struct Entry {
    qsizetype at;      // where the 20-byte line of an object in use starts in the table
    qsizetype offset;  // where the object starts
};

// Bytes inserted before the byte at 'at' of the old file.
struct Edit {
    qsizetype at;
    QByteArray inserted;
};

bool isDelimiter(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '[' || c == ']' || c == '<' ||
           c == '>' || c == '(' || c == ')' || c == '%';
}

// Reads a non-negative number at 'at' (skipping blanks first); -1 when there is none.
qsizetype number(const QByteArray& d, qsizetype& at)
{
    while (at < d.size() && std::isspace(static_cast<unsigned char>(d[at])))
        ++at;
    qsizetype value = -1;
    while (at < d.size() && std::isdigit(static_cast<unsigned char>(d[at])) && value < (qsizetype(1) << 40))
        value = (value < 0 ? 0 : value * 10) + (d[at++] - '0');
    return value;
}

// The name that follows 'key' (a name itself, "/FontName") in a dictionary's text, and where it
// starts (after its slash); an empty name when the key is not there or holds no name.
std::pair<std::string_view, qsizetype> nameAfter(std::string_view dict, qsizetype dictAt, std::string_view key)
{
    std::size_t k = dict.find(key);
    while (k != std::string_view::npos && k + key.size() < dict.size() && !isDelimiter(dict[k + key.size()]))
        k = dict.find(key, k + 1);
    if (k == std::string_view::npos)
        return {{}, -1};
    std::size_t i = k + key.size();
    while (i < dict.size() && std::isspace(static_cast<unsigned char>(dict[i])))
        ++i;
    if (i >= dict.size() || dict[i] != '/')
        return {{}, -1};
    const std::size_t start = ++i;
    while (i < dict.size() && !isDelimiter(dict[i]))
        ++i;
    return {dict.substr(start, i - start), dictAt + static_cast<qsizetype>(start)};
}

// The object number of the first reference ("N 0 R") after 'key'; -1 when there is none.
qsizetype referenceAfter(std::string_view dict, std::string_view key)
{
    const std::size_t k = dict.find(key);
    if (k == std::string_view::npos)
        return -1;
    QByteArray rest(dict.data() + k + key.size(), static_cast<qsizetype>(dict.size() - k - key.size()));
    qsizetype at = 0;
    while (at < rest.size() && (rest[at] == '[' || std::isspace(static_cast<unsigned char>(rest[at]))))
        ++at;
    const qsizetype object = number(rest, at);
    const qsizetype generation = number(rest, at);
    while (at < rest.size() && std::isspace(static_cast<unsigned char>(rest[at])))
        ++at;
    return object >= 0 && generation >= 0 && at < rest.size() && rest[at] == 'R' ? object : -1;
}

bool isSubsetName(std::string_view name)
{
    return name.size() > 7 && name[6] == '+' &&
           std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

std::optional<QByteArray> finishPdf(const QByteArray& d)
{
    // The cross-reference table that 'startxref' points to: "xref", then sections of
    // "first count" and count lines of 20 bytes, then "trailer".
    const qsizetype startxref = d.lastIndexOf("startxref");
    if (startxref < 0)
        return std::nullopt;
    qsizetype at = startxref + 9;
    const qsizetype xrefOffset = number(d, at);
    if (xrefOffset < 0 || xrefOffset >= d.size() || d.mid(xrefOffset, 4) != "xref")
        return std::nullopt;
    const qsizetype startxrefValue = at - 1;   // the last digit of the table's offset
    std::map<qsizetype, Entry> objects;
    at = xrefOffset + 4;
    for (;;) {
        while (at < d.size() && std::isspace(static_cast<unsigned char>(d[at])))
            ++at;
        if (d.mid(at, 7) == "trailer")
            break;
        const qsizetype first = number(d, at);
        const qsizetype count = number(d, at);
        if (first < 0 || count < 0)
            return std::nullopt;
        while (at < d.size() && d[at] != '\n' && d[at] != '\r')
            ++at;
        while (at < d.size() && (d[at] == '\n' || d[at] == '\r'))
            ++at;
        for (qsizetype i = 0; i < count; ++i, at += 20) {
            if (at + 20 > d.size() || d[at + 10] != ' ' || d[at + 16] != ' ')
                return std::nullopt;
            qsizetype digits = at;
            const qsizetype offset = number(d, digits);
            if (digits != at + 10)
                return std::nullopt;
            if (d[at + 17] == 'n')
                objects[first + i] = Entry{at, offset};
            else if (d[at + 17] != 'f')
                return std::nullopt;
        }
    }

    // Each object's dictionary, up to its stream or its end; it must start where the table says.
    std::map<qsizetype, std::pair<qsizetype, std::string_view>> dicts;
    for (const auto& [object, entry] : objects) {
        qsizetype p = entry.offset;
        if (p >= d.size() || number(d, p) != object || number(d, p) < 0)
            return std::nullopt;
        while (p < d.size() && std::isspace(static_cast<unsigned char>(d[p])))
            ++p;
        if (d.mid(p, 3) != "obj")
            return std::nullopt;
        const qsizetype body = p + 3;
        qsizetype end = d.indexOf("endobj", body);
        const qsizetype stream = d.indexOf("stream", body);
        if (end < 0)
            return std::nullopt;
        if (stream >= 0 && stream < end)
            end = stream;
        dicts[object] = {body, std::string_view(d.constData() + body, static_cast<std::size_t>(end - body))};
    }

    const auto dictOf = [&](qsizetype object) -> std::string_view {
        const auto found = dicts.find(object);
        return found == dicts.end() ? std::string_view() : found->second.second;
    };
    // The tagged name of a font's subset, as its descriptor gives it.
    const auto subsetName = [&](std::string_view font) -> std::string_view {
        const std::string_view descriptor = dictOf(referenceAfter(font, "/FontDescriptor"));
        if (descriptor.find("/Type /FontDescriptor") == std::string_view::npos)
            return {};
        const std::string_view name = nameAfter(descriptor, 0, "/FontName").first;
        return isSubsetName(name) ? name : std::string_view();
    };

    std::vector<Edit> edits;
    for (const auto& [object, place] : dicts) {
        const auto& [dictAt, dict] = place;
        if (dict.find("/Type /Font") != std::string_view::npos &&
            dict.find("/Type /FontDescriptor") == std::string_view::npos) {
            std::string_view tagged = subsetName(dict);
            if (tagged.empty() && dict.find("/Subtype /Type0") != std::string_view::npos)
                tagged = subsetName(dictOf(referenceAfter(dict, "/DescendantFonts")));
            const auto [base, baseAt] = nameAfter(dict, dictAt, "/BaseFont");
            if (!tagged.empty() && !base.empty() && !isSubsetName(base) && tagged.substr(7) == base)
                edits.push_back({baseAt, QByteArray(tagged.data(), 7)});
        } else if (dict.find("/Subtype /Image") != std::string_view::npos &&
                   dict.find("/Interpolate") == std::string_view::npos) {
            const qsizetype after = dictAt + static_cast<qsizetype>(dict.find("/Subtype /Image")) + 15;
            edits.push_back({after, QByteArrayLiteral("\n/Interpolate true")});
        }
    }
    if (edits.empty())
        return std::nullopt;
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });

    // How far a byte of the old file moves in the new one.
    const auto shifted = [&](qsizetype offset) {
        qsizetype by = 0;
        for (const Edit& e : edits) {
            if (e.at >= offset)
                break;
            by += e.inserted.size();
        }
        return offset + by;
    };

    QByteArray out;
    out.reserve(d.size() + static_cast<qsizetype>(edits.size()) * 24);
    qsizetype from = 0;
    for (const Edit& e : edits) {
        out += d.mid(from, e.at - from);
        out += e.inserted;
        from = e.at;
    }
    // Up to the table, the table itself with the new offsets, up to the table's own offset.
    out += d.mid(from, xrefOffset - from);
    QByteArray table = d.mid(xrefOffset, startxref - xrefOffset);
    for (const auto& [object, entry] : objects) {
        char digits[11];
        std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(shifted(entry.offset)));
        table.replace(entry.at - xrefOffset, 10, digits, 10);
    }
    out += table;
    qsizetype digitsStart = startxrefValue;
    while (digitsStart > startxref && std::isdigit(static_cast<unsigned char>(d[digitsStart - 1])))
        --digitsStart;
    out += d.mid(startxref, digitsStart - startxref);
    out += QByteArray::number(shifted(xrefOffset));
    out += d.mid(startxrefValue + 1);
    return out;
}
