#pragma once
#include "internet/cartaonet.h"
#include "platform/base/errors.h"

#include <QImage>
#include <QSize>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class IniFile;

// A card made into a file that messaging apps and social networks take as it is: the internet card
// as a portrait picture or as a video with its melody, the printed card as pictures of its cover or
// of its open inside. No widgets: lumiral-cli shares cards too.

// The internet card laid out for a phone: the card's picture with its text below it in the card's
// colour, on the page's background, 'largura' pixels wide and 5/4 of that high (both even).
// Long texts wrap and are written smaller until they fit; nothing is cut.
class DesenhoCartaoNet {
public:
    // 'cartao' refers to its picture by position in ListaImagens (LocalizaArquivos done). Throws
    // Error when no picture is chosen or it cannot be read.
    DesenhoCartaoNet(const CartaoNet& cartao, int largura);

    QSize tamanho() const { return base.size(); }
    // The card with its picture enlarged by 'zoom' (1 to 1.05, about the picture's centre and
    // inside its place) and its text at 'opacidadeTexto' (0 to 1).
    QImage quadro(double zoom, double opacidadeTexto) const;
    // The still picture: no zoom, the whole text.
    QImage imagem() const { return quadro(1, 1); }

    // Where the picture and the text lie, for tests and for the layout's own checks.
    QRect retanguloImagem() const { return lugarImagem; }
    QRect retanguloTexto() const { return lugarTexto; }
    int tamanhoFonte() const { return pixelsFonte; }

private:
    QImage base;          // background only
    QImage imagemMaior;   // the picture at the largest zoom
    QImage camadaTexto;   // the text on transparency, the size of the card
    QRect lugarImagem;
    QRect lugarTexto;
    int pixelsFonte = 0;
};

// The video's course: the picture's zoom grows evenly from 1 to 1.05 over the whole video; the
// text comes in from second 1 to second 2.
inline constexpr double ZoomFinalVideo = 1.05;
double ZoomNoInstante(double segundos, double duracao);
double OpacidadeTextoNoInstante(double segundos);
inline constexpr int QuadrosPorSegundoVideo = 30;
inline constexpr int TaxaAudioVideo = 44100;
// The frame 'indice' of a video of 'total' frames.
QImage QuadroDoVideo(const DesenhoCartaoNet& desenho, int indice, int total);

// The length of the card's video in milliseconds: 'segundosPedidos' when not zero (10 to 60),
// else the melody's, at least 10 s and at most 60 s (10 s without a melody).
inline constexpr long long DuracaoMinimaVideoMs = 10000;
inline constexpr long long DuracaoMaximaVideoMs = 60000;
long long DuracaoVideoMs(const CartaoNet& cartao, double segundosPedidos);

// The melody's sound for the video: the melody through the editor's synthesizer, looping as the
// editor plays it, 'duracaoMs' long, fading out over its last 1.5 seconds; silence without a
// melody. Stereo 16-bit at TaxaAudioVideo.
std::vector<std::int16_t> SomDoVideo(const CartaoNet& cartao, long long duracaoMs);

// What a video in the making reports after each frame: frames done and the total. Returning
// false stops it.
using ProgressoVideo = std::function<bool(int feitos, int total)>;

// Thrown when the progress said stop: nothing is left at the file's name.
class VideoCancelado : public Error {
public:
    using Error::Error;
};

struct OpcoesVideo {
    int largura = 1080;            // even, 240 to 1080; the height is 5/4 of it
    double segundos = 0;           // 0: the melody's length (DuracaoVideoMs)
};

// Writes the internet card's video (H.264 and AAC in MP4, index first) to 'saida', drawn and
// encoded frame by frame into a hidden file beside it that takes the name only when whole.
// Throws Error naming the file and why (a folder that cannot be written, a full disk, the video
// libraries missing), or VideoCancelado; either way no file is left at 'saida' nor beside it,
// and a file that was at 'saida' before stays as it was.
void GravaVideoCartaoNet(const CartaoNet& cartao, const std::filesystem::path& saida, const OpcoesVideo& opcoes,
                         const ProgressoVideo& progresso = {});

// The printed card as a picture: the cover as the recipient first sees it, or the card opened (the
// back cover and the text page side by side, as on the sheet's second side), drawn by the preview's
// code with 'ladoMaior' pixels on its long side.
QImage ImagemCartaoImpresso(const IniFile& cartao, bool aberto, int ladoMaior);

// A picture as the bytes of a JPEG (quality 90) or PNG file, by the extension ("jpg", "jpeg",
// "png", letter case ignored): sRGB with its colour profile and no other metadata.
std::string BytesDaImagem(const QImage& imagem, std::string_view extensao);

// Writes the picture through the atomic writer; throws Error naming the file and why.
void GravaImagemCompartilhada(const QImage& imagem, const std::filesystem::path& saida);

// A file name made from a card's text (Windows-1252 lines): its first line that says something,
// without characters that file names or messaging apps refuse, at most 60 characters, plus
// 'extensao' ("Feliz Natal!" gives "Feliz Natal.mp4"); "Cartão de Natal" when nothing is left.
// UTF-8.
std::string NomeArquivoCompartilhado(const std::vector<std::string>& linhas, std::string_view extensao);
