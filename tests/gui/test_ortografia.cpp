/*
 * Types words into the editors' text box and checks which of them get the red wavy underline, what
 * the right-click menu offers and what the user's word list keeps. SetUp gives the program a
 * temporary folder and points the one shared dictionary at the system's Portuguese files. A test
 * then opens an editor, types with digita, which waits until the dictionary has finished loading,
 * and looks at the result with sublinhadas or menuEm. The dictionary is a single instance that
 * outlives the tests, so redefine has to run before each of them.
 */
#include "common/ortografia.h"
#include "common/uteis.h"
#include "internet/cnet.h"
#include "platform/sound/midiplayer.h"
#include "printed/cprint.h"
#include "tests/support/testutil.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

const std::filesystem::path Afixos = "/usr/share/hunspell/pt_BR.aff";
const std::filesystem::path Palavras = "/usr/share/hunspell/pt_BR.dic";

// The words of the box that carry the red wavy underline, as drawn.
QStringList sublinhadas(const QPlainTextEdit& memo)
{
    QStringList palavras;
    // The underline is looked for in the layout's own formats, not in the document's character
    // formats, so it can come and go without an edit. Ranges count from the start of their block:
    // in "Feliz Natl" the range with start 6 and length 4 gives "Natl".
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& f : b.layout()->formats())
            if (f.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline && f.format.underlineColor() == Qt::red)
                palavras << b.text().mid(f.start, f.length);
    return palavras;
}

class Ortografia : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running, even for the test that replaces
        // these paths with missing ones.
        if (!std::filesystem::exists(Palavras))
            GTEST_SKIP() << "hunspell-pt-br is not installed";
        copyAssets(dir.path(), "cliparts");
        copyAssets(dir.path(), "bordas");
        DefinePastaPrograma(dir.path());
        // Comes after the program folder is set, because the user's word list lies in that folder
        // and is read along with the dictionary.
        DicionarioOrtografia::instancia().redefine(Afixos, Palavras);
    }

    std::unique_ptr<TformImpresso> mostraEditor()
    {
        auto form = std::make_unique<TformImpresso>();
        form->show();
        QCoreApplication::processEvents();   // the showing's new card
        return form;
    }

    // Types into the box as the user does, once the dictionary is there.
    static void digita(QPlainTextEdit* memo, const QString& texto)
    {
        memo->setFocus();
        memo->selectAll();   // the new card's own text goes
        QTest::keyClicks(memo, texto);
        // On a timeout the macro returns from digita only, and the calling test goes on to its own
        // checks.
        QTRY_VERIFY(DicionarioOrtografia::instancia().terminado());
        // The underlines are looked for right after this call, so whatever the finished loading
        // has posted must run first.
        QCoreApplication::processEvents();
    }

    // Right-clicks the word that starts at 'posicao' and gives the menu that opens.
    static QMenu* menuEm(QPlainTextEdit* memo, int posicao)
    {
        QTextCursor cursor(memo->document());
        // One past the start lies inside the word. For position 6 in "Feliz Natl" the cursor
        // stands between "N" and "a", not at the border with the space.
        cursor.setPosition(posicao + 1);
        const QPoint ponto = memo->cursorRect(cursor).center();
        QContextMenuEvent evento(QContextMenuEvent::Mouse, ponto, memo->viewport()->mapToGlobal(ponto));
        // cursorRect is in the viewport's coordinates, so the event goes to the viewport and not
        // to the box. The call has to return with the menu still open; a menu run in a loop of its
        // own would hold the test here.
        QApplication::sendEvent(memo->viewport(), &evento);
        QMenu* menu = nullptr;
        // QTRY_VERIFY leaves with a bare return, which a function giving a pointer cannot have,
        // hence the lambda. On a timeout 'menu' stays null and the caller's ASSERT_NE stops the
        // test.
        [&] { QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr); }();
        return menu;
    }

    static QStringList textos(const QMenu* menu)
    {
        QStringList t;
        for (const QAction* a : menu->actions())
            t << a->text();
        return t;
    }

    // Compares the whole text, shortcut included, and gives null when no entry matches.
    static QAction* acao(const QMenu* menu, const QString& texto)
    {
        for (QAction* a : menu->actions())
            if (a->text() == texto)
                return a;
        return nullptr;
    }

    TempDir dir;
    // Records message boxes for the length of the test, so that a test can check that spelling
    // showed none.
    MessageRecorder mensagens;
};

TEST_F(Ortografia, SugestaoDoMenuTrocaAPalavraSublinhada)
{
    auto form = mostraEditor();
    QPlainTextEdit* memo = form->memoTexto;
    digita(memo, QStringLiteral("Feliz Natl a todos"));
    EXPECT_EQ(sublinhadas(*memo), QStringList{QStringLiteral("Natl")});

    QMenu* menu = menuEm(memo, 6);
    ASSERT_NE(menu, nullptr);
    const QStringList itens = textos(menu);
    // indexOf gives -1 when the entry is missing and 0 when no spelling stands above it; the
    // assertion for at least 1 catches both.
    const int adicionar = static_cast<int>(itens.indexOf(QStringLiteral("Adicionar ao dicionário")));
    ASSERT_GE(adicionar, 1) << itens.join(u'|').toStdString();
    EXPECT_LE(adicionar, 5) << "at most five spellings above it";
    EXPECT_TRUE(itens.mid(0, adicionar).contains(QStringLiteral("Natal"))) << itens.join(u'|').toStdString();
    // With three spellings 'adicionar' is 3 and the menu needs six entries or more: the three, the
    // adding entry and at least two of the box's own.
    EXPECT_GT(itens.size(), adicionar + 2) << "the box's own entries stay below: " << itens.join(u'|').toStdString();
    EXPECT_TRUE(itens.mid(adicionar + 1).filter(QStringLiteral("Ctrl+Z")).size() == 1) << itens.join(u'|').toStdString();

    acao(menu, QStringLiteral("Natal"))->trigger();
    menu->close();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Feliz Natal a todos"));
    // No events are run in between: the corrected word must have lost its underline by the time
    // the menu is closed.
    EXPECT_TRUE(sublinhadas(*memo).isEmpty());
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(Ortografia, MenuDeUmaPalavraConhecidaNaoTemSugestoes)
{
    auto form = mostraEditor();
    digita(form->memoTexto, QStringLiteral("Feliz Natal"));
    QMenu* menu = menuEm(form->memoTexto, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(textos(menu).contains(QStringLiteral("Adicionar ao dicionário")));
    menu->close();
}

TEST_F(Ortografia, PalavraAdicionadaFicaNaListaDoUsuario)
{
    auto form = mostraEditor();
    QPlainTextEdit* memo = form->memoTexto;
    digita(memo, QStringLiteral("Querida Wandersleya"));
    ASSERT_EQ(sublinhadas(*memo), QStringList{QStringLiteral("Wandersleya")});

    // "Querida " takes positions 0 to 7, so the unknown word starts at 8.
    QMenu* menu = menuEm(memo, 8);
    ASSERT_NE(menu, nullptr);
    acao(menu, QStringLiteral("Adicionar ao dicionário"))->trigger();
    menu->close();
    EXPECT_TRUE(sublinhadas(*memo).isEmpty()) << "the box looks again at once";
    EXPECT_EQ(readBytes(DicionarioOrtografia::ArquivoPalavras()), "Wandersleya\n");
    EXPECT_EQ(DicionarioOrtografia::ArquivoPalavras(), dir / "dicionario.txt");

    // The list is read when the dictionary is loaded again, as at the next start.
    form.reset();
    // Loads the dictionary afresh, so the word can be known only through the file written above.
    DicionarioOrtografia::instancia().redefine(Afixos, Palavras);
    form = mostraEditor();
    digita(form->memoTexto, QStringLiteral("Wandersleya e Wandersleia"));
    // The spelling that differs in one letter is still underlined, which shows that the checker is
    // at work and not merely silent.
    EXPECT_EQ(sublinhadas(*form->memoTexto), QStringList{QStringLiteral("Wandersleia")});
}

TEST_F(Ortografia, NomesDoLivroDeEnderecosSaoConhecidos)
{
    // Written before the editor opens, so the names are there to be read. Each part of the full
    // name counts as a word of its own, while "Kuhnertz", one letter longer, stays unknown.
    writeBytes(dir / "contatos.vcf",
               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jucilene Kuhnert\r\nEMAIL:j@exemplo.com.br\r\nEND:VCARD\r\n");
    auto form = mostraEditor();
    digita(form->memoTexto, QStringLiteral("Para Jucilene Kuhnert e Kuhnertz"));
    EXPECT_EQ(sublinhadas(*form->memoTexto), QStringList{QStringLiteral("Kuhnertz")});
}

TEST_F(Ortografia, SublinharNaoAlteraOTexto)
{
    // The text is there before the dictionary: its arrival underlines the text without changing it.
    auto form = mostraEditor();
    QPlainTextEdit* memo = form->memoTexto;
    memo->setPlainText(QStringLiteral("Feliz Natl"));
    // The spies start after setPlainText, whose own signals would otherwise be counted.
    QSignalSpy mudancas(memo, &QPlainTextEdit::textChanged);
    QSignalSpy conteudo(memo->document(), &QTextDocument::contentsChange);
    QTRY_VERIFY(DicionarioOrtografia::instancia().terminado());
    QCoreApplication::processEvents();
    ASSERT_EQ(sublinhadas(*memo), QStringList{QStringLiteral("Natl")});
    EXPECT_EQ(mudancas.count(), 0) << "the underline is no change of the card";
    EXPECT_EQ(conteudo.count(), 0);
}

TEST_F(Ortografia, SemDicionarioNadaESublinhadoENadaEDito)
{
    // Replaces the paths from SetUp. Loading must come to an end even when it fails, since digita
    // waits for terminado; verificador then gives null.
    DicionarioOrtografia::instancia().redefine("/nao/existe/pt_BR.aff", "/nao/existe/pt_BR.dic");
    auto form = mostraEditor();
    digita(form->memoTexto, QStringLiteral("Feliz Natl"));
    EXPECT_EQ(DicionarioOrtografia::instancia().verificador(), nullptr);
    EXPECT_TRUE(sublinhadas(*form->memoTexto).isEmpty());
    EXPECT_TRUE(mensagens.messages.empty());
    QMenu* menu = menuEm(form->memoTexto, 6);
    ASSERT_NE(menu, nullptr) << "the box's own menu";
    EXPECT_FALSE(textos(menu).contains(QStringLiteral("Adicionar ao dicionário")));
    menu->close();
}

TEST_F(Ortografia, EditorDaInternetTambemSublinha)
{
    // These two folders stay empty; SetUp brings only the assets that the printed card's editor
    // uses.
    std::filesystem::create_directories(dir / "netimg");
    std::filesystem::create_directories(dir / "netmidi");
    TformInet form(nullptr, {QStringLiteral("lumiral")}, [] { return MidiPlayer::inMemory(); });
    form.show();
    QCoreApplication::processEvents();
    digita(form.memoTexto, QStringLiteral("Um abrasso"));
    EXPECT_EQ(sublinhadas(*form.memoTexto), QStringList{QStringLiteral("abrasso")});
}

} // namespace
