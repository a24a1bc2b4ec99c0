/*
 * Draws one page of a card into an image without the editor's window. The stored settings are
 * read, matched to the current picture folder and font list, and passed with the picture's path
 * and any cover photo to DesenhaPreview.
 */
#include "printed/previa.h"

#include "common/uteis.h"
#include "platform/base/cp1252.h"
#include "platform/storage/files.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "platform/pictures/picture.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/fotocapa.h"
#include "printed/paginas.h"

QImage PreviewDaPagina(const IniFile& cartao, int pagina, const QStringList& fontes, qreal razao)
{
    const std::vector<std::string> arquivos = listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf");
    const QStringList entradas = EntradasFiguras(arquivos);
    // The picture is looked up by name before the range check, so a card whose stored number is
    // out of date can still find its file.
    ConfigPagina config = AjustaParaEditor(LePagina(cartao, pagina, Leitor::Editor, arquivos), static_cast<int>(entradas.size()));
    const int fonte = IndiceFonte(fontes, fromCp1252(config.fonte));
    // A negative index must not reach the list; the font name is then left empty.
    config.fonte = fonte < 0 ? std::string() : toCp1252(fontes[fonte]);

    // The same care for a picture number of -1, which gives an empty entry.
    const QString entrada = config.figura < 0 ? QString() : entradas[config.figura];
    const auto caminho = CaminhoDaEntrada(pagina, entrada);

    QImage imagem(devicePixelSize(QSize(LarguraPreview, AlturaPreview), razao), QImage::Format_RGB32);
    // Lets the drawing keep its logical coordinates: at a ratio of 2 the 265 × 334 layout fills
    // 530 × 668 pixels.
    imagem.setDevicePixelRatio(razao);
    imagem.fill(Qt::white);
    const IniFile bordas(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    Picture figura;
    // A photo that has gone leaves the cover without a picture, as printing does.
    QImage foto;
    std::error_code ec;
    // With the error code, a file test that fails counts as "no photo" instead of throwing.
    if (!PaginaComBorda(pagina) && !config.foto.empty() && std::filesystem::is_regular_file(ArquivoDaFoto(config.foto), ec))
        foto = LeFotoPara(ArquivoDaFoto(config.foto), RetanguloCapa(LarguraPreview, AlturaPreview), config.fotoAjuste);
    {
        ImageCanvas canvas(imagem);   // the drawing is in the image once the canvas is gone
        DesenhaPreview(canvas, LarguraPreview, AlturaPreview, pagina, config, caminho, bordas, figura,
                       foto.isNull() ? nullptr : &foto);
    }
    return imagem;
}
