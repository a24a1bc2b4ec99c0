#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An INI (profile) file with the behaviour of the Windows profile functions.
//
// - Section and key names match regardless of letter case (ASCII and the Windows-1252 letters).
// - Values are Windows-1252 bytes; blanks at both ends of a value are not kept.
// - Reads see the file as it is on disk: nothing is cached between calls, unless a Snapshot is
//   held for several reads that belong together (opening a card reads its file once).
// - Only a regular file is read: a folder, a FIFO or a device at the file's name, or a file that
//   cannot be read, throws Error("Cannot open file <full file name>") when read and
//   Error("Unable to write to <full file name>") when written; a missing file reads as empty.
// - A file that begins with a UTF-8 byte-order mark is read as UTF-8: names and values come out
//   in Windows-1252, converted as typed text is (a character outside it becomes its base letter or
//   "?"). Writes into such a file keep its mark and write their lines in UTF-8; the lines they do
//   not touch keep their bytes.
// - A write through a symbolic link replaces the link's target, not the link.
// - Every write reaches the file at once: the whole file is written anew beside the old one and
//   renamed over it, so a crash never leaves half a file. A write that fails throws
//   Error("Unable to write to <full file name>"); what earlier writes put there stays.
// - A new section is appended at the end of the file, a new key at the end of its section, an
//   existing key is replaced where it stands. Lines are written with CR LF. Other sections, keys,
//   comments and lines are left as they are.
// - A section name, key or value that holds CR or LF is not written, as it would split its line:
//   the write throws Error("Unable to write to <full file name>: …") and the file stays as it was.
// - Creating an IniFile does not touch the file; the first write creates it.
class IniFile {
public:
    using Pair = std::pair<std::string, std::string>;
    class Batch;
    class Snapshot;

    explicit IniFile(std::filesystem::path fileName);

    const std::filesystem::path& fileName() const { return m_fileName; }

    // A missing key gives the default; a key present with an empty value gives "".
    // Values are cut at 2047 bytes.
    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Decimal with an optional sign, or hexadecimal after "0x" or "$"; anything else, a missing key
    // or a number outside 32 bits gives the default.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> readSections() const;
    // Every key=value pair of the section, in file order (duplicates and empty values included;
    // comments and lines without "=" left out). None when the section does not exist.
    std::vector<Pair> readSectionValues(std::string_view section) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);
    // Removes the section's header and all its lines (every section of that name, should the file
    // hold it twice). Erasing what is not there writes nothing.
    void eraseSection(std::string_view section);
    void deleteKey(std::string_view section, std::string_view key);

    static constexpr std::size_t kMaxValueLength = 2047;

private:
    struct Document;
    template <class Change> void modify(Change&& change);
    template <class Read> auto inspect(Read&& read) const;

    std::filesystem::path m_fileName;
    std::shared_ptr<Document> m_batch;
    mutable std::shared_ptr<Document> m_snapshot;
};

// Several changes that reach the file together: the file is read when the batch begins and
// written once, atomically, by commit(). Reads through the IniFile see the batch's changes.
// A batch that is not committed leaves the file as it was. Storing a page (an erase and eight
// writes) costs one file replacement instead of nine.
class IniFile::Batch {
public:
    explicit Batch(IniFile& file);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Writes the file; throws Error("Unable to write to …") like a single write would.
    void commit();

private:
    IniFile& m_file;
    bool m_dirty = false;
    friend class IniFile;
};

// The file read once for several reads and writes that belong together: while a Snapshot lives,
// reads through the IniFile see the file as it was when the snapshot began plus what the IniFile
// itself wrote since, and each write still replaces the file at once but without reading it
// first. Other programs' changes meanwhile are not seen. Nested snapshots share the first one.
class IniFile::Snapshot {
public:
    explicit Snapshot(const IniFile& file);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    const IniFile& m_file;
    bool m_owner = false;
};

// The number parsing of readInteger, exposed for the card logic that reads numbers the same way.
bool parseIniInteger(std::string_view text, int& value);

// Case-insensitive comparison of Windows-1252 names.
bool sameIniName(std::string_view a, std::string_view b);
