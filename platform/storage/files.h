#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Windows-style relative names ("dados\cartao.bmp", "BORDAS\BORDAS.INI") under a base folder.
// Both "\" and "/" separate components. Each component is matched case-insensitively against
// what the folder holds (the exact spelling wins when both exist); a component that matches
// nothing is kept as written, so a file that does not exist yet gets the name the program asked for.
std::filesystem::path resolveRelative(const std::filesystem::path& base, std::string_view relative);

// The ordinary files of a folder whose names match the mask ("*" and "?" wildcards, letter case
// ignored: "*.wmf" matches "Anjo.WMF"), without folders and hidden (dot) files, in the order of
// compareFileNames. Names are the file system's (UTF-8). A folder that cannot be read throws
// Error("Não foi possível abrir a pasta <name>").
std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view mask);

// The order of file listings (UTF-8 names): alphabetical as a Brazilian reader reads it, the same
// on every machine. Letter case and accents are ignored at first ("Árvore" stands among the A's,
// "ébano" before "Éden"); names equal but for accents put the unaccented letter first, then names
// equal but for case put the small letter first; names still equal (other forms of the same
// letters) are ordered by their bytes. Returns <0, 0 (same bytes only) or >0.
int compareFileNames(std::string_view a, std::string_view b);

// Case-insensitive wildcard match of a file name (UTF-8).
bool matchesMask(std::string_view name, std::string_view mask);

// The whole contents of a regular file (a symbolic link is followed). Anything else at that name
// (nothing, a folder, a FIFO, a device) or a file that cannot be read throws
// Error("Cannot open file <full file name>"). A FIFO or a device is refused before it is opened
// for reading, so this never waits for a writer.
std::string readFile(const std::filesystem::path& fileName);
// As readFile, but a name that leads nowhere (no such file, or a folder on the way missing) gives
// nothing instead of an error.
std::optional<std::string> readFileIfExists(const std::filesystem::path& fileName);

// What writeFileAtomically does with a symbolic link at the file's name.
enum class LinkHandling {
    Follow,    // the link's final target is written (created when the link dangles); the link stays
    Replace,   // the link itself is replaced by the new file; its target is never touched, nor
               // is any other name of the file (a hard link keeps the old contents)
};

// Replaces the file's contents with 'bytes' at once: the bytes go into a new file beside it
// (".NAME.XXXXXX"), which is synced to the disk and then renamed over the old one, and the folder is
// synced after the rename, so a reader, a crash or a power cut never sees half a file or an empty
// one. When the name is a symbolic link, 'links' decides: by default the link is followed and the
// new file is made in its target's folder. An existing file keeps its permissions and, as far as the
// writer may set them, its owner and group; a new one is made with 0666 less the umask (which is
// never changed). Following links, a file with several hard links stays one file: the new
// contents, once whole on the disk beside it (".NAME.novo-inteiro"), are written through its own
// inode (the part beyond its old end first, so a full disk leaves the old contents whole); a
// rewrite cut short by a crash is finished by the next readFile or write of that file, and until
// then readFile gives the new contents. Temporary files that a killed write left in the folder are
// removed by the next write there.
// Any failure (a read-only file or folder, a missing folder, a full disk, a link loop, something
// other than a regular file at that name) leaves the old file untouched, removes the temporary
// file and throws Error("Unable to write to <full file name>").
void writeFileAtomically(const std::filesystem::path& fileName, std::string_view bytes,
                         LinkHandling links = LinkHandling::Follow);

// Points of a write where a test stops the process for real (kill -9) to see what a crash leaves.
enum class WriteStage {
    TemporaryWritten,   // the new contents are in the temporary file, not yet synced nor renamed
    RewritingInPlace,   // a file with several names is half rewritten through its own inode
};
using WriteStageObserver = std::function<void(WriteStage)>;
// Sets the function called at each stage (none by default); returns the one set before.
WriteStageObserver setWriteStageObserver(WriteStageObserver observer);
