#include "platform/sound/oggopus.h"

#include "platform/base/dynlib.h"
#include "platform/base/errors.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// libsndfile writes through these callbacks into a string instead of a file.
struct Buffer {
    std::string bytes;
    sf_count_t pos = 0;
};

sf_count_t vioLength(void* user) { return static_cast<sf_count_t>(static_cast<Buffer*>(user)->bytes.size()); }

sf_count_t vioSeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<Buffer*>(user);
    const sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? vioLength(user) : 0;
    m->pos = std::max<sf_count_t>(0, base + offset);
    return m->pos;
}

sf_count_t vioRead(void* ptr, sf_count_t count, void* user)
{
    auto* m = static_cast<Buffer*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(vioLength(user) - m->pos, 0, count);
    if (n > 0)
        std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<std::size_t>(n));
    m->pos += n;
    return n;
}

sf_count_t vioWrite(const void* ptr, sf_count_t count, void* user)
{
    auto* m = static_cast<Buffer*>(user);
    const auto end = static_cast<std::size_t>(m->pos + count);
    if (m->bytes.size() < end)
        m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->pos, ptr, static_cast<std::size_t>(count));
    m->pos += count;
    return count;
}

sf_count_t vioTell(void* user) { return static_cast<Buffer*>(user)->pos; }

// libsndfile spreads the Opus bit rate over its compression level, from the highest at 0 to
// 6 kbit/s at 1; this level gives about 48 kbit/s for stereo, measured on our melodies.
constexpr double kCompressionLevel = 0.91;

// The Ogg checksum: CRC-32 with the polynomial 0x04C11DB7, no reflection, starting at 0.
std::uint32_t oggCrc(const unsigned char* data, std::size_t size)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

// The encoder gives each stream a random serial number; a fixed one makes the same samples give
// the same bytes, so that a card's page is the same every time it is built.
void fixSerialNumber(std::string& ogg)
{
    constexpr std::uint32_t kSerial = 0x4C4D524C;
    auto* bytes = reinterpret_cast<unsigned char*>(ogg.data());
    std::size_t pos = 0;
    while (pos + 27 <= ogg.size() && std::memcmp(bytes + pos, "OggS", 4) == 0) {
        const std::size_t segments = bytes[pos + 26];
        if (pos + 27 + segments > ogg.size())
            break;
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            length += bytes[pos + 27 + i];
        if (pos + length > ogg.size())
            break;
        for (int i = 0; i < 4; ++i) {
            bytes[pos + 14 + i] = static_cast<unsigned char>(kSerial >> (8 * i));
            bytes[pos + 22 + i] = 0;
        }
        const std::uint32_t crc = oggCrc(bytes + pos, length);
        for (int i = 0; i < 4; ++i)
            bytes[pos + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        pos += length;
    }
    if (pos != ogg.size())
        throw Error("The Opus encoder wrote a damaged stream");
}

// libsndfile and its codecs are opened at the first melody made for a web page, not at start-up.
struct SndfileApi {
    decltype(&sf_open_virtual) open;
    decltype(&sf_strerror) strerror;
    decltype(&sf_command) command;
    decltype(&sf_writef_short) writefShort;
    decltype(&sf_close) close;
};

const SndfileApi& sndfile()
{
    static const DynamicLibrary library("libsndfile.so.1", "libsndfile1");
    static const SndfileApi api{
        library.function<decltype(&sf_open_virtual)>("sf_open_virtual"),
        library.function<decltype(&sf_strerror)>("sf_strerror"),
        library.function<decltype(&sf_command)>("sf_command"),
        library.function<decltype(&sf_writef_short)>("sf_writef_short"),
        library.function<decltype(&sf_close)>("sf_close"),
    };
    return api;
}

} // namespace

std::string encodeOggOpus(const std::vector<int16_t>& samples)
{
    const SndfileApi& sf = sndfile();
    Buffer buffer;
    SF_VIRTUAL_IO io{vioLength, vioSeek, vioRead, vioWrite, vioTell};
    SF_INFO info{};
    info.samplerate = kOggOpusSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    SNDFILE* file = sf.open(&io, SFM_WRITE, &info, &buffer);
    if (!file)
        throw Error(std::string("The Opus encoder cannot start: ") + sf.strerror(nullptr));
    double level = kCompressionLevel;
    sf.command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / 2);
    const sf_count_t written = sf.writefShort(file, samples.data(), frames);
    const int closed = sf.close(file);
    if (written != frames || closed != 0)
        throw Error("The Opus encoder failed");
    fixSerialNumber(buffer.bytes);
    return std::move(buffer.bytes);
}
