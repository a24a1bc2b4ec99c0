// The gallery of ready-made cards, alone and from the two editors.
#include "common/galeria.h"
#include "common/modelos.h"
#include "common/uteis.h"
#include "internet/cartaonet.h"
#include "internet/cnet.h"
#include "internet/listas.h"
#include "internet/modelosnet.h"
#include "platform/drawing/fonts.h"
#include "platform/storage/inifile.h"
#include "platform/sound/midiplayer.h"
#include "printed/cprint.h"
#include "printed/escolhas.h"
#include "printed/modelosimpressos.h"
#include "printed/paginas.h"
#include "printed/previa.h"
#include "tests/support/testutil.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace {

// These tests run the gallery window, JanelaModelos, first by itself and then through the
// buttonModelos of the two editors. SetUp fills a temporary program folder, and the listing
// functions, which take no path, look there. janela() pairs a kind of model with its own drawing
// function and thumbnail size, and linha() turns a model's name into its row. In the editor tests
// respondeGaleria() has to be called before the click, because the click does not return until the
// gallery closes. Those tests also compare the bytes of the model files before and after.
class Galeria : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyAssets(dir.path());
        // ListaModelos and ListaImagens are given no folder, so this has to come before the first
        // window is built.
        DefinePastaPrograma(dir.path());
        fontes = ListaFontes(screenFontNames());
    }

    DesenhaMiniatura impressa() const
    {
        // The list of fonts is copied into the function, which therefore keeps no reference to the
        // fixture.
        return [f = fontes](const Modelo& m, qreal razao) { return MiniaturaImpressa(m.arquivo, f, razao); };
    }
    static DesenhaMiniatura net()
    {
        // The pictures are listed once, when net() is called, and a card names its picture by
        // position in that list. A test that adds pictures must write them before it calls
        // janela().
        return [imagens = ListaImagens()](const Modelo& m, qreal razao) { return MiniaturaNet(m.arquivo, imagens, razao); };
    }
    std::unique_ptr<JanelaModelos> janela(TipoModelo tipo)
    {
        const bool impresso = tipo == TipoModelo::Impresso;
        return std::make_unique<JanelaModelos>(nullptr, tipo, ListaModelos(tipo), impresso ? impressa() : net(),
                                               impresso ? TamanhoMiniaturaImpressa() : TamanhoMiniaturaNet());
    }
    // Every model file's bytes, to see that nothing wrote to them.
    std::map<std::string, std::string> bytesDosModelos() const
    {
        // The map is ordered by file name, so the unspecified order of the directory listing
        // cannot upset a comparison. A file added or removed shows up as well as a changed one.
        std::map<std::string, std::string> bytes;
        for (const auto& e : std::filesystem::directory_iterator(dir / "modelos"))
            bytes[e.path().filename().string()] = readBytes(e.path());
        return bytes;
    }
    // The result serves both as an index into Modelos() and as a row of listaModelos, which keep
    // the same order. It is -1 when no model has that name, so check it before casting it to an
    // unsigned index.
    static int linha(const JanelaModelos& j, const std::string& nome)
    {
        for (std::size_t i = 0; i < j.Modelos().size(); ++i)
            if (j.Modelos()[i].nome == nome)
                return static_cast<int>(i);
        return -1;
    }
    // Answers the next gallery that opens modally with 'escolha' (run inside its event loop).
    static void respondeGaleria(std::function<void(JanelaModelos&)> escolha)
    {
        // A zero timer fires only once an event loop runs. Queued before the click, it waits for
        // the gallery's own modal loop and finds the window already open. The callback is moved
        // into the timer's function because respondeGaleria has returned by then.
        QTimer::singleShot(0, [escolha = std::move(escolha)] {
            auto* j = dynamic_cast<JanelaModelos*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this function; the test that queued it goes on.
            ASSERT_NE(j, nullptr) << "no gallery is open";
            escolha(*j);
            // If the answer left the gallery open, its modal loop would go on and the click in the
            // test would not return.
            if (j->isVisible())
                j->reject();
        });
    }

    TempDir dir;
    QStringList fontes;
    MessageRecorder mensagens;
};

// ---------------------------------------------------------------------------------------------
// The window

TEST_F(Galeria, OpensAtOnceWithEveryModelThenDrawsEachThumbnailInIdleTime)
{
    for (const TipoModelo tipo : {TipoModelo::Impresso, TipoModelo::Internet}) {
        auto j = janela(tipo);
        const auto modelos = ListaModelos(tipo);
        ASSERT_GE(modelos.size(), 10u);
        ASSERT_EQ(j->listaModelos->count(), static_cast<int>(modelos.size()));
        for (int i = 0; i < j->listaModelos->count(); ++i) {
            EXPECT_EQ(j->listaModelos->item(i)->text().toStdString(), modelos[static_cast<std::size_t>(i)].nome);
            // Nothing has been drawn yet: the names are there before the window is shown.
            EXPECT_EQ(j->EstadoMiniatura(i), JanelaModelos::Estado::Pendente);
        }
        j->show();
        // The test does not call DesenhaPendentes here. It only lets events run, so the window has
        // to do the drawing by itself before the wait times out.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (int i = 0; i < j->listaModelos->count(); ++i)
                if (j->EstadoMiniatura(i) == JanelaModelos::Estado::Pendente)
                    return false;
            return true;
        }));
        // A row also stops being pending when it gets a placeholder, so the wait alone does not
        // prove that the thumbnails were drawn.
        for (int i = 0; i < j->listaModelos->count(); ++i)
            EXPECT_EQ(j->EstadoMiniatura(i), JanelaModelos::Estado::Desenhada) << modelos[static_cast<std::size_t>(i)].nome;
    }
}

TEST_F(Galeria, APrintedThumbnailIsTheEditorsPreviewOfTheCover)
{
    auto j = janela(TipoModelo::Impresso);
    // This draws the waiting thumbnails at once, without the window being shown.
    j->DesenhaPendentes();
    const int i = linha(*j, "Natal em família");
    // Without this check a -1 would become a huge index in the cast below.
    ASSERT_GE(i, 0);
    const QImage capa = PreviewDaPagina(IniFile(j->Modelos()[static_cast<std::size_t>(i)].arquivo), Capa, fontes);
    // Both images are brought to RGB32 because QImage's comparison also looks at the format, and
    // only the pixels matter here.
    const QImage esperada = capa.scaled(TamanhoMiniaturaImpressa(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(j->Miniatura(i).convertToFormat(QImage::Format_RGB32), esperada);
}

TEST_F(Galeria, AnInternetThumbnailShowsThePictureAndTheFirstLineInTheCardsColour)
{
    const auto modelo = ProcuraModelo(TipoModelo::Internet, "Noite Santa");
    ASSERT_TRUE(modelo);
    // The text colour has red in its lowest byte, then green, then blue: 0x0000FF gives red 255,
    // green 0, blue 0.
    const CartaoNet cartao = LeCartaoNet(modelo->arquivo);
    const QImage m = MiniaturaNet(modelo->arquivo, ListaImagens());
    ASSERT_EQ(m.size(), TamanhoMiniaturaNet());
    // The band under the picture holds pixels of the text's colour.
    const QColor cor(cartao.corTexto & 0xFF, (cartao.corTexto >> 8) & 0xFF, (cartao.corTexto >> 16) & 0xFF);
    int daCor = 0;
    // The picture takes rows 0 to 150, the same 151 rows that are copied and compared further
    // down; the text's band starts at row 151.
    for (int y = 151; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) {
            const QColor p = m.pixelColor(x, y);
            // A pixel counts when its three channel differences add up to less than 30: 10 + 10 +
            // 9 = 29 counts, 10 + 10 + 10 = 30 does not. The margin lets in the smoothed edges of
            // the letters.
            daCor += std::abs(p.red() - cor.red()) + std::abs(p.green() - cor.green()) + std::abs(p.blue() - cor.blue()) < 30;
        }
    EXPECT_GT(daCor, 40);
    // The same card with no text: the band stays plain.
    CartaoNet semTexto = cartao;
    semTexto.texto.clear();
    // The card is written beside the models' folder, not into it, so the gallery's list does not
    // change.
    GravaCartaoNet(dir / "sem texto.ICD", semTexto);
    const QImage vazia = MiniaturaNet(dir / "sem texto.ICD", ListaImagens());
    EXPECT_EQ(vazia.copy(0, 0, m.width(), 151), m.copy(0, 0, m.width(), 151)) << "the same picture";
    // The first 151 rows were just found equal, so the difference must come from the band with the
    // text.
    EXPECT_NE(vazia, m);
}

TEST_F(Galeria, ADamagedModelOrOneWithoutItsPictureShowsAPlaceholder)
{
    // The shipped models are cleared away so that the folder holds exactly the files written
    // below.
    std::filesystem::remove_all(dir / "modelos");
    std::filesystem::create_directories(dir / "modelos");
    std::filesystem::copy_file(std::filesystem::path(LUMIRAL_ASSETS) / "modelos" / "Ano-Novo.PCD", dir / "modelos" / "Bom.PCD");
    // The good model has the same name in both kinds, so one comparison with "Bom" serves both
    // rounds of the loop.
    std::filesystem::copy_file(std::filesystem::path(LUMIRAL_ASSETS) / "modelos" / "Noite Santa.ICD", dir / "modelos" / "Bom.ICD");
    // The length is given because the bytes include zeros, which would end an ordinary C string: 4
    // + 2 + 2 + 8 = 16.
    writeBytes(dir / "modelos" / "Binário.PCD", std::string("\x89PNG\0\0\xff\xfe garbage", 16));
    // This file reads well but has only section 1, the text page; the cover would be section 0.
    writeBytes(dir / "modelos" / "Sem capa.PCD", "[1]\r\nTexto=só o miolo\r\n");
    writeBytes(dir / "modelos" / "Figura 99.PCD", "[0]\r\nImagem=99\r\nTexto=x\r\n");
    writeBytes(dir / "modelos" / "Binário.ICD", std::string("\0\1\2\3", 4));
    writeBytes(dir / "modelos" / "Figura 40.ICD", "[NETCARD]\r\nImagem=40\r\nTexto=Oi\r\n");
    // A picture that cannot be decoded; it sorts after the model's own picture, which keeps its place.
    writeBytes(dir / "netimg" / "Quebrada.jpg", "not a picture");
    // The list is taken after the broken picture is written, so that it includes it; the position
    // found there is the number the card needs.
    const auto imagens = ListaImagens();
    const auto quebrada = std::find(imagens.begin(), imagens.end(), "Quebrada") - imagens.begin();
    writeBytes(dir / "modelos" / "Foto quebrada.ICD", "[NETCARD]\r\nImagem=" + std::to_string(quebrada) + "\r\n");
    // A folder with the extension is no model.
    std::filesystem::create_directories(dir / "modelos" / "Pasta.PCD");

    for (const TipoModelo tipo : {TipoModelo::Impresso, TipoModelo::Internet}) {
        auto j = janela(tipo);
        j->show();
        j->DesenhaPendentes();
        for (int i = 0; i < j->listaModelos->count(); ++i) {
            const std::string& nome = j->Modelos()[static_cast<std::size_t>(i)].nome;
            // One bad file must not spoil its neighbours: the good model is still drawn, and each
            // of the others gets a placeholder and keeps its name.
            EXPECT_EQ(j->EstadoMiniatura(i), nome == "Bom" ? JanelaModelos::Estado::Desenhada : JanelaModelos::Estado::Substituta)
                << nome;
            EXPECT_EQ(j->listaModelos->item(i)->text().toStdString(), nome);
        }
        // Each kind has one good model and three bad ones. The folder named Pasta.PCD would make
        // five printed models if it were counted.
        EXPECT_EQ(j->listaModelos->count(), 4);
        const int ruim = linha(*j, "Binário");
        EXPECT_EQ(j->Miniatura(ruim).convertToFormat(QImage::Format_RGB32),
                  MiniaturaSubstituta(tipo == TipoModelo::Impresso ? TamanhoMiniaturaImpressa() : TamanhoMiniaturaNet())
                      .convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_TRUE(mensagens.messages.empty()) << "the gallery reports nothing";
}

TEST_F(Galeria, ArrowsMoveEnterChoosesEscapeCloses)
{
    auto j = janela(TipoModelo::Impresso);
    j->show();
    // The Down key depends on where the items lie, so the window must be laid out and on the
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
    EXPECT_EQ(j->listaModelos->currentRow(), 0) << "the first model is current at once";
    QTest::keyClick(j->listaModelos, Qt::Key_Right);
    QTest::keyClick(j->listaModelos, Qt::Key_Right);
    EXPECT_EQ(j->listaModelos->currentRow(), 2);
    QTest::keyClick(j->listaModelos, Qt::Key_Left);
    EXPECT_EQ(j->listaModelos->currentRow(), 1);
    QTest::keyClick(j->listaModelos, Qt::Key_Down);
    const int abaixo = j->listaModelos->currentRow();
    // From row 1, Down adds the number of columns: with four columns it reaches 5. A single column
    // would give 2, which fails.
    EXPECT_GT(abaixo, 2) << "down goes to the next row of the grid";
    QTest::keyClick(j->listaModelos, Qt::Key_Return);
    EXPECT_EQ(j->result(), QDialog::Accepted);
    ASSERT_TRUE(j->Escolhido());
    EXPECT_EQ(*j->Escolhido(), j->Modelos()[static_cast<std::size_t>(abaixo)]);

    auto k = janela(TipoModelo::Internet);
    k->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(k.get()));
    // The selection is moved first, to show that a current row alone is not a choice.
    QTest::keyClick(k->listaModelos, Qt::Key_Right);
    QTest::keyClick(k->listaModelos, Qt::Key_Escape);
    EXPECT_FALSE(k->isVisible());
    EXPECT_EQ(k->result(), QDialog::Rejected);
    EXPECT_FALSE(k->Escolhido());
}

TEST_F(Galeria, DoubleClickOrTheButtonChooses)
{
    auto j = janela(TipoModelo::Internet);
    j->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
    // visualItemRect answers in the viewport's coordinates, which is why the clicks go to the
    // viewport and not to the list.
    const QRect r = j->listaModelos->visualItemRect(j->listaModelos->item(3));
    QTest::mouseClick(j->listaModelos->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(j->listaModelos->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(j->Escolhido());
    EXPECT_EQ(*j->Escolhido(), j->Modelos()[3]);

    auto k = janela(TipoModelo::Impresso);
    k->show();
    // The button takes the current row, however it became current.
    k->listaModelos->setCurrentRow(5);
    QTest::mouseClick(k->buttonUsar, Qt::LeftButton);
    ASSERT_TRUE(k->Escolhido());
    EXPECT_EQ(*k->Escolhido(), k->Modelos()[5]);
}

// ---------------------------------------------------------------------------------------------
// From the editors

std::vector<IniFile::Pair> Secao(const std::filesystem::path& arquivo, int pagina)
{
    // Pages are compared by their keys and values, so the layout of the rest of the file plays no
    // part.
    return IniFile(arquivo).readSectionValues(SecaoPagina(pagina));
}

TEST_F(Galeria, ThePrintedEditorOpensTheChosenModelAsANewCardAndNeverWritesIt)
{
    // Taken before the editor exists, so that a write during its start would also be noticed.
    const auto antes = bytesDosModelos();
    auto form = std::make_unique<TformImpresso>();
    form->show();
    const auto modelo = ProcuraModelo(TipoModelo::Impresso, "Natal em família");
    ASSERT_TRUE(modelo);

    respondeGaleria([](JanelaModelos& j) {
        j.listaModelos->setCurrentRow(linha(j, "Natal em família"));
        QTest::mouseClick(j.buttonUsar, Qt::LeftButton);
    });
    // This returns only after the queued answer has closed the gallery, so the checks below see
    // the finished result.
    QTest::mouseClick(form->buttonModelos, Qt::LeftButton);

    // The working file holds the model's pages, the cover is loaded.
    for (int pagina = 0; pagina < NumeroPaginas; ++pagina)
        EXPECT_EQ(Secao(dir / "TEMP.TMP", pagina), Secao(modelo->arquivo, pagina)) << "page " << pagina;
    EXPECT_EQ(form->comboEditaArea->currentIndex(), Capa);
    EXPECT_EQ(form->memoTexto->toPlainText(), QStringLiteral("Feliz Natal!"));
    EXPECT_EQ(form->comboFonte->currentText(), QStringLiteral("Dancing Script"));
    EXPECT_EQ(bytesDosModelos(), antes);

    // Saving asks for a file as for any card: it starts in the program folder, not in the models'.
    Dialogos dialogos;
    dialogos.respostaArquivo = QString::fromStdString((dir / "Meu cartão.PCD").string());
    // The text typed next belongs to the inner page, so the saved cover can still be compared with
    // the model's.
    escolhe(form->comboEditaArea, PaginaTexto);
    form->memoTexto->setPlainText(QStringLiteral("Querida vovó"));
    form->buttonSalvemOCartaoClick();
    // One request shows that the editor did not take the model's own file as the place to save.
    ASSERT_EQ(dialogos.pedidos.size(), 1u);
    EXPECT_EQ(dialogos.pedidos[0].initialFolder, PastaDialogos());
    EXPECT_EQ(Secao(dir / "Meu cartão.PCD", Capa), Secao(modelo->arquivo, Capa));
    // The file holds the accented letter as the single byte F3, not as the two bytes of UTF-8.
    EXPECT_EQ(IniFile(dir / "Meu cartão.PCD").readString("1", "Texto", ""), "Querida vov\xF3");
    EXPECT_EQ(bytesDosModelos(), antes);

    // Closing the gallery leaves the card as it was.
    respondeGaleria([](JanelaModelos& j) { QTest::keyClick(j.listaModelos, Qt::Key_Escape); });
    // Read just before the second visit, so that any difference comes from the gallery that was
    // cancelled.
    const std::string trabalho = readBytes(dir / "TEMP.TMP");
    QTest::mouseClick(form->buttonModelos, Qt::LeftButton);
    EXPECT_EQ(readBytes(dir / "TEMP.TMP"), trabalho);
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(Galeria, ADamagedPrintedModelOpensAsAbrirOpensIt)
{
    // The damage is of several kinds: a picture number that only earns a placeholder, an odd byte
    // within the text and a border that is not a number.
    writeBytes(dir / "modelos" / "Quebrado.PCD", "[0]\r\nImagem=99\r\nTexto=Oi\xFE" "mundo\r\n[1]\r\nBorda=x\r\n");
    const std::string modeloAntes = readBytes(dir / "modelos" / "Quebrado.PCD");

    auto porAbrir = std::make_unique<TformImpresso>();
    porAbrir->show();
    {
        Dialogos dialogos;
        dialogos.respostaArquivo = QString::fromStdString((dir / "modelos" / "Quebrado.PCD").string());
        porAbrir->buttonAbrirClick();
    }
    // What Abrir makes of the file is the standard for the gallery; it is kept here because the
    // next editor uses the same working file.
    const std::string aberto = readBytes(dir / "TEMP.TMP");
    const QString textoAberto = porAbrir->memoTexto->toPlainText();
    // Both editors work on TEMP.TMP, so the first is destroyed before the second is made.
    porAbrir.reset();

    auto form = std::make_unique<TformImpresso>();
    form->show();
    respondeGaleria([](JanelaModelos& j) {
        const int i = linha(j, "Quebrado");
        // The answer may run before the idle drawing reaches this row, so the drawing is finished
        // first. A placeholder does not stop the model from being chosen.
        j.DesenhaPendentes();
        EXPECT_EQ(j.EstadoMiniatura(i), JanelaModelos::Estado::Substituta);
        j.listaModelos->setCurrentRow(i);
        QTest::keyClick(j.listaModelos, Qt::Key_Return);
    });
    QTest::mouseClick(form->buttonModelos, Qt::LeftButton);
    // The pages are those that Abrir gives; the card made from the model has never been saved, and
    // the working file says so in a section of its own after them.
    const std::string marca = "[Edicao]\r\nNaoGravado=1\r\n";
    // The comparison is byte for byte, so the marker must come last and nothing else may differ
    // from what Abrir wrote.
    EXPECT_EQ(readBytes(dir / "TEMP.TMP"), aberto + marca);
    EXPECT_EQ(form->memoTexto->toPlainText(), textoAberto);
    EXPECT_EQ(readBytes(dir / "modelos" / "Quebrado.PCD"), modeloAntes);
}

TEST_F(Galeria, TheInternetEditorOpensTheChosenModelAsAbrirDoesAndNeverWritesIt)
{
    const auto antes = bytesDosModelos();
    auto form = std::make_unique<TformInet>(nullptr, QStringList{}, [] { return MidiPlayer::inMemory(); });
    form->show();
    const auto modelo = ProcuraModelo(TipoModelo::Internet, "Noite Santa");
    ASSERT_TRUE(modelo);
    // The expected values are read straight from the model, not repeated here as numbers.
    const CartaoNet cartao = LeCartaoNet(modelo->arquivo);

    respondeGaleria([](JanelaModelos& j) {
        const int i = linha(j, "Noite Santa");
        const QRect r = j.listaModelos->visualItemRect(j.listaModelos->item(i));
        QTest::mouseClick(j.listaModelos->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(j.listaModelos->viewport(), Qt::LeftButton, {}, r.center());
    });
    QTest::mouseClick(form->buttonModelos, Qt::LeftButton);

    EXPECT_EQ(form->comboImagem->currentIndex(), cartao.imagem);
    EXPECT_EQ(form->comboMusica->currentIndex(), cartao.musica);
    EXPECT_EQ(form->memoTexto->toPlainText(), QString::fromUtf8("Glória a Deus nas alturas\ne paz na terra aos homens!\nFeliz e Santo Natal."));
    EXPECT_EQ(bytesDosModelos(), antes);

    Dialogos dialogos;
    dialogos.respostaArquivo = QString::fromStdString((dir / "Meu cartão.ICD").string());
    form->buttonSalvemOCartaoClick();
    ASSERT_EQ(dialogos.pedidos.size(), 1u);
    EXPECT_EQ(dialogos.pedidos[0].initialFolder, PastaDialogos());
    // The whole card is compared, so opening the model and saving it under another name must lose
    // none of the compared fields.
    EXPECT_EQ(LeCartaoNet(dir / "Meu cartão.ICD"), cartao);
    EXPECT_EQ(bytesDosModelos(), antes);
    EXPECT_TRUE(mensagens.messages.empty());
}

} // namespace
