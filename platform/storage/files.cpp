#include "platform/storage/files.h"

#include "platform/base/errors.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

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

std::optional<std::string> finishInterruptedRewrite(const std::filesystem::path& fileName);

std::optional<std::string> readRegular(const std::filesystem::path& fileName, bool missingIsNothing)
{
    // A rewrite of a file with several names that was cut short, or is under way in another
    // process: the complete new contents kept beside it are what the file holds.
    if (std::optional<std::string> pending = finishInterruptedRewrite(fileName))
        return pending;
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

WriteStageObserver& stageObserver()
{
    static WriteStageObserver observer;
    return observer;
}

void reach(WriteStage stage)
{
    if (stageObserver())
        stageObserver()(stage);
}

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

std::filesystem::path folderOf(const std::filesystem::path& fileName)
{
    return fileName.has_parent_path() ? fileName.parent_path() : std::filesystem::path(".");
}

// Where the complete new contents of a file with several names wait while the file is rewritten
// through its own inode. Its name is not one a temporary file could have.
std::filesystem::path asideName(const std::filesystem::path& fileName)
{
    return folderOf(fileName) / ("." + fileName.filename().string() + ".novo-inteiro");
}

constexpr std::string_view kTempLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The last three of a temporary file's six letters are a check of the file's name and the first
// three, so that a later write tells the files this writer made from others' files of the same
// shape (another program's ".name.backup" is left alone).
std::string tempCheck(std::string_view name, std::string_view random)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::string_view part : {name, std::string_view("."), random}) {
        for (const char c : part) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    }
    std::string check;
    for (int k = 0; k < 3; ++k) {
        check += kTempLetters[hash % kTempLetters.size()];
        hash /= kTempLetters.size();
    }
    return check;
}

// A new file ".NAME.XXXXXX" beside 'fileName', made with 'mode' (less the umask, applied by the
// system), open for writing. 'lock' is a second descriptor of it, for reading only, that holds a
// lock for as long as it is open: the lock tells a later write in the folder that the file is still
// in use, and closing it after the rename tells a watcher of the folder nothing. Returns -1 when
// none can be made.
int makeTemp(const std::filesystem::path& fileName, mode_t mode, std::string& temp, int& lock)
{
    static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    std::uniform_int_distribution<std::size_t> letter(0, kTempLetters.size() - 1);
    const std::string name = fileName.filename().string();
    const std::string base = (folderOf(fileName) / ("." + name + ".")).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string letters;
        for (int k = 0; k < 3; ++k)
            letters += kTempLetters[letter(random)];
        temp = base + letters + tempCheck(name, letters);
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            lock = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (lock >= 0)
                ::flock(lock, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Whether 'name' is one this writer gives its temporary files: "." + a name + "." + six letters
// or digits, the last three the check of the others.
bool isTempName(std::string_view name)
{
    if (name.size() < 9 || name.front() != '.' || name[name.size() - 7] != '.')
        return false;
    const std::string_view letters = name.substr(name.size() - 6);
    if (!std::all_of(letters.begin(), letters.end(), [](char c) { return kTempLetters.find(c) != std::string_view::npos; }))
        return false;
    return tempCheck(name.substr(1, name.size() - 8), letters.substr(0, 3)) == letters.substr(3);
}

// Removes the temporary files that a write killed half-way left in the folder: ours by their name
// and owner, and no longer locked by the write that made them.
void removeLeftoverTemps(const std::filesystem::path& dir)
{
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return;
    bool removed = false;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!isTempName(name))
            continue;
        const int fd = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removed = ::unlinkat(::dirfd(folder), entry->d_name, 0) == 0 || removed;
        }
        ::close(fd);
    }
    ::closedir(folder);
    if (removed)
        syncFolder(dir);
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
    const std::size_t half = head / 2;
    bool ok = writeAll(fd, bytes.data(), half, 0);
    reach(WriteStage::RewritingInPlace);
    ok = ok && writeAll(fd, bytes.data() + half, head - half, static_cast<off_t>(half));
    ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok ? InPlace::Done : InPlace::Damaged;
}

// The complete new contents of a file with several names, kept beside it until its rewrite is on
// the disk. Left there by a write that was killed, they are written into the file now, and the
// copy goes; while another write is still at it, they are what the file holds. Gives the file's
// contents when there was such a copy, nothing otherwise.
std::optional<std::string> finishInterruptedRewrite(const std::filesystem::path& requested)
{
    const std::optional<std::filesystem::path> target = finalTarget(requested);
    if (!target)
        return std::nullopt;
    const std::filesystem::path aside = asideName(*target);
    const int fd = ::open(aside.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat copy {};
    struct stat file {};
    if (::fstat(fd, &copy) != 0 || !S_ISREG(copy.st_mode) || ::stat(target->c_str(), &file) != 0 ||
        !S_ISREG(file.st_mode) || (copy.st_uid != ::geteuid() && copy.st_uid != file.st_uid)) {
        ::close(fd);
        return std::nullopt;
    }
    // Locked while the write that made it runs: wait for that write to finish or die.
    ::flock(fd, LOCK_EX);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // Gone meanwhile: the write finished, and the file holds all of it.
    struct stat still {};
    if (::lstat(aside.c_str(), &still) != 0 || still.st_ino != copy.st_ino) {
        ::close(fd);
        return std::nullopt;
    }
    if (rewriteInPlace(*target, file, bytes) == InPlace::Done) {
        ::unlink(aside.c_str());
        syncFolder(folderOf(*target));
    }
    ::close(fd);
    return bytes;
}

} // namespace

WriteStageObserver setWriteStageObserver(WriteStageObserver observer)
{
    return std::exchange(stageObserver(), std::move(observer));
}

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
    const std::filesystem::path dir = folderOf(fileName);
    removeLeftoverTemps(dir);
    if (links == LinkHandling::Follow)
        finishInterruptedRewrite(fileName);

    // A link left here (LinkHandling::Replace) is replaced as if nothing were there.
    struct stat old {};
    const bool existed = ::lstat(fileName.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
    // The rename would succeed over a read-only file in a writable folder: refuse as Windows does.
    // Nor is a folder, a FIFO or a device replaced by a file of the same name.
    if (existed && (!S_ISREG(old.st_mode) || ::access(fileName.c_str(), W_OK) != 0))
        throw failed();
    // A new file is made as any program makes one: 0666 less the umask, which the system applies
    // (the process's umask is never changed, not even for a moment). A replacement is private
    // until it has the old file's mode.
    std::string temp;
    int lock = -1;
    const int fd = makeTemp(fileName, existed ? 0600 : 0666, temp, lock);
    if (fd < 0)
        throw failed();
    const auto unlock = [&lock]() {
        if (lock >= 0)
            ::close(lock);
        lock = -1;
    };

    bool ok = writeAll(fd, bytes.data(), bytes.size(), 0);
    reach(WriteStage::TemporaryWritten);
    if (existed) {
        // The new file belongs to whoever owned the old one, as far as the saver may say so: root
        // keeps any owner, a user at least the group when he is in it. The mode is set after,
        // because a change of owner clears the set-id bits.
        [[maybe_unused]] const bool owner =
            ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        ok = ok && ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    // On the disk before it takes the old file's place: a crash right after the rename must not
    // find an empty file there.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    const auto fail = [&]() {
        ::unlink(temp.c_str());
        unlock();
        return failed();
    };
    if (ok && existed && old.st_nlink > 1 && links == LinkHandling::Follow) {
        // A file with several names (hard links) stays one file: a rename would give the new
        // contents to this name only. The complete copy, already on the disk, takes a name of its
        // own beside the file before the rewrite starts; should the rewrite stop half-way, the
        // next read or write of the file finishes it from there. Once it is done, the copy goes.
        const std::filesystem::path aside = asideName(fileName);
        if (::rename(temp.c_str(), aside.c_str()) != 0)
            throw fail();
        syncFolder(dir);
        const InPlace result = rewriteInPlace(fileName, old, bytes);
        if (result != InPlace::Damaged) {
            ::unlink(aside.c_str());
            syncFolder(dir);
        }
        unlock();
        if (result != InPlace::Done)
            throw failed();
        return;
    }
    ok = ok && ::rename(temp.c_str(), fileName.c_str()) == 0;
    if (!ok)
        throw fail();
    unlock();
    syncFolder(dir);
}
