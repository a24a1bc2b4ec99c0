#include "common/uteis.h"
#include "platform/ui/dialogs.h"
#include "platform/base/errors.h"
#include "platform/ui/imagebox.h"
#include "platform/storage/inifile.h"
#include "platform/drawing/paintercanvas.h"
#include "platform/ui/timer.h"
#include "platform/ui/translations.h"
#include "printed/cprint.h"
#include "printed/escolhafoto.h"
#include "printed/paginas.h"
#include "printed/preparofiguras.h"
#include "tests/support/captions.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QKeySequence>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QProcess>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

using Pares = std::vector<IniFile::Pair>;

constexpr QRgb Branco = 0xFFFFFFFF;
constexpr QRgb Vermelho = 0xFFFF0000;   // metafileSolido(0x0000FF)
constexpr QRgb Azul = 0xFF0000FF;       // metafileSolido(0xFF0000)
constexpr QRgb Verde = 0xFF00FF00;      // metafileSolido(0x00FF00)

class EditorImpresso : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "cliparts");
        std::filesystem::create_directories(dir / "bordas");
        // The cover's pictures: red, except "nenhuma", which is green.
        writeBytes(dir / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
        writeBytes(dir / "cliparts" / "nenhuma.wmf", metafileSolido(0x00FF00));
        writeBytes(dir / "cliparts" / "Sino.WMF", metafileSolido(0x0000FF));
        writeBytes(dir / "cliparts" / "leia-me.txt", "not a picture");
        // The borders, all blue: B1 … B7, so that border 6 exists.
        for (int i = 1; i <= 7; ++i)
            writeBytes(dir / "bordas" / ("B" + std::to_string(i) + ".wmf"), metafileSolido(0xFF0000));
        writeBytes(dir / "bordas" / "BORDAS.INI",
                   "[B6]\r\nAbaixoDireita=1\r\nEscala=30\r\n"
                   "[b2]\r\nAbaixoDireita=0\r\nEscala=50\r\n");
        DefinePastaPrograma(dir.path());
    }

    // The editor as the program makes it at start-up, then shown from the menu.
    std::unique_ptr<TformImpresso> mostraEditor()
    {
        auto form = std::make_unique<TformImpresso>();
        form->show();
        return form;
    }

    Pares secao(int pagina) const { return IniFile(dir / "TEMP.TMP").readSectionValues(SecaoPagina(pagina)); }
    std::string valor(int pagina, const char* chave) const
    {
        return IniFile(dir / "TEMP.TMP").readString(SecaoPagina(pagina), chave, "(none)");
    }
    static QRgb pixel(TformImpresso& form, int x, int y) { return form.imageWorkPlace->currentImage().pixel(x, y); }
    // Pixels of a rectangle (l, t, r, b) that are not white.
    static int tinta(TformImpresso& form, int l, int t, int r, int b)
    {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                n += pixel(form, x, y) != Branco;
        return n;
    }

    void gravaCartao(const std::filesystem::path& arquivo, std::string_view conteudo) const
    {
        writeBytes(arquivo, conteudo);
    }
    // Opens a card file through the open dialog.
    void abre(TformImpresso& form, const std::filesystem::path& arquivo)
    {
        dialogos.respostaArquivo = QString::fromStdString(arquivo.string());
        form.buttonAbrir->click();
        dialogos.respostaArquivo.reset();
    }

    TempDir dir;
    MessageRecorder mensagens;
    Dialogos dialogos;
};

// The picture's file name follows the keys older readers know.
const Pares capaNova(const char* imagem, const char* arquivo = "")
{
    return {{"Fonte", "Times New Roman"}, {"TamanhoTexto", "100"}, {"Alinhamento", "2"},
            {"Imagem", imagem},           {"CorTexto", "0"},       {"Texto", "Feliz Natal!"},
            {"ImagemArquivo", arquivo}};
}

// ---------------------------------------------------------------------------------------------
// The window

TEST_F(EditorImpresso, WindowAndControls)
{
    auto form = mostraEditor();
    EXPECT_EQ(form->windowTitle(), "Lumiral Impressos");
    EXPECT_EQ(form->size(), QSize(542, 380));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(form->font().pixelSize(), QFontInfo(form->font()).family() == "MS Sans Serif" ? 11 : 10);

    const struct {
        QWidget* widget;
        QRect geometry;
    } lugares[] = {
        {form->comboEditaArea, {280, 24, 258, 21}},    {form->buttonImprime, {320, 352, 106, 25}},
        {form->scrollTamanho, {280, 269, 257, 16}},    {form->comboFonte, {280, 232, 148, 21}},
        {form->comboAlinhaTexto, {434, 232, 106, 21}}, {form->buttonCorTextoTitulo, {280, 159, 257, 25}},
        {form->ComboBordaImagem, {280, 198, 259, 21}}, {form->memoTexto, {280, 64, 257, 91}},
        {form->buttonSalvemOCartao, {110, 352, 98, 25}}, {form->panelPosicao, {277, 299, 273, 47}},
        {form->scrollHorizontal, {135, 16, 125, 16}},  {form->scrollVertical, {3, 16, 125, 16}},
        {form->buttonAbrir, {215, 352, 98, 25}},       {form->buttonSair, {431, 352, 106, 25}},
        {form->buttonNovo, {6, 352, 98, 25}},          {form->imageWorkPlace, {8, 11, 265, 334}},
    };
    for (const auto& l : lugares)
        EXPECT_EQ(l.widget->geometry(), l.geometry) << l.widget->metaObject()->className();
    EXPECT_EQ(form->scrollHorizontal->parentWidget(), form->panelPosicao);
    EXPECT_EQ(form->scrollVertical->parentWidget(), form->panelPosicao);

    const struct {
        QPushButton* button;
        const char* texto;
    } botoes[] = {
        {form->buttonImprime, "Imprimir o cartão"}, {form->buttonCorTextoTitulo, "Alterar a cor do texto"},
        {form->buttonSalvemOCartao, "Gravar o cartão"}, {form->buttonAbrir, "Abrir outro cartão"},
        {form->buttonSair, "Voltar ao menu"},       {form->buttonNovo, "Novo cartão"},
    };
    for (const auto& b : botoes)
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.texto));
    EXPECT_TRUE(form->buttonImprime->isEnabled());

    // Every label at its place: (window or panel, text, x, y).
    const struct {
        QWidget* pai;
        const char* texto;
        QPoint lugar;
    } rotulos[] = {
        {form.get(), "Escolha a página do cartão a editar:", {280, 8}},
        {form.get(), "Tamanho do Texto", {280, 255}},
        {form.get(), "Menor", {280, 287}},
        {form.get(), "Maior", {510, 287}},
        {form.get(), "Fonte", {280, 219}},
        {form.get(), "Alinhamento do Texto", {435, 219}},
        {form.get(), "Imagem da Capa", {280, 185}},
        {form.get(), "Digite aqui o título do cartão", {280, 48}},
        {form->panelPosicao, "Posicionamento Horizontal", {135, 2}},
        {form->panelPosicao, "Esquerda", {135, 34}},
        {form->panelPosicao, "Direita", {228, 34}},
        {form->panelPosicao, "Posicionamento Vertical", {3, 2}},
        {form->panelPosicao, "Acima", {3, 34}},
        {form->panelPosicao, "Abaixo", {95, 34}},
    };
    for (const auto& r : rotulos) {
        const QLabel* achado = nullptr;
        for (const QLabel* label : r.pai->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->text() == QString::fromUtf8(r.texto))
                achado = label;
        }
        ASSERT_NE(achado, nullptr) << r.texto;
        EXPECT_EQ(achado->pos(), r.lugar) << r.texto;
    }
    EXPECT_EQ(form->Label1->text(), QString::fromUtf8("Escolha a página do cartão a editar:"));

    EXPECT_EQ(itens(form->comboEditaArea), (QStringList{"Capa", QString::fromUtf8("Página de Texto"), "Contra-Capa"}));
    EXPECT_EQ(itens(form->comboAlinhaTexto), (QStringList{"Esquerda", "Direita", "Centralizado"}));
    for (QComboBox* combo : {form->comboEditaArea, form->comboFonte, form->comboAlinhaTexto, form->ComboBordaImagem})
        EXPECT_FALSE(combo->isEditable());
    const struct {
        QScrollBar* bar;
        int minimo, maximo;
    } barras[] = {{form->scrollTamanho, 10, 100}, {form->scrollHorizontal, 0, 100}, {form->scrollVertical, 0, 100}};
    for (const auto& b : barras) {
        EXPECT_EQ(b.bar->orientation(), Qt::Horizontal);
        EXPECT_EQ(b.bar->minimum(), b.minimo);
        EXPECT_EQ(b.bar->maximum(), b.maximo);
    }
    EXPECT_EQ(form->memoTexto->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(form->memoTexto->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->memoTexto->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->timerUpdate->interval(), 1000);

    // The tab order runs row by row, left to right.
    const QWidget* ordem[] = {form->buttonModelos, form->comboEditaArea, form->memoTexto, form->buttonCorTextoTitulo,
                              form->ComboBordaImagem, form->escolhaFoto->comboAjusteFoto, form->comboFonte,
                              form->comboAlinhaTexto, form->scrollTamanho, form->scrollVertical, form->scrollHorizontal,
                              form->buttonNovo, form->buttonSalvemOCartao, form->buttonAbrir, form->buttonImprime,
                              form->buttonSair};
    // Following the focus chain, past labels and the parts of compound widgets, the controls come
    // in this order.
    const std::set<const QWidget*> controles(std::begin(ordem), std::end(ordem));
    const QWidget* w = ordem[0];
    for (std::size_t i = 1; i < std::size(ordem); ++i) {
        do
            w = w->nextInFocusChain();
        while (!controles.count(w) && w != ordem[0]);
        EXPECT_EQ(w, ordem[i]) << "control " << i;
        w = ordem[i];
    }

    // The font list: installed names once each, sorted, "Times New Roman" among them.
    const QStringList fontes = itens(form->comboFonte);
    ASSERT_FALSE(fontes.isEmpty());
    for (qsizetype i = 1; i < fontes.size(); ++i)
        EXPECT_LT(QString::compare(fontes[i - 1], fontes[i], Qt::CaseInsensitive), 0) << fontes[i].toStdString();
    EXPECT_TRUE(fontes.contains("Times New Roman"));
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(EditorImpresso, EveryCaptionFits)
{
    // At the window's own places and sizes, on the cover and on a page with the position bars.
    auto form = mostraEditor();
    EXPECT_EQ(captionsThatDoNotFit(*form).join('\n').toStdString(), "") << "cover";
    escolhe(form->comboEditaArea, 1);
    ASSERT_TRUE(form->panelPosicao->isVisible());
    EXPECT_EQ(captionsThatDoNotFit(*form).join('\n').toStdString(), "") << "text page";
}

TEST_F(EditorImpresso, ShowingStartsANewCardOnTheCover)
{
    // A working file left over from an earlier run: all of it is discarded.
    writeBytes(dir / "TEMP.TMP", "[0]\r\nTexto=velho\r\n[1]\r\nBorda=3\r\n[2]\r\nBorda=4\r\n[outra]\r\nx=1\r\n");
    auto form = mostraEditor();
    EXPECT_TRUE(mensagens.messages.empty());
    // Three pictures: clip-art 19 does not exist, so no entry is selected and -1 is stored.
    EXPECT_EQ(secao(0), capaNova("-1"));
    EXPECT_FALSE(IniFile(dir / "TEMP.TMP").sectionExists("1"));
    EXPECT_FALSE(IniFile(dir / "TEMP.TMP").sectionExists("2"));
    EXPECT_TRUE(IniFile(dir / "TEMP.TMP").sectionExists("outra"));

    EXPECT_EQ(form->comboEditaArea->currentIndex(), 0);
    EXPECT_EQ(form->labelBordaImagem->text(), "Imagem da Capa");
    EXPECT_EQ(form->labelTextoTitulo->text(), QString::fromUtf8("Digite aqui o título do cartão"));
    EXPECT_FALSE(form->panelPosicao->isVisible());
    EXPECT_EQ(itens(form->ComboBordaImagem), (QStringList{"Nenhuma", "Anjo", "nenhuma", "Sino", QString::fromUtf8("Escolher uma foto…")}));
    EXPECT_EQ(form->ComboBordaImagem->currentIndex(), -1);
    EXPECT_EQ(form->comboFonte->currentText(), "Times New Roman");
    EXPECT_EQ(form->comboAlinhaTexto->currentIndex(), 2);
    EXPECT_EQ(form->scrollTamanho->value(), 100);
    EXPECT_EQ(form->memoTexto->toPlainText(), "Feliz Natal!");
    EXPECT_FALSE(form->timerUpdate->isEnabled());
    EXPECT_FALSE(form->RedesenhoPendente());

    // No picture; the greeting in black in the band under the picture's place.
    EXPECT_EQ(tinta(*form, 0, 0, 265, 267), 0);
    EXPECT_GT(tinta(*form, 0, 267, 265, 334), 50);
    for (int y = 267; y < 334; ++y) {
        for (int x = 0; x < 265; ++x) {
            const QRgb p = pixel(*form, x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "black text only, at " << x << "," << y;
        }
    }
}

TEST_F(EditorImpresso, ClipArtNineteenOnAFreshCover)
{
    for (int i = 1; i <= 20; ++i)
        writeBytes(dir / "cliparts" / ("C" + std::to_string(100 + i) + ".wmf"), metafileSolido(0x0000FF));
    auto form = mostraEditor();
    // Anjo, C101 … C120, nenhuma, Sino, then the photo entry: entry 19 is C118.
    EXPECT_EQ(form->ComboBordaImagem->count(), 25);
    EXPECT_EQ(form->ComboBordaImagem->currentText(), "C118");
    EXPECT_EQ(secao(0), capaNova("19", "C118.wmf"));
    // The clip-art fills the top 80 %: rows 0 … 266.
    EXPECT_EQ(pixel(*form, 1, 1), Vermelho);
    EXPECT_EQ(pixel(*form, 263, 265), Vermelho);
    EXPECT_EQ(pixel(*form, 132, 268), Branco);
}

TEST_F(EditorImpresso, EveryShowingStartsAgain)
{
    auto form = mostraEditor();
    QTest::keyClicks(form->memoTexto, "Ola ");
    form->scrollTamanho->setValue(40);
    escolhe(form->comboEditaArea, 2);
    ASSERT_EQ(secao(0)[5].second, "Ola Feliz Natal!");
    ASSERT_TRUE(IniFile(dir / "TEMP.TMP").sectionExists("2"));
    form->buttonSair->click();
    EXPECT_FALSE(form->isVisible());
    // Leaving saves nothing anywhere but the working file, which keeps its state until shown.
    EXPECT_EQ(secao(0)[5].second, "Ola Feliz Natal!");

    form->show();
    EXPECT_EQ(form->comboEditaArea->currentIndex(), 0);
    EXPECT_EQ(form->memoTexto->toPlainText(), "Feliz Natal!");
    EXPECT_EQ(form->scrollTamanho->value(), 100);
    EXPECT_EQ(secao(0), capaNova("-1"));
    EXPECT_FALSE(IniFile(dir / "TEMP.TMP").sectionExists("2"));
    EXPECT_TRUE(mensagens.messages.empty());
}

// ---------------------------------------------------------------------------------------------
// Pages

TEST_F(EditorImpresso, InnerPagesKeepTheirOwnSettings)
{
    auto form = mostraEditor();
    escolhe(form->comboEditaArea, 1);
    EXPECT_TRUE(form->panelPosicao->isVisible());
    EXPECT_EQ(form->labelBordaImagem->text(), "Borda");
    EXPECT_EQ(form->labelTextoTitulo->text(), "Digite aqui o texto");
    EXPECT_EQ(itens(form->ComboBordaImagem),
              (QStringList{"Nenhuma", "B1", "B2", "B3", "B4", "B5", "B6", "B7"}));
    const Pares pagina1 = {{"Fonte", "Times New Roman"}, {"TamanhoTexto", "70"}, {"Alinhamento", "2"},
                           {"PosicaoHorizontal", "50"},  {"PosicaoVertical", "50"}, {"Borda", "6"},
                           {"CorTexto", "0"},            {"Texto", "A Editora Vandrel\xFE" "deseja a voc\xEA\xFEum Feliz Natal!"},
                           {"BordaArquivo", "B6.wmf"}};
    EXPECT_EQ(secao(1), pagina1);
    EXPECT_EQ(form->memoTexto->toPlainText(), QString::fromUtf8("A Editora Vandrel\ndeseja a você\num Feliz Natal!"));
    // Border 6 sits in the bottom-right corner from 30 %: (80, 100, 265, 334).
    EXPECT_EQ(pixel(*form, 81, 101), Azul);
    EXPECT_EQ(pixel(*form, 263, 332), Azul);
    EXPECT_EQ(pixel(*form, 78, 98), Branco);
    EXPECT_EQ(pixel(*form, 200, 98), Branco);

    // Page 2 starts with no border and no text, centred bars.
    form->scrollHorizontal->setValue(10);
    escolhe(form->comboEditaArea, 2);
    EXPECT_EQ(form->ComboBordaImagem->currentIndex(), 0);
    EXPECT_EQ(form->memoTexto->toPlainText(), "");
    EXPECT_EQ(form->scrollHorizontal->value(), 50);
    EXPECT_EQ(form->scrollVertical->value(), 50);
    EXPECT_EQ(valor(2, "Borda"), "0");
    EXPECT_EQ(valor(2, "Texto"), "");
    EXPECT_EQ(tinta(*form, 0, 0, 265, 334), 0);

    // Border 2 from the top-left at 50 %: (0, 0, 132, 167).
    escolhe(form->ComboBordaImagem, 2);
    EXPECT_EQ(valor(2, "Borda"), "2");
    EXPECT_EQ(pixel(*form, 1, 1), Azul);
    EXPECT_EQ(pixel(*form, 130, 165), Azul);
    EXPECT_EQ(pixel(*form, 133, 100), Branco);
    EXPECT_EQ(pixel(*form, 100, 168), Branco);

    // Back to page 1: its settings, with the horizontal position changed before leaving.
    escolhe(form->comboEditaArea, 1);
    EXPECT_EQ(form->scrollHorizontal->value(), 10);
    EXPECT_EQ(form->ComboBordaImagem->currentIndex(), 6);
    EXPECT_EQ(valor(1, "PosicaoHorizontal"), "10");
    EXPECT_EQ(valor(2, "Borda"), "2");
    // And the cover hides the bars again and stores no position.
    escolhe(form->comboEditaArea, 0);
    EXPECT_FALSE(form->panelPosicao->isVisible());
    EXPECT_EQ(secao(0), capaNova("-1"));
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(EditorImpresso, TypingThenPickingAnotherPageStoresTheText)
{
    auto form = mostraEditor();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->memoTexto->setFocus();
    form->memoTexto->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->memoTexto, " Ho");
    ASSERT_TRUE(form->timerUpdate->isEnabled());
    EXPECT_EQ(valor(0, "Texto"), "Feliz Natal!");

    // The user clicks on the page list: it takes the focus before anything is picked.
    form->comboEditaArea->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(valor(0, "Texto"), "Feliz Natal! Ho");
    EXPECT_FALSE(form->timerUpdate->isEnabled());
    escolhe(form->comboEditaArea, 1);
    EXPECT_EQ(valor(0, "Texto"), "Feliz Natal! Ho");
    EXPECT_EQ(form->memoTexto->toPlainText(), QString::fromUtf8("A Editora Vandrel\ndeseja a você\num Feliz Natal!"));

    // Focus with nothing pending stores nothing.
    form->memoTexto->setFocus();
    writeBytes(dir / "TEMP.TMP", "[1]\r\nTexto=marca\r\n");
    form->comboEditaArea->setFocus();
    EXPECT_EQ(valor(1, "Texto"), "marca");
}

TEST_F(EditorImpresso, LoadedValuesAreBroughtIntoTheControls)
{
    auto form = mostraEditor();
    const auto cartao = dir / "Fora.PCD";
    gravaCartao(cartao,
                "[0]\r\nFonte=times new roman\r\nTamanhoTexto=5\r\nAlinhamento=7\r\nImagem=2\r\nCorTexto=255\r\n"
                "PosicaoHorizontal=3\r\nOutra=x\r\n"
                "[1]\r\nFonte=Times New Roman\r\nTamanhoTexto=400\r\nPosicaoHorizontal=-4\r\nPosicaoVertical=101\r\n"
                "Borda=50\r\nAlinhamento=0\r\n");
    abre(*form, cartao);
    ASSERT_TRUE(mensagens.messages.empty()) << mensagens.messages[0].text.toStdString();

    // The cover: size 5 → 10, no alignment, a font differing in case selects the first font.
    EXPECT_EQ(form->scrollTamanho->value(), 10);
    EXPECT_EQ(form->comboAlinhaTexto->currentIndex(), -1);
    EXPECT_EQ(form->comboFonte->currentIndex(), 0);
    EXPECT_EQ(form->ComboBordaImagem->currentText(), "nenhuma");
    EXPECT_EQ(form->CorTexto(), 255);
    const Pares capa = {{"Fonte", form->comboFonte->itemText(0).toStdString()},
                        {"TamanhoTexto", "10"}, {"Alinhamento", "-1"}, {"Imagem", "2"}, {"CorTexto", "255"},
                        {"Texto", "Feliz Natal!"}, {"ImagemArquivo", "nenhuma.wmf"}};
    EXPECT_EQ(secao(0), capa);
    // "nenhuma" is a picture (green); no alignment draws no text.
    EXPECT_EQ(pixel(*form, 132, 100), Verde);
    EXPECT_EQ(tinta(*form, 0, 267, 265, 334), 0);

    // Page 1: a border beyond the list leaves no selection and -1 is stored; positions clamped.
    escolhe(form->comboEditaArea, 1);
    EXPECT_EQ(form->comboFonte->currentText(), "Times New Roman");
    EXPECT_EQ(form->ComboBordaImagem->currentIndex(), -1);
    EXPECT_EQ(form->scrollTamanho->value(), 100);
    EXPECT_EQ(form->scrollHorizontal->value(), 0);
    EXPECT_EQ(form->scrollVertical->value(), 100);
    EXPECT_EQ(valor(1, "Borda"), "-1");
    EXPECT_EQ(valor(1, "TamanhoTexto"), "100");
    EXPECT_EQ(valor(1, "PosicaoHorizontal"), "0");
    EXPECT_EQ(valor(1, "PosicaoVertical"), "100");
    // No border: text only, left-aligned against the left edge.
    EXPECT_EQ(tinta(*form, 200, 0, 265, 100), 0);
    EXPECT_GT(tinta(*form, 0, 0, 40, 334), 0);
}

// ---------------------------------------------------------------------------------------------
// Redraw scheduling

TEST_F(EditorImpresso, OneTypedCharacterRedrawsTwiceThenTheTimerStops)
{
    auto form = mostraEditor();
    QTest::keyClicks(form->memoTexto, "X");
    EXPECT_TRUE(form->timerUpdate->isEnabled());
    EXPECT_TRUE(form->RedesenhoPendente());
    EXPECT_EQ(valor(0, "Texto"), "Feliz Natal!") << "typing alone stores nothing";

    // More typing while pending leaves the timer running as it was.
    const int restante = form->timerUpdate->remainingTime();
    QTest::keyClicks(form->memoTexto, "Y");
    EXPECT_LE(form->timerUpdate->remainingTime(), restante);

    form->timerUpdateTimer();   // about 1 s later
    EXPECT_EQ(valor(0, "Texto"), "XYFeliz Natal!");
    EXPECT_TRUE(form->timerUpdate->isEnabled());
    EXPECT_FALSE(form->RedesenhoPendente());

    writeBytes(dir / "TEMP.TMP", "[0]\r\nTexto=marca\r\n");
    form->timerUpdateTimer();   // about 2 s later: the second redraw
    EXPECT_EQ(valor(0, "Texto"), "XYFeliz Natal!");
    EXPECT_FALSE(form->timerUpdate->isEnabled());
    EXPECT_FALSE(form->RedesenhoPendente());
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(EditorImpresso, ImmediateChangesLeaveAPendingTextRedrawPending)
{
    auto form = mostraEditor();
    QTest::keyClicks(form->memoTexto, "Z");
    ASSERT_TRUE(form->RedesenhoPendente());
    const int outra = form->comboFonte->currentIndex() == 0 ? 1 : 0;
    escolhe(form->comboFonte, outra);
    // Stored at once, the typed text with it; the timer still runs and the flag is still set.
    EXPECT_EQ(valor(0, "Fonte"), form->comboFonte->itemText(outra).toStdString());
    EXPECT_EQ(valor(0, "Texto"), "ZFeliz Natal!");
    EXPECT_TRUE(form->timerUpdate->isEnabled());
    EXPECT_TRUE(form->RedesenhoPendente());

    // Each immediate control stores the page.
    escolhe(form->comboAlinhaTexto, 0);
    EXPECT_EQ(valor(0, "Alinhamento"), "0");
    escolhe(form->ComboBordaImagem, 1);
    EXPECT_EQ(valor(0, "Imagem"), "1");
    EXPECT_EQ(pixel(*form, 132, 100), Vermelho);
    form->scrollTamanho->setValue(33);
    EXPECT_EQ(valor(0, "TamanhoTexto"), "33");
    EXPECT_TRUE(form->timerUpdate->isEnabled());

    form->timerUpdateTimer();
    EXPECT_TRUE(form->timerUpdate->isEnabled());
    form->timerUpdateTimer();
    EXPECT_FALSE(form->timerUpdate->isEnabled());
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(EditorImpresso, ColourChoice)
{
    auto form = mostraEditor();
    const std::string antes = readBytes(dir / "TEMP.TMP");
    dialogos.respostaCor.reset();
    form->buttonCorTextoTitulo->click();
    EXPECT_EQ(dialogos.coresIniciais, std::vector<int>{0});
    EXPECT_EQ(readBytes(dir / "TEMP.TMP"), antes) << "Cancel stores nothing";
    EXPECT_EQ(form->CorTexto(), 0);

    QTest::keyClicks(form->memoTexto, "Q");
    dialogos.respostaCor = 0x0000FF;   // red
    form->buttonCorTextoTitulo->click();
    EXPECT_EQ(valor(0, "CorTexto"), "255");
    EXPECT_EQ(valor(0, "Texto"), "QFeliz Natal!");
    EXPECT_FALSE(form->timerUpdate->isEnabled());
    EXPECT_FALSE(form->RedesenhoPendente());
    int vermelhos = 0;
    for (int y = 267; y < 334; ++y)
        for (int x = 0; x < 265; ++x)
            vermelhos += qRed(pixel(*form, x, y)) > 200 && qGreen(pixel(*form, x, y)) < 100;
    EXPECT_GT(vermelhos, 20);

    // The next dialog starts from the page's colour; another page has its own.
    form->buttonCorTextoTitulo->click();
    EXPECT_EQ(dialogos.coresIniciais.back(), 255);
    escolhe(form->comboEditaArea, 1);
    EXPECT_EQ(form->CorTexto(), 0);
}

// ---------------------------------------------------------------------------------------------
// Texts

TEST_F(EditorImpresso, TextsBetweenTheBoxAndTheCard)
{
    auto form = mostraEditor();
    form->memoTexto->clear();
    digita(form->memoTexto, QString::fromUtf8("Olá"));
    QTest::keyClick(form->memoTexto, Qt::Key_Return);
    QTest::keyClick(form->memoTexto, Qt::Key_Return);
    digita(form->memoTexto, QString::fromUtf8("þ Ős €"));
    QTest::keyClick(form->memoTexto, Qt::Key_Return);
    form->timerUpdateTimer();
    // Two line breaks make an empty line; the final line break makes no line; "þ" is the byte
    // 0xFE; "Ő" is not in Windows-1252 and becomes its base letter; "€" is 0x80.
    EXPECT_EQ(valor(0, "Texto"), "Ol\xE1\xFE\xFE\xFE Os \x80");

    const auto cartao = dir / "Texto.PCD";
    dialogos.respostaArquivo = QString::fromStdString(cartao.string());
    form->buttonSalvemOCartao->click();
    abre(*form, cartao);
    // Read back, the "þ" is a line break.
    EXPECT_EQ(form->memoTexto->toPlainText(), QString::fromUtf8("Olá\n\n\n Os €"));
    EXPECT_EQ(valor(0, "Texto"), "Ol\xE1\xFE\xFE\xFE Os \x80");

    // A text ending with an empty line keeps it.
    gravaCartao(cartao, "[0]\r\nTexto=A\xFE\xFE\r\n");
    abre(*form, cartao);
    EXPECT_EQ(valor(0, "Texto"), "A\xFE");
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(EditorImpresso, TheTextBoxTakesAtMost1024Characters)
{
    auto form = mostraEditor();
    QPlainTextEdit* memo = form->memoTexto;
    memo->clear();
    QTest::keyClicks(memo, QString(1000, QLatin1Char('a')));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QString(40, QLatin1Char('b')));
    form->timerUpdateTimer();
    const std::string texto = valor(0, "Texto");
    EXPECT_EQ(texto.size(), 1024u);
    EXPECT_EQ(texto, std::string(1000, 'a') + "\xFE" + std::string(23, 'b'));

    // A paste keeps what fits, from its start.
    QTest::keyClicks(memo, QString(4, QLatin1Char('\b')));
    memo->insertPlainText(QStringLiteral("0123456789"));
    EXPECT_EQ(memo->toPlainText(), QString(1000, QLatin1Char('a')) + "\n" + QString(19, QLatin1Char('b')) + "0123");

    // A longer text read from a card is shown whole, and typing never cuts it: a key that would
    // lengthen it does nothing, wherever the cursor is; a key that does not lengthen it works.
    const auto cartao = dir / "Longo.PCD";
    gravaCartao(cartao, "[0]\r\nTexto=" + std::string(1500, 'c') + "\r\n");
    abre(*form, cartao);
    EXPECT_EQ(valor(0, "Texto"), std::string(1500, 'c'));
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_X);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), QString(1500, QLatin1Char('c')));
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Y);
    EXPECT_EQ(memo->toPlainText(), QString(1500, QLatin1Char('c')));
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Z);
    EXPECT_EQ(memo->toPlainText(), QString(1497, QLatin1Char('c')) + "z");
    form->timerUpdateTimer();
    EXPECT_EQ(valor(0, "Texto"), std::string(1497, 'c') + "z");
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(EditorImpresso, TheTextBoxShowsWhatWillBeStored)
{
    // Characters outside Windows-1252 turn into their stored form as they are typed or pasted,
    // and typing goes on after them.
    auto form = mostraEditor();
    QPlainTextEdit* memo = form->memoTexto;
    memo->clear();
    digita(memo, QString::fromUtf8("Āb☃"));
    QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString::fromUtf8("🎄"), Qt::NoModifier);
    digita(memo, QStringLiteral("c"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Ab??c"));
    memo->insertPlainText(QString::fromUtf8("Ő\n€☃x"));
    QTest::keyClick(memo, Qt::Key_Exclam);
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Ab??cO\n€?x!"));
    form->timerUpdateTimer();
    EXPECT_EQ(valor(0, "Texto"), "Ab??cO\xFE\x80?x!");
    // The preview draws the same text as the box: what a card opened with the stored text shows.
    const QImage digitado = form->imageWorkPlace->currentImage();
    const auto cartao = dir / "Igual.PCD";
    gravaCartao(cartao, "[0]\r\nTexto=Ab??cO\xFE\x80?x!\r\n");
    abre(*form, cartao);
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Ab??cO\n€?x!"));
    EXPECT_EQ(form->imageWorkPlace->currentImage(), digitado);
}

// ---------------------------------------------------------------------------------------------
// Card files

TEST_F(EditorImpresso, SaveAndOpen)
{
    auto form = mostraEditor();
    const auto cartao = dir / "Meu.PCD";
    gravaCartao(cartao, "[Extra]\r\nfica=sim\r\n[1]\r\nvelho=1\r\n");
    QTest::keyClicks(form->memoTexto, "S");
    dialogos.respostaArquivo.reset();
    form->buttonSalvemOCartao->click();   // cancelled: the pending text is stored all the same
    EXPECT_EQ(valor(0, "Texto"), "SFeliz Natal!");
    EXPECT_EQ(readBytes(cartao), "[Extra]\r\nfica=sim\r\n[1]\r\nvelho=1\r\n");

    dialogos.respostaArquivo = QString::fromStdString(cartao.string());
    form->buttonSalvemOCartao->click();
    ASSERT_EQ(dialogos.pedidos.size(), 2u);
    const FileDialogSettings& salvar = dialogos.pedidos[1];
    EXPECT_EQ(salvar.mode, FileDialogSettings::Mode::Save);
    EXPECT_EQ(salvar.title, QString::fromUtf8("Salvar Cartão"));
    EXPECT_EQ(salvar.filter, QString::fromUtf8("Cartões Impressos (*.PCD *.pcd)"));
    EXPECT_EQ(salvar.defaultSuffix, "PCD");
    EXPECT_EQ(salvar.initialFolder, QString::fromStdString(dir.path().string()));
    EXPECT_FALSE(salvar.confirmOverwrite);
    const IniFile arquivo(cartao);
    EXPECT_EQ(arquivo.readSections(), (std::vector<std::string>{"Extra", "0"}));
    EXPECT_EQ(arquivo.readSectionValues("0"), secao(0));

    // Open, cancelled, while on page 2: the working file stays, the editor goes to the cover.
    escolhe(form->comboEditaArea, 2);
    const Pares trabalho[] = {secao(0), secao(1), secao(2)};
    dialogos.respostaArquivo.reset();
    form->buttonAbrir->click();
    const FileDialogSettings& abrir = dialogos.pedidos.back();
    EXPECT_EQ(abrir.mode, FileDialogSettings::Mode::Open);
    EXPECT_EQ(abrir.title, QString::fromUtf8("Abrir cartão"));
    EXPECT_EQ(abrir.filter, QString::fromUtf8("Cartões Impressos (*.PCD *.pcd)"));
    EXPECT_EQ(abrir.defaultSuffix, "PCD");
    EXPECT_EQ(abrir.initialFolder, QString::fromStdString(dir.path().string()));
    EXPECT_TRUE(abrir.fileMustExist);
    EXPECT_EQ(form->comboEditaArea->currentIndex(), 0);
    for (int p = 0; p < NumeroPaginas; ++p)
        EXPECT_EQ(secao(p), trabalho[p]) << "page " << p;

    // A card with page 1 only: the cover gets its defaults, page 2 is gone.
    const auto outro = dir / "Pagina1.PCD";
    gravaCartao(outro, "[1]\r\nTexto=Ola\r\nBorda=2\r\n");
    abre(*form, outro);
    EXPECT_EQ(secao(0), capaNova("-1"));
    EXPECT_EQ(secao(1), (Pares{{"Texto", "Ola"}, {"Borda", "2"}}));
    EXPECT_FALSE(IniFile(dir / "TEMP.TMP").sectionExists("2"));
    escolhe(form->comboEditaArea, 1);
    EXPECT_EQ(form->memoTexto->toPlainText(), "Ola");
    EXPECT_EQ(form->ComboBordaImagem->currentIndex(), 2);
    EXPECT_TRUE(mensagens.messages.empty());
}

// A card that the program was given (a file manager's "open with") opens at the showing, read as
// "Abrir outro cartão" reads it; only that showing is concerned.
TEST_F(EditorImpresso, AShowingWithACardOpensIt)
{
    const auto cartao = dir / "Dado.pcd";
    gravaCartao(cartao, "[0]\r\nTexto=Capa\xFE" "dada\r\nImagem=1\r\n[1]\r\nTexto=Dentro\r\nBorda=2\r\n[Outra]\r\nk=v\r\n");
    auto form = std::make_unique<TformImpresso>();
    writeBytes(dir / "TEMP.TMP", "[2]\r\nTexto=de antes\r\n");
    form->AbreAoMostrar(cartao);
    form->show();
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_TRUE(dialogos.pedidos.empty()) << "no dialog is asked";
    EXPECT_EQ(form->comboEditaArea->currentIndex(), 0);
    EXPECT_EQ(form->memoTexto->toPlainText(), "Capa\ndada");
    EXPECT_EQ(form->ComboBordaImagem->currentIndex(), 1);
    EXPECT_EQ(secao(1), (Pares{{"Texto", "Dentro"}, {"Borda", "2"}}));
    EXPECT_FALSE(IniFile(dir / "TEMP.TMP").sectionExists("2"));
    const std::string dado = readBytes(dir / "TEMP.TMP");

    // The same card through the button leaves the same working file.
    form->buttonNovo->click();
    abre(*form, cartao);
    EXPECT_EQ(readBytes(dir / "TEMP.TMP"), dado);

    // The next showing starts a new card again.
    form->buttonSair->click();
    form->show();
    EXPECT_EQ(secao(0), capaNova("-1"));
    EXPECT_FALSE(IniFile(dir / "TEMP.TMP").sectionExists("1"));

    // A card that cannot be read is reported, and the new card stays.
    form->buttonSair->click();
    std::filesystem::create_directory(dir / "Pasta.PCD");
    form->AbreAoMostrar(dir / "Pasta.PCD");
    form->show();
    ASSERT_EQ(mensagens.texts(), (std::vector<QString>{QString::fromStdString("Cannot open file " + (dir / "Pasta.PCD").string())}));
    EXPECT_EQ(secao(0), capaNova("-1"));
    EXPECT_FALSE(IniFile(dir / "TEMP.TMP").sectionExists("1"));
    EXPECT_EQ(form->memoTexto->toPlainText(), "Feliz Natal!");
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(EditorImpresso, BrokenPictureGivesABlankPageAndOneError)
{
    writeBytes(dir / "cliparts" / "Quebrada.wmf", "this is no metafile");
    auto form = mostraEditor();
    ASSERT_EQ(itens(form->ComboBordaImagem)[3], "Quebrada");
    escolhe(form->ComboBordaImagem, 1);
    ASSERT_EQ(pixel(*form, 132, 100), Vermelho);

    escolhe(form->ComboBordaImagem, 3);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_NE(mensagens.messages[0].text.indexOf("Quebrada.wmf"), -1) << mensagens.messages[0].text.toStdString();
    EXPECT_EQ(mensagens.messages[0].caption, "Lumiral");
    // The settings are stored, the page is blank: no picture and no text.
    EXPECT_EQ(valor(0, "Imagem"), "3");
    EXPECT_EQ(tinta(*form, 0, 0, 265, 334), 0);

    // Typing arms the timer; its redraw fails once, and the timer stops instead of failing
    // again every second.
    QTest::keyClicks(form->memoTexto, "K");
    ASSERT_TRUE(form->timerUpdate->isEnabled());
    EXPECT_THROW(form->timerUpdateTimer(), Error) << "called directly, the error goes to the caller";
    EXPECT_EQ(mensagens.messages.size(), 1u);
    EXPECT_FALSE(form->timerUpdate->isEnabled());
    EXPECT_FALSE(form->RedesenhoPendente());
    EXPECT_EQ(valor(0, "Texto"), "KFeliz Natal!");
}

// Once the shown editor has had some idle time, choosing any picture of either list copies an
// image made ready then instead of playing the picture. A picture that does not load is passed
// over without a word, and reported when chosen.
TEST_F(EditorImpresso, PicturesAreReadyBeforeTheyAreChosen)
{
    writeBytes(dir / "cliparts" / "Quebrada.wmf", "this is no metafile");
    auto form = mostraEditor();
    for (int vez = 0; vez < 1000 && !form->preparoFiguras->Concluido(); ++vez)
        QCoreApplication::processEvents();
    ASSERT_TRUE(form->preparoFiguras->Concluido());
    EXPECT_TRUE(mensagens.messages.empty());

    const int prontas = PainterCanvas::smoothLayersPlayed();
    for (const int pagina : {0, 1, 2}) {
        escolhe(form->comboEditaArea, pagina);
        for (int i = 0; i < form->ComboBordaImagem->count(); ++i) {
            if (form->ComboBordaImagem->itemText(i) != "Quebrada")
                escolhe(form->ComboBordaImagem, i);
        }
    }
    EXPECT_EQ(PainterCanvas::smoothLayersPlayed(), prontas) << "a picture was played when chosen";
    EXPECT_TRUE(mensagens.messages.empty());
    escolhe(form->comboEditaArea, 0);
    escolhe(form->ComboBordaImagem, 1);
    EXPECT_EQ(pixel(*form, 132, 100), Vermelho);

    // A picture that came after the showing is played when chosen, then copied while it stays.
    writeBytes(dir / "bordas" / "B8.wmf", metafileSolido(0x00FF00));
    escolhe(form->comboEditaArea, 1);
    const int b8 = static_cast<int>(itens(form->ComboBordaImagem).indexOf("B8"));
    ASSERT_GT(b8, 0);
    escolhe(form->ComboBordaImagem, b8);
    QTest::keyClicks(form->memoTexto, "Oi");
    form->timerUpdateTimer();
    EXPECT_EQ(PainterCanvas::smoothLayersPlayed(), prontas + 1);
    EXPECT_EQ(pixel(*form, 132, 100), Verde);

    escolhe(form->comboEditaArea, 0);
    escolhe(form->ComboBordaImagem, static_cast<int>(itens(form->ComboBordaImagem).indexOf("Quebrada")));
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_NE(mensagens.messages[0].text.indexOf("Quebrada.wmf"), -1);
}

TEST_F(EditorImpresso, ArrowKeysMoveTheBarsAsTheirArrowsDo)
{
    // Right and Down go toward "Maior", "Direita" and "Abaixo", Left and Up back.
    auto form = mostraEditor();
    escolhe(form->comboEditaArea, 1);
    struct Caso {
        Qt::Key tecla;
        int passos;   // in single steps, or page steps when 'pagina'
        bool pagina;
    };
    const Caso casos[] = {{Qt::Key_Right, 1, false}, {Qt::Key_Down, 1, false},  {Qt::Key_Left, -1, false},
                          {Qt::Key_Up, -1, false},   {Qt::Key_PageDown, 1, true}, {Qt::Key_PageUp, -1, true}};
    const std::pair<const char*, QScrollBar*> barras[] = {
        {"scrollTamanho", form->scrollTamanho}, {"scrollHorizontal", form->scrollHorizontal}, {"scrollVertical", form->scrollVertical}};
    for (const auto& [nome, barra] : barras) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(nome) + " key " + QKeySequence(c.tecla).toString().toStdString());
            barra->setValue(50);
            QTest::keyClick(barra, c.tecla);
            EXPECT_EQ(barra->value(), 50 + c.passos * (c.pagina ? barra->pageStep() : barra->singleStep()));
        }
    }
    EXPECT_EQ(valor(1, "PosicaoVertical"), "40");
}

TEST_F(EditorImpresso, AHeldScrollArrowGivesOneErrorAndOneStep)
{
    // The mouse holds a bar's arrow down while the redraw fails (a broken picture, then a working
    // file that cannot be written): the error box, which stays up for a while as a user reads
    // it, is the only one, and the bar has moved one step.
    writeBytes(dir / "cliparts" / "Quebrada.wmf", "this is no metafile");
    std::vector<QString> caixas;
    const MessageBoxHandler anterior = setMessageBoxHandler([&](QWidget*, const QString& texto, const QString&, MessageIcon) {
        caixas.push_back(texto);
        QTest::qWait(700);
    });
    struct Restaura {
        const MessageBoxHandler& anterior;
        ~Restaura() { setMessageBoxHandler(anterior); }
    } restaura{anterior};
    auto form = mostraEditor();

    const auto segura = [&](QScrollBar* barra, QStyle::SubControl parte) {
        QStyleOptionSlider opcao;
        opcao.initFrom(barra);
        opcao.orientation = barra->orientation();
        opcao.minimum = barra->minimum();
        opcao.maximum = barra->maximum();
        opcao.sliderPosition = opcao.sliderValue = barra->value();
        opcao.singleStep = barra->singleStep();
        opcao.pageStep = barra->pageStep();
        opcao.upsideDown = barra->invertedAppearance();
        opcao.subControls = QStyle::SC_All;
        const QRect r = barra->style()->subControlRect(QStyle::CC_ScrollBar, &opcao, parte, barra);
        QTest::mousePress(barra, Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::qWait(1200);
        QTest::mouseRelease(barra, Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::qWait(100);
    };

    escolhe(form->ComboBordaImagem, 3);
    ASSERT_EQ(caixas.size(), 1u);
    segura(form->scrollTamanho, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(caixas.size(), 2u);
    EXPECT_EQ(form->scrollTamanho->value(), 99);
    EXPECT_EQ(valor(0, "TamanhoTexto"), "99");

    escolhe(form->ComboBordaImagem, 1);
    escolhe(form->comboEditaArea, 1);
    ASSERT_EQ(caixas.size(), 2u);
    std::filesystem::remove(dir / "TEMP.TMP");
    std::filesystem::create_directory(dir / "TEMP.TMP");
    segura(form->scrollHorizontal, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(caixas.size(), 3u);
    EXPECT_EQ(form->scrollHorizontal->value(), 50 + form->scrollHorizontal->pageStep());
    // After the error the bar is free again: a click moves it one step more, with one box.
    segura(form->scrollVertical, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(caixas.size(), 4u);
    EXPECT_EQ(form->scrollVertical->value(), 51);
}

TEST_F(EditorImpresso, BrokenPictureThroughTheTimerIsReportedOnce)
{
    writeBytes(dir / "cliparts" / "Quebrada.wmf", "this is no metafile");
    auto form = mostraEditor();
    escolhe(form->ComboBordaImagem, 3);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    form->timerUpdate->setInterval(10);
    QTest::keyClicks(form->memoTexto, "K");
    // The real timer ticks: one failed redraw, one error, and the timer stops.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->timerUpdate->isEnabled(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(mensagens.messages.size(), 2u);
    EXPECT_FALSE(form->RedesenhoPendente());
}

TEST_F(EditorImpresso, UnwritableWorkingFileKeepsThePreview)
{
    writeBytes(dir / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
    auto form = mostraEditor();
    escolhe(form->ComboBordaImagem, 1);
    const QImage antes = form->imageWorkPlace->currentImage();
    ASSERT_EQ(pixel(*form, 132, 100), Vermelho);

    std::filesystem::remove(dir / "TEMP.TMP");
    std::filesystem::create_directory(dir / "TEMP.TMP");
    escolhe(form->ComboBordaImagem, 0);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text, QString::fromStdString("Unable to write to " + (dir / "TEMP.TMP").string()));
    EXPECT_EQ(form->imageWorkPlace->currentImage(), antes);
}

TEST_F(EditorImpresso, MissingPictureFolderStopsThePageSwitch)
{
    auto form = mostraEditor();
    std::filesystem::remove_all(dir / "bordas");
    escolhe(form->comboEditaArea, 1);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_NE(mensagens.messages[0].text.indexOf("bordas"), -1) << mensagens.messages[0].text.toStdString();
    // The captions changed; the rest still shows the cover.
    EXPECT_EQ(form->labelBordaImagem->text(), "Borda");
    EXPECT_EQ(form->labelTextoTitulo->text(), "Digite aqui o texto");
    EXPECT_TRUE(form->panelPosicao->isVisible());
    EXPECT_EQ(itens(form->ComboBordaImagem), (QStringList{"Nenhuma", "Anjo", "nenhuma", "Sino", QString::fromUtf8("Escolher uma foto…")}));
    EXPECT_EQ(form->memoTexto->toPlainText(), "Feliz Natal!");
    EXPECT_FALSE(IniFile(dir / "TEMP.TMP").sectionExists("1"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Qt's own dialogs, as the program sets them up at start-up

namespace {

TEST(DialogosDoQt, SpeakBrazilianPortuguese)
{
    QTranslator* traducao = installQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(traducao, nullptr) << "Qt's translations (qt6-translations-l10n) are not installed";
    struct Remove {
        QTranslator* t;
        ~Remove() { QCoreApplication::removeTranslator(t); delete t; }
    } remove{traducao};

    const auto textos = [](QWidget& janela) {
        QStringList lista{janela.windowTitle()};
        for (const QLabel* label : janela.findChildren<QLabel*>())
            lista += label->text();
        for (const QAbstractButton* botao : janela.findChildren<QAbstractButton*>())
            lista += botao->text();
        return lista;
    };
    QColorDialog cor;
    cor.setOption(QColorDialog::DontUseNativeDialog);
    const QStringList doCor = textos(cor);
    for (const char* esperado : {"Selecionar cor", "Cores &básicas", "Cancelar"})
        EXPECT_TRUE(doCor.contains(QString::fromUtf8(esperado))) << esperado << " in " << doCor.join(" | ").toStdString();

    QFileDialog arquivo;
    arquivo.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList doArquivo = textos(arquivo);
    for (const char* esperado : {"Procurar em:", "&Nome do arquivo:"})
        EXPECT_TRUE(doArquivo.contains(QString::fromUtf8(esperado))) << esperado << " in " << doArquivo.join(" | ").toStdString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The command-line preview draws what the editor shows

namespace {

TEST_F(EditorImpresso, NenhumaDrawsNoPictureBesideAFileOfThatName)
{
    // The folder holds "nenhuma.wmf" (green): the entry "Nenhuma" still means no picture, in the
    // editor and in the command-line preview; the entry "nenhuma" draws it.
    auto form = mostraEditor();
    escolhe(form->ComboBordaImagem, 0);
    EXPECT_EQ(valor(0, "Imagem"), "0");
    EXPECT_EQ(tinta(*form, 0, 0, 265, 267), 0);
    escolhe(form->ComboBordaImagem, 2);
    EXPECT_EQ(pixel(*form, 132, 100), Verde);

    const auto cartao = dir / "Nenhuma.PCD";
    writeBytes(cartao, "[0]\r\nImagem=0\r\n");
    QProcess processo;
    const QString saida = QString::fromStdString((dir / "p.png").string());
    processo.start(QString::fromUtf8(LUMIRAL_BUILD_DIR "/lumiral-cli"),
                   {"--folder", QString::fromStdString(dir.path().string()), "preview",
                    QString::fromStdString(cartao.string()), "0", saida});
    ASSERT_TRUE(processo.waitForFinished(30000));
    ASSERT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    const QImage imagem = QImage(saida).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(imagem.size(), QSize(265, 334));
    int tinta = 0;
    for (int y = 0; y < 267; ++y)
        for (int x = 0; x < 265; ++x)
            tinta += imagem.pixel(x, y) != Branco;
    EXPECT_EQ(tinta, 0);
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(EditorImpresso, CommandLinePreviewMatchesTheEditor)
{
    const auto cartao = dir / "Cli.PCD";
    writeBytes(cartao, "[0]\r\nFonte=times new roman\r\nImagem=1\r\nCorTexto=16711680\r\n"
                       "[1]\r\nTexto=Ola\xFEMundo\r\nBorda=6\r\nPosicaoVertical=20\r\nAlinhamento=0\r\n");
    auto form = mostraEditor();
    abre(*form, cartao);
    const QImage capa = form->imageWorkPlace->currentImage().convertToFormat(QImage::Format_RGB32);
    escolhe(form->comboEditaArea, 1);
    const QImage pagina1 = form->imageWorkPlace->currentImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(mensagens.messages.empty());

    const auto cli = [&](const QStringList& args) {
        QProcess processo;
        processo.start(QString::fromUtf8(LUMIRAL_BUILD_DIR "/lumiral-cli"),
                       QStringList{"--folder", QString::fromStdString(dir.path().string())} + args);
        EXPECT_TRUE(processo.waitForFinished(30000));
        return std::pair(processo.exitCode(), QString::fromUtf8(processo.readAllStandardError()));
    };
    const QString arquivo = QString::fromStdString(cartao.string());
    const QString saida = QString::fromStdString((dir / "p.png").string());
    EXPECT_EQ(cli({"preview", arquivo, "0", saida}).first, 0);
    EXPECT_EQ(QImage(saida).convertToFormat(QImage::Format_RGB32), capa);
    EXPECT_EQ(cli({"preview", arquivo, "1", saida}).first, 0);
    EXPECT_EQ(QImage(saida).convertToFormat(QImage::Format_RGB32), pagina1);

    // Bad input: one line of error and exit code 1.
    const auto [codigo, erro] = cli({"preview", arquivo, "3", saida});
    EXPECT_EQ(codigo, 1);
    // (Qt may add warnings of its own about the environment.)
    const QStringList linhas = erro.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("lumiral-cli"));
    EXPECT_EQ(linhas, QStringList{"lumiral-cli preview: No page 3: a printed card has the pages 0, 1 and 2"});
    EXPECT_EQ(cli({"preview", QString::fromStdString((dir / "Nada.PCD").string()), "0", saida}).first, 1);
}

} // namespace
