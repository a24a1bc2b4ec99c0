#include "common/uteis.h"
#include "internet/fotonet.h"
#include "internet/listas.h"
#include "platform/base/errors.h"
#include "platform/pictures/photo.h"
#include "tests/support/fotos.h"
#include "tests/support/testutil.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <random>

namespace {

// [SECTION] Fixtures

// The markers of a JPEG file before its image data.
std::vector<unsigned> marcadores(const std::string& j)
{
    std::vector<unsigned> m;
    std::size_t pos = 2;
    while (pos + 4 <= j.size() && static_cast<unsigned char>(j[pos]) == 0xFF) {
        const unsigned marcador = static_cast<unsigned char>(j[pos + 1]);
        m.push_back(marcador);
        if (marcador == 0xDA)
            break;
        pos += 2 + ((static_cast<std::size_t>(static_cast<unsigned char>(j[pos + 2])) << 8) | static_cast<unsigned char>(j[pos + 3]));
    }
    return m;
}

class FotoNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "netimg");
        std::filesystem::create_directories(dir / "fotos do usuario");
        DefinePastaPrograma(dir.path());
    }
    std::filesystem::path foto(const std::string& nome, const std::string& bytes)
    {
        const auto arquivo = dir / "fotos do usuario" / nome;
        writeBytes(arquivo, bytes);
        return arquivo;
    }
    QImage salva(const std::string& nome)
    {
        return QImage(QString::fromStdString((dir / "netimg" / nome).string()));
    }
    TempDir dir;
};

// [SECTION] The page's picture

// Where a photo was taken stays with the sender: the saved JPEG has no EXIF, no GPS and no maker.
TEST_F(FotoNet, APhotoWithGpsTagsComesOutWithoutThem)
{
    const std::string original = comExif(codifica(quadrantes(1600, 1000, Qt::white), "JPG"), exifComLocal(1));
    ASSERT_NE(original.find("FabricanteSecreto"), std::string::npos);   // the fixture carries them
    ASSERT_EQ(marcadores(original).at(0), 0xE1u);

    EXPECT_EQ(AdicionaFotoNet(foto("Praia.jpg", original)), "Praia.jpg");
    const std::string saida = readBytes(dir / "netimg" / "Praia.jpg");
    EXPECT_EQ(saida.find("Exif"), std::string::npos);
    EXPECT_EQ(saida.find("FabricanteSecreto"), std::string::npos);
    for (unsigned m : marcadores(saida))
        EXPECT_TRUE(m == 0xE0 || m < 0xE0 || m > 0xEF) << std::hex << m;   // only JFIF among APPn
    for (unsigned m : marcadores(saida))
        EXPECT_NE(m, 0xFEu) << "a comment";
    EXPECT_EQ(salva("Praia.jpg").size(), QSize(1200, 750));
    EXPECT_EQ(ListaImagens(), std::vector<std::string>{"Praia"});
}

// The saved picture is upright as the EXIF orientation says (a JPEG's APP1 segment or a PNG's eXIf
// chunk), its longest side at most 1200.
TEST_F(FotoNet, OrientationIsAppliedAndTheLongestSideIs1200)
{
    const struct {
        int orientacao;
        QSize tamanho;
        const char* cantos;   // top-left, top-right, bottom-left, bottom-right as shown
    } casos[] = {
        {1, {1200, 800}, "RGBW"}, {2, {1200, 800}, "GRWB"}, {3, {1200, 800}, "WBGR"}, {4, {1200, 800}, "BWRG"},
        {5, {800, 1200}, "RBGW"}, {6, {800, 1200}, "BRWG"}, {7, {800, 1200}, "WGBR"}, {8, {800, 1200}, "GWRB"},
    };
    const QImage armazenada = quadrantes(1800, 1200, Qt::white);
    for (const auto& c : casos) {
        for (const bool png : {false, true}) {
            const std::string nome = std::string(png ? "png" : "jpg") + std::to_string(c.orientacao);
            const std::string bytes = png ? comExifPng(codifica(armazenada, "PNG"), exifComLocal(c.orientacao))
                                          : comExif(codifica(armazenada, "JPG"), exifComLocal(c.orientacao));
            EXPECT_EQ(AdicionaFotoNet(foto(nome + (png ? ".png" : ".jpg"), bytes)), nome + ".jpg");
            const QImage im = salva(nome + ".jpg");
            ASSERT_EQ(im.size(), c.tamanho) << nome;
            const int w = im.width(), h = im.height();
            const std::string cantos = cor(im, 20, 20) + cor(im, w - 20, 20) + cor(im, 20, h - 20) + cor(im, w - 20, h - 20);
            EXPECT_EQ(cantos, c.cantos) << nome;
        }
    }
}

TEST_F(FotoNet, PngSmallPhotosAndNoisyPhotos)
{
    // A PNG with transparency: the page gets white where the photo was clear, and no upscaling.
    QImage png(300, 200, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    QPainter(&png).fillRect(0, 0, 150, 200, QColor(0, 0, 255));
    EXPECT_EQ(AdicionaFotoNet(foto("Meu gato.png", codifica(png, "PNG"))), "Meu gato.jpg");
    const QImage gato = salva("Meu gato.jpg");
    EXPECT_EQ(gato.size(), QSize(300, 200));
    EXPECT_EQ(cor(gato, 10, 10), "B");
    EXPECT_EQ(cor(gato, 290, 190), "W");

    // Pure noise at 12 megapixels is the hardest case for the size limit.
    QImage ruido(4000, 3000, QImage::Format_RGB32);
    std::mt19937 gerador(7);
    for (int y = 0; y < ruido.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(ruido.scanLine(y));
        for (int x = 0; x < ruido.width(); ++x)
            linha[x] = 0xFF000000u | (gerador() & 0xFFFFFFu);
    }
    AdicionaFotoNet(foto("Ruido.jpg", codifica(ruido, "JPG", 95)));
    const std::string saida = readBytes(dir / "netimg" / "Ruido.jpg");
    EXPECT_LT(saida.size(), TamanhoMaximoFotoNet);
    const QImage salvo = salva("Ruido.jpg");
    EXPECT_LE(std::max(salvo.width(), salvo.height()), LadoMaximoFotoNet);
    EXPECT_GE(std::max(salvo.width(), salvo.height()), 600);   // made smaller only as far as needed
}

// The name of the photo is kept; a name already taken (in any letter case) gets " (2)", " (3)"…
TEST_F(FotoNet, ATakenNameGetsANumber)
{
    writeBytes(dir / "netimg" / "natal.JPG", "x");
    const auto arquivo = foto("Natal.png", codifica(quadrantes(40, 30, Qt::white), "PNG"));
    EXPECT_EQ(AdicionaFotoNet(arquivo), "Natal (2).jpg");
    EXPECT_EQ(AdicionaFotoNet(arquivo), "Natal (3).jpg");
    EXPECT_EQ(readBytes(dir / "netimg" / "natal.JPG"), "x");
    EXPECT_EQ(NomeLivre(dir / "netimg", "Outra", ".jpg"), "Outra.jpg");
}

// A photo that cannot be read is an error naming the file, and nothing is saved.
TEST_F(FotoNet, BadPhotosAreErrorsNamingTheFile)
{
    const std::string bom = codifica(quadrantes(640, 480, Qt::white), "JPG");
    std::string enorme = codifica(quadrantes(16, 16, Qt::white), "JPG");
    // The frame header declares 16384 × 16384 pixels (2^28, over the 2^27 limit).
    const std::size_t sof = enorme.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    enorme[sof + 5] = '\x40'; enorme[sof + 6] = '\x00'; enorme[sof + 7] = '\x40'; enorme[sof + 8] = '\x00';
    std::string pngGrande = codifica(quadrantes(16, 16, Qt::white), "PNG");
    // IHDR width and height at bytes 16 … 23: 20000 × 20000.
    const char dim[] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};
    pngGrande.replace(16, 8, dim, 8);
    const struct {
        const char* porque;
        std::string nome;
        std::string bytes;
    } casos[] = {
        {"truncated JPEG", "cortada.jpg", bom.substr(0, bom.size() / 2)},
        {"damaged JPEG header", "danificada.jpg", bom.substr(0, 20)},
        {"not a picture", "texto.jpg", "isto n\xC3\xA3o \xC3\xA9 uma foto"},
        {"JPEG over 2^27 pixels", "enorme.jpg", enorme},
        {"PNG over 2^27 pixels", "enorme.png", pngGrande},
        {"empty file", "vazia.png", ""},
    };
    for (const auto& c : casos) {
        const auto arquivo = foto(c.nome, c.bytes);
        try {
            AdicionaFotoNet(arquivo);
            ADD_FAILURE() << c.porque << ": no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(arquivo.string()), std::string::npos) << c.porque << ": " << e.what();
        }
    }
    EXPECT_TRUE(ListaImagens().empty());
}

TEST(FotoJpeg, StrippingKeepsThePictureAndStopsAtBrokenSegments)
{
    const std::string jpeg = codifica(quadrantes(32, 32, Qt::white), "JPG");
    const std::string com = comExif(jpeg, exifComLocal(6));
    EXPECT_EQ(stripJpegMetadata(com), jpeg);   // Qt's own file has only JFIF: back to it exactly
    // A segment whose length runs past the end: what came before, nothing read beyond the bytes.
    std::string quebrado = jpeg.substr(0, 2) + "\xFF\xE1\xFF\xFF" "abc";
    EXPECT_EQ(stripJpegMetadata(quebrado), jpeg.substr(0, 2));
    EXPECT_EQ(stripJpegMetadata(""), "");
    EXPECT_EQ(stripJpegMetadata("\xFF\xD8"), "\xFF\xD8");
}

} // namespace
