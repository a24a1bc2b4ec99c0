#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "tests/support/testutil.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Every call of umask() in this program comes here, so that a test sees whether the writer
// changed the process's umask, even for a moment (which another thread would have felt).
namespace {
std::atomic<int> umaskCalls{0};
}
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

TEST(Files, ResolvesWindowsNamesCaseInsensitively)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "bordas");
    writeBytes(dir / "bordas" / "BORDAS.INI", "x");
    std::filesystem::create_directories(dir / "dados");
    writeBytes(dir / "dados" / "cartao.bmp", "x");

    EXPECT_EQ(resolveRelative(dir.path(), "BORDAS\\BORDAS.INI"), dir / "bordas" / "BORDAS.INI");
    EXPECT_EQ(resolveRelative(dir.path(), "Dados\\CARTAO.BMP"), dir / "dados" / "cartao.bmp");
    EXPECT_EQ(resolveRelative(dir.path(), "dados/cartao.bmp"), dir / "dados" / "cartao.bmp");
    // Not there yet: the name as the program asked for it.
    EXPECT_EQ(resolveRelative(dir.path(), "TEMP.TMP"), dir / "TEMP.TMP");
    EXPECT_EQ(resolveRelative(dir.path(), "novo\\x.ini"), dir / "novo" / "x.ini");
}

TEST(Files, ExactSpellingWinsOverAnotherCase)
{
    TempDir dir;
    writeBytes(dir / "a.txt", "lower");
    writeBytes(dir / "A.txt", "upper");
    EXPECT_EQ(resolveRelative(dir.path(), "A.txt"), dir / "A.txt");
    EXPECT_EQ(resolveRelative(dir.path(), "a.txt"), dir / "a.txt");
}

TEST(Files, ListingMatchesSortsAndFilters)
{
    TempDir dir;
    for (const char* name : {"Sino.wmf", "anjo.WMF", "Bola.wmf", ".oculto.wmf", "leia.txt", "estrela.wmfx", "Árvore.wmf"})
        writeBytes(dir / name, "x");
    std::filesystem::create_directories(dir / "pasta.wmf");
    std::filesystem::create_symlink("/nonexistent-target", dir / "quebrado.wmf");

    EXPECT_EQ(listFiles(dir.path(), "*.wmf"),
              (std::vector<std::string>{"anjo.WMF", "Árvore.wmf", "Bola.wmf", "Sino.wmf"}));
    EXPECT_EQ(listFiles(dir.path(), "?ola.*"), (std::vector<std::string>{"Bola.wmf"}));
    EXPECT_TRUE(listFiles(dir.path(), "*.jpg").empty());
}

TEST(Files, MissingFolderIsAnErrorThatNamesIt)
{
    TempDir dir;
    try {
        listFiles(dir / "cliparts", "*.wmf");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "cliparts").string()), std::string::npos) << e.what();
    }
}

// Listings read as a Brazilian reader reads them: pictures and melodies are stored in cards by
// their position in these lists, so the order must be the same on every machine.
TEST(Files, ListingOrderIsAlphabeticalIgnoringCaseAndAccents)
{
    const std::vector<std::string> inOrder = {
        "anjo",          // case ignored at first: "anjo" before "Árvore" before "Bola"
        "arvore",        // equal but for accents and case: plain first,
        "Arvore",        // then the capital,
        "árvore",        // then the accented letter,
        "Árvore",        // accented capital last
        "Árvore de Natal",
        "Bola",
        "Cartao",
        "Cartão",
        "cartas",        // "cartão" is "cartao" at first: before "cartas"
        "Casa",
        "ébano",         // the accent does not send É after Z, and "ébano" < "Éden" at first
        "eden",
        "Éden",
        "Presentes",
        "Presépio",      // "presep" after "presen"
        "Treno",
        "Trenó",
        "Trenó do Papai Noel",
        "Zebra",
    };
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        for (std::size_t j = 0; j < inOrder.size(); ++j) {
            const int expected = i < j ? -1 : (i == j ? 0 : 1);
            EXPECT_EQ(compareFileNames(inOrder[i], inOrder[j]), expected) << inOrder[i] << " / " << inOrder[j];
        }
    }

    // A name with a decomposed accent ("A" + combining acute) is the same letters as the composed one:
    // it sorts beside it, the two kept apart by their bytes in a fixed order.
    const std::string composed = "\xC3\x81rvore";
    const std::string decomposed = "A\xCC\x81rvore";
    EXPECT_LT(compareFileNames("anjo", decomposed), 0);
    EXPECT_LT(compareFileNames(decomposed, "Bola"), 0);
    EXPECT_EQ(compareFileNames(composed, decomposed), -compareFileNames(decomposed, composed));
    EXPECT_NE(compareFileNames(composed, decomposed), 0);

    TempDir dir;
    for (const char* name : {"Zebra.mid", "Éden.mid", "ébano.mid", "Bola.mid", "Árvore.mid", "anjo.mid", "Papai.mid"})
        writeBytes(dir / name, "x");
    EXPECT_EQ(listFiles(dir.path(), "*.mid"), (std::vector<std::string>{"anjo.mid", "Árvore.mid", "Bola.mid", "ébano.mid",
                                                                        "Éden.mid", "Papai.mid", "Zebra.mid"}));
}

// [SECTION] Reading only regular files

namespace {

// Fails the test (by ending the process) rather than hanging when a read waits on a FIFO.
struct Watchdog {
    Watchdog() { ::alarm(20); }
    ~Watchdog() { ::alarm(0); }
};

std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(Files, ReadsOnlyRegularFilesAndNeverWaitsOnAFifo)
{
    TempDir dir;
    writeBytes(dir / "cartao.icd", "[NETCARD]\r\n");
    std::filesystem::create_symlink(dir / "cartao.icd", dir / "link.icd");
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "pasta.ini");

    const Watchdog watchdog;
    EXPECT_EQ(readFile(dir / "cartao.icd"), "[NETCARD]\r\n");
    EXPECT_EQ(readFile(dir / "link.icd"), "[NETCARD]\r\n");
    EXPECT_EQ(readFileIfExists(dir / "cartao.icd"), std::optional<std::string>("[NETCARD]\r\n"));
    EXPECT_EQ(readFileIfExists(dir / "nada.ini"), std::nullopt);
    EXPECT_EQ(readFileIfExists(dir / "nada" / "x.ini"), std::nullopt);

    const struct {
        const char* why;
        std::filesystem::path name;
    } refused[] = {
        {"a FIFO", dir / "fifo.ini"},
        {"a folder", dir / "pasta.ini"},
        {"a character device", "/dev/zero"},
        {"a terminal-like device", "/dev/tty"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(errorOf([&] { readFile(c.name); }), "Cannot open file " + c.name.string()) << c.why;
        EXPECT_EQ(errorOf([&] { readFileIfExists(c.name); }), "Cannot open file " + c.name.string()) << c.why;
    }
    EXPECT_EQ(errorOf([&] { readFile(dir / "nada.ini"); }), "Cannot open file " + (dir / "nada.ini").string());

    // Not even written over: a FIFO is not replaced by a file.
    EXPECT_EQ(errorOf([&] { writeFileAtomically(dir / "fifo.ini", "x"); }),
              "Unable to write to " + (dir / "fifo.ini").string());
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.ini"));
}

// [SECTION] Writing through links

namespace {

std::size_t entriesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

} // namespace

TEST(Files, WritingThroughALinkReplacesItsTargetInTheTargetsFolder)
{
    const struct {
        const char* why;
        std::filesystem::path link;     // relative to the folder 'links'
        std::filesystem::path target;   // what the link says
    } cases[] = {
        {"absolute target", "cartao.pcd", ""},
        {"relative target", "rel.pcd", "../cartoes/cartao.pcd"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir / "links");
        std::filesystem::create_directories(dir / "cartoes");
        writeBytes(dir / "cartoes" / "cartao.pcd", "antigo");
        ::chmod((dir / "cartoes" / "cartao.pcd").c_str(), 0640);
        const auto link = dir / "links" / c.link;
        std::filesystem::create_symlink(c.target.empty() ? dir / "cartoes" / "cartao.pcd" : c.target, link);

        writeFileAtomically(link, "novo");
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.why;
        EXPECT_EQ(readBytes(dir / "cartoes" / "cartao.pcd"), "novo") << c.why;
        EXPECT_EQ(std::filesystem::status(dir / "cartoes" / "cartao.pcd").permissions(),
                  std::filesystem::perms(0640)) << c.why;
        EXPECT_EQ(entriesIn(dir / "links"), 1u) << c.why << ": a temporary file left beside the link";
        EXPECT_EQ(entriesIn(dir / "cartoes"), 1u) << c.why << ": a temporary file left beside the target";
    }

    // A chain of links, and a link to a file that does not exist yet: the final target is written.
    TempDir dir;
    std::filesystem::create_symlink(dir / "b", dir / "a");
    std::filesystem::create_symlink("c", dir / "b");
    writeFileAtomically(dir / "a", "fim");
    EXPECT_EQ(readBytes(dir / "c"), "fim");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "a"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "b"));

    // A loop has no target.
    std::filesystem::create_symlink("laco2", dir / "laco1");
    std::filesystem::create_symlink("laco1", dir / "laco2");
    EXPECT_EQ(errorOf([&] { writeFileAtomically(dir / "laco1", "x"); }),
              "Unable to write to " + (dir / "laco1").string());

    // Asked to, the link itself is replaced and its target left alone.
    writeFileAtomically(dir / "a", "sozinho", LinkHandling::Replace);
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "a"));
    EXPECT_EQ(readBytes(dir / "a"), "sozinho");
    EXPECT_EQ(readBytes(dir / "c"), "fim");
}

TEST(Files, ALinkIntoAReadOnlyFolderIsRefusedAndTheTargetKept)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "protegida");
    writeBytes(dir / "protegida" / "cartao.pcd", "antigo");
    ::chmod((dir / "protegida" / "cartao.pcd").c_str(), 0666);
    ::chmod((dir / "protegida").c_str(), 0555);
    ::chmod(dir.path().c_str(), 0777);
    std::filesystem::create_symlink(dir / "protegida" / "cartao.pcd", dir / "cartao.pcd");
    // The file itself is writable, but a new file cannot be made beside it to replace it at once.
    EXPECT_EQ(runAsNobody([&] {
                  return errorOf([&] { writeFileAtomically(dir / "cartao.pcd", "novo"); }) ==
                                 "Unable to write to " + (dir / "cartao.pcd").string()
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(readBytes(dir / "protegida" / "cartao.pcd"), "antigo");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "cartao.pcd"));
    EXPECT_EQ(entriesIn(dir.path()), 2u);
    ::chmod((dir / "protegida").c_str(), 0755);
}

// [SECTION] What a replacement keeps

TEST(Files, ReplacingAFileKeepsItsModeOwnerAndHardLinks)
{
    const bool root = ::geteuid() == 0;
    const struct {
        const char* why;
        mode_t mode;
        bool otherOwner;   // the file belongs to another user (only root can set that up)
        bool hardLink;     // the file has a second name
        std::string contents;
        LinkHandling links = LinkHandling::Follow;
    } cases[] = {
        {"a private file", 0600, false, false, "novo"},
        {"a file the group may read", 0640, false, false, "novo"},
        {"a file of another user, saved by root", 0644, true, false, "novo"},
        {"a file with a second name, longer contents", 0640, false, true, "um conteudo novo bem mais longo"},
        {"a file with a second name, shorter contents", 0640, false, true, "n"},
        {"a file of another user with a second name", 0604, true, true, "novo"},
        // Asked not to write through links, the name is replaced on its own.
        {"a second name, links not followed", 0640, false, true, "novo", LinkHandling::Replace},
    };
    for (const auto& c : cases) {
        if (c.otherOwner && !root)
            continue;
        TempDir dir;
        const auto card = dir / "cartao.icd";
        writeBytes(card, "[NETCARD]\r\nNome=antigo\r\n");
        ASSERT_EQ(::chmod(card.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(card.c_str(), 4321, 4322), 0);
        }
        if (c.hardLink)
            std::filesystem::create_hard_link(card, dir / "copia.icd");
        struct stat before {};
        ASSERT_EQ(::lstat(card.c_str(), &before), 0);

        writeFileAtomically(card, c.contents, c.links);

        struct stat after {};
        ASSERT_EQ(::lstat(card.c_str(), &after), 0);
        EXPECT_EQ(readBytes(card), c.contents) << c.why;
        EXPECT_EQ(after.st_mode & 07777, c.mode) << c.why;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.why;
        EXPECT_EQ(after.st_gid, before.st_gid) << c.why;
        if (c.hardLink && c.links == LinkHandling::Follow) {
            EXPECT_EQ(readBytes(dir / "copia.icd"), c.contents) << c.why << ": the second name kept the old contents";
            EXPECT_EQ(after.st_ino, before.st_ino) << c.why;
            EXPECT_EQ(after.st_nlink, 2u) << c.why;
        } else if (c.hardLink) {
            EXPECT_EQ(readBytes(dir / "copia.icd"), "[NETCARD]\r\nNome=antigo\r\n") << c.why << ": written through";
            EXPECT_NE(after.st_ino, before.st_ino) << c.why;
        }
        EXPECT_EQ(entriesIn(dir.path()), c.hardLink ? 2u : 1u) << c.why << ": a temporary file left";
    }
}

TEST(Files, AFullDiskLeavesTheOldFileWhole)
{
    const std::string old = "[NETCARD]\r\nNome=antigo\r\n";
    const struct {
        const char* why;
        bool hardLink;
        std::size_t freeBlocks;    // left free once the old file is there
        std::size_t newBlocks;     // the size of the new contents, in blocks
        bool fits;
    } cases[] = {
        {"new contents as large as the free space", false, 1, 1, true},
        {"new contents larger than the free space", false, 1, 2, false},
        {"a second name: the new contents fit beside, the grown file does not", true, 2, 2, false},
        {"a second name: not even the copy beside fits", true, 1, 2, false},
        {"a second name: copy and growth fit", true, 3, 2, true},
    };
    for (const auto& c : cases) {
        SmallDisk disk(32 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a small tmpfs is not permitted here (needs root)";
        const auto card = disk / "cartao.icd";
        writeBytes(card, old);
        if (c.hardLink)
            std::filesystem::create_hard_link(card, disk / "copia.icd");
        disk.fillLeaving(c.freeBlocks);
        ASSERT_EQ(disk.freeBlocks(), c.freeBlocks) << c.why;
        const std::string contents(c.newBlocks * disk.blockSize() - 10, 'n');

        const std::string error = errorOf([&] { writeFileAtomically(card, contents); });

        // Compared whole but not printed: the new contents are blocks long.
        if (c.fits) {
            EXPECT_EQ(error, "no error") << c.why;
            EXPECT_TRUE(readBytes(card) == contents) << c.why;
        } else {
            EXPECT_EQ(error, "Unable to write to " + card.string()) << c.why;
            EXPECT_EQ(readBytes(card).substr(0, 100), old) << c.why;
        }
        if (c.hardLink) {
            EXPECT_TRUE(readBytes(disk / "copia.icd") == readBytes(card)) << c.why;
        }
        EXPECT_EQ(entriesIn(disk.path()), c.hardLink ? 3u : 2u) << c.why << ": a temporary file left";
    }
}

// [SECTION] The umask, and writes killed half-way

TEST(Files, ANewFileGetsTheUmaskWithoutTheUmaskEverChanging)
{
    TempDir dir;
    const struct {
        mode_t umask;
        mode_t expected;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        const mode_t before = ::umask(c.umask);
        const int calls = umaskCalls;
        const auto file = dir / ("novo" + std::to_string(c.umask) + ".ini");
        writeFileAtomically(file, "x");
        EXPECT_EQ(umaskCalls - calls, 0) << "the writer set the umask (umask " << c.umask << ")";
        ::umask(before);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected) << "umask " << c.umask;
    }
}

namespace {

// Runs the write in a child process that kills itself (SIGKILL, as kill -9) at 'stage'; true when
// it died there.
bool killedAt(WriteStage stage, const std::function<void()>& write)
{
    const pid_t child = ::fork();
    if (child == 0) {
        setWriteStageObserver([stage](WriteStage reached) {
            if (reached == stage)
                ::raise(SIGKILL);
        });
        try {
            write();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Files, AHardLinkedFileKilledDuringItsRewriteIsFinishedNextTime)
{
    // Lines of the same length, so that a rewrite cut half-way mixes old and new lines.
    std::string oldCard, newCard;
    for (int i = 0; i < 2000; ++i) {
        oldCard += "Linha" + std::to_string(10000 + i) + "=antigo\r\n";
        newCard += "Linha" + std::to_string(10000 + i) + "=novo!!\r\n";
    }
    const std::string third = "[1]\r\nTexto=outro\r\n";
    const struct {
        const char* why;
        bool write;   // the next thing done with the file: written anew, or else read
    } cases[] = {{"read next", false}, {"written next", true}};
    for (const auto& c : cases) {
        TempDir dir;
        const auto card = dir / "cartao.pcd";
        writeBytes(card, oldCard);
        std::filesystem::create_hard_link(card, dir / "copia.pcd");

        ASSERT_TRUE(killedAt(WriteStage::RewritingInPlace, [&] { writeFileAtomically(card, newCard); })) << c.why;
        // Killed half-way: the file is neither old nor new, and the whole new card waits beside it.
        const std::string mixed = readBytes(dir / "copia.pcd");
        EXPECT_TRUE(mixed != oldCard && mixed != newCard) << c.why << ": not killed half-way";
        EXPECT_TRUE(readBytes(dir / ".cartao.pcd.novo-inteiro") == newCard) << c.why;

        if (c.write)
            writeFileAtomically(card, third);
        else
            EXPECT_TRUE(readFile(card) == newCard) << c.why << ": the reader got the half-written card";
        const std::string& expected = c.write ? third : newCard;
        EXPECT_TRUE(readBytes(card) == expected) << c.why;
        EXPECT_TRUE(readBytes(dir / "copia.pcd") == expected) << c.why << ": the other name";
        EXPECT_EQ(std::filesystem::hard_link_count(card), 2u) << c.why;
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"cartao.pcd", "copia.pcd"})) << c.why;
    }
}

TEST(Files, TemporaryFilesOfAKilledWriteAreRemovedByTheNextWriteThere)
{
    TempDir dir;
    writeBytes(dir / "cartao.icd", "antigo");
    ASSERT_TRUE(killedAt(WriteStage::TemporaryWritten, [&] { writeFileAtomically(dir / "cartao.icd", "novo"); }));
    const std::vector<std::string> left = namesIn(dir.path());
    ASSERT_EQ(left.size(), 2u);   // cartao.icd and the temporary file
    EXPECT_EQ(left.front().rfind(".cartao.icd.", 0), 0u) << left.front();
    EXPECT_EQ(readBytes(dir / "cartao.icd"), "antigo");

    // What is not ours stays: a temporary file that another write still holds locked (the one of a
    // write stopped, not killed), files of the same shape that another program made (a backup, a
    // copy made by a file-syncing tool), a name of another shape.
    const pid_t parado = ::fork();
    if (parado == 0) {
        setWriteStageObserver([](WriteStage reached) {
            if (reached == WriteStage::TemporaryWritten)
                ::raise(SIGSTOP);
        });
        writeFileAtomically(dir / "emuso.ini", "x");
        ::_exit(0);
    }
    ASSERT_GT(parado, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(parado, &status, WUNTRACED), parado);
    ASSERT_TRUE(WIFSTOPPED(status));
    for (const char* name : {".bashrc.backup", ".lista.txt.AbC123", ".bashrc", ".lista.txt.swp"})
        writeBytes(dir / name, "meu");
    std::filesystem::create_directory(dir / ".pasta.x.AbC123");
    const std::vector<std::string> before = namesIn(dir.path());

    writeFileAtomically(dir / "outro.ini", "x");
    std::vector<std::string> expected;
    for (const std::string& name : before)
        if (name != left.front())
            expected.push_back(name);
    expected.push_back("outro.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(std::count_if(expected.begin(), expected.end(),
                            [](const std::string& n) { return n.rfind(".emuso.ini.", 0) == 0; }),
              1);

    // The stopped write goes on and finishes.
    ::kill(parado, SIGCONT);
    ASSERT_EQ(::waitpid(parado, &status, 0), parado);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readBytes(dir / "emuso.ini"), "x");
}
