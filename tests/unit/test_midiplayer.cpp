#include "platform/base/dynlib.h"
#include "platform/base/errors.h"
#include "platform/sound/fluidapi.h"
#include "platform/sound/midifile.h"
#include "platform/sound/midiplayer.h"
#include "tests/support/testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// Counts how often the synthesizer is asked to load a soundfont: the player calls the library
// through its table of functions, where the test puts this one, which hands the call on.
namespace {
int g_soundfontLoads = 0;
decltype(&fluid_synth_sfload) g_realSfload = nullptr;

int countingSfload(fluid_synth_t* synth, const char* file, int reset)
{
    ++g_soundfontLoads;
    return g_realSfload(synth, file, reset);
}
} // namespace

namespace {

// ---- Building MIDI files -----------------------------------------------------------------

std::string be(unsigned long value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

std::string chunk(const std::string& id, const std::string& body)
{
    return id + be(body.size(), 4) + body;
}

std::string header(int format, int tracks, int division)
{
    return chunk("MThd", be(format, 2) + be(tracks, 2) + be(division, 2));
}

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

const std::string kEnd = bytes({0x00, 0xFF, 0x2F, 0x00});

std::string tempo(int delta, long micros)
{
    return bytes({delta, 0xFF, 0x51, 0x03}) + be(micros, 3);
}

// Two notes of half a second each at 120 bpm and 96 ticks per quarter: one second in all.
const std::string kTwoNotes = bytes({0x00, 0xC0, 0x00,         // piano
                                     0x00, 0x90, 0x48, 0x64,   // C5 on
                                     0x60, 0x80, 0x48, 0x40,   // off after a quarter
                                     0x00, 0x90, 0x4C, 0x64,   // E5 on
                                     0x60, 0x80, 0x4C, 0x40}) + kEnd;
const std::string kShortMelody = header(0, 1, 96) + chunk("MTrk", kTwoNotes);

// ---- Audio measures ----------------------------------------------------------------------

int frames(int ms) { return 44100 * ms / 1000; }

double rms(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

int peak(const std::vector<int16_t>& samples)
{
    int p = 0;
    for (int16_t s : samples)
        p = std::max(p, std::abs(int(s)));
    return p;
}

// How far two renderings differ, relative to the loudness of the first. The synthesizer renders
// in blocks of 64 frames, so a melody started anew may begin up to a block later: the best match
// within that shift counts.
double difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    double best = 1e9;
    for (int shift = -64; shift <= 64; ++shift) {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t i = 128; i + 128 < a.size() && i + 128 < b.size(); ++i) {
            const double d = double(a[i]) - double(b[i + 2 * shift]);
            sum += d * d;
            ++n;
        }
        best = std::min(best, std::sqrt(sum / double(n)));
    }
    return best / rms(a);
}

// Silent but for the dither of the conversion to 16 bits.
bool silent(const std::vector<int16_t>& samples)
{
    return peak(samples) <= 2;
}

// The sound after a stop: the synthesizer hands out the rest of the 64-frame block it rendered
// before the stop first.
std::vector<int16_t> afterTheStop(MidiPlayer& player, int ms)
{
    player.pull(64);
    return player.pull(frames(ms));
}

// Renderings of the same music differ by a few percent (dither, the reverb of what played
// before); different music differs by more than half.
constexpr double kSameMusic = 0.15;

// ---- The file reader ---------------------------------------------------------------------

TEST(MidiFile, LengthFollowsTheTempoChangesOfEveryTrack)
{
    // Conductor track: 120 bpm, then 240 bpm from tick 192; the notes run to tick 384.
    const std::string conductor = tempo(0, 500000) + tempo(0x60, 400000) + tempo(0x60, 250000) + kEnd;
    const std::string notes = bytes({0x00, 0x90, 0x48, 0x64, 0x83, 0x00, 0x80, 0x48, 0x40}) + kEnd;
    const MidiFile file = MidiFile::parse(header(1, 2, 96) + chunk("MTrk", conductor) + chunk("MTrk", notes), "t.mid");
    EXPECT_EQ(file.lengthTicks(), 384);
    // 96 ticks at 500 ms, 96 at 400 ms, 192 at 250 ms per quarter.
    EXPECT_EQ(file.lengthMs(), 500 + 400 + 500);
    EXPECT_EQ(file.tickToMs(96 + 48), 500 + 200);
    EXPECT_EQ(file.tickToMs(384 + 96), 1400 + 250);   // beyond the end the last tempo holds
    EXPECT_EQ(MidiFile::parse(kShortMelody, "t.mid").lengthMs(), 1000);
}

// Files that tolerant readers accept; the synthesizer is given them in a form it reads.
TEST(MidiFile, AcceptsWhatTolerantReadersAcceptAndWritesItPlainly)
{
    struct Case {
        const char* why;
        std::string file;
        long long lengthMs;
    };
    const std::string runningAcrossMeta = bytes({0x00, 0x90, 0x48, 0x64, 0x60, 0x48, 0x00,   // running status
                                                 0x00, 0xFF, 0x01, 0x01, 'x',                // a text event
                                                 0x00, 0x4C, 0x64, 0x60, 0x4C, 0x00}) + kEnd;
    const std::string runningAcrossSysex = bytes({0x00, 0x90, 0x48, 0x64, 0x60, 0x48, 0x00,
                                                  0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,
                                                  0x00, 0x4C, 0x64, 0x60, 0x4C, 0x00}) + kEnd;
    const std::string noEndMark = kTwoNotes.substr(0, kTwoNotes.size() - kEnd.size());
    const std::string endMarkLater = kTwoNotes.substr(0, kTwoNotes.size() - kEnd.size()) + bytes({0x81, 0x40, 0xFF, 0x2F, 0x00});
    const std::string longDelta = bytes({0x00, 0x90, 0x48, 0x64, 0x80, 0x80, 0x80, 0x60, 0x80, 0x48, 0x40}) + kEnd;
    const Case cases[] = {
        {"running status carried across a meta event", header(0, 1, 96) + chunk("MTrk", runningAcrossMeta), 1000},
        {"running status carried across system exclusive", header(0, 1, 96) + chunk("MTrk", runningAcrossSysex), 1000},
        {"a chunk of an unknown kind before the track", header(0, 1, 96) + chunk("Junk", "abc") + chunk("MTrk", kTwoNotes), 1000},
        {"a track without its end mark", header(0, 1, 96) + chunk("MTrk", noEndMark), 1000},
        {"silence before the end mark counts", header(0, 1, 96) + chunk("MTrk", endMarkLater), 1000 + 1000},
        {"a delta of four bytes", header(0, 1, 96) + chunk("MTrk", longDelta), 500},
        {"bytes after the end mark are ignored", header(0, 1, 96) + chunk("MTrk", kTwoNotes + "garbage"), 1000},
        {"a longer header", chunk("MThd", be(0, 2) + be(1, 2) + be(96, 2) + "xx") + chunk("MTrk", kTwoNotes), 1000},
        {"asynchronous tracks", header(2, 2, 96) + chunk("MTrk", kTwoNotes) + chunk("MTrk", kEnd), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const MidiFile file = MidiFile::parse(c.file, "t.mid");
        EXPECT_EQ(file.lengthMs(), c.lengthMs);
        // The plain form: status bytes everywhere, one end mark per track, no other chunk kinds;
        // read again it gives the same length and the same bytes.
        const MidiFile again = MidiFile::parse(file.bytes(), "t.mid");
        EXPECT_EQ(again.lengthMs(), c.lengthMs);
        EXPECT_EQ(again.bytes(), file.bytes());
        EXPECT_EQ(file.bytes().find("Junk"), std::string::npos);
    }
    // The plain form of the running-status file, byte for byte.
    EXPECT_EQ(MidiFile::parse(header(0, 1, 96) + chunk("MTrk", runningAcrossMeta), "t.mid").bytes(),
              header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0x90, 0x48, 0x64, 0x60, 0x90, 0x48, 0x00,
                                                      0x00, 0xFF, 0x01, 0x01, 'x',
                                                      0x00, 0x90, 0x4C, 0x64, 0x60, 0x90, 0x4C, 0x00}) + kEnd));
}

TEST(MidiFile, RefusesFilesThatAreNotMidiOrAreDamaged)
{
    struct Case {
        const char* why;
        std::string file;
        const char* message;
    };
    const char* const notMidi = "t.mid não é um arquivo MIDI";
    const char* const damaged = "O arquivo MIDI t.mid está danificado";
    const std::string track = chunk("MTrk", kTwoNotes);
    const Case cases[] = {
        {"empty", "", notMidi},
        {"a wave file", "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", notMidi},
        {"text", "This is not a melody at all.", notMidi},
        {"header only, cut short", "MThd\0\0\0\x06\0\0", notMidi},
        {"header length below six", chunk("MThd", be(0, 2) + be(1, 2)) + track, damaged},
        {"format 3", header(3, 1, 96) + track, damaged},
        {"no tracks", header(0, 0, 96), damaged},
        {"division 0", header(0, 1, 0) + track, damaged},
        {"time-code division (25 frames of 40 ticks)", header(0, 1, 0xE728) + track,
         "O arquivo MIDI t.mid marca o tempo em quadros SMPTE, tipo de melodia que o programa não toca"},
        {"time-code division, 30 drop-frame", header(1, 1, 0xE350) + track,
         "O arquivo MIDI t.mid marca o tempo em quadros SMPTE, tipo de melodia que o programa não toca"},
        {"a track cut short", header(0, 1, 96) + track.substr(0, track.size() - 3), damaged},
        {"a track missing", header(1, 2, 96) + track, damaged},
        {"a data byte with no status before it", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0x48, 0x64}) + kEnd), damaged},
        {"a delta of five bytes", header(0, 1, 96) + chunk("MTrk", bytes({0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x48, 0x64}) + kEnd), damaged},
        {"a tempo of two bytes", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}) + kEnd), damaged},
        {"a tempo of zero", header(0, 1, 96) + chunk("MTrk", tempo(0, 0) + kEnd), damaged},
        {"a system common message", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xF2, 0x00, 0x00}) + kEnd), damaged},
        {"a meta event longer than its track", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xFF, 0x01, 0x7F, 'a'})), damaged},
        {"a sysex longer than its track", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xF0, 0x7F, 0x01})), damaged},
        {"ticks beyond what the synthesizer counts",
         header(0, 1, 96) + chunk("MTrk", [] {
             std::string t;
             for (int i = 0; i < 9; ++i)
                 t += bytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});   // 2^28 - 1 ticks each
             return t + kEnd;
         }()),
         damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            MidiFile::parse(c.file, "t.mid");
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Every prefix of a good file either reads or fails cleanly.
TEST(MidiFile, EveryCutOfAFileFailsCleanly)
{
    const std::string file = header(1, 2, 96) + chunk("MTrk", tempo(0, 600000) + kEnd) + chunk("MTrk", kTwoNotes);
    for (std::size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(MidiFile::parse(file.substr(0, n), "t.mid"), Error);
    }
    EXPECT_NO_THROW(MidiFile::parse(file, "t.mid"));
}

TEST(MidiFile, ReadsFilesOfOtherPrograms)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LUMIRAL_TESTDATA) / "midi")) {
        SCOPED_TRACE(entry.path().filename().string());
        const MidiFile file = MidiFile::load(entry.path());
        EXPECT_GE(file.lengthMs(), 0);
        EXPECT_EQ(MidiFile::parse(file.bytes(), "again").lengthMs(), file.lengthMs());
        ++count;
    }
    EXPECT_GT(count, 40);
}

TEST(MidiFile, MissingFileCannotBeOpened)
{
    TempDir dir;
    try {
        MidiFile::load(dir / "nada.mid");
        ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (dir / "nada.mid").string());
    }
    EXPECT_THROW(MidiFile::load(dir.path()), Error);   // a folder
}

// ---- The player, through the memory output -------------------------------------------------

class MidiPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(dir / "curta.mid", kShortMelody);
        player = MidiPlayer::inMemory();
    }
    // What the editor does when a melody is chosen.
    void escolhe(const std::filesystem::path& file)
    {
        player->close();
        player->fileName = file;
        player->open();
        player->play();
    }
    // A fresh player's first 'ms' of the short melody.
    std::vector<int16_t> inicioDaCurta(int ms)
    {
        const auto fresh = MidiPlayer::inMemory();
        fresh->fileName = dir / "curta.mid";
        fresh->open();
        fresh->play();
        return fresh->pull(frames(ms));
    }
    TempDir dir;
    std::unique_ptr<MidiPlayer> player;
};

TEST_F(MidiPlayerTest, TheChosenMelodySoundsAndItsPositionAdvances)
{
    player->fileName = std::filesystem::path(LUMIRAL_ASSETS) / "netmidi" / "Noite Feliz.mid";
    player->open();
    EXPECT_EQ(player->position(), 0);
    EXPECT_GT(player->length(), 30000);
    EXPECT_TRUE(silent(player->pull(frames(200)))) << "opened, not yet playing";
    player->play();
    const std::vector<int16_t> audio = player->pull(frames(2000));
    EXPECT_GT(rms(audio), 300);
    EXPECT_LT(peak(audio), 32767) << "clipped";
    EXPECT_NEAR(player->position(), 2000, 20);
    // Left and right differ: the two parts sit apart in the stereo picture.
    std::vector<int16_t> left, right;
    for (std::size_t i = 0; i + 1 < audio.size(); i += 2) {
        left.push_back(audio[i]);
        right.push_back(audio[i + 1]);
    }
    EXPECT_GT(difference(left, right), 0.01);
}

TEST_F(MidiPlayerTest, CloseStopsTheSoundAndForgetsTheMelody)
{
    escolhe(dir / "curta.mid");
    ASSERT_GT(rms(player->pull(frames(300))), 300);
    player->close();
    player->fileName.clear();
    EXPECT_EQ(player->position(), 0);
    EXPECT_EQ(player->length(), 0);
    EXPECT_TRUE(silent(afterTheStop(*player, 300)));
    EXPECT_THROW(player->play(), Error);
    player->close();   // nothing open: nothing happens
    player->rewind();
}

// The editor's timer: every 300 ms, a melody whose position reached its length goes back to the
// start and plays again.
TEST_F(MidiPlayerTest, AnEndedMelodyStartsAgainFromItsBeginningAtTheNextTimerTick)
{
    escolhe(dir / "curta.mid");
    const std::vector<int16_t> first = player->pull(frames(300));
    int elapsed = 300;
    int restartedAt = -1;
    while (elapsed < 3000 && restartedAt < 0) {
        if (player->position() >= player->length()) {
            player->rewind();
            EXPECT_EQ(player->position(), 0);
            player->play();
            restartedAt = elapsed;
        } else {
            player->pull(frames(300));
            elapsed += 300;
        }
    }
    // One second of melody: ended at the tick after 1000 ms, long before the synthesizer's
    // own notice of the end.
    EXPECT_EQ(restartedAt, 1200);
    const std::vector<int16_t> again = player->pull(frames(300));
    EXPECT_NEAR(player->position(), 300, 20);
    EXPECT_LT(difference(first, again), kSameMusic) << "the start of the melody again";
    EXPECT_GT(difference(first, player->pull(frames(300))), 0.5) << "the melody goes on";
    EXPECT_NEAR(player->position(), 600, 20);
}

// A melody of one note that ends three seconds after its start: the note sounds for two seconds
// (384 ticks), then one second of silence (192 ticks) before the end mark.
const std::string kThreeSeconds = header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xC0, 0x00,
                                                                          0x00, 0x90, 0x48, 0x64,
                                                                          0x83, 0x00, 0x80, 0x48, 0x40,
                                                                          0x81, 0x40, 0xFF, 0x2F, 0x00}));

// A looping player starts the melody again the moment it ends, on its own sample clock: the
// editor's 300 ms timer, which ticks out of step with the melody, neither delays the new start
// nor disturbs it. Measured in the sound itself, where each pass's note begins.
TEST_F(MidiPlayerTest, ALoopingMelodyStartsAgainTheMomentItEnds)
{
    writeBytes(dir / "tres.mid", kThreeSeconds);
    player->setLooping(true);
    escolhe(dir / "tres.mid");
    ASSERT_EQ(player->length(), 3000);

    // Ten seconds of sound, the timer ticking 100 ms after the start and every 300 ms from then on.
    std::vector<int16_t> audio = player->pull(frames(100));
    for (int elapsed = 100; elapsed < 10000; elapsed += 300) {
        if (player->position() >= player->length()) {
            player->rewind();
            player->play();
        }
        const std::vector<int16_t> part = player->pull(frames(300));
        audio.insert(audio.end(), part.begin(), part.end());
    }
    const std::vector<long> starts = soundStarts(audio, 44100);
    ASSERT_EQ(starts.size(), 4u) << "the note at 0, 3, 6 and 9 seconds";
    for (std::size_t i = 1; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        // Within two of the synthesizer's 64-frame blocks of three seconds.
        EXPECT_NEAR(starts[i] - starts[i - 1], frames(3000), 128);
    }
    // Every pass is the melody from its beginning.
    const auto at = [&](long frame) { return std::vector<int16_t>(audio.begin() + 2 * frame, audio.begin() + 2 * (frame + frames(400))); };
    EXPECT_LT(difference(at(starts[0]), at(starts[2])), kSameMusic);
    EXPECT_LT(difference(at(starts[0]), at(starts[3])), kSameMusic);

    // Not looping any more: the melody stays at its end.
    player->setLooping(false);
    player->pull(frames(3000));
    EXPECT_EQ(player->position(), player->length());
    EXPECT_TRUE(silent(player->pull(frames(1000))));
}

TEST_F(MidiPlayerTest, ChoosingTheMelodyThatPlaysStartsItAgain)
{
    escolhe(dir / "curta.mid");
    player->pull(frames(600));
    EXPECT_NEAR(player->position(), 600, 20);
    escolhe(dir / "curta.mid");
    EXPECT_EQ(player->position(), 0);
    EXPECT_LT(difference(inicioDaCurta(400), player->pull(frames(400))), kSameMusic);
}

TEST_F(MidiPlayerTest, ADamagedMelodyFailsToOpenAndLeavesNothingPlaying)
{
    writeBytes(dir / "quebrada.mid", kShortMelody.substr(0, kShortMelody.size() - 6));
    writeBytes(dir / "texto.mid", "Feliz Natal!\n");
    for (const char* name : {"quebrada.mid", "texto.mid", "nao-existe.mid"}) {
        SCOPED_TRACE(name);
        escolhe(dir / "curta.mid");
        player->pull(frames(200));
        player->fileName = dir / name;
        EXPECT_THROW(player->open(), Error);
        EXPECT_EQ(player->length(), 0);
        EXPECT_EQ(player->position(), 0);
        EXPECT_THROW(player->play(), Error);
        EXPECT_TRUE(silent(afterTheStop(*player, 300)));
    }
    player->fileName.clear();
    EXPECT_THROW(player->open(), Error);
}

TEST_F(MidiPlayerTest, TheSoundfontIsLoadedOnceForThePlayersLife)
{
    FluidApi& api = fluidApi();
    if (api.fluid_synth_sfload != countingSfload) {
        g_realSfload = api.fluid_synth_sfload;
        api.fluid_synth_sfload = countingSfload;
    }
    const int before = g_soundfontLoads;
    const auto netmidi = std::filesystem::path(LUMIRAL_ASSETS) / "netmidi";
    escolhe(netmidi / "Noite Feliz.mid");
    escolhe(netmidi / "Bate o Sino.mid");
    escolhe(dir / "curta.mid");
    player->rewind();
    player->play();
    EXPECT_GT(rms(player->pull(frames(300))), 300);
    EXPECT_EQ(g_soundfontLoads - before, 1);
}

// ---- The library, opened at the first melody ---------------------------------------------

// Whether the process has the synthesizer's library loaded (without loading it).
bool synthesizerLoaded()
{
    void* handle = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Each case runs in a fresh copy of this test program (gtest's "threadsafe" death-test style
// starts it again), so that no earlier test has loaded the library yet.
class MidiPlayerLibrary : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A player that is made but never opens a melody (the internet editor's, until a melody is
// chosen) does not load the synthesizer; the first open() does.
TEST_F(MidiPlayerLibrary, IsLoadedAtTheFirstMelodyNotWhenThePlayerIsMade)
{
    EXPECT_EXIT(
        {
            TempDir dir;
            writeBytes(dir / "curta.mid", kShortMelody);
            const bool before = synthesizerLoaded();
            MidiPlayer player;
            player.setLooping(true);
            player.close();
            const bool made = synthesizerLoaded();
            player.fileName = dir / "curta.mid";
            player.open();
            const bool opened = synthesizerLoaded();
            std::fprintf(stderr, "loaded: %d %d %d\n", before, made, opened);
            std::exit(!before && !made && opened ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "loaded: 0 0 1");
}

// Without the library, open() fails with an Error that names the library and its package, and
// the player stays usable: nothing is open, and a later open() tries again.
TEST_F(MidiPlayerLibrary, AMissingLibraryFailsToOpenWithAMessageNotACrash)
{
    EXPECT_EXIT(
        {
            TempDir dir;
            writeBytes(dir / "curta.mid", kShortMelody);
            replaceLibraryForTests("libfluidsynth.so.3", "libfluidsynth-ausente.so.3");
            const auto player = MidiPlayer::inMemory();
            player->fileName = dir / "curta.mid";
            std::string message;
            try {
                player->open();
            } catch (const Error& e) {
                message = e.what();
            }
            const bool silent = player->pull(100) == std::vector<int16_t>(200, 0) && player->length() == 0;
            replaceLibraryForTests("libfluidsynth.so.3", "");
            player->open();   // the library is there again
            player->play();
            std::fprintf(stderr, "[%s] %d %d\n", message.c_str(), silent, rms(player->pull(frames(300))) > 300);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "\\[A biblioteca libfluidsynth\\.so\\.3 não foi encontrada .*Instale o pacote libfluidsynth3\\.\\] 1 1");
}

TEST(DynamicLibrary, MissingLibrariesAndFunctionsAreNamedInTheMessage)
{
    replaceLibraryForTests("libsndfile.so.1", "libsndfile-ausente.so.1");
    try {
        DynamicLibrary library("libsndfile.so.1", "libsndfile1");
        ADD_FAILURE() << "a missing library was opened";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("A biblioteca libsndfile.so.1 não foi encontrada"));
        EXPECT_THAT(e.what(), ::testing::EndsWith("Instale o pacote libsndfile1."));
    }
    replaceLibraryForTests("libsndfile.so.1", "");
    const DynamicLibrary library("libsndfile.so.1", "libsndfile1");
    EXPECT_NE(library.function<void (*)()>("sf_open_virtual"), nullptr);
    try {
        library.function<void (*)()>("sf_funcao_inexistente");
        ADD_FAILURE() << "a missing function was found";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "A biblioteca libsndfile.so.1 não tem a função sf_funcao_inexistente: instale a versão "
                               "do pacote libsndfile1 que acompanha o Lumiral.");
    }
}

// ---- The player with a sound card ----------------------------------------------------------

// Runs 'body' with the process's stderr going to a file, and returns what was written there.
template <typename Body>
std::string stderrOf(Body body)
{
    TempDir dir;
    const std::string file = (dir / "stderr").string();
    fflush(stderr);
    const int saved = dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    ::close(fd);
    body();
    fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    return readBytes(file);
}

// Without any sound output (no sound server, no card), play() fails with an Error and says
// nothing on stderr; the next play() tries again and fails the same way.
TEST(MidiPlayerSoundCard, WithoutSoundPlayFailsQuietly)
{
    TempDir dir;
    writeBytes(dir / "curta.mid", kShortMelody);
    writeBytes(dir / "asound.conf", "pcm.!default { type hw card 9 device 0 }\n");
    setenv("PULSE_SERVER", ("unix:" + (dir / "no-server").string()).c_str(), 1);
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    std::string error;
    const std::string output = stderrOf([&] {
        MidiPlayer player;
        player.fileName = dir / "curta.mid";
        player.open();
        for (int i = 0; i < 2; ++i) {
            try {
                player.play();
            } catch (const Error& e) {
                error = e.what();
            }
        }
        player.close();
    });
    unsetenv("PULSE_SERVER");
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(error, "No audio output is available");
    EXPECT_EQ(output, "");
}

// A sound card that takes everything (ALSA's null device): the audio thread renders and the
// melody advances, ends, and restarts as in the editor.
TEST(MidiPlayerSoundCard, PlaysThroughTheAudioThread)
{
    TempDir dir;
    writeBytes(dir / "curta.mid", kShortMelody);
    writeBytes(dir / "asound.conf", "pcm.!default { type null }\n");
    setenv("PULSE_SERVER", ("unix:" + (dir / "no-server").string()).c_str(), 1);
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    const std::string output = stderrOf([&] {
        MidiPlayer player;
        player.fileName = dir / "curta.mid";
        player.open();
        player.play();
        const auto waitFor = [&](auto condition) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!condition() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return condition();
        };
        EXPECT_TRUE(waitFor([&] { return player.position() > 0; }));
        EXPECT_TRUE(waitFor([&] { return player.position() >= player.length(); }));
        player.rewind();
        EXPECT_EQ(player.position(), 0);
        player.play();
        EXPECT_TRUE(waitFor([&] { return player.position() > 0; }));
        player.close();
        EXPECT_EQ(player.position(), 0);
    });
    unsetenv("PULSE_SERVER");
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(output, "");
}

} // namespace
