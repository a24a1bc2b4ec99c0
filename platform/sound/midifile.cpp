#include "platform/sound/midifile.h"

#include "platform/base/errors.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

namespace {

// Far beyond any melody; keeps a hostile file from making us read or hold much.
constexpr std::uintmax_t kMaxFileSize = 16 * 1024 * 1024;

struct Damaged {};

class Reader {
public:
    explicit Reader(std::string_view data) : m_data(data) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_pos; }
    unsigned byte()
    {
        if (atEnd())
            throw Damaged{};
        return static_cast<unsigned char>(m_data[m_pos++]);
    }
    unsigned long be(int bytes)
    {
        unsigned long value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | byte();
        return value;
    }
    // A variable-length quantity: at most four bytes, 28 bits.
    unsigned long vlq()
    {
        unsigned long value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned b = byte();
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        throw Damaged{};
    }
    std::string_view take(unsigned long count)
    {
        if (count > remaining())
            throw Damaged{};
        const std::string_view part = m_data.substr(m_pos, count);
        m_pos += count;
        return part;
    }
    void skip(unsigned long count) { take(count); }

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
};

struct TempoEvent {
    long long tick;
    long long microsPerQuarter;
};

void putVlq(std::string& out, unsigned long value)
{
    char bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value && n < 4);
    while (n > 1)
        out.push_back(static_cast<char>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}

void putBe(std::string& out, unsigned long value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Walks one track's events and writes them again into 'out' in the plainest form: every event
// with its status byte, and an end-of-track mark at the end. The synthesizer's reader gives up on
// running status across meta and system-exclusive events and on a missing end mark, which many
// files have and tolerant readers accept. Returns the tick of the track's end (its end mark, or
// its last event) and collects its tempo changes.
long long readTrack(std::string_view data, std::vector<TempoEvent>& tempos, std::string& out)
{
    Reader r(data);
    long long tick = 0;
    long long written = 0;   // the tick of the last event written
    unsigned running = 0;
    while (!r.atEnd()) {
        tick += static_cast<long long>(r.vlq());
        const unsigned long delta = static_cast<unsigned long>(tick - written);
        if (tick > INT_MAX)   // the synthesizer counts ticks in an int
            throw Damaged{};
        unsigned status = r.byte();
        if (status < 0x80) {
            if (running == 0)
                throw Damaged{};
            // Running status: this byte was the first data byte.
            putVlq(out, delta);
            out.push_back(static_cast<char>(running));
            out.push_back(static_cast<char>(status));
            if ((running & 0xF0) != 0xC0 && (running & 0xF0) != 0xD0)
                out.push_back(static_cast<char>(r.byte()));
            written = tick;
            continue;
        }
        if (status < 0xF0) {
            running = status;
            putVlq(out, delta);
            out.push_back(static_cast<char>(status));
            out += r.take((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2);
        } else if (status == 0xF0 || status == 0xF7) {
            const std::string_view payload = r.take(r.vlq());
            putVlq(out, delta);
            out.push_back(static_cast<char>(status));
            putVlq(out, payload.size());
            out += payload;
        } else if (status == 0xFF) {
            const unsigned type = r.byte();
            const std::string_view payload = r.take(r.vlq());
            if (type == 0x2F)
                break;
            if (type == 0x51) {
                if (payload.size() != 3)
                    throw Damaged{};
                const long long micros = (static_cast<unsigned char>(payload[0]) << 16) |
                                         (static_cast<unsigned char>(payload[1]) << 8) |
                                         static_cast<unsigned char>(payload[2]);
                if (micros == 0)
                    throw Damaged{};
                tempos.push_back({tick, micros});
            }
            putVlq(out, delta);
            out.push_back(static_cast<char>(0xFF));
            out.push_back(static_cast<char>(type));
            putVlq(out, payload.size());
            out += payload;
        } else {
            // System common and real-time messages have no place in a file.
            throw Damaged{};
        }
        written = tick;
    }
    putVlq(out, static_cast<unsigned long>(tick - written));
    out += std::string_view("\xFF\x2F\x00", 3);
    return tick;
}

} // namespace

MidiFile MidiFile::load(const std::filesystem::path& fileName)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    std::ifstream in(fileName, std::ios::binary);
    if (ec || !std::filesystem::is_regular_file(fileName, ec) || !in)
        throw Error(formatMessage("Cannot open file %s", fileName.string()));
    if (size > kMaxFileSize)
        throw Error(formatMessage("O arquivo MIDI %s está danificado", fileName.string()));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Error(formatMessage("Cannot open file %s", fileName.string()));
    return parse(bytes, fileName.string());
}

MidiFile MidiFile::parse(std::string_view bytes, const std::string& name)
{
    if (bytes.size() < 14 || bytes.substr(0, 4) != "MThd")
        throw Error(formatMessage("%s não é um arquivo MIDI", name));
    MidiFile file;
    std::vector<TempoEvent> tempos;
    try {
        Reader r(bytes);
        r.skip(4);
        const unsigned long headerLength = r.be(4);
        if (headerLength < 6)
            throw Damaged{};
        Reader header(r.take(headerLength));
        const unsigned long format = header.be(2);
        const unsigned long tracks = header.be(2);
        const unsigned long division = header.be(2);
        // Time-code divisions (frames per second and ticks per frame) are a kind of melody the
        // synthesizer does not play: refused here, by name, rather than left silent.
        if (format <= 2 && tracks > 0 && (division & 0x8000))
            throw Error(formatMessage("O arquivo MIDI %s marca o tempo em quadros SMPTE, tipo de melodia que o programa não toca",
                                      name));
        if (format > 2 || tracks == 0 || division == 0)
            throw Damaged{};
        file.m_division = static_cast<int>(division);
        std::string& out = file.m_bytes;
        out = "MThd";
        putBe(out, 6, 4);
        putBe(out, format, 2);
        putBe(out, tracks, 2);
        putBe(out, division, 2);
        unsigned long found = 0;
        while (found < tracks) {
            const std::string_view id = r.take(4);
            const std::string_view chunk = r.take(r.be(4));
            if (id != "MTrk")
                continue;   // chunks of other kinds are skipped, as readers must
            std::string events;
            file.m_lengthTicks = std::max(file.m_lengthTicks, readTrack(chunk, tempos, events));
            out += "MTrk";
            putBe(out, events.size(), 4);
            out += events;
            ++found;
        }
    } catch (const Damaged&) {
        throw Error(formatMessage("O arquivo MIDI %s está danificado", name));
    }
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
    file.m_tempos.push_back({0, 500000});
    for (const TempoEvent& t : tempos) {
        if (t.tick == file.m_tempos.back().tick)
            file.m_tempos.back().microsPerQuarter = t.microsPerQuarter;
        else
            file.m_tempos.push_back({t.tick, t.microsPerQuarter});
    }
    return file;
}

long long MidiFile::tickToMs(long long tick) const
{
    if (m_division <= 0 || tick <= 0)
        return 0;
    // Summed in microseconds times division, so that no rounding accumulates between changes.
    long long total = 0;
    for (std::size_t i = 0; i < m_tempos.size(); ++i) {
        const long long from = m_tempos[i].tick;
        if (from >= tick)
            break;
        const long long to = i + 1 < m_tempos.size() ? std::min(tick, m_tempos[i + 1].tick) : tick;
        total += (to - from) * m_tempos[i].microsPerQuarter;
    }
    return total / m_division / 1000;
}
