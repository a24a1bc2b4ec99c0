// The MP4 writer over the FFmpeg libraries; built into the module kModuloVideo (gravadormp4.h).

#include "platform/video/gravadormp4.h"
#include "platform/base/errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace {

// FFmpeg's error as the reason a person reads.
std::string motivo(int erro)
{
    // AVERROR turns an errno value into the negative code that FFmpeg returns, so the comparison
    // is made with codes, not with plain errno values.
    if (erro == AVERROR(ENOSPC) || erro == AVERROR(EDQUOT))
        return "o disco está cheio";
    if (erro == AVERROR(EACCES) || erro == AVERROR(EPERM) || erro == AVERROR(EROFS))
        return "a pasta não permite gravar";
    if (erro == AVERROR(ENOENT) || erro == AVERROR(ENOTDIR))
        return "a pasta não existe";
    char texto[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(erro, texto, sizeof texto);
    return std::string("erro do codificador (") + texto + ")";
}

// FFmpeg reports failure as a negative number. Zero and positive results pass, so a call that
// returns a count, such as swr_convert, can be checked here too.
void verifica(int resultado)
{
    if (resultado < 0)
        throw Error(motivo(resultado));
}

// Owns one FFmpeg object and releases it with the library's own function, which takes the
// pointer's address and accepts a null object. It is not copyable, as two copies would free the
// same object twice. The pointer stays reachable as p for calls that fill it in.
template <typename T, void (*Libera)(T**)>
struct Ponteiro {
    T* p = nullptr;
    Ponteiro() = default;
    Ponteiro(const Ponteiro&) = delete;
    Ponteiro& operator=(const Ponteiro&) = delete;
    ~Ponteiro() { Libera(&p); }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

// sws_freeContext takes the pointer itself; this gives it the pointer-to-pointer form that
// Ponteiro expects.
void liberaSws(SwsContext** s)
{
    sws_freeContext(*s);
    *s = nullptr;
}

// Pictures go from quadro through the colour conversion to envia; sound waits in pendentes until a
// whole encoder block is there, then goes through enviaAudio to the same envia. Both streams end
// in one muxer, and termina must come last, since it drains the encoders.
class GravadorFfmpeg final : public GravadorMp4 {
public:
    GravadorFfmpeg(const char* arquivo, const FormatoMp4& formato) : f(formato)
    {
        // 4:2:0 colour planes are half the picture in each direction, hence the even sizes: 1080 ×
        // 1350 gives planes of 540 × 675. Nothing is allocated yet when this throws.
        if (f.largura < 16 || f.altura < 16 || f.largura % 2 || f.altura % 2 || f.quadrosPorSegundo < 1 || f.taxaAudio < 8000)
            throw Error("o tamanho do vídeo não serve");
        // A constructor that throws runs no destructor: the output's context is freed here then
        // (a folder that cannot be written fails at avio_open, after the streams were made).
        try {
            verifica(avformat_alloc_output_context2(&saida, nullptr, "mp4", arquivo));
            // Both streams must be described before the header is written, because the header is
            // where the muxer takes them in.
            abreVideo();
            abreAudio();
            verifica(avio_open(&saida->pb, arquivo, AVIO_FLAG_WRITE));
            AVDictionary* opcoes = nullptr;
            av_dict_set(&opcoes, "movflags", "+faststart", 0);
            const int r = avformat_write_header(saida, &opcoes);
            // avformat_write_header leaves the options it did not use in the dictionary, so it is
            // freed before verifica can throw.
            av_dict_free(&opcoes);
            verifica(r);
        } catch (...) {
            fechaSaida();
            throw;
        }
    }

    ~GravadorFfmpeg() override { fechaSaida(); }

    void quadro(const std::uint8_t* pixels, int bytesPorLinha) override
    {
        // The encoder may still hold the buffer of an earlier picture. This gives the frame a
        // buffer of its own when it does; otherwise the conversion would paint over a picture not
        // yet coded.
        verifica(av_frame_make_writable(quadroYuv));
        const std::uint8_t* origem[1] = {pixels};
        const int passos[1] = {bytesPorLinha};
        sws_scale(conversor, origem, passos, 0, f.altura, quadroYuv->data, quadroYuv->linesize);
        // The time base is one frame, so the count is the timestamp: at 30 per second, frame 45
        // stands at 1.5 s.
        quadroYuv->pts = quadrosEscritos++;
        envia(video, fluxoVideo, quadroYuv);
    }

    void audio(const std::int16_t* amostras, int quadros) override
    {
        pendentes.insert(pendentes.end(), amostras, amostras + 2 * static_cast<std::size_t>(quadros));
        // The encoder wants blocks of exactly this many stereo frames, except for the last. With
        // blocks of 1024 and 2500 frames pending, two blocks go out and 452 frames wait for the
        // next call.
        const int tamanho = audioCodec->frame_size;
        std::size_t usados = 0;
        while ((pendentes.size() - usados) / 2 >= static_cast<std::size_t>(tamanho)) {
            enviaAudio(pendentes.data() + usados, tamanho);
            usados += 2 * static_cast<std::size_t>(tamanho);
        }
        // What was sent is removed in one go after the loop, so the remainder is moved only once.
        pendentes.erase(pendentes.begin(), pendentes.begin() + static_cast<std::ptrdiff_t>(usados));
    }

    void termina() override
    {
        // Only the final block may be shorter than frame_size, so the leftover sound is sent here
        // and not earlier.
        if (!pendentes.empty()) {
            enviaAudio(pendentes.data(), static_cast<int>(pendentes.size() / 2));
            pendentes.clear();
        }
        // A null frame makes an encoder give up the pictures or sound it still holds; after that
        // it refuses new ones. Both must be drained before the trailer, which writes the index of
        // all packets.
        envia(video, fluxoVideo, nullptr);
        envia(audioCodec, fluxoAudio, nullptr);
        verifica(av_write_trailer(saida));
        // The close flushes buffered bytes and can fail itself. It also clears pb, so fechaSaida
        // does not close the file a second time.
        const int fecho = avio_closep(&saida->pb);
        verifica(fecho);
    }

private:
    void fechaSaida()
    {
        if (saida) {
            // avformat_free_context does not close the file, so that is done first. The context
            // owns the streams, but the encoders belong to their Ponteiro members.
            if (saida->pb)
                avio_closep(&saida->pb);
            avformat_free_context(saida);
            saida = nullptr;
        }
    }

    void abreVideo()
    {
        // Chosen by name because the preset, crf and x264-params options below are libx264's own.
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            throw Error("a biblioteca libavcodec não tem o codificador H.264 (libx264)");
        fluxoVideo = avformat_new_stream(saida, nullptr);
        video.p = avcodec_alloc_context3(codec);
        if (!fluxoVideo || !video)
            throw Error("falta memória");
        video->width = f.largura;
        video->height = f.altura;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = AVRational{1, f.quadrosPorSegundo};
        video->framerate = AVRational{f.quadrosPorSegundo, 1};
        // At most two seconds between key frames: 60 frames at 30 per second.
        video->gop_size = 2 * f.quadrosPorSegundo;
        // crf sets the quality and this pair caps the rate: 1800 gives 1,800,000 bits per second,
        // with a buffer of two seconds at that rate.
        video->rc_max_rate = static_cast<int64_t>(f.kbitsVideoMaximo) * 1000;
        video->rc_buffer_size = 2 * f.kbitsVideoMaximo * 1000;
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_BT709;
        video->colorspace = AVCOL_SPC_BT709;
        video->color_range = AVCOL_RANGE_MPEG;
        // MP4 keeps the codec's parameters in the file header instead of repeating them in the
        // stream. The flag has to be set before the encoder is opened.
        if (saida->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video->priv_data, "preset", "veryfast", 0);
        av_opt_set(video->priv_data, "profile", "high", 0);
        av_opt_set_double(video->priv_data, "crf", 23, 0);
        // Two threads each coding half of every frame, and a short look ahead: as fast as frame
        // threads on two cores, with a third of the memory (some 180 MB at 1080 × 1350 in all).
        video->thread_count = 2;
        av_opt_set(video->priv_data, "x264-params", "sliced-threads=1:rc-lookahead=5", 0);
        verifica(avcodec_open2(video, codec, nullptr));
        // Copied after opening, since the encoder fills in its header data only then.
        verifica(avcodec_parameters_from_context(fluxoVideo->codecpar, video));
        fluxoVideo->time_base = video->time_base;
        fluxoVideo->avg_frame_rate = video->framerate;

        quadroYuv.p = av_frame_alloc();
        if (!quadroYuv)
            throw Error("falta memória");
        quadroYuv->format = video->pix_fmt;
        quadroYuv->width = f.largura;
        quadroYuv->height = f.altura;
        verifica(av_frame_get_buffer(quadroYuv, 0));
        conversor.p = sws_getContext(f.largura, f.altura, AV_PIX_FMT_BGR0, f.largura, f.altura, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!conversor)
            throw Error("falta memória");
        // Full-range RGB into studio-range BT.709, as the stream says it is.
        sws_setColorspaceDetails(conversor, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
    }

    void abreAudio()
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            throw Error("a biblioteca libavcodec não tem o codificador AAC");
        fluxoAudio = avformat_new_stream(saida, nullptr);
        audioCodec.p = avcodec_alloc_context3(codec);
        if (!fluxoAudio || !audioCodec)
            throw Error("falta memória");
        audioCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audioCodec->sample_rate = f.taxaAudio;
        AVChannelLayout estereo = AV_CHANNEL_LAYOUT_STEREO;   // swresample takes it as not const
        verifica(av_channel_layout_copy(&audioCodec->ch_layout, &estereo));
        // With 1800 kbit/s of picture this makes 1928 kbit/s, some 14.5 MB a minute before the
        // container's overhead.
        audioCodec->bit_rate = 128000;
        audioCodec->profile = FF_PROFILE_AAC_LOW;
        audioCodec->time_base = AVRational{1, f.taxaAudio};
        if (saida->oformat->flags & AVFMT_GLOBALHEADER)
            audioCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        verifica(avcodec_open2(audioCodec, codec, nullptr));
        verifica(avcodec_parameters_from_context(fluxoAudio->codecpar, audioCodec));
        fluxoAudio->time_base = audioCodec->time_base;

        // Rate and layout are the same on both sides; only interleaved 16-bit samples become
        // planar floats. As many samples come out as go in, which the count in amostrasEscritas
        // relies on.
        verifica(swr_alloc_set_opts2(&reamostra.p, &estereo, AV_SAMPLE_FMT_FLTP, f.taxaAudio, &estereo,
                                     AV_SAMPLE_FMT_S16, f.taxaAudio, 0, nullptr));
        verifica(swr_init(reamostra));
        quadroAudio.p = av_frame_alloc();
        if (!quadroAudio)
            throw Error("falta memória");
    }

    void enviaAudio(const std::int16_t* amostras, int quadros)
    {
        // Drops the previous block's buffer, which the encoder may still be holding, and resets
        // the fields, so they are all set again. The new buffer is sized for this block, which
        // lets the last one be short.
        av_frame_unref(quadroAudio);
        quadroAudio->format = AV_SAMPLE_FMT_FLTP;
        quadroAudio->sample_rate = f.taxaAudio;
        verifica(av_channel_layout_copy(&quadroAudio->ch_layout, &audioCodec->ch_layout));
        quadroAudio->nb_samples = quadros;
        verifica(av_frame_get_buffer(quadroAudio, 0));
        const std::uint8_t* origem[1] = {reinterpret_cast<const std::uint8_t*>(amostras)};
        verifica(swr_convert(reamostra, quadroAudio->data, quadros, origem, quadros));
        // Counted in samples: with blocks of 1024, the third starts at 2048, about 46 ms at 44100
        // Hz.
        quadroAudio->pts = amostrasEscritas;
        amostrasEscritas += quadros;
        envia(audioCodec, fluxoAudio, quadroAudio);
    }

    // Hands a frame (or the end, null) to the encoder and writes every packet it gives back.
    void envia(AVCodecContext* codec, AVStream* fluxo, const AVFrame* q)
    {
        verifica(avcodec_send_frame(codec, q));
        for (;;) {
            const int r = avcodec_receive_packet(codec, pacote);
            // One frame may yield no packet or several. EAGAIN means the encoder needs more input,
            // and EOF that it is drained; neither is a failure.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return;
            verifica(r);
            // The muxer may replace the stream's time base when it writes the header. If 1/30
            // became 1/15360, frame 45 would have to be stamped 23040.
            av_packet_rescale_ts(pacote, codec->time_base, fluxo->time_base);
            pacote->stream_index = fluxo->index;
            // Orders the packets of both streams by time, and takes over the packet's data,
            // leaving it blank for the next turn.
            verifica(av_interleaved_write_frame(saida, pacote));
        }
    }

    FormatoMp4 f;
    AVFormatContext* saida = nullptr;
    AVStream* fluxoVideo = nullptr;
    AVStream* fluxoAudio = nullptr;
    Ponteiro<AVCodecContext, avcodec_free_context> video;
    Ponteiro<AVCodecContext, avcodec_free_context> audioCodec;
    Ponteiro<AVFrame, av_frame_free> quadroYuv;
    Ponteiro<AVFrame, av_frame_free> quadroAudio;
    Ponteiro<SwrContext, swr_free> reamostra;
    Ponteiro<SwsContext, liberaSws> conversor;
    struct Pacote {
        AVPacket* p = av_packet_alloc();
        ~Pacote() { av_packet_free(&p); }
        operator AVPacket*() const { return p; }
        AVPacket* operator->() const { return p; }
    } pacote;
    // Interleaved samples left over between calls to audio, always less than one encoder block
    // once it returns normally.
    std::vector<std::int16_t> pendentes;
    std::int64_t quadrosEscritos = 0;
    std::int64_t amostrasEscritas = 0;
};

} // namespace

extern "C" __attribute__((visibility("default"))) GravadorMp4* lumiral_grava_mp4(const char* arquivo,
                                                                                const FormatoMp4& formato)
{
    // The libraries' own remarks would reach the programs' stderr, which scripts read.
    av_log_set_level(AV_LOG_QUIET);
    // The caller owns the writer and ends it by deleting it through the base class.
    return new GravadorFfmpeg(arquivo, formato);
}

// A symbol looked up by name carries no type, so a signature that drifted from the header's would
// go unnoticed until the call; this stops the build instead.
static_assert(std::is_same_v<decltype(&lumiral_grava_mp4), EntradaModuloVideo>);
