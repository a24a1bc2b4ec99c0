#pragma once
#include "platform/drawing/canvas.h"

#include <QImage>
#include <QSize>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The sender's own photo on the cover, in place of a clip-art: copied into the program folder's
// "fotos", named by the card file's key Foto ("fotos/<file name>", Windows-1252), and drawn into
// the cover's picture rectangle keeping its proportions.

inline constexpr const char* PastaFotos = "fotos";

// FotoAjuste: how the photo meets the rectangle.
enum AjusteFoto {
    Preencher = 0,   // fills the rectangle, cropped at the centre
    Ajustar = 1,     // whole, with white bands
};

// Where a picture of 'imagem' pixels goes in 'r': the part of the picture taken (origem, in the
// picture's pixels) and where it lands (destino). Preencher takes the centred part with the
// rectangle's proportions and lands on all of 'r'; Ajustar takes the whole picture and lands on
// the centred part of 'r' with the picture's proportions. Empty rectangles for an empty 'r' or
// picture.
struct PosicaoFoto {
    Rect origem;
    Rect destino;
    bool operator==(const PosicaoFoto&) const = default;
};
PosicaoFoto PosicionaFoto(QSize imagem, const Rect& r, int ajuste);

// The size at which a photo of 'propria' pixels is drawn in 'r' (Preencher: covering it, Ajustar:
// inside it), proportions kept, at least 1 × 1; never larger than 'propria' when 'limitaAPropria'.
QSize TamanhoDesenhado(QSize propria, const Rect& r, int ajuste, bool limitaAPropria);

// The photo's own size, upright (EXIF orientation 5…8 turns it a quarter), from the file's header
// alone (photoSize). Throws Error naming 'nome' when the bytes are neither a JPEG nor a picture Qt reads.
QSize TamanhoDaFoto(std::string_view bytes, const std::string& nome);

// The photo file upright, decoded at the size it is drawn at in 'r' (TamanhoDesenhado, up to its
// own size), by decodePhoto: a JPEG at the smallest DCT scale that covers it, anything else
// through Qt's reader. Throws Error naming the file's full name for a missing, damaged, truncated
// or unreadable photo, and for one over kMaxJpegPixels (checked before anything is decoded).
QImage LeFotoPara(const std::filesystem::path& arquivo, const Rect& r, int ajuste);

// The file that the key Foto names, under the program folder (letter case of the name ignored).
std::filesystem::path ArquivoDaFoto(std::string_view foto);

// White over 'r', then the photo (as LeFotoPara gave it, any size with its proportions) placed by
// PosicionaFoto.
void DesenhaFoto(Canvas& canvas, const Rect& r, const QImage& foto, int ajuste);

// Copies the user's photo into the program folder's "fotos" under its own name; a name taken by
// another file gets " (2)", " (3)"… (the same photo chosen again is not copied twice). Returns the
// value of the key Foto. Throws Error naming the photo when it cannot be stored in a card file's
// text, and what writing throws.
std::string CopiaFotoParaPrograma(const std::filesystem::path& origem);

// The photo of the editor's preview, decoded once for the preview's rectangle and kept while the
// photo, its fit and its file stay the same. A photo that cannot be read is reported once (the
// error is thrown by the call that first meets it); later calls draw nothing for it.
class FotoDaPrevia {
public:
    // The photo for 'r', or nullptr when it is not to be drawn (read before and failed).
    const QImage* Foto(std::string_view foto, const Rect& r, int ajuste);
    void Esquece();

private:
    struct Chave {
        std::string foto;
        int largura = 0, altura = 0, ajuste = 0;
        long long tamanho = -1, modificado = 0;
        bool operator==(const Chave&) const = default;
    };
    std::optional<Chave> chave;
    std::optional<Chave> falha;
    QImage imagem;
};
