// Keeping a card in both editors: undo and redo of every change, the questions before a card could
// be lost (replacing a file, leaving with changes, recovering after a crash), the shortcuts and
// their help page. Driven with keys and clicks through the real widgets; the questions and file
// dialogs are answered through the platform's seams.
#include "common/desfazer.h"
#include "common/galeria.h"
#include "contacts/catalogo.h"
#include "common/uteis.h"
#include "internet/cartaonet.h"
#include "internet/cnet.h"
#include "platform/sound/midiplayer.h"
#include "platform/storage/inifile.h"
#include "printed/cprint.h"
#include "printed/dialogoenvelopes.h"
#include "printed/paginas.h"
#include "tests/support/testutil.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

enum class Tipo { Impresso, Internet };

// One editor as the table drives it: its window, its text box, a list to choose in, and how a
// saved card file holds the text.
struct Editor {
    std::unique_ptr<ModalWindow> janela;
    QPlainTextEdit* texto = nullptr;
    QComboBox* lista = nullptr;
    QPushButton* sair = nullptr;
    HistoricoCartao* historico = nullptr;
    std::string extensao;
    std::string secao;   // the section of the card file that holds "Texto"
    std::string trabalho;   // the working file
    QString titulo;
};

class Pasta : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* pasta : {"bordas", "cliparts", "netimg", "netmidi", "modelos"})
            copyAssets(dir.path(), pasta);
        DefinePastaPrograma(dir.path());
    }

    static Editor cria(Tipo tipo)
    {
        Editor e;
        if (tipo == Tipo::Impresso) {
            auto form = std::make_unique<TformImpresso>();
            e.texto = form->memoTexto;
            e.lista = form->comboAlinhaTexto;
            e.sair = form->buttonSair;
            e.historico = &form->Historico();
            e.extensao = ".PCD";
            e.secao = "0";
            e.trabalho = "TEMP.TMP";
            e.janela = std::move(form);
        } else {
            auto form = std::make_unique<TformInet>(nullptr, QStringList{"lumiral"}, [] { return MidiPlayer::inMemory(); });
            e.texto = form->memoTexto;
            e.lista = form->comboMusica;
            e.sair = form->buttonSair;
            e.historico = &form->Historico();
            e.extensao = ".ICD";
            e.secao = SecaoCartaoNet;
            e.trabalho = "TEMPNET.TMP";
            e.janela = std::move(form);
        }
        e.titulo = e.janela->windowTitle();
        return e;
    }
    // Shown from the menu, the active window (shortcuts act in the active window only).
    static void mostra(Editor& e)
    {
        e.janela->show();
        e.janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(e.janela.get()));
    }
    // A key on the widget that has the focus, as the keyboard gives it.
    static void tecla(Editor& e, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : e.janela.get(), static_cast<Qt::Key>(k), m);
    }
    // Typing at the end of the text box.
    static void digitaNoTexto(Editor& e, const QString& texto)
    {
        e.texto->setFocus();
        QTest::keyClick(e.texto, Qt::Key_End, Qt::ControlModifier);
        digita(e.texto, texto);
    }
    std::string textoGravado(const Editor& e, const fs::path& arquivo) const
    {
        return IniFile(arquivo).readString(e.secao, "Texto", "(none)");
    }
    fs::path arquivo(const Editor& e, const char* nome) const { return dir / (std::string(nome) + e.extensao); }

    TempDir dir;
    MessageRecorder mensagens;
    Dialogos dialogos;
};

class Edicao : public Pasta, public ::testing::WithParamInterface<Tipo> {
protected:
    Editor cria() const { return Pasta::cria(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Editores, Edicao, ::testing::Values(Tipo::Impresso, Tipo::Internet),
                         [](const auto& info) { return info.param == Tipo::Impresso ? "Impresso" : "Internet"; });

// The whole path of a card with the keyboard: a new card, typing, a choice, undo and redo, saving
// with Ctrl+S, the question before a file is replaced, the question before the card is left.
TEST_P(Edicao, KeyboardPathThroughACard)
{
    Editor e = cria();
    mostra(e);
    const QString inicial = e.texto->toPlainText();
    const int escolhaInicial = e.lista->currentIndex();

    // A card without changes: Ctrl+N starts anew without asking.
    digitaNoTexto(e, QString());
    tecla(e, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(mensagens.questions.empty());

    // Typing: a step per word, not per letter.
    tecla(e, Qt::Key_A, Qt::ControlModifier);
    digita(e.texto, QStringLiteral("Boas festas"));
    EXPECT_EQ(e.texto->toPlainText(), "Boas festas");
    // A choice in a list, with the arrow key.
    e.lista->setFocus();
    tecla(e, Qt::Key_Up);
    ASSERT_NE(e.lista->currentIndex(), escolhaInicial);
    const int escolhida = e.lista->currentIndex();

    // Ctrl+Z, wherever the focus is: the choice, then "festas", then "Boas ".
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.lista->currentIndex(), escolhaInicial);
    EXPECT_EQ(e.texto->toPlainText(), "Boas festas");
    e.texto->setFocus();
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    // (the printed card keeps no blank at the end of a line)
    EXPECT_EQ(e.texto->toPlainText().trimmed(), "Boas");
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.texto->toPlainText(), inicial);
    // Back at the card as it was started: nothing more to undo, nothing to ask.
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.texto->toPlainText(), inicial);
    EXPECT_FALSE(e.historico->Alterado());

    // Redo with both shortcuts.
    tecla(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.texto->toPlainText().trimmed(), "Boas");
    tecla(e, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.texto->toPlainText(), "Boas festas");
    e.lista->setFocus();
    tecla(e, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.lista->currentIndex(), escolhida);

    // Ctrl+S saves; a new file is written without a question.
    const fs::path cartao = arquivo(e, "Festas");
    dialogos.respostaArquivo = QString::fromStdString(cartao.string());
    tecla(e, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(mensagens.questions.empty());
    EXPECT_EQ(textoGravado(e, cartao), "Boas festas");
    EXPECT_FALSE(e.historico->Alterado());

    // Saving over it asks, "Não" at Enter; "Não" leaves the file as it was.
    digitaNoTexto(e, QStringLiteral("!"));
    mensagens.answer = [](const Question&) { return QString::fromUtf8("Não"); };
    tecla(e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(mensagens.questions.size(), 1u);
    const Question& substitui = mensagens.questions.back();
    EXPECT_EQ(substitui.text, QString::fromUtf8("O arquivo %1 já existe. Deseja substituí-lo?").arg(QString::fromStdString(cartao.string())));
    EXPECT_EQ(substitui.buttons, (QStringList{"Sim", QString::fromUtf8("Não")}));
    EXPECT_EQ(substitui.buttons.at(substitui.defaultButton), QString::fromUtf8("Não"));
    EXPECT_EQ(substitui.buttons.at(substitui.escapeButton), QString::fromUtf8("Não"));
    EXPECT_EQ(textoGravado(e, cartao), "Boas festas");
    EXPECT_TRUE(e.historico->Alterado());
    mensagens.answer = [](const Question&) { return QStringLiteral("Sim"); };
    tecla(e, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(textoGravado(e, cartao), "Boas festas!");
    EXPECT_FALSE(e.historico->Alterado());
    dialogos.respostaArquivo.reset();

    // A change, then a new card: the question; "Cancelar" keeps everything as it was.
    digitaNoTexto(e, QStringLiteral("?"));
    mensagens.questions.clear();
    mensagens.answer = [](const Question&) { return QStringLiteral("Cancelar"); };
    tecla(e, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(mensagens.questions.size(), 1u);
    EXPECT_EQ(mensagens.questions[0].text, QString::fromUtf8("Gravar as alterações do cartão?"));
    EXPECT_EQ(mensagens.questions[0].caption, e.titulo);
    EXPECT_EQ(mensagens.questions[0].buttons, (QStringList{"Gravar", QString::fromUtf8("Não gravar"), "Cancelar"}));
    EXPECT_EQ(mensagens.questions[0].buttons.at(mensagens.questions[0].escapeButton), "Cancelar");
    EXPECT_EQ(e.texto->toPlainText(), "Boas festas!?");
    // Ctrl+O asks the same, and "Cancelar" does not open the dialog.
    const auto pedidos = dialogos.pedidos.size();
    tecla(e, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(mensagens.questions.size(), 2u);
    EXPECT_EQ(dialogos.pedidos.size(), pedidos);

    // Leaving by the button, from the keyboard: asked; "Cancelar" stays, "Não gravar" leaves.
    e.sair->setFocus();
    tecla(e, Qt::Key_Space);
    EXPECT_EQ(mensagens.questions.size(), 3u);
    EXPECT_TRUE(e.janela->isVisible());
    mensagens.answer = [](const Question&) { return QString::fromUtf8("Não gravar"); };
    tecla(e, Qt::Key_Space);
    EXPECT_EQ(mensagens.questions.size(), 4u);
    EXPECT_FALSE(e.janela->isVisible());
    EXPECT_EQ(textoGravado(e, cartao), "Boas festas!");

    // The next showing starts a new card, asking nothing (nothing to recover either).
    mostra(e);
    EXPECT_EQ(mensagens.questions.size(), 4u);
    EXPECT_EQ(e.texto->toPlainText(), inicial);
    EXPECT_TRUE(mensagens.messages.empty()) << mensagens.messages[0].text.toStdString();
}

// "Gravar" saves as the button does before the editor goes on; a save dialog that is cancelled
// (or a file not replaced) keeps the editor where it was.
TEST_P(Edicao, GravarInTheQuestionSavesFirst)
{
    Editor e = cria();
    mostra(e);
    digitaNoTexto(e, QStringLiteral(" Ana"));
    const QString texto = e.texto->toPlainText();
    mensagens.answer = [](const Question&) { return QStringLiteral("Gravar"); };

    e.sair->click();   // the dialog is cancelled (no answer)
    EXPECT_TRUE(e.janela->isVisible());
    EXPECT_EQ(e.texto->toPlainText(), texto);

    const fs::path cartao = arquivo(e, "Ana");
    dialogos.respostaArquivo = QString::fromStdString(cartao.string());
    e.sair->click();
    EXPECT_FALSE(e.janela->isVisible());
    EXPECT_EQ(QString::fromStdString(textoGravado(e, cartao)), texto);
    EXPECT_EQ(mensagens.questionTexts(), (std::vector<QString>(2, QString::fromUtf8("Gravar as alterações do cartão?"))));
}

// Letters are no steps: a word closes at a blank, and a pause closes it too.
TEST_P(Edicao, TypingIsOneStepPerWordOrPause)
{
    Editor e = cria();
    mostra(e);
    const QString inicial = e.texto->toPlainText();
    e.texto->setFocus();
    tecla(e, Qt::Key_End, Qt::ControlModifier);
    digita(e.texto, QStringLiteral("Paz, e amor"));
    EXPECT_EQ(e.historico->pilha().count(), 2);   // "Paz, ", "e " — "amor" is still being typed
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    // (the printed card keeps no blank at the end of a line)
    EXPECT_EQ(e.texto->toPlainText().trimmed(), inicial + "Paz, e");
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.texto->toPlainText().trimmed(), inicial + "Paz,");
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.texto->toPlainText().trimmed(), inicial);
    const QString base = e.texto->toPlainText();

    tecla(e, Qt::Key_End, Qt::ControlModifier);
    digita(e.texto, QStringLiteral("ab"));
    QTest::qWait(HistoricoCartao::PausaMs + 300);
    digita(e.texto, QStringLiteral("cd"));
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.texto->toPlainText(), base + "ab");
    // Deleting is typing too.
    tecla(e, Qt::Key_Backspace);
    tecla(e, Qt::Key_Backspace);
    EXPECT_EQ(e.texto->toPlainText(), base);
    tecla(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.texto->toPlainText(), base + "ab");
}

// The text box's context menu offers "Desfazer" and "Refazer" as before; they act on the card's
// steps, a list's change included.
TEST_P(Edicao, ContextMenuUndoesTheCardsSteps)
{
    Editor e = cria();
    mostra(e);
    const int escolhaInicial = e.lista->currentIndex();
    const int outra = escolhaInicial == 0 ? 1 : 0;
    escolhe(e.lista, outra);

    const auto menu = [&e] {
        QContextMenuEvent pedido(QContextMenuEvent::Mouse, QPoint(10, 10), e.texto->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(e.texto->viewport(), &pedido);
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return m;
    };
    const auto acao = [](QMenu* m, const char* nome) -> QAction* {
        for (QAction* a : m->actions())
            if (a->objectName() == QLatin1String(nome))
                return a;
        return nullptr;
    };
    QMenu* m = menu();
    ASSERT_NE(m, nullptr);
    QAction* desfazer = acao(m, "edit-undo");
    ASSERT_NE(desfazer, nullptr);
    EXPECT_TRUE(desfazer->isEnabled());
    EXPECT_FALSE(acao(m, "edit-redo")->isEnabled());
    desfazer->trigger();
    m->close();
    EXPECT_EQ(e.lista->currentIndex(), escolhaInicial);

    m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(acao(m, "edit-undo")->isEnabled());
    acao(m, "edit-redo")->trigger();
    m->close();
    EXPECT_EQ(e.lista->currentIndex(), outra);
}

// A card changed and not saved survives the end of the program without a goodbye: the next
// showing asks, "Recuperar" takes it up (still unsaved: leaving asks), "Descartar" starts anew.
TEST_P(Edicao, ACardLeftUnsavedIsOfferedAtTheNextStart)
{
    QString editado;
    {
        Editor e = cria();
        mostra(e);
        digitaNoTexto(e, QStringLiteral(" Recupere-me "));
        editado = e.texto->toPlainText();
        EXPECT_EQ(IniFile(dir / e.trabalho).readString("Edicao", "NaoGravado", ""), "1");
        // The program ends here without leaving the editor, as a crash ends it.
    }
    EXPECT_TRUE(mensagens.questions.empty());

    for (const char* resposta : {"Recuperar", "Descartar"}) {
        SCOPED_TRACE(resposta);
        mensagens.questions.clear();
        mensagens.answer = [resposta](const Question&) { return QString::fromUtf8(resposta); };
        Editor e = cria();
        const QString novo = QString(resposta) == "Recuperar" ? editado : QString();
        mostra(e);
        ASSERT_EQ(mensagens.questions.size(), 1u);
        EXPECT_EQ(mensagens.questions[0].text, QString::fromUtf8("Recuperar o cartão que não foi gravado?"));
        EXPECT_EQ(mensagens.questions[0].buttons, (QStringList{"Recuperar", "Descartar"}));
        if (!novo.isEmpty()) {
            EXPECT_EQ(e.texto->toPlainText().simplified(), editado.simplified());
            EXPECT_TRUE(e.historico->Alterado());
            // Not recovered twice; kept for a crash that comes before the next save.
            EXPECT_EQ(IniFile(dir / e.trabalho).readString("Edicao", "NaoGravado", ""), "1");
        } else {
            EXPECT_NE(e.texto->toPlainText().simplified(), editado.simplified());
            EXPECT_FALSE(e.historico->Alterado());
            EXPECT_EQ(IniFile(dir / e.trabalho).readString("Edicao", "NaoGravado", ""), "0");
        }
    }
    // After "Descartar" nothing is left to offer.
    mensagens.questions.clear();
    Editor e = cria();
    mostra(e);
    EXPECT_TRUE(mensagens.questions.empty());
}

// F1 shows the shortcuts of the editor in Portuguese; Escape closes the page.
TEST_P(Edicao, F1ShowsTheShortcuts)
{
    Editor e = cria();
    mostra(e);
    QString pagina;
    bool fechou = false;
    QTimer::singleShot(0, [&] {
        QWidget* ajuda = QApplication::activeModalWidget();
        ASSERT_NE(ajuda, nullptr);
        for (QLabel* l : ajuda->findChildren<QLabel*>())
            pagina += l->text();
        QTest::keyClick(ajuda, Qt::Key_Escape);
        fechou = !ajuda->isVisible();
    });
    e.texto->setFocus();
    tecla(e, Qt::Key_F1);
    EXPECT_TRUE(fechou);
    for (const char* linha : {"Ctrl+N", "Novo cartão", "Ctrl+O", "Ctrl+S", "Gravar o cartão", "Ctrl+Z", "Desfazer",
                              "Ctrl+Shift+Z ou Ctrl+Y", "Refazer", "F1", "Esc"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(linha))) << linha;
    const bool impresso = GetParam() == Tipo::Impresso;
    EXPECT_EQ(pagina.contains("Ctrl+P"), impresso);
    EXPECT_EQ(pagina.contains("Ctrl+Enter ou Ctrl+E"), !impresso);
}

// Each shortcut presses its button, also with the focus in the text box; the buttons' own work
// is held back here (sending, printing), only the press is counted.
TEST_F(Pasta, ShortcutsPressTheirButtons)
{
    auto impresso = std::make_unique<TformImpresso>();
    auto internet = std::make_unique<TformInet>(nullptr, QStringList{"lumiral"}, [] { return MidiPlayer::inMemory(); });
    const struct {
        QDialog* janela;
        QPlainTextEdit* texto;
        QPushButton* botao;
        QKeySequence tecla;
    } casos[] = {
        {impresso.get(), impresso->memoTexto, impresso->buttonNovo, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {impresso.get(), impresso->memoTexto, impresso->buttonAbrir, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {impresso.get(), impresso->memoTexto, impresso->buttonSalvemOCartao, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {impresso.get(), impresso->memoTexto, impresso->buttonImprime, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {internet.get(), internet->memoTexto, internet->buttonNovo, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {internet.get(), internet->memoTexto, internet->buttonAbrir, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {internet.get(), internet->memoTexto, internet->buttonSalvemOCartao, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {internet.get(), internet->memoTexto, internet->buttonEnvia, QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {internet.get(), internet->memoTexto, internet->buttonEnvia, QKeySequence(Qt::CTRL | Qt::Key_Enter)},
        {internet.get(), internet->memoTexto, internet->buttonEnvia, QKeySequence(Qt::CTRL | Qt::Key_E)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tecla.toString().toStdString() + " in " + caso.janela->windowTitle().toStdString());
        if (!caso.janela->isVisible()) {
            caso.janela->show();
            caso.janela->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(caso.janela));
        }
        QObject::disconnect(caso.botao, &QPushButton::clicked, caso.janela, nullptr);
        QSignalSpy apertos(caso.botao, &QPushButton::clicked);
        const QString antes = caso.texto->toPlainText();
        caso.texto->setFocus();
        QTest::keySequence(caso.texto, caso.tecla);
        EXPECT_EQ(apertos.count(), 1);
        EXPECT_EQ(caso.texto->toPlainText(), antes);
        if (caso.janela == impresso.get() && caso.botao == impresso->buttonImprime) {
            impresso->hide();
        }
    }
    EXPECT_TRUE(mensagens.questions.empty());
}

// ---------------------------------------------------------------------------------------------
// Every kind of change, undone back to the card as it was opened and redone to the end

TEST_F(Pasta, EveryChangeOfAPrintedCardIsUndoneAndRedone)
{
    const fs::path cartao = dir / "Aberto.PCD";
    writeBytes(cartao, "[0]\r\nTexto=Capa\r\nImagem=2\r\n[1]\r\nTexto=Dentro\r\nBorda=1\r\n");
    auto form = std::make_unique<TformImpresso>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    dialogos.respostaArquivo = QString::fromStdString(cartao.string());
    form->buttonAbrir->click();
    dialogos.respostaArquivo.reset();
    const auto secoes = [this] {
        std::vector<std::vector<IniFile::Pair>> s;
        for (int p = 0; p < NumeroPaginas; ++p)
            s.push_back(IniFile(dir / "TEMP.TMP").readSectionValues(SecaoPagina(p)));
        return s;
    };
    const auto aberto = secoes();
    ASSERT_FALSE(form->Historico().Alterado());

    // On the cover: font, alignment, size, picture, colour, text.
    escolhe(form->comboFonte, (form->comboFonte->currentIndex() + 1) % form->comboFonte->count());
    escolhe(form->comboAlinhaTexto, 0);
    form->scrollTamanho->setFocus();
    QTest::keyClick(form->scrollTamanho, Qt::Key_Left);
    escolhe(form->ComboBordaImagem, 4);
    dialogos.respostaCor = 0x0000FF;
    form->buttonCorTextoTitulo->click();
    form->memoTexto->setFocus();
    digita(form->memoTexto, QStringLiteral("X "));
    // Inside: positions, border, text.
    escolhe(form->comboEditaArea, PaginaTexto);
    form->scrollHorizontal->setValue(20);
    form->scrollVertical->setValue(80);
    escolhe(form->ComboBordaImagem, 3);
    form->memoTexto->setFocus();
    digita(form->memoTexto, QStringLiteral("Y "));
    const auto mudado = secoes();
    EXPECT_EQ(form->Historico().pilha().count(), 10);

    for (int i = 0; i < 20 && form->Historico().pilha().canUndo(); ++i)
        QTest::keyClick(form->memoTexto, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(secoes(), aberto);
    EXPECT_FALSE(form->Historico().Alterado());
    EXPECT_EQ(form->memoTexto->toPlainText(), "Capa");   // the undo shows the page it changes
    for (int i = 0; i < 20 && form->Historico().pilha().canRedo(); ++i)
        QTest::keyClick(form->memoTexto, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(secoes(), mudado);
    EXPECT_EQ(form->comboEditaArea->currentIndex(), PaginaTexto);
    EXPECT_TRUE(mensagens.messages.empty()) << mensagens.messages[0].text.toStdString();
}

TEST_F(Pasta, EveryChangeOfAnInternetCardIsUndoneAndRedone)
{
    const fs::path cartao = dir / "Aberto.ICD";
    writeBytes(cartao, "[NETCARD]\r\nTexto=Ol\xE1\r\nMusica=2\r\nImagem=1\r\nNome=Ana\r\nRemetente=ana@x.br\r\n"
                       "Destinatario=bia@y.br\r\nCorTexto=255\r\n");
    auto form = std::make_unique<TformInet>(nullptr, QStringList{"lumiral"}, [] { return MidiPlayer::inMemory(); });
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    dialogos.respostaArquivo = QString::fromStdString(cartao.string());
    form->buttonAbrir->click();
    dialogos.respostaArquivo.reset();
    const CartaoNet aberto = form->Cartao();
    ASSERT_EQ(aberto.nome, "Ana");
    ASSERT_FALSE(form->Historico().Alterado());

    escolhe(form->comboImagem, 3);
    escolhe(form->comboMusica, 4);
    dialogos.respostaCor = 0x00FF00;
    form->buttonCorTextoTitulo->click();
    for (QLineEdit* campo : {form->editNome, form->editRemetente, form->editDestinatario}) {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_End);
        digita(campo, QStringLiteral("z."));
    }
    form->memoTexto->setFocus();
    digita(form->memoTexto, QStringLiteral("Oi "));
    const CartaoNet mudado = form->Cartao();
    EXPECT_EQ(mudado.nome, "Anaz.");
    EXPECT_EQ(form->Historico().pilha().count(), 7);

    for (int i = 0; i < 20 && form->Historico().pilha().canUndo(); ++i)
        QTest::keyClick(form->comboImagem, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->Cartao(), aberto);
    EXPECT_FALSE(form->Historico().Alterado());
    for (int i = 0; i < 20 && form->Historico().pilha().canRedo(); ++i)
        QTest::keyClick(form->comboImagem, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->Cartao(), mudado);
    EXPECT_TRUE(mensagens.messages.empty()) << mensagens.messages[0].text.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Escape leaves each dialog the editors open as its "Cancelar" does.

TEST_F(Pasta, EscapeCancelsTheEditorsDialogs)
{
    const struct {
        const char* nome;
        std::function<bool()> cancelado;   // runs the dialog; true when it ended as cancelled
    } dialogosDoEditor[] = {
        {"address book", [this] {
             TformCatalogo janela(Escolha::PorEmail, nullptr, dir / "contatos.vcf");
             return janela.exec() == QDialog::Rejected;
         }},
        {"gallery", [] {
             return !EscolheModelo(nullptr, TipoModelo::Impresso, [](const Modelo&, qreal) { return QImage(); }, QSize(40, 50));
         }},
        {"envelopes", [] {
             DialogoEnvelopes janela(QList<Contato>(2), std::nullopt);
             return janela.exec() == QDialog::Rejected;
         }},
        {"colour", [] {
             QColorDialog janela(Qt::red);
             return janela.exec() == QDialog::Rejected;
         }},
    };
    for (const auto& d : dialogosDoEditor) {
        SCOPED_TRACE(d.nome);
        bool aberto = false;
        QTimer::singleShot(100, [&aberto] {
            QWidget* janela = QApplication::activeModalWidget();
            aberto = janela != nullptr;
            if (!janela)
                return;
            QWidget* foco = janela->focusWidget() ? janela->focusWidget() : janela;
            QTest::keyClick(foco, Qt::Key_Escape);
            // A dialog that Escape did not close is closed here, so that the test fails and goes on.
            if (auto* dialogo = qobject_cast<QDialog*>(janela); dialogo && dialogo->isVisible()) {
                ADD_FAILURE() << "Escape did not close the dialog";
                dialogo->done(QDialog::Accepted);
            }
        });
        EXPECT_TRUE(d.cancelado());
        EXPECT_TRUE(aberto);
    }
}

// ---------------------------------------------------------------------------------------------
// The question box itself: Enter presses the default button, Escape the escape button.

TEST(Pergunta, TheRealBoxAnswersEnterAndEscapeAsAsked)
{
    Question pergunta;
    pergunta.text = QString::fromUtf8("O arquivo /tmp/x.PCD já existe. Deseja substituí-lo?");
    pergunta.caption = QString::fromUtf8("Salvar Cartão");
    pergunta.buttons = {QStringLiteral("Sim"), QString::fromUtf8("Não"), QStringLiteral("Talvez")};
    pergunta.defaultButton = 1;
    pergunta.escapeButton = 2;
    const struct {
        Qt::Key tecla;
        int resposta;
    } casos[] = {{Qt::Key_Return, 1}, {Qt::Key_Escape, 2}};
    for (const auto& caso : casos) {
        QString mostrado;
        QTimer::singleShot(0, [&] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(caixa, nullptr);
            mostrado = caixa->text();
            QTest::keyClick(caixa, caso.tecla);
        });
        EXPECT_EQ(questionBox(nullptr, pergunta), caso.resposta) << caso.tecla;
        EXPECT_EQ(mostrado, pergunta.text);
    }
}

} // namespace
