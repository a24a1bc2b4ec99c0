#include "platform/sound/midiplayer.h"

#include "platform/base/dynlib.h"
#include "platform/base/errors.h"
#include "platform/sound/fluidapi.h"
#include "platform/sound/midifile.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

const char* const kSoundfonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",   // Debian's choice among the installed GM fonts
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// A desktop's order: PipeWire (when the library has its driver), PulseAudio (also served by
// PipeWire), then the bare sound card. JACK is left out: it may start a server of its own.
const char* const kDrivers[] = {"pipewire", "pulseaudio", "alsa"};

// The synthesizer's default gain (0.2) is too quiet for a single melody line.
constexpr double kGain = 1.0;

void quietFluid(int, const char*, void*) {}
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The library's logging and ALSA's error printing both go to stderr by default; a machine without
// sound would print a page of them at every play(). ALSA is one of FluidSynth's own libraries, so
// it is already loaded when FluidSynth is; a FluidSynth built without it has nothing to silence.
void silenceLibraries(const FluidApi& fl)
{
    static std::once_flag once;
    std::call_once(once, [&fl] {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level)
            fl.fluid_set_log_function(level, quietFluid, nullptr);
        try {
            static const DynamicLibrary alsa("libasound.so.2", "libasound2");
            alsa.function<decltype(&snd_lib_error_set_handler)>("snd_lib_error_set_handler")(quietAlsa);
        } catch (const Error&) {
        }
    });
}

FluidApi loadFluidApi()
{
    static const DynamicLibrary library("libfluidsynth.so.3", "libfluidsynth3");
    FluidApi api;
#define LUMIRAL_FLUID_LOOKUP(f) api.f = library.function<decltype(&::f)>(#f);
    LUMIRAL_FLUID_FUNCTIONS(LUMIRAL_FLUID_LOOKUP)
#undef LUMIRAL_FLUID_LOOKUP
    return api;
}

} // namespace

FluidApi& fluidApi()
{
    static std::mutex mutex;
    static std::unique_ptr<FluidApi> api;
    std::lock_guard lock(mutex);
    if (!api)
        api = std::make_unique<FluidApi>(loadFluidApi());
    return *api;
}

struct MidiPlayer::Impl {
    // The library and the synthesizer come at the first melody (start()); a player that never
    // opens one costs nothing.
    const FluidApi* fl = nullptr;
    bool memory = false;
    int rate = 44100;
    // Held by the audio thread while it renders and by every operation here, so that the MIDI
    // player object is never changed in the middle of a block.
    mutable std::mutex mutex;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    bool soundfontLoaded = false;
    fluid_player_t* player = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    std::optional<MidiFile> melody;
    bool started = false;   // play() was called since the melody was opened or rewound
    bool looping = false;
    double reverbLevel = 0;
    double chorusLevel = 0;
    bool muted = false;

    Impl(bool inMemory, int sampleRate) : memory(inMemory), rate(sampleRate) {}

    // Caller holds the mutex. Throws Error when the library is missing or the synthesizer cannot
    // be made; then nothing is made, and the next call tries again.
    void start()
    {
        if (synth)
            return;
        const FluidApi& api = fluidApi();
        fl = &api;
        silenceLibraries(api);
        settings = fl->new_fluid_settings();
        if (!settings)
            throw Error("The synthesizer cannot be started");
        fl->fluid_settings_setnum(settings, "synth.sample-rate", rate);
        fl->fluid_settings_setnum(settings, "synth.gain", kGain);
        fl->fluid_settings_setstr(settings, "player.timing-source", "sample");
        fl->fluid_settings_setint(settings, "synth.cpu-cores", 1);
        synth = fl->new_fluid_synth(settings);
        if (!synth) {
            fl->delete_fluid_settings(settings);
            throw Error("The synthesizer cannot be started");
        }
        fl->fluid_synth_get_reverb_group_level(synth, 0, &reverbLevel);
        fl->fluid_synth_get_chorus_group_level(synth, 0, &chorusLevel);
    }

    // Caller holds the mutex. Cuts every voice at once; the reverb and chorus, which would ring
    // on for a second, are muted until the next play().
    void silence()
    {
        if (!synth)
            return;
        fl->fluid_synth_all_sounds_off(synth, -1);
        fl->fluid_synth_set_reverb_group_level(synth, -1, 0.0);
        fl->fluid_synth_set_chorus_group_level(synth, -1, 0.0);
        muted = true;
    }

    void unmute()
    {
        if (muted) {
            fl->fluid_synth_set_reverb_group_level(synth, -1, reverbLevel);
            fl->fluid_synth_set_chorus_group_level(synth, -1, chorusLevel);
            muted = false;
        }
    }

    ~Impl()
    {
        if (!synth)
            return;
        stopDriver();
        deletePlayer();
        fl->delete_fluid_synth(synth);
        fl->delete_fluid_settings(settings);
    }

    void loadSoundfont()
    {
        if (soundfontLoaded)
            return;
        for (const char* file : kSoundfonts) {
            if (fl->fluid_synth_sfload(synth, file, 1) != FLUID_FAILED) {
                soundfontLoaded = true;
                return;
            }
        }
        throw Error("No General MIDI soundfont is installed (timgm6mb-soundfont)");
    }

    // Caller holds the mutex.
    void deletePlayer()
    {
        if (player) {
            fl->fluid_player_stop(player);
            fl->delete_fluid_player(player);
            player = nullptr;
        }
        started = false;
    }

    // Caller holds the mutex. A fresh MIDI player stands at the start, stopped.
    void newPlayer()
    {
        deletePlayer();
        player = fl->new_fluid_player(synth);
        if (!player || fl->fluid_player_add_mem(player, melody->bytes().data(), melody->bytes().size()) != FLUID_OK) {
            deletePlayer();
            melody.reset();
            throw Error("The synthesizer cannot play the melody");
        }
    }

    // Caller holds the mutex.
    long long positionMs() const
    {
        if (!player || !melody)
            return 0;
        const long long length = melody->lengthMs();
        // The MIDI player says DONE only about two seconds after the end (it lets the last notes
        // ring), but it may also stop short of the end-of-track mark: once it is done, the melody
        // has ended. Before that its tick runs on past the end; the position stops at the length.
        if (started && fl->fluid_player_get_status(player) == FLUID_PLAYER_DONE)
            return length;
        return std::min(length, melody->tickToMs(fl->fluid_player_get_current_tick(player)));
    }

    // Caller holds the mutex; called between two blocks of sound, never inside the synthesizer.
    // A looping melody that has reached its end starts again as at a rewind and play: a fresh
    // MIDI player from the start, the notes that still sound released.
    void loopIfEnded() noexcept
    {
        // A melody without length (an end mark at its start) would start again at every block.
        if (!looping || !started || !player || !melody || melody->lengthMs() <= 0 || positionMs() < melody->lengthMs())
            return;
        try {
            newPlayer();
        } catch (...) {
            return;   // nothing open any more: silence, as after a failed open()
        }
        fl->fluid_synth_all_notes_off(synth, -1);
        started = fl->fluid_player_play(player) == FLUID_OK;
    }

    // The synthesizer's block: its sample clock, and so the MIDI player, advances by this much.
    static constexpr int kBlock = 64;
    static constexpr int kMaxOutputs = 16;

    // The audio thread's buffer: the synthesizer renders (and the MIDI player advances) here,
    // one block at a time so that a looping melody starts again on time.
    static int render(void* data, int len, int, float*[], int nout, float* out[])
    {
        auto* self = static_cast<Impl*>(data);
        for (int i = 0; i < nout; ++i)
            std::memset(out[i], 0, sizeof(float) * static_cast<std::size_t>(len));
        std::lock_guard lock(self->mutex);
        if (nout > kMaxOutputs) {
            self->loopIfEnded();
            return self->fl->fluid_synth_process(self->synth, len, 0, nullptr, nout, out);
        }
        float* part[kMaxOutputs];
        for (int done = 0; done < len; done += kBlock) {
            self->loopIfEnded();
            for (int i = 0; i < nout; ++i)
                part[i] = out[i] + done;
            if (self->fl->fluid_synth_process(self->synth, std::min(kBlock, len - done), 0, nullptr, nout, part) != FLUID_OK)
                return FLUID_FAILED;
        }
        return FLUID_OK;
    }

    // Caller must not hold the mutex: deleting the driver waits for the audio thread, which
    // may be waiting for the mutex.
    void stopDriver()
    {
        if (driver) {
            fl->delete_fluid_audio_driver(driver);
            driver = nullptr;
        }
    }

    void startDriver()
    {
        if (memory || driver)
            return;
        for (const char* name : kDrivers) {
            if (fl->fluid_settings_setstr(settings, "audio.driver", name) != FLUID_OK)
                continue;   // not built into this library
            driver = fl->new_fluid_audio_driver2(settings, render, this);
            if (driver)
                return;
        }
        throw Error("No audio output is available");
    }
};

MidiPlayer::MidiPlayer() : d(std::make_unique<Impl>(false, 44100)) {}

MidiPlayer::MidiPlayer(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

std::unique_ptr<MidiPlayer> MidiPlayer::inMemory(int sampleRate)
{
    if (sampleRate < 8000 || sampleRate > 192000)
        throw Error("Unsupported sample rate");
    return std::unique_ptr<MidiPlayer>(new MidiPlayer(std::make_unique<Impl>(true, sampleRate)));
}

MidiPlayer::~MidiPlayer() = default;

void MidiPlayer::open()
{
    close();
    if (fileName.empty())
        throw Error("No melody is chosen");
    MidiFile melody = MidiFile::load(fileName);
    std::lock_guard lock(d->mutex);
    d->start();
    d->loadSoundfont();
    d->melody = std::move(melody);
    d->newPlayer();
}

void MidiPlayer::play()
{
    {
        std::lock_guard lock(d->mutex);
        if (!d->player)
            throw Error("No melody is open");
    }
    d->startDriver();
    std::lock_guard lock(d->mutex);
    if (!d->player)
        throw Error("No melody is open");
    d->unmute();
    if (d->fl->fluid_player_play(d->player) != FLUID_OK)
        throw Error("The synthesizer cannot play the melody");
    d->started = true;
}

void MidiPlayer::close()
{
    {
        std::lock_guard lock(d->mutex);
        d->deletePlayer();
        d->melody.reset();
        d->silence();
    }
    // The sound card is let go while nothing plays; play() takes it again.
    d->stopDriver();
}

long long MidiPlayer::position() const
{
    std::lock_guard lock(d->mutex);
    return d->positionMs();
}

long long MidiPlayer::length() const
{
    std::lock_guard lock(d->mutex);
    return d->melody ? d->melody->lengthMs() : 0;
}

void MidiPlayer::rewind()
{
    std::lock_guard lock(d->mutex);
    if (!d->player)
        return;
    d->newPlayer();
    d->fl->fluid_synth_all_notes_off(d->synth, -1);
}

void MidiPlayer::setLooping(bool looping)
{
    std::lock_guard lock(d->mutex);
    d->looping = looping;
}

std::vector<int16_t> MidiPlayer::pull(int frames)
{
    if (!d->memory)
        throw Error("The player sends its audio to the sound card");
    if (frames <= 0)
        return {};
    std::vector<int16_t> samples(static_cast<std::size_t>(frames) * 2);
    std::lock_guard lock(d->mutex);
    if (!d->synth)
        return samples;   // nothing opened yet: silence
    for (int done = 0; done < frames; done += Impl::kBlock) {
        d->loopIfEnded();
        int16_t* part = samples.data() + 2 * static_cast<std::size_t>(done);
        d->fl->fluid_synth_write_s16(d->synth, std::min(Impl::kBlock, frames - done), part, 0, 2, part, 1, 2);
    }
    return samples;
}

int MidiPlayer::sampleRate() const
{
    return d->rate;
}

std::vector<int16_t> renderMelody(const std::filesystem::path& fileName, int sampleRate, long long maxMs)
{
    const auto player = MidiPlayer::inMemory(sampleRate);
    player->fileName = fileName;
    player->open();
    if (player->length() > maxMs)
        throw Error(formatMessage("The melody %s is too long", fileName.string()));
    player->play();
    const int block = sampleRate / 20;
    std::vector<int16_t> samples;
    // The position reaches the length; the bound only guards against a synthesizer that stalls.
    for (long long guard = player->length() / 50 + 100; player->position() < player->length() && guard > 0; --guard) {
        const std::vector<int16_t> part = player->pull(block);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    // The last notes fade out on their own; stop at the first silent block.
    for (int i = 0; i < 40; ++i) {
        const std::vector<int16_t> part = player->pull(block);
        if (std::all_of(part.begin(), part.end(), [](int16_t s) { return s >= -2 && s <= 2; }))
            break;
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}
