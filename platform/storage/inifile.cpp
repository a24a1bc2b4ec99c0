#include "platform/storage/inifile.h"

#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>

namespace {

// [SECTION] Names and blanks

unsigned char foldByte(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)   // À..Þ without ×
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A; // Š
    case 0x8C: return 0x9C; // Œ
    case 0x8E: return 0x9E; // Ž
    case 0x9F: return 0xFF; // Ÿ
    default: return c;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// [SECTION] The file as lines

struct Line {
    enum Kind { Other, Section, Key };
    std::string_view raw;     // as in the file, without its line break
    Kind kind = Other;
    std::string_view name;    // section or key name, trimmed, Windows-1252
    std::string_view value;   // key value, trimmed, Windows-1252
};

// The lines of a file. Lines are views into storage that the document owns and never moves: the
// file's bytes are kept whole and new lines are added beside them, so reading a large file costs
// one pass and no allocation per line.
struct DocumentData {
    // The file began with a UTF-8 byte-order mark: its lines are UTF-8 and stay so when written
    // back; names and values are seen in Windows-1252, converted as typed text is.
    bool utf8 = false;
    std::vector<Line> lines;

    DocumentData() = default;
    DocumentData(DocumentData&&) = default;
    DocumentData& operator=(DocumentData&&) = default;
    DocumentData(const DocumentData&) = delete;
    DocumentData& operator=(const DocumentData&) = delete;

    std::string_view keep(std::string bytes) { return m_storage.emplace_back(std::move(bytes)); }

    // A line as the file holds it: names and value parsed from its Windows-1252 text.
    Line fromFile(std::string_view raw)
    {
        if (!utf8)
            return parse(raw, raw);
        return parse(raw, keep(toCp1252(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())))));
    }

    // A line that the program writes, given in Windows-1252.
    Line fromText(std::string text)
    {
        const std::string_view kept = keep(std::move(text));
        if (!utf8)
            return parse(kept, kept);
        const QByteArray bytes = fromCp1252(kept).toUtf8();
        return parse(keep(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))), kept);
    }

    // Index of the header of the first section with this name, or -1.
    long findSection(std::string_view section, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section && sameIniName(lines[i].name, section))
                return static_cast<long>(i);
        }
        return -1;
    }

    // One past the last line of the section whose header is at 'header'.
    std::size_t sectionEnd(std::size_t header) const
    {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Section)
            ++i;
        return i;
    }

    const Line* findKey(std::string_view section, std::string_view key) const
    {
        const long header = findSection(section);
        if (header < 0)
            return nullptr;
        const std::size_t end = sectionEnd(static_cast<std::size_t>(header));
        for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
            if (lines[i].kind == Line::Key && sameIniName(lines[i].name, key))
                return &lines[i];
        }
        return nullptr;
    }

private:
    static Line parse(std::string_view raw, std::string_view text)
    {
        Line line;
        line.raw = raw;
        text = trim(text);
        if (text.empty() || text.front() == ';')
            return line;
        if (text.front() == '[') {
            const auto close = text.rfind(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Section;
                line.name = trim(text.substr(1, close - 1));
            }
            return line;
        }
        const auto eq = text.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Line::Key;
            line.name = trim(text.substr(0, eq));
            line.value = trim(text.substr(eq + 1));
        }
        return line;
    }

    std::deque<std::string> m_storage;   // a deque never moves what it holds
};

// The file as it is now. A missing file is an empty document; something that is not a regular
// file, or a file that cannot be read, throws Error("Cannot open file …").
void load(const std::filesystem::path& fileName, DocumentData& doc)
{
    std::optional<std::string> contents = readFileIfExists(fileName);
    if (!contents)
        return;
    std::string_view rest = doc.keep(std::move(*contents));
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.utf8 = true;
        rest.remove_prefix(3);
    }
    doc.lines.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1);
    // Lines end at LF, CR LF or a lone CR.
    while (!rest.empty()) {
        const auto brk = rest.find_first_of("\r\n");
        if (brk == std::string_view::npos) {
            doc.lines.push_back(doc.fromFile(rest));
            break;
        }
        doc.lines.push_back(doc.fromFile(rest.substr(0, brk)));
        std::size_t skip = 1;
        if (rest[brk] == '\r' && brk + 1 < rest.size() && rest[brk + 1] == '\n')
            skip = 2;
        rest.remove_prefix(brk + skip);
    }
}

// The file as a write starts from it: what cannot be read cannot be written either, and says so
// as a write does.
void loadForWriting(const std::filesystem::path& fileName, DocumentData& doc)
{
    try {
        load(fileName, doc);
    } catch (const Error&) {
        throw Error(formatMessage("Unable to write to %s", std::filesystem::absolute(fileName).string()));
    }
}

// Writes the whole document beside the file and renames it over the file.
void save(const std::filesystem::path& fileName, const DocumentData& doc)
{
    std::size_t size = doc.utf8 ? 3 : 0;
    for (const Line& line : doc.lines)
        size += line.raw.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    if (doc.utf8)
        bytes += "\xEF\xBB\xBF";
    for (const Line& line : doc.lines) {
        bytes += line.raw;
        bytes += "\r\n";
    }
    writeFileAtomically(fileName, bytes);
}

std::string cutValue(std::string_view value)
{
    // Values come back as the Windows functions give them: a C string of at most 2047 bytes.
    const auto nul = value.find('\0');
    if (nul != std::string_view::npos)
        value = value.substr(0, nul);
    return std::string(value.substr(0, IniFile::kMaxValueLength));
}

} // namespace

bool sameIniName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldByte(static_cast<unsigned char>(a[i])) != foldByte(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool parseIniInteger(std::string_view text, int& value)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    unsigned long long magnitude = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    long long result;
    if (base == 16) {
        // Hexadecimal spells the 32 bits: 0xFFFFFFFF is -1.
        result = static_cast<int>(static_cast<unsigned int>(magnitude));
        if (negative)
            result = -result;
    } else {
        result = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    }
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    value = static_cast<int>(result);
    return true;
}

struct IniFile::Document : DocumentData {
    bool changed = false;
};

IniFile::IniFile(std::filesystem::path fileName) : m_fileName(std::move(fileName)) {}

// Applies a change to the batch's document, or to the file at once. 'change' returns whether it
// changed anything: nothing changed, nothing written.
template <class Change>
void IniFile::modify(Change&& change)
{
    if (m_batch) {
        if (change(static_cast<DocumentData&>(*m_batch)))
            m_batch->changed = true;
        return;
    }
    if (m_snapshot) {
        // The snapshot is the file as it is: change it and write it, without reading again.
        if (change(static_cast<DocumentData&>(*m_snapshot))) {
            try {
                save(m_fileName, *m_snapshot);
            } catch (...) {
                m_snapshot.reset();   // no longer the file: later reads go to the disk
                throw;
            }
        }
        return;
    }
    DocumentData doc;
    loadForWriting(m_fileName, doc);
    if (change(doc))
        save(m_fileName, doc);
}

template <class Read>
auto IniFile::inspect(Read&& read) const
{
    if (m_batch)
        return read(static_cast<const DocumentData&>(*m_batch));
    if (m_snapshot)
        return read(static_cast<const DocumentData&>(*m_snapshot));
    DocumentData doc;
    load(m_fileName, doc);
    return read(static_cast<const DocumentData&>(doc));
}

IniFile::Batch::Batch(IniFile& file) : m_file(file)
{
    if (!m_file.m_batch) {
        auto doc = std::make_shared<Document>();
        loadForWriting(m_file.m_fileName, *doc);
        m_file.m_batch = std::move(doc);
        m_dirty = true;
    }
}

IniFile::Batch::~Batch()
{
    if (m_dirty)
        m_file.m_batch.reset();
}

void IniFile::Batch::commit()
{
    if (!m_dirty)
        return;
    std::shared_ptr<Document> doc = std::move(m_file.m_batch);
    m_dirty = false;
    if (doc->changed) {
        save(m_file.m_fileName, *doc);
        if (m_file.m_snapshot)
            m_file.m_snapshot = std::move(doc);
    }
}

IniFile::Snapshot::Snapshot(const IniFile& file) : m_file(file)
{
    if (!m_file.m_snapshot) {
        auto doc = std::make_shared<Document>();
        load(m_file.m_fileName, *doc);
        m_file.m_snapshot = std::move(doc);
        m_owner = true;
    }
}

IniFile::Snapshot::~Snapshot()
{
    if (m_owner)
        m_file.m_snapshot.reset();
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return inspect([&](const DocumentData& doc) {
        if (const Line* line = doc.findKey(section, key))
            return cutValue(line->value);
        return std::string(defaultValue);
    });
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    return inspect([&](const DocumentData& doc) {
        const Line* line = doc.findKey(section, key);
        int value = 0;
        if (line && parseIniInteger(cutValue(line->value), value))
            return value;
        return defaultValue;
    });
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(std::string_view section) const
{
    return inspect([&](const DocumentData& doc) { return doc.findSection(section) >= 0; });
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    return inspect([&](const DocumentData& doc) { return doc.findKey(section, key) != nullptr; });
}

std::vector<std::string> IniFile::readSections() const
{
    return inspect([&](const DocumentData& doc) {
        std::vector<std::string> names;
        for (const Line& line : doc.lines) {
            if (line.kind != Line::Section)
                continue;
            bool seen = false;
            for (const std::string& name : names)
                seen = seen || sameIniName(name, line.name);
            if (!seen)
                names.emplace_back(line.name);
        }
        return names;
    });
}

std::vector<IniFile::Pair> IniFile::readSectionValues(std::string_view section) const
{
    return inspect([&](const DocumentData& doc) {
        std::vector<Pair> pairs;
        const long header = doc.findSection(section);
        if (header < 0)
            return pairs;
        const std::size_t end = doc.sectionEnd(static_cast<std::size_t>(header));
        for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
            if (doc.lines[i].kind == Line::Key)
                pairs.emplace_back(std::string(doc.lines[i].name), cutValue(doc.lines[i].value));
        }
        return pairs;
    });
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    // A line break would end the line early: the rest of the value would stand on a line of its
    // own, read back as another key or section, or lost.
    const auto breaksLine = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
    if (breaksLine(section) || breaksLine(key) || breaksLine(value))
        throw Error(formatMessage("Unable to write to %s: a section, key or value holds a line break",
                                  std::filesystem::absolute(m_fileName).string()));
    modify([&](DocumentData& doc) {
        const long header = doc.findSection(section);
        if (header < 0) {
            doc.lines.push_back(doc.fromText("[" + std::string(section) + "]"));
            doc.lines.push_back(doc.fromText(std::string(key) + "=" + std::string(value)));
            return true;
        }
        const std::size_t end = doc.sectionEnd(static_cast<std::size_t>(header));
        std::size_t lastContent = static_cast<std::size_t>(header);
        for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
            Line& line = doc.lines[i];
            if (line.kind == Line::Key && sameIniName(line.name, key)) {
                // Replaced in place; the key keeps the spelling it had in the file.
                line = doc.fromText(std::string(line.name) + "=" + std::string(value));
                return true;
            }
            if (!trim(line.raw).empty())
                lastContent = i;
        }
        doc.lines.insert(doc.lines.begin() + static_cast<long>(lastContent) + 1,
                         doc.fromText(std::string(key) + "=" + std::string(value)));
        return true;
    });
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

void IniFile::eraseSection(std::string_view section)
{
    modify([&](DocumentData& doc) {
        bool changed = false;
        for (long header = doc.findSection(section); header >= 0; header = doc.findSection(section)) {
            const std::size_t end = doc.sectionEnd(static_cast<std::size_t>(header));
            doc.lines.erase(doc.lines.begin() + header, doc.lines.begin() + static_cast<long>(end));
            changed = true;
        }
        return changed;
    });
}

void IniFile::deleteKey(std::string_view section, std::string_view key)
{
    modify([&](DocumentData& doc) {
        const long header = doc.findSection(section);
        if (header < 0)
            return false;
        const std::size_t end = doc.sectionEnd(static_cast<std::size_t>(header));
        for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
            if (doc.lines[i].kind == Line::Key && sameIniName(doc.lines[i].name, key)) {
                doc.lines.erase(doc.lines.begin() + static_cast<long>(i));
                return true;
            }
        }
        return false;
    });
}
