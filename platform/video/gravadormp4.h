#pragma once
#include <cstdint>
#include <memory>
#include <string>

// An MP4 file written as it is made, frame by frame and sample by sample: H.264 (yuv420p) and
// AAC-LC stereo, the index at the front of the file (fast start), what messaging apps and browsers
// take as it is. The encoders are the FFmpeg libraries, which live in a module of their own
// (kModuloVideo, beside the executables) that is opened only when a video is made: no program
// loads them at start-up. The module's interface is this header alone, with no FFmpeg type in it.
//
// Errors are thrown as Error, in Portuguese, naming the file.

struct FormatoMp4 {
    int largura = 1080;            // even
    int altura = 1350;             // even
    int quadrosPorSegundo = 30;
    int taxaAudio = 44100;         // stereo 16-bit samples come in at this rate
    int kbitsVideoMaximo = 1800;   // the most the picture may take, so that a minute stays under 16 MB
};

class GravadorMp4 {
public:
    virtual ~GravadorMp4() = default;
    // The next frame: largura × altura pixels of 32 bits, bytes B, G, R, x in memory (a QImage
    // of Format_RGB32), 'bytesPorLinha' apart.
    virtual void quadro(const std::uint8_t* pixels, int bytesPorLinha) = 0;
    // The next 'quadros' stereo frames of sound (left, right interleaved).
    virtual void audio(const std::int16_t* amostras, int quadros) = 0;
    // Writes what the encoders still hold and the index; the file is complete and closed when this
    // returns. Without it, the destructor closes the file and removes it.
    virtual void termina() = 0;
};

// The module's file, relative to the folder of the executables, and its one entry, which opens
// 'arquivo' for writing (replacing it) and returns a new writer, or throws Error.
inline constexpr char kModuloVideo[] = "modulos/lumiral-video.so";
inline constexpr char kEntradaModuloVideo[] = "lumiral_grava_mp4";
using EntradaModuloVideo = GravadorMp4* (*)(const char* arquivo, const FormatoMp4& formato);
