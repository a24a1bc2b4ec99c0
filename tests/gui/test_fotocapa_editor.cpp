// The sender's photo on the cover, in the printed-card editor: chosen through the picture list,
// copied into the program folder, stored with the card, refused when it cannot be read, and
// reported once when a card's photo has gone.
#include "common/uteis.h"
#include "platform/ui/imagebox.h"
#include "platform/storage/inifile.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/timer.h"
#include "printed/cprint.h"
#include "printed/escolhafoto.h"
#include "printed/paginas.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QBuffer>
#include <QColor>
#include <QComboBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A photo of four quadrants: red, green / blue, yellow.
std::string fotoJpeg(int w, int h)
{
    QImage im(w, h, QImage::Format_RGB32);
    {
        QPainter p(&im);
        p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
        p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 160, 0));
        p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 0));
    }
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    im.save(&buf, "JPG", 92);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

class EditorFoto : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "cliparts");
        std::filesystem::create_directories(dir / "bordas");
        std::filesystem::create_directories(dir / "usuario");
        // Cover pictures: green metafiles (BGR 0x00FF00).
        writeBytes(dir / "cliparts" / "Anjo.wmf", metafileSolido(0x00FF00));
        writeBytes(dir / "cliparts" / "Sino.wmf", metafileSolido(0x00FF00));
        for (int i = 1; i <= 7; ++i)
            writeBytes(dir / "bordas" / ("B" + std::to_string(i) + ".wmf"), metafileSolido(0xFF0000));
        writeBytes(dir / "bordas" / "BORDAS.INI", "");
        DefinePastaPrograma(dir.path());
    }
    std::unique_ptr<TformImpresso> mostraEditor()
    {
        auto form = std::make_unique<TformImpresso>();
        form->show();
        return form;
    }
    std::string valor(const char* chave) const { return IniFile(dir / "TEMP.TMP").readString("0", chave, "(none)"); }
    static QRgb pixel(TformImpresso& form, int x, int y) { return form.imageWorkPlace->currentImage().pixel(x, y); }
    // Chooses the photo entry and answers the dialog with 'arquivo' (or cancels it).
    void escolheFoto(TformImpresso& form, std::optional<std::filesystem::path> arquivo)
    {
        dialogos.respostaArquivo.reset();
        if (arquivo)
            dialogos.respostaArquivo = QString::fromStdString(arquivo->string());
        escolhe(form.ComboBordaImagem, form.ComboBordaImagem->count() - 1);
        dialogos.respostaArquivo.reset();
    }

    TempDir dir;
    MessageRecorder mensagens;
    Dialogos dialogos;
};

// The JPEG's red, within its rounding.
bool vermelho(QRgb c) { return qRed(c) > 230 && qGreen(c) < 40 && qBlue(c) < 40; }
constexpr QRgb Verde = 0xFF00FF00;
constexpr QRgb Branco = 0xFFFFFFFF;

TEST_F(EditorFoto, AChosenPhotoIsCopiedStoredAndShown)
{
    auto form = mostraEditor();
    EXPECT_EQ(itens(form->ComboBordaImagem).last(), QString::fromUtf8("Escolher uma foto…"));
    escolhe(form->ComboBordaImagem, 2);   // Sino
    ASSERT_EQ(pixel(*form, 132, 100), Verde);
    EXPECT_FALSE(form->escolhaFoto->comboAjusteFoto->isVisibleTo(form.get()));

    writeBytes(dir / "usuario" / "Familia.jpg", fotoJpeg(800, 600));
    escolheFoto(*form, dir / "usuario" / "Familia.jpg");
    EXPECT_TRUE(mensagens.messages.empty()) << mensagens.messages[0].text.toStdString();
    // The dialog: Portuguese title, the photo filter.
    ASSERT_FALSE(dialogos.pedidos.empty());
    EXPECT_EQ(dialogos.pedidos.back().filter, "Fotos (*.jpg *.jpeg *.png)");
    EXPECT_EQ(readBytes(dir / "fotos" / "Familia.jpg"), readBytes(dir / "usuario" / "Familia.jpg"));
    EXPECT_EQ(valor("Foto"), "fotos/Familia.jpg");
    EXPECT_EQ(valor("FotoAjuste"), "0");
    EXPECT_EQ(valor("Imagem"), "2") << "older readers still find the clip-art that was chosen";
    // Preencher: the photo's corners at the cover rectangle's corners (265 × 267).
    EXPECT_TRUE(vermelho(pixel(*form, 3, 3)));
    EXPECT_EQ(qRed(pixel(*form, 262, 263)), 255);
    EXPECT_GT(qGreen(pixel(*form, 262, 263)), 200);
    EXPECT_TRUE(form->escolhaFoto->comboAjusteFoto->isVisibleTo(form.get()));
    EXPECT_EQ(form->ComboBordaImagem->toolTip(), "Foto da capa: fotos/Familia.jpg");
    EXPECT_EQ(form->ComboBordaImagem->geometry().right() < form->escolhaFoto->comboAjusteFoto->geometry().left(), true);

    // Ajustar: white bands above and below the 4:3 photo.
    escolhe(form->escolhaFoto->comboAjusteFoto, Ajustar);
    EXPECT_EQ(valor("FotoAjuste"), "1");
    EXPECT_EQ(pixel(*form, 132, 3), Branco);
    EXPECT_TRUE(vermelho(pixel(*form, 3, 40)));

    // Another file of the same name is kept beside the first.
    writeBytes(dir / "usuario" / "Familia.jpg", fotoJpeg(600, 600));
    escolheFoto(*form, dir / "usuario" / "Familia.jpg");
    EXPECT_EQ(valor("Foto"), "fotos/Familia (2).jpg");

    // A cancelled dialog keeps the photo; a clip-art replaces it.
    escolheFoto(*form, std::nullopt);
    EXPECT_EQ(valor("Foto"), "fotos/Familia (2).jpg");
    EXPECT_EQ(form->ComboBordaImagem->currentIndex(), form->ComboBordaImagem->count() - 1);
    escolhe(form->ComboBordaImagem, 1);
    EXPECT_EQ(valor("Foto"), "(none)");
    EXPECT_EQ(valor("Imagem"), "1");
    EXPECT_EQ(pixel(*form, 3, 3), Verde);
    EXPECT_FALSE(form->escolhaFoto->comboAjusteFoto->isVisibleTo(form.get()));
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(EditorFoto, ABadPhotoIsRefusedAndTheCoverKeepsItsPicture)
{
    const std::string bom = fotoJpeg(640, 480);
    const struct {
        const char* nome;
        std::string bytes;
    } casos[] = {
        {"cortada.jpg", bom.substr(0, bom.size() / 2)},
        {"texto.png", "no picture"},
    };
    auto form = mostraEditor();
    escolhe(form->ComboBordaImagem, 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.messages.clear();
        writeBytes(dir / "usuario" / c.nome, c.bytes);
        escolheFoto(*form, dir / "usuario" / c.nome);
        ASSERT_EQ(mensagens.messages.size(), 1u);
        EXPECT_NE(mensagens.messages[0].text.indexOf(QString::fromLatin1(c.nome)), -1) << mensagens.messages[0].text.toStdString();
        EXPECT_EQ(form->ComboBordaImagem->currentIndex(), 1);
        EXPECT_EQ(valor("Foto"), "(none)");
        EXPECT_EQ(pixel(*form, 3, 3), Verde);
        EXPECT_FALSE(std::filesystem::exists(dir / "fotos" / c.nome)) << "not copied";
    }
}

TEST_F(EditorFoto, ACardWhosePhotoHasGoneOpensWithOneMessage)
{
    writeBytes(dir / "usuario" / "Ceia.jpg", fotoJpeg(400, 300));
    {
        auto form = mostraEditor();
        escolheFoto(*form, dir / "usuario" / "Ceia.jpg");
        ASSERT_EQ(valor("Foto"), "fotos/Ceia.jpg");
        dialogos.respostaArquivo = QString::fromStdString((dir / "cartao.pcd").string());
        form->buttonSalvemOCartao->click();
    }
    std::filesystem::remove(dir / "fotos" / "Ceia.jpg");

    auto form = mostraEditor();
    dialogos.respostaArquivo = QString::fromStdString((dir / "cartao.pcd").string());
    form->buttonAbrir->click();
    dialogos.respostaArquivo.reset();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_NE(mensagens.messages[0].text.indexOf(QStringLiteral("Ceia.jpg")), -1) << mensagens.messages[0].text.toStdString();
    // No cover picture, neither the photo nor a clip-art.
    int tinta = 0;
    for (int y = 0; y < 267; ++y)
        for (int x = 0; x < 265; ++x)
            tinta += pixel(*form, x, y) != Branco;
    EXPECT_EQ(tinta, 0);
    // Redraws, page switches and the fit do not repeat it.
    QTest::keyClicks(form->memoTexto, "x");
    form->timerUpdateTimer();
    escolhe(form->comboEditaArea, 1);
    escolhe(form->comboEditaArea, 0);
    escolhe(form->escolhaFoto->comboAjusteFoto, Ajustar);
    EXPECT_EQ(mensagens.messages.size(), 1u) << mensagens.messages.back().text.toStdString();
    EXPECT_EQ(valor("Foto"), "fotos/Ceia.jpg") << "the card still names its photo";
}

} // namespace
