#include "platform/storage/files.h"

#include "platform/base/errors.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

QString folded(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toCaseFolded();
}

bool wildcard(const QString& name, qsizetype n, const QString& mask, qsizetype m)
{
    while (m < mask.size()) {
        if (mask[m] == u'*') {
            while (m < mask.size() && mask[m] == u'*')
                ++m;
            if (m == mask.size())
                return true;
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
        throw Error(formatMessage("Não foi possível abrir a pasta %s", std::filesystem::absolute(folder).string()));
    std::vector<std::string> names;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError))
            continue;
        if (matchesMask(name, mask))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return compareFileNames(a, b) < 0; });
    return names;
}

int compareFileNames(std::string_view a, std::string_view b)
{
    // ICU carries its own collation tables, so the order does not depend on the locales installed
    // on the machine (a minimal system has only C.UTF-8). Names that the collator holds equal
    // ("Anjo" in composed and decomposed form) fall back to their bytes, so a listing never
    // depends on the order the folder returned.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        c.compare(QStringLiteral("a"), QStringLiteral("b"));   // sets ICU up now, not in a later race
        return c;
    }();
    const auto text = [](std::string_view utf8) {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    };
    const int order = collator.compare(text(a), text(b));
    if (order != 0)
        return order < 0 ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

namespace {

std::optional<std::string> readRegular(const std::filesystem::path& fileName, bool missingIsNothing)
{
    const auto failed = [&fileName]() {
        return Error(formatMessage("Cannot open file %s", std::filesystem::absolute(fileName).string()));
    };
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        if (missingIsNothing && (errno == ENOENT || errno == ENOTDIR))
            return std::nullopt;
        throw failed();
    }
    if (!S_ISREG(st.st_mode))
        throw failed();
    // O_NONBLOCK: should the name have become a FIFO since the check, opening it does not wait.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (missingIsNothing && errno == ENOENT)
            return std::nullopt;
        throw failed();
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw failed();
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            throw failed();
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The name that a write through 'fileName' replaces: the final target of a chain of links.
// A loop, or a chain too long to be anything else, gives nothing.
std::optional<std::filesystem::path> finalTarget(std::filesystem::path name)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(name, ec);
        if (ec)
            return std::nullopt;
        name = target.is_absolute() ? target : name.parent_path() / target;
    }
    return std::nullopt;
}

} // namespace

std::string readFile(const std::filesystem::path& fileName)
{
    return *readRegular(fileName, false);
}

std::optional<std::string> readFileIfExists(const std::filesystem::path& fileName)
{
    return readRegular(fileName, true);
}

namespace {

bool writeAll(int fd, const char* p, std::size_t left, off_t offset)
{
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Makes a rename or a removal in the folder durable. Best effort: the file is already in place
// when this runs, and some file systems cannot sync a folder.
void syncFolder(const std::filesystem::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

enum class InPlace { Done, Untouched, Damaged };

// Writes 'bytes' into the file 'old' describes, through its own inode, so that every hard link to
// it sees the new contents. The bytes beyond the old end go first: should the disk be full, the
// file is cut back to its old size and its old contents are whole. Only then are the old bytes
// overwritten, which takes no new space.
InPlace rewriteInPlace(const std::filesystem::path& fileName, const struct stat& old, std::string_view bytes)
{
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return InPlace::Untouched;
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
        ::close(fd);
        return InPlace::Untouched;
    }
    const std::size_t oldSize = static_cast<std::size_t>(now.st_size);
    const std::size_t head = std::min(oldSize, bytes.size());
    if (!writeAll(fd, bytes.data() + head, bytes.size() - head, static_cast<off_t>(head))) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(oldSize));
        ::close(fd);
        return InPlace::Untouched;
    }
    bool ok = writeAll(fd, bytes.data(), head, 0);
    ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok ? InPlace::Done : InPlace::Damaged;
}

} // namespace

void writeFileAtomically(const std::filesystem::path& requested, std::string_view bytes, LinkHandling links)
{
    const auto failed = [&requested]() {
        return Error(formatMessage("Unable to write to %s", std::filesystem::absolute(requested).string()));
    };

    std::filesystem::path fileName = requested;
    if (links == LinkHandling::Follow) {
        const std::optional<std::filesystem::path> target = finalTarget(requested);
        if (!target)
            throw failed();
        fileName = *target;
    }

    // A link left here (LinkHandling::Replace) is replaced as if nothing were there.
    struct stat old {};
    const bool existed = ::lstat(fileName.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
    // The rename would succeed over a read-only file in a writable folder: refuse as Windows does.
    // Nor is a folder, a FIFO or a device replaced by a file of the same name.
    if (existed && (!S_ISREG(old.st_mode) || ::access(fileName.c_str(), W_OK) != 0))
        throw failed();
    const std::filesystem::path dir = fileName.has_parent_path() ? fileName.parent_path() : ".";
    std::string temp = (dir / ("." + fileName.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw failed();

    bool ok = writeAll(fd, bytes.data(), bytes.size(), 0);
    mode_t mode = 0666;
    if (existed) {
        mode = old.st_mode & 07777;
        // The new file belongs to whoever owned the old one, as far as the saver may say so: root
        // keeps any owner, a user at least the group when he is in it. The mode is set after,
        // because a change of owner clears the set-id bits.
        [[maybe_unused]] const bool owner =
            ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ok = ok && ::fchmod(fd, mode) == 0;
    // On the disk before it takes the old file's place: a crash right after the rename must not
    // find an empty file there.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && existed && old.st_nlink > 1 && links == LinkHandling::Follow) {
        // A file with several names (hard links) stays one file: a rename would give the new
        // contents to this name only. The complete copy beside it, already on the disk, is what
        // is left to recover from should the rewrite stop half-way; once it is done, it goes.
        const InPlace result = rewriteInPlace(fileName, old, bytes);
        if (result != InPlace::Damaged)
            ::unlink(temp.c_str());
        if (result != InPlace::Done)
            throw failed();
        syncFolder(dir);
        return;
    }
    ok = ok && ::rename(temp.c_str(), fileName.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw failed();
    }
    syncFolder(dir);
}
