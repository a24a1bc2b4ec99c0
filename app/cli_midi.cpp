/*
 * Renders a melody to samples in memory, puts a WAV header before them and hands the finished
 * bytes to one atomic write.
 */
#include "app/cli_midi.h"

#include "platform/storage/files.h"
#include "platform/sound/midiplayer.h"

#include <cstdint>
#include <string>

namespace {

// Appends the low 'bytes' bytes of value, lowest first: 44100 in 4 bytes gives 44 AC 00 00.
void put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A canonical PCM WAV: RIFF header, "fmt " chunk, "data" chunk, little-endian throughout.
std::string wav(const std::vector<int16_t>& samples, int rate)
{
    // Counts single 16-bit values, not frames: one stereo frame is two samples, 4 bytes.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);              // PCM
    put(out, 2, 2);              // channels
    put(out, rate, 4);
    put(out, rate * 4, 4);       // bytes per second
    put(out, 4, 2);              // bytes per frame
    put(out, 16, 2);             // bits per sample
    out += "data";
    put(out, dataBytes, 4);
    for (const int16_t s : samples)
        put(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

} // namespace

int renderMidi(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return 2;
    constexpr int kRate = 44100;
    writeFileAtomically(args[1], wav(renderMelody(args[0], kRate), kRate));
    return 0;
}
