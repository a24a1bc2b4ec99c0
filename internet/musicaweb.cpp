/*
 * Renders a MIDI file to samples, fades out the end and encodes the result as Ogg Opus. MusicaWeb
 * first looks in a map shared by all its callers and guarded by a mutex, and stores there what it
 * had to render. A render that throws stores nothing, so the next call tries again.
 */
#include "internet/musicaweb.h"

#include "platform/base/errors.h"
#include "platform/sound/midiplayer.h"
#include "platform/sound/oggopus.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace {

// Half a second, so that the looping page ends its round without a click.
void esvaiFinal(std::vector<int16_t>& amostras, int taxa)
{
    const std::size_t quadros = amostras.size() / 2;
    // The samples are stereo pairs, so half the rate in frames is half a second. A shorter melody
    // fades over its whole length, which keeps quadros - fade from going below zero.
    const std::size_t fade = std::min<std::size_t>(quadros, static_cast<std::size_t>(taxa / 2));
    for (std::size_t i = 0; i < fade; ++i) {
        const std::size_t q = quadros - fade + i;
        // The gain starts at 1 and ends just above 0: over four frames it would be 1, 0.75, 0.5,
        // 0.25.
        const double ganho = double(fade - i) / double(fade);
        for (int c = 0; c < 2; ++c)
            amostras[2 * q + c] = static_cast<int16_t>(amostras[2 * q + c] * ganho);
    }
}

// Size and time are part of the key, so a changed file finds no entry and is rendered anew.
struct Chave {
    std::string arquivo;
    std::uintmax_t tamanho;
    std::filesystem::file_time_type hora;
    bool operator<(const Chave& o) const
    {
        return std::tie(arquivo, tamanho, hora) < std::tie(o.arquivo, o.tamanho, o.hora);
    }
};

} // namespace

std::string MusicaWeb(const std::filesystem::path& arquivoMidi)
{
    static std::mutex mutex;
    static std::map<Chave, std::string> prontas;

    std::error_code ec1, ec2;
    const Chave chave{std::filesystem::absolute(arquivoMidi).string(), std::filesystem::file_size(arquivoMidi, ec1),
                      std::filesystem::last_write_time(arquivoMidi, ec2)};
    // Without a known size and time a change could go unnoticed, so the map is then neither read
    // nor filled.
    const bool guardavel = !ec1 && !ec2;
    if (guardavel) {
        std::lock_guard lock(mutex);
        if (const auto it = prontas.find(chave); it != prontas.end())
            return it->second;
    }
    std::vector<int16_t> amostras = renderMelody(arquivoMidi, kOggOpusSampleRate);
    if (amostras.empty())
        throw Error(formatMessage("A música %s não tem som", arquivoMidi.string()));
    esvaiFinal(amostras, kOggOpusSampleRate);
    std::string ogg = encodeOggOpus(amostras);
    if (guardavel) {
        // The lock is not held while rendering, so other melodies need not wait; two threads on
        // one new melody may both render it, and the later result replaces the earlier.
        std::lock_guard lock(mutex);
        prontas[chave] = ogg;
    }
    return ogg;
}
