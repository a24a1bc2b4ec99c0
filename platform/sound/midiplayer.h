#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

// Plays a MIDI file through a General MIDI synthesizer, with the operations of a media player:
// open, play, close, position, length, rewind. One synthesizer lives as long as the player; its
// soundfont is loaded at the first open() and kept, so choosing another melody costs only the
// reading of that file.
//
// Two outputs: the sound card (the default), whose drivers are tried at play() in a desktop's
// order (PipeWire, PulseAudio, ALSA); or memory, where nothing sounds and the audio is taken
// with pull() — for tests and for rendering a melody into a file.
//
// Every failure throws Error; the synthesizer's own messages are silenced, so a machine without
// sound says nothing on stderr. Position and length are milliseconds: a melody has ended when
// position() >= length() (the position stops at the length).
//
// A looping player starts the melody again by itself the moment its position reaches its length,
// counted on the synthesizer's own sample clock (within one 64-frame block), so neither a late
// caller nor the audio buffered ahead of the sound card adds silence between two passes.
class MidiPlayer {
public:
    MidiPlayer();
    // The memory output, at 44.1 kHz unless told otherwise.
    static std::unique_ptr<MidiPlayer> inMemory(int sampleRate = 44100);
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Set before open(); empty means that no melody is chosen.
    std::filesystem::path fileName;

    // Opens fileName, closing what was open. Throws Error when the file cannot be read, is not a
    // MIDI file or is damaged, or when no soundfont is installed; then nothing is open.
    void open();
    // Plays from the current position and returns at once. Throws Error when nothing is open or
    // no audio output works.
    void play();
    // Stops the sound and forgets the melody. With nothing open, does nothing.
    void close();
    long long position() const;
    long long length() const;
    // Back to the start (stopped); done when it returns. With nothing open, does nothing.
    void rewind();
    // Whether a melody that is playing starts again at its end; kept across open() and close().
    // Off by default.
    void setLooping(bool looping);

    // Memory output only: renders 'frames' stereo frames (interleaved left, right) at the
    // player's sample rate, advancing the melody by as much.
    std::vector<int16_t> pull(int frames);
    int sampleRate() const;

private:
    struct Impl;
    explicit MidiPlayer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// The whole melody as 16-bit stereo samples, through the player's synthesizer: from its start to
// its end, then the sound's natural decay (at most two seconds, stopping once silent). Throws
// Error like open(), and when the melody is longer than 'maxMs'.
std::vector<int16_t> renderMelody(const std::filesystem::path& fileName, int sampleRate,
                                  long long maxMs = 20 * 60 * 1000);
