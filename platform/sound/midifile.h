#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the melody player needs to know about a standard MIDI file before handing it to the
// synthesizer: that it is one (the synthesizer's own reader only fails later, while playing), and
// how long it lasts in milliseconds, with its tempo changes applied.
class MidiFile {
public:
    // Reads and checks the file. Throws Error("Cannot open file <name>") when it cannot be read,
    // Error("<name> não é um arquivo MIDI") or Error("O arquivo MIDI <name> está danificado") otherwise,
    // and Error("O arquivo MIDI <name> marca o tempo em quadros SMPTE, …") for an intact file timed
    // in SMPTE frames, which the synthesizer does not play.
    static MidiFile load(const std::filesystem::path& fileName);
    // The same checks on bytes in memory; 'name' only goes into the messages.
    static MidiFile parse(std::string_view bytes, const std::string& name);

    // The file written again in its plainest form (unknown chunks dropped, no running status,
    // every track closed by an end mark): what the synthesizer is given.
    const std::string& bytes() const { return m_bytes; }
    // Ticks per quarter note.
    int division() const { return m_division; }
    // The tick of the last event of the longest track (its end-of-track mark).
    long long lengthTicks() const { return m_lengthTicks; }
    long long lengthMs() const { return tickToMs(m_lengthTicks); }
    // Milliseconds from the start to 'tick'; past the last tempo change the last tempo holds,
    // so a tick beyond the end gives a time beyond the length.
    long long tickToMs(long long tick) const;

private:
    struct Tempo {
        long long tick;
        long long microsPerQuarter;
    };
    std::string m_bytes;
    int m_division = 0;
    long long m_lengthTicks = 0;
    std::vector<Tempo> m_tempos;   // sorted by tick, starting with the default 120 bpm at tick 0
};
