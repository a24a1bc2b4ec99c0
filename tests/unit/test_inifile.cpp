/*
 * The tests put exact bytes on disk in a temporary folder, drive IniFile over them, and compare
 * what it returns or the bytes it leaves behind. Plain reads and writes come first, then Batch,
 * which holds changes back until commit, files with a UTF-8 mark, and Snapshot, which keeps what
 * was read when it began. Text crosses the IniFile interface as Windows-1252 bytes, so accented
 * literals are hex escapes. Failures arrive as Error, and several tests pin its whole message.
 * Tests that need the system to refuse a write run their body through runAsNobody, because root is
 * not held back by permission bits.
 */
#include "platform/base/errors.h"
#include "platform/storage/inifile.h"
#include "tests/support/testutil.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ReadCase {
    const char* why;
    // A std::string, not a C string, so that a case can hold NUL bytes; those cases pass the
    // length explicitly.
    std::string file;
    const char* section;
    const char* key;
    const char* expected;   // readString with default "DEF"
};

TEST(IniRead, StringLookups)
{
    // Case folding covers accented letters too: \xC1 and \xE1, or \xC9 and \xE9, are the capital
    // and small form of one letter in Windows-1252. Where a section or key occurs twice, the
    // lookup stops at the first, so a second [A] is not searched even though its name matches.
    const ReadCase cases[] = {
        {"plain key", "[a]\r\nk=v\r\n", "a", "k", "v"},
        {"section and key ignore case", "[NetCard]\r\nTexto=x\r\n", "NETCARD", "texto", "x"},
        {"accented names fold as Windows-1252", "[\xC1rvore]\r\n\xC9=1\r\n", "\xE1rvore", "\xE9", "1"},
        {"missing key gives the default", "[a]\r\nk=v\r\n", "a", "z", "DEF"},
        {"missing section gives the default", "[a]\r\nk=v\r\n", "b", "k", "DEF"},
        {"empty value is empty, not the default", "[a]\r\nk=\r\n", "a", "k", ""},
        {"blanks around name and value dropped", "[ a ]\r\n  k  =  v w  \r\n", "a", "k", "v w"},
        {"first duplicate key wins", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "1"},
        {"first duplicate section wins", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n", "a", "k", "1"},
        {"LF-only lines", "[a]\nk=v\n", "a", "k", "v"},
        {"CR-only lines", "[a]\rk=v\r", "a", "k", "v"},
        {"no newline at the end", "[a]\r\nk=v", "a", "k", "v"},
        {"value keeps its = signs", "[a]\r\nk=x=y\r\n", "a", "k", "x=y"},
        {"comment lines are not keys", "[a]\r\n;k=v\r\n", "a", "k", "DEF"},
        {"keys before any section are unreachable", "k=v\r\n[a]\r\n", "a", "k", "DEF"},
        {"key of the next section is not ours", "[a]\r\n[b]\r\nk=v\r\n", "a", "k", "DEF"},
        {"header name runs to the last bracket", "[a]b]\r\nk=v\r\n", "a]b", "k", "v"},
        {"UTF-8 byte-order mark skipped", "\xEF\xBB\xBF[a]\r\nk=v\r\n", "a", "k", "v"},
        {"quotes are kept", "[a]\r\nk=\"v\"\r\n", "a", "k", "\"v\""},
        {"value stops at a NUL byte", std::string("[a]\r\nk=ab\0cd\r\n", 13), "a", "k", "ab"},
        {"binary garbage around a good section", std::string("\x01\x02\xFF\x00[z\r\n\x80\x81", 10) + "\r\n[a]\r\nk=v\r\n\xFF\xFE", "a", "k", "v"},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        // The same name is rewritten for each case and a new IniFile opened on it, so no case
        // depends on the one before.
        writeBytes(dir / "f.ini", c.file);
        // "DEF" occurs in none of the files, so getting it back means the key was not found, while
        // "" means it was found with an empty value.
        EXPECT_EQ(IniFile(dir / "f.ini").readString(c.section, c.key, "DEF"), c.expected) << c.why;
    }
}

TEST(IniRead, LongValuesAreCutAt2047Bytes)
{
    TempDir dir;
    // The key after the long line checks that the reader skips the rest of the cut value and
    // resumes at the next real line.
    writeBytes(dir / "f.ini", "[a]\r\nk=" + std::string(100000, 'x') + "\r\nj=after\r\n");
    IniFile ini(dir / "f.ini");
    EXPECT_EQ(ini.readString("a", "k", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.readString("a", "j", ""), "after");
    // Exactly two entries: the 97953 bytes cut from k do not turn up as a further key. The
    // assertion also guards the index below.
    ASSERT_EQ(ini.readSectionValues("a").size(), 2u);
    EXPECT_EQ(ini.readSectionValues("a")[0].second.size(), 2047u);
}

TEST(IniRead, Integers)
{
    // Hexadecimal, after 0x or $, may fill 32 bits and wraps to a signed value: 0xFFFFFFFF is
    // 4294967295, less 4294967296 gives -1. Decimal must fit a signed int, so 2147483648 gives the
    // default. The smallest int is spelled -2147483647 - 1 because 2147483648 is not an int
    // literal.
    const struct {
        const char* value;
        int expected;   // default 77
    } cases[] = {
        {"42", 42}, {"-1", -1}, {"+5", 5}, {"0x1A", 26}, {"0X1a", 26}, {"$ff", 255},
        {"0xFFFFFFFF", -1}, {"-0x10", -16}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        // not whole numbers: the default
        {"", 77}, {"abc", 77}, {"42A9", 77}, {"4 2", 77}, {"0x", 77}, {"$", 77}, {"2147483648", 77},
        {"0x100000000", 77}, {"1.5", 77}, {"-", 77},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeBytes(dir / "f.ini", std::string("[a]\r\nn=") + c.value + "\r\n");
        EXPECT_EQ(IniFile(dir / "f.ini").readInteger("a", "n", 77), c.expected) << "value '" << c.value << "'";
    }
    // The file still holds the last case, so section and neighbouring key exist and just this key
    // is absent.
    EXPECT_EQ(IniFile(dir / "f.ini").readInteger("a", "missing", 77), 77);
    // Booleans are read as integers: 2 counts as true, 0 as false, and "no" is not a number, so it
    // yields the default. Asking for x with both defaults rules out a fixed answer.
    writeBytes(dir / "f.ini", "[a]\r\nt=2\r\nf=0\r\nx=no\r\n");
    IniFile ini(dir / "f.ini");
    EXPECT_TRUE(ini.readBool("a", "t", false));
    EXPECT_FALSE(ini.readBool("a", "f", true));
    EXPECT_TRUE(ini.readBool("a", "x", true));
    EXPECT_FALSE(ini.readBool("a", "x", false));
}

TEST(IniRead, SectionValuesAndNamesInFileOrder)
{
    TempDir dir;
    // One section with a comment line, a line without =, an empty value and a repeated key, then
    // an empty section, then a second copy of the first in another case.
    writeBytes(dir / "f.ini", "[b]\r\nz=1\r\n;c=x\r\nnovalue\r\na=\r\nz=2\r\n[a]\r\n[B]\r\nq=9\r\n");
    IniFile ini(dir / "f.ini");
    // Listing keeps both z lines, unlike a lookup, which gives the first. The comment and the line
    // without = are left out, and q=9 from the later [B] is not merged in.
    const std::vector<IniFile::Pair> expected{{"z", "1"}, {"a", ""}, {"z", "2"}};
    EXPECT_EQ(ini.readSectionValues("B"), expected);
    // A repeated section is named once, in its first spelling, and a section without keys still
    // counts.
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(ini.readSectionValues("nothing").empty());
    EXPECT_TRUE(ini.sectionExists("A"));
    EXPECT_FALSE(ini.sectionExists("c"));
}

TEST(IniRead, MissingFileGivesDefaultsAndCreatesNothing)
{
    TempDir dir;
    IniFile ini(dir / "none.ini");
    EXPECT_EQ(ini.readString("a", "k", "d"), "d");
    EXPECT_EQ(ini.readInteger("a", "k", 3), 3);
    // Erasing from a file that does not exist is neither an error nor a change, so nothing is
    // written.
    ini.eraseSection("a");
    EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

TEST(IniWrite, PlacementAndLineEnds)
{
    TempDir dir;
    IniFile ini(dir / "f.ini");
    ini.writeString("one", "a", "1");
    EXPECT_EQ(readBytes(dir / "f.ini"), "[one]\r\na=1\r\n");
    ini.writeString("two", "b", "2");
    ini.writeString("ONE", "c", "3");       // new key: end of its section
    ini.writeInteger("One", "A", -1);       // existing key: in place, spelling kept
    // An empty value is stored as "e="; it does not remove the key.
    ini.writeString("two", "e", "");
    EXPECT_EQ(readBytes(dir / "f.ini"), "[one]\r\na=-1\r\nc=3\r\n[two]\r\nb=2\r\ne=\r\n");
    ini.eraseSection("ONE");
    EXPECT_EQ(readBytes(dir / "f.ini"), "[two]\r\nb=2\r\ne=\r\n");
    // True is stored so that it reads back as the integer 1.
    ini.writeBool("two", "f", true);
    EXPECT_EQ(ini.readInteger("two", "f", 0), 1);
}

TEST(IniWrite, ForeignLinesSurviveAndNewKeysGoBeforeBlankLines)
{
    TempDir dir;
    writeBytes(dir / "f.ini", "; made elsewhere\n[a]\nk=v\n\n[b]\n;note\nx=1\n");
    IniFile ini(dir / "f.ini");
    ini.writeString("a", "n", "new");
    ini.writeString("b", "x", "2");
    // A write puts out the whole file with CR LF, even lines it did not change. The new key n goes
    // right after k=v, so the blank line still separates the two sections.
    EXPECT_EQ(readBytes(dir / "f.ini"), "; made elsewhere\r\n[a]\r\nk=v\r\nn=new\r\n\r\n[b]\r\n;note\r\nx=2\r\n");
}

TEST(IniWrite, EraseRemovesEveryCopyOfADuplicatedSection)
{
    TempDir dir;
    writeBytes(dir / "f.ini", "[0]\r\nold=1\r\n[x]\r\ny=2\r\n[0]\r\nstale=3\r\n");
    IniFile ini(dir / "f.ini");
    // Both [0] sections must go. If the second stayed, it would become the first match, and the
    // write below would add Fonte beside stale=3.
    ini.eraseSection("0");
    ini.writeString("0", "Fonte", "Arial");
    EXPECT_EQ(ini.readSectionValues("0"), (std::vector<IniFile::Pair>{{"Fonte", "Arial"}}));
    // The section is made anew at the end of the file, not where the first copy stood.
    EXPECT_EQ(readBytes(dir / "f.ini"), "[x]\r\ny=2\r\n[0]\r\nFonte=Arial\r\n");
}

TEST(IniWrite, ALineBreakInANameOrValueIsRefusedAndTheFileKept)
{
    const std::string before = "[NETCARD]\r\nNome=antigo\r\n[Outra]\r\nk=v\r\n";
    const struct {
        const char* why;
        std::string section, key, value;
    } cases[] = {
        {"LF in a value", "NETCARD", "Nome", "a\nb"},
        {"CR in a value", "NETCARD", "Nome", "a\rb"},
        {"CR LF at the end of a value", "NETCARD", "Nome", "a\r\n"},
        {"a value that would make a section", "NETCARD", "Nome", "a\n[0]\nTexto=x"},
        {"LF in a new key", "NETCARD", "No\nme", "a"},
        {"CR in a section name", "NET\rCARD", "Nome", "a"},
    };
    for (const auto& c : cases) {
        // Each case runs twice, because the outcome on disk differs: a direct write is saved at
        // once, a batch's writes wait for commit.
        for (const bool inBatch : {false, true}) {
            TempDir dir;
            writeBytes(dir / "c.icd", before);
            IniFile ini(dir / "c.icd");
            try {
                // Declared inside the try block so that an error destroys the batch, uncommitted,
                // before the file is compared below. The optional lets the same code run without
                // one.
                std::optional<IniFile::Batch> batch;
                if (inBatch)
                    batch.emplace(ini);
                ini.writeString("NETCARD", "CorTexto", "255");   // a batch's earlier writes go too
                ini.writeString(c.section, c.key, c.value);
                if (batch)
                    batch->commit();
                ADD_FAILURE() << c.why << ": no error";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Unable to write to " + (dir / "c.icd").string() + ": a section, key or value holds a line break")
                    << c.why;
            }
            // Outside a batch CorTexto=255 was already saved when the bad write was refused, so it
            // stays. Inside one it is dropped with the rest.
            const std::string expected =
                inBatch ? before : "[NETCARD]\r\nNome=antigo\r\nCorTexto=255\r\n[Outra]\r\nk=v\r\n";
            EXPECT_EQ(readBytes(dir / "c.icd"), expected) << c.why << (inBatch ? " (batch)" : "");
        }
    }
}

TEST(IniWrite, BytesRoundTripUnchanged)
{
    TempDir dir;
    IniFile ini(dir / "f.ini");
    std::string all;
    // The counter is an int because an unsigned char could not reach 0x100 and the loop would not
    // end. Control bytes below 0x20 are left out, among them the line breaks that a write refuses.
    for (int b = 0x20; b < 0x100; ++b)
        all.push_back(static_cast<char>(b));
    // The x at each end shields the leading space, 0x20, which would otherwise be dropped as a
    // blank around the value.
    ini.writeString("s", "k", "x" + all + "x");
    EXPECT_EQ(ini.readString("s", "k", ""), "x" + all + "x");
}

TEST(IniWrite, ReplacesTheFileWholeAndKeepsItsMode)
{
    TempDir dir;
    writeBytes(dir / "f.ini", "[a]\r\nk=1\r\n");
    ::chmod((dir / "f.ini").c_str(), 0640);
    IniFile(dir / "f.ini").writeString("a", "k", "2");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "f.ini").c_str(), &st), 0);
    // A file replaced by a new one would take the new one's mode, so the old 0640 has to be
    // carried over. The mask removes the file-type bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(IniWrite, UnwritableFolderRaisesAndKeepsWhatIsOnDisk)
{
    TempDir dir;
    const auto folder = dir / "ro";
    std::filesystem::create_directory(folder);
    // The file must be written before the modes are tightened. The parent is then opened to 0755
    // so that the unprivileged user can reach the folder inside it.
    writeBytes(folder / "TEMP.TMP", "[0]\r\nFonte=Arial\r\n");
    ::chmod((folder / "TEMP.TMP").c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);

    // Results: 0 is the expected message, 1 means the write went through, 2 means an Error with
    // other text.
    const int code = runAsNobody([&] {
        IniFile ini(folder / "TEMP.TMP");
        try {
            ini.writeString("0", "Fonte", "Lobster");
        } catch (const Error& e) {
            return std::string(e.what()) == "Unable to write to " + (folder / "TEMP.TMP").string() ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readBytes(folder / "TEMP.TMP"), "[0]\r\nFonte=Arial\r\n");

    // A folder that is not there fails the same way, even for root.
    IniFile missing(dir / "absent" / "x.ini");
    try {
        missing.writeString("a", "b", "c");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "absent" / "x.ini").string());
    }
}

TEST(IniWrite, AFailedWriteKeepsEarlierWrites)
{
    TempDir dir;
    IniFile ini(dir / "f.ini");
    ini.writeString("a", "one", "1");
    // The file becomes a folder's name: the next write cannot replace it.
    std::filesystem::remove(dir / "f.ini");
    std::filesystem::create_directory(dir / "f.ini");
    // The file inside shows afterwards that the failed write neither emptied nor replaced the
    // folder.
    writeBytes(dir / "f.ini" / "keep", "x");
    EXPECT_THROW(ini.writeString("a", "two", "2"), Error);
    EXPECT_EQ(readBytes(dir / "f.ini" / "keep"), "x");
}

} // namespace

namespace {

TEST(IniBatch, ChangesReachTheFileTogetherAtCommit)
{
    TempDir dir;
    writeBytes(dir / "f.ini", "[a]\r\nk=1\r\n");
    IniFile ini(dir / "f.ini");
    {
        IniFile::Batch batch(ini);
        // Erasing and writing again moves [a] to the end of the pending text, and [b] then follows
        // it.
        ini.eraseSection("a");
        ini.writeString("a", "k", "2");
        ini.writeString("b", "j", "3");
        EXPECT_EQ(ini.readString("a", "k", ""), "2");          // the batch sees its own changes
        EXPECT_EQ(readBytes(dir / "f.ini"), "[a]\r\nk=1\r\n");  // the file does not, yet
        batch.commit();
    }
    EXPECT_EQ(readBytes(dir / "f.ini"), "[a]\r\nk=2\r\n[b]\r\nj=3\r\n");

    {
        // Leaving the block without commit discards the change, as the read after it shows.
        IniFile::Batch abandoned(ini);
        ini.writeString("a", "k", "lost");
    }
    EXPECT_EQ(ini.readString("a", "k", ""), "2");

    // A batch that changes nothing writes nothing: no file appears.
    IniFile none(dir / "none.ini");
    IniFile::Batch empty(none);
    // The section does not exist, so the batch holds no change and its commit has nothing to
    // write.
    none.eraseSection("x");
    empty.commit();
    EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

TEST(IniBatch, FailedCommitLeavesTheFileAsItWas)
{
    TempDir dir;
    IniFile ini(dir / "gone" / "f.ini");
    IniFile::Batch batch(ini);
    // Inside a batch this touches no disk, so the missing folder is not noticed until commit.
    // Commit does not create the folder either.
    ini.writeString("a", "k", "v");
    EXPECT_THROW(batch.commit(), Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

// [SECTION] Files that begin with a UTF-8 byte-order mark

TEST(IniUtf8, ReadsNamesAndValuesConvertedToWindows1252)
{
    TempDir dir;
    // "Coração", a section name with accents, a character outside Windows-1252 with a base letter
    // in it ("Ā") and one without ("☃"), and a CR LF, LF and lone CR mix.
    writeBytes(dir / "f.ini", "\xEF\xBB\xBF[Se\xC3\xA7\xC3\xA3o]\r\nTexto=Cora\xC3\xA7\xC3\xA3o\nOutro=\xC4\x80 \xE2\x98\x83\r"
                              "Euro=\xE2\x82\xAC 5\r\n");
    const IniFile ini(dir / "f.ini");
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Se\xE7\xE3o"}));
    // Names are compared after conversion, so \xC7 and \xC3 in the request match the small letters
    // stored in the file as UTF-8.
    EXPECT_EQ(ini.readString("SE\xC7\xC3O", "texto", ""), "Cora\xE7\xE3o");
    // \xC4\x80 falls back to its base letter A, and the character without one becomes a question
    // mark.
    EXPECT_EQ(ini.readString("Se\xE7\xE3o", "Outro", ""), "A ?");
    EXPECT_EQ(ini.readString("Se\xE7\xE3o", "Euro", ""), "\x80 5");
    // The same bytes without the mark are Windows-1252 as they stand.
    writeBytes(dir / "g.ini", "[a]\r\nTexto=Cora\xC3\xA7\xC3\xA3o\r\n");
    EXPECT_EQ(IniFile(dir / "g.ini").readString("a", "Texto", ""), "Cora\xC3\xA7\xC3\xA3o");
}

TEST(IniUtf8, WritesKeepTheMarkAndWriteUtf8)
{
    TempDir dir;
    // These lines hold a character that Windows-1252 lacks. They must come back byte for byte, so
    // a write cannot rebuild untouched lines from the converted text, where that character is
    // already a question mark.
    const std::string outras = "; coment\xC3\xA1rio \xE2\x98\x83\r\n[Outra]\r\nNome=\xE2\x98\x83\r\n";
    writeBytes(dir / "f.ini", "\xEF\xBB\xBF" + outras + "[NETCARD]\r\nTexto=velho\r\n");
    IniFile ini(dir / "f.ini");
    // The byte \x80 is the euro sign in Windows-1252 and reaches the file as \xE2\x82\xAC.
    ini.writeString("NETCARD", "Texto", "Cora\xE7\xE3o \x80");     // replaced in place
    ini.writeString("NETCARD", "N\xFAmero", "1");                  // a new key
    ini.writeString("Se\xE7\xE3o", "x", "\xE9");                    // a new section
    EXPECT_EQ(readBytes(dir / "f.ini"), "\xEF\xBB\xBF" + outras +
                                            "[NETCARD]\r\nTexto=Cora\xC3\xA7\xC3\xA3o \xE2\x82\xAC\r\n"
                                            "N\xC3\xBAmero=1\r\n[Se\xC3\xA7\xC3\xA3o]\r\nx=\xC3\xA9\r\n");
    // And it reads back as written.
    EXPECT_EQ(ini.readString("netcard", "TEXTO", ""), "Cora\xE7\xE3o \x80");
    EXPECT_EQ(ini.readString("se\xE7\xE3o", "X", ""), "\xE9");
    // A line it does not understand stays, with its character outside Windows-1252.
    EXPECT_EQ(ini.readString("Outra", "Nome", ""), "?");
}

// [SECTION] Only regular files

TEST(IniRead, AFifoFolderOrDeviceIsAnErrorNotAHang)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "lumiral.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "pasta.ini");
    ::alarm(20);   // a read that waits for a writer ends the test program instead of hanging it
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a plain
    // read of either would not return.
    for (const std::filesystem::path& name : {dir / "lumiral.ini", dir / "pasta.ini", std::filesystem::path("/dev/zero")}) {
        IniFile ini(name);
        try {
            ini.readString("Internet", "EnderecoSite", "");
            ADD_FAILURE() << name << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + name.string());
        }
        // The snapshot reads the file as it is constructed, so the error comes from the
        // constructor.
        EXPECT_THROW(IniFile::Snapshot snapshot(ini), Error) << name;
        try {
            ini.writeString("a", "k", "v");
            ADD_FAILURE() << name << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + name.string());
        }
    }
    ::alarm(0);
    // The refused write did not put a regular file in the FIFO's place.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "lumiral.ini"));
}

// [SECTION] Snapshots

TEST(IniSnapshot, ReadsOnceAndSeesItsOwnWritesOnly)
{
    TempDir dir;
    writeBytes(dir / "f.ini", "[a]\r\nk=1\r\n");
    IniFile ini(dir / "f.ini");
    {
        const IniFile::Snapshot snapshot(ini);
        writeBytes(dir / "f.ini", "[a]\r\nk=changed elsewhere\r\n");
        EXPECT_EQ(ini.readString("a", "k", ""), "1");   // read when the snapshot began
        {
            // When the nested snapshot ends, the outer one must stay in force; the read after this
            // block would otherwise see the text changed elsewhere.
            const IniFile::Snapshot nested(ini);         // shares the first one
            EXPECT_EQ(ini.readString("a", "k", ""), "1");
        }
        EXPECT_EQ(ini.readString("a", "k", ""), "1");
        // A write still reaches the file at once, built on the snapshot.
        ini.writeString("a", "j", "2");
        // The write starts from the snapshot's text, k=1, so the change made elsewhere in the
        // meantime is overwritten.
        EXPECT_EQ(readBytes(dir / "f.ini"), "[a]\r\nk=1\r\nj=2\r\n");
        EXPECT_EQ(ini.readInteger("a", "j", 0), 2);
    }
    writeBytes(dir / "f.ini", "[a]\r\nk=3\r\n");
    EXPECT_EQ(ini.readString("a", "k", ""), "3");   // without a snapshot, every read sees the disk
}

TEST(IniSnapshot, AFailedWriteLeavesReadsToTheDisk)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "d");
    writeBytes(dir / "d" / "f.ini", "[a]\r\nk=1\r\n");
    ::chmod((dir / "d").c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);
    // Results: 0 is the wanted outcome, 1 means the write unexpectedly succeeded, 2 means the read
    // gave something other than the value on disk.
    const int code = runAsNobody([&] {
        IniFile ini(dir / "d" / "f.ini");
        const IniFile::Snapshot snapshot(ini);
        try {
            ini.writeString("a", "k", "2");
            return 1;
        } catch (const Error&) {
        }
        // The failed value is not seen: it never reached the file.
        return ini.readString("a", "k", "") == "1" ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    ::chmod((dir / "d").c_str(), 0755);
}

} // namespace
