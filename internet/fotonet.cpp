/*
 * Turns a photo into a JPEG small enough for a web page and files it among the card pictures under
 * a name not yet taken. AdicionaFotoNet runs the steps: it reads the photo, has FotoParaPagina
 * shrink and compress it, then asks NomeLivre for a name. The write comes last, so an error in an
 * earlier step leaves the folder as it was.
 */
#include "internet/fotonet.h"

#include "common/uteis.h"
#include "internet/listas.h"
#include "platform/storage/files.h"
#include "platform/pictures/photo.h"

#include <QString>
#include <system_error>

std::string FotoParaPagina(const QImage& foto)
{
    QImage imagem = foto;
    if (imagem.width() > LadoMaximoFotoNet || imagem.height() > LadoMaximoFotoNet)
        imagem = imagem.scaled(LadoMaximoFotoNet, LadoMaximoFotoNet, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    std::string jpeg;
    // Each try encodes the same pixels afresh, so loss does not build up over the passes, 17 at
    // most.
    for (int qualidade = 90; qualidade >= 10; qualidade -= 5) {
        jpeg = encodePlainJpeg(imagem, qualidade);
        if (jpeg.size() < TamanhoMaximoFotoNet)
            return jpeg;
    }
    // Only a picture of pure noise gets here: it goes smaller until it fits.
    while (jpeg.size() >= TamanhoMaximoFotoNet && imagem.width() > 16 && imagem.height() > 16) {
        // Each round takes a quarter off both sides: 1200 × 900 becomes 900 × 675.
        imagem = imagem.scaled(imagem.width() * 3 / 4, imagem.height() * 3 / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        jpeg = encodePlainJpeg(imagem, 10);
    }
    return jpeg;
}

std::string NomeLivre(const std::filesystem::path& pasta, std::string_view base, std::string_view extensao)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken.
    const auto ocupado = [&](const std::string& nome) {
        // resolveRelative finds the name whatever its letter case on disk.
        return std::filesystem::exists(std::filesystem::symlink_status(resolveRelative(pasta, nome), ec));
    };
    std::string nome = std::string(base) + std::string(extensao);
    for (int n = 2; ocupado(nome); ++n)
        nome = std::string(base) + " (" + std::to_string(n) + ")" + std::string(extensao);
    return nome;
}

std::string AdicionaFotoNet(const std::filesystem::path& foto)
{
    const std::string jpeg = FotoParaPagina(readPhoto(foto, LadoMaximoFotoNet));
    const std::filesystem::path pasta = ArquivoPrograma(PastaImagensNet);
    std::string base = foto.stem().string();
    // A name that a web page or a folder listing could not carry whole.
    for (char& c : base)
        if (c == '/' || c == '\\')
            c = '_';
    // stem() gives ".png" whole for a file called just that; it becomes "foto.png" here and is
    // saved as "foto.png.jpg", not as a hidden file.
    if (base.empty() || base[0] == '.')
        base = "foto" + base;
    const std::string nome = NomeLivre(pasta, base, ".jpg");
    writeFileAtomically(pasta / nome, jpeg);
    return nome;
}
