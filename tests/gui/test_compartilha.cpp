#include "common/uteis.h"
#include "compartilhar/dialogocompartilha.h"
#include "internet/cnet.h"
#include "platform/base/dynlib.h"
#include "platform/sound/midiplayer.h"
#include "platform/video/gravadormp4.h"
#include "printed/cprint.h"
#include "tests/support/testutil.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;

// Runs 'acao' once on the first visible window of type T that comes up (a modal dialog or box
// opened by the click the test makes next). The watch ends then, or when the test deletes it.
template <class T>
QTimer* QuandoAparecer(std::function<void(T*)> acao)
{
    auto* relogio = new QTimer(qApp);   // a watch the test leaves running ends with the application
    relogio->setInterval(20);
    QObject::connect(relogio, &QTimer::timeout, [relogio, acao] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* janela = qobject_cast<T*>(w); janela && janela->isVisible()) {
                relogio->stop();
                relogio->deleteLater();
                acao(janela);
                return;
            }
        }
    });
    relogio->start();
    return relogio;
}

// Presses the button of a message box that has this text.
void Responde(QMessageBox* caixa, const char* botao)
{
    for (QAbstractButton* b : caixa->buttons())
        if (b->text() == QString::fromUtf8(botao)) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << botao << " in " << caixa->text().toStdString();
    caixa->reject();
}

// A click on a choice's circle (a click beside its caption does nothing).
void Marca(QRadioButton* opcao)
{
    QTest::mouseClick(opcao, Qt::LeftButton, {}, QPoint(6, opcao->height() / 2));
}

class Compartilhar : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyAssets(programa.path());
        DefinePastaPrograma(programa.path());
        replaceLibraryForTests((PastaExecutavel() / kModuloVideo).string(), fs::path(LUMIRAL_BUILD_DIR) / kModuloVideo);
        // The user's folders as the desktop names them.
        fs::create_directories(casa / ".config");
        writeBytes(casa / ".config" / "user-dirs.dirs",
                   "XDG_PICTURES_DIR=\"$HOME/Imagens\"\nXDG_VIDEOS_DIR=\"$HOME/V\xC3\xAD" "deos\"\n");
        casaAntiga = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(casa.path().string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((casa / ".config").string()));
    }
    void TearDown() override
    {
        qputenv("HOME", casaAntiga);
        qunsetenv("XDG_CONFIG_HOME");
        replaceLibraryForTests((PastaExecutavel() / kModuloVideo).string(), "");
    }

    TempDir programa;
    TempDir casa;
    TempDir saida;
    QByteArray casaAntiga;
};

TEST_F(Compartilhar, TheInternetEditorsShortcutOffersAPictureOrAVideoInTheUsersFolders)
{
    auto form = std::make_unique<TformInet>(nullptr, QStringList{"lumiral"}, [] { return MidiPlayer::inMemory(); });
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->buttonCompartilha->text(), QString::fromUtf8("Compartilhar…"));
    bool visto = false;
    QuandoAparecer<DialogoCompartilha>([&](DialogoCompartilha* d) {
        visto = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        EXPECT_EQ(d->opcaoImagem->text(), "&Imagem");
        EXPECT_EQ(d->opcaoOutra->text(), QString::fromUtf8("&Vídeo com a música"));
        EXPECT_TRUE(d->opcaoImagem->isChecked());
        EXPECT_EQ(d->editPasta->text().toStdString(), (casa / "Imagens").string());
        EXPECT_EQ(d->editNome->text(), "A Editora Vandrel lhe deseja um Feliz Natal.jpg");
        Marca(d->opcaoOutra);
        EXPECT_EQ(d->editPasta->text().toStdString(), (casa / "V\xC3\xAD" "deos").string());
        EXPECT_EQ(d->editNome->text(), "A Editora Vandrel lhe deseja um Feliz Natal.mp4");
        // A folder the user chose stays when the kind changes; the name follows the kind.
        d->editPasta->setText(QString::fromStdString(saida.path().string()));
        Marca(d->opcaoImagem);
        EXPECT_EQ(d->editPasta->text().toStdString(), saida.path().string());
        EXPECT_EQ(d->editNome->text(), "A Editora Vandrel lhe deseja um Feliz Natal.jpg");
        d->buttonCancela->click();
    });
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(fs::is_empty(saida.path()));
}

// The printed card's cover is written where the dialog says, and a file of that name is replaced
// only when the user says so.
TEST_F(Compartilhar, ThePrintedEditorWritesTheCoverAndAsksBeforeReplacingAFile)
{
    auto form = std::make_unique<TformImpresso>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const fs::path arquivo = saida / "Feliz Natal.jpg";
    QString mensagemFinal;
    QuandoAparecer<DialogoCompartilha>([&](DialogoCompartilha* d) {
        EXPECT_EQ(d->opcaoImagem->text(), "&Capa");
        EXPECT_EQ(d->opcaoOutra->text(), "Cart\xC3\xA3o &aberto");
        EXPECT_EQ(d->editNome->text(), "Feliz Natal.jpg");
        d->editPasta->setText(QString::fromStdString(saida.path().string()));
        QuandoAparecer<QMessageBox>([&](QMessageBox* caixa) {
            mensagemFinal = caixa->text();
            Responde(caixa, "Fechar");
        });
        d->buttonCompartilha->click();
    });
    form->buttonCompartilha->click();
    EXPECT_EQ(mensagemFinal.toStdString(), "O cart\xC3\xA3o foi gravado em \"" + arquivo.string() + "\".");
    const QImage capa(QString::fromStdString(arquivo.string()));
    EXPECT_EQ(capa.height(), 1080);
    const std::string antes = readBytes(arquivo);

    // Again, the open card this time, into the same name: the user keeps the old file.
    QString pergunta;
    QuandoAparecer<DialogoCompartilha>([&](DialogoCompartilha* d) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        d->editPasta->setText(QString::fromStdString(saida.path().string()));
        Marca(d->opcaoOutra);
        EXPECT_TRUE(d->opcaoOutra->isChecked());
        QuandoAparecer<QMessageBox>([&](QMessageBox* caixa) {
            pergunta = caixa->text();
            Responde(caixa, "Não substituir");
            d->buttonCancela->click();
        });
        d->buttonCompartilha->click();
    });
    form->buttonCompartilha->click();
    EXPECT_EQ(pergunta.toStdString(), "O arquivo \"" + arquivo.string() + "\" j\xC3\xA1 existe. Deseja substitu\xC3\xAD-lo?");
    EXPECT_EQ(readBytes(arquivo), antes);
}

// "Cancelar" in the progress of a video stops it: a message names the file, and nothing is left.
TEST_F(Compartilhar, CancellingTheVideosProgressLeavesNoFile)
{
    CartaoNet cartao;
    cartao.texto = {"Boas Festas"};
    cartao.imagem = 0;
    cartao.musica = 0;
    MessageRecorder mensagens;
    DialogoCompartilha dialogo(nullptr, cartao);
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
    Marca(dialogo.opcaoOutra);
    ASSERT_TRUE(dialogo.opcaoOutra->isChecked());
    dialogo.editPasta->setText(QString::fromStdString(saida.path().string()));
    int valorAoCancelar = -1;
    // Should the video be done before its progress shows, the test fails rather than waits.
    const QPointer<QTimer> guarda = QuandoAparecer<QMessageBox>([](QMessageBox* caixa) {
        ADD_FAILURE() << "a box came up: " << caixa->text().toStdString();
        caixa->reject();
    });
    QuandoAparecer<QProgressDialog>([&](QProgressDialog* progresso) {
        EXPECT_EQ(progresso->labelText().toStdString(), "Gravando o v\xC3\xAD" "deo \"Boas Festas.mp4\"\xE2\x80\xA6");
        valorAoCancelar = progresso->value();
        for (QPushButton* b : progresso->findChildren<QPushButton*>())
            if (b->text() == "Cancelar")
                b->click();
    });
    dialogo.buttonCompartilha->click();
    const fs::path arquivo = saida / "Boas Festas.mp4";
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text.toStdString(),
              "A grava\xC3\xA7\xC3\xA3o do v\xC3\xAD" "deo \"" + arquivo.string() + "\" foi cancelada; nenhum arquivo foi gravado.");
    EXPECT_GT(valorAoCancelar, 0);
    EXPECT_LT(valorAoCancelar, 300);
    EXPECT_TRUE(fs::is_empty(saida.path()));
    EXPECT_TRUE(dialogo.isVisible());
    delete guarda.data();
}

} // namespace
