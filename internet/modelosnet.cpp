/*
 * Draws the thumbnail of a card model: its picture on top and one line of its text in a band
 * below. MiniaturaNet reads the card, finds the picture by position in the caller's list, loads it
 * and paints both parts. The card and its picture are checked before the image is made, so a model
 * that fails gives an Error and no partial thumbnail.
 */
#include "internet/modelosnet.h"

#include "internet/cartaonet.h"
#include "internet/listas.h"
#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/base/pixelratio.h"
#include "platform/storage/inifile.h"
#include "platform/pictures/picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

// The editor's preview is 260 × 223; the thumbnail keeps its proportions.
constexpr int LarguraMiniatura = 176;
// 223 × 176 / 260 is 150.95, rounded up to 151; with the band the thumbnail is 181 high.
constexpr int AlturaFigura = 151;
constexpr int AlturaFaixa = 30;
constexpr int MargemTexto = 6;

} // namespace

QSize TamanhoMiniaturaNet()
{
    return {LarguraMiniatura, AlturaFigura + AlturaFaixa};
}

QImage MiniaturaNet(const std::filesystem::path& arquivo, const std::vector<std::string>& imagens, qreal razao)
{
    if (!IniFile(arquivo).sectionExists(SecaoCartaoNet))
        throw Error(formatMessage("O arquivo %s não é um cartão para internet", arquivo.string()));
    const CartaoNet cartao = LeCartaoNet(arquivo);
    if (cartao.imagem < 0 || static_cast<std::size_t>(cartao.imagem) >= imagens.size())
        throw Error(formatMessage("A imagem do cartão %s não existe", arquivo.string()));

    Picture figura;
    figura.loadFromFile(ArquivoImagem(imagens[static_cast<std::size_t>(cartao.imagem)]),
                        devicePixelSize(QSize(LarguraMiniatura, AlturaFigura), razao));

    // Drawn in logical pixels on an image of the screen's pixels.
    QImage imagem(devicePixelSize(TamanhoMiniaturaNet(), razao), QImage::Format_RGB32);
    // Set before the painter opens, since it takes its scale from the image: every coordinate
    // below then stays within 176 × 181 whatever the ratio.
    imagem.setDevicePixelRatio(razao);
    imagem.fill(QColor(0xFB, 0xF7, 0xEC));   // the light ground of the card's page
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    figura.draw(pintor, QRectF(0, 0, LarguraMiniatura, AlturaFigura));

    std::string primeira;
    for (const std::string& linha : cartao.texto) {
        if (!linha.empty()) {
            primeira = linha;
            break;
        }
    }
    const QString texto = fromCp1252(primeira).trimmed();
    if (!texto.isEmpty()) {
        // The page writes its text in bold Arial; the largest size that fits the band, down to 6.
        QFont fonte(QStringLiteral("Arial"));
        fonte.setBold(true);
        const int largura = LarguraMiniatura - 2 * MargemTexto;
        // The text has 176 - 2 × 6 = 164 pixels across. If even size 6 is too wide, the loop ends
        // with the font at 6 and elidedText cuts the line with an ellipsis; a line that fits
        // passes through it unchanged.
        for (int tamanho = 13; tamanho >= 6; --tamanho) {
            fonte.setPixelSize(tamanho);
            if (QFontMetrics(fonte).horizontalAdvance(texto) <= largura)
                break;
        }
        pintor.setFont(fonte);
        const int c = cartao.corTexto;
        // Red is in the low byte, as CorHtml reads it for the page: 0x336699 gives red 0x99, green
        // 0x66, blue 0x33.
        pintor.setPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        const QRect faixa(MargemTexto, AlturaFigura, largura, AlturaFaixa);
        pintor.drawText(faixa, Qt::AlignCenter,
                        QFontMetrics(fonte).elidedText(texto, Qt::ElideRight, largura));
    }
    return imagem;
}
