// What assistive technology and the keyboard find in the windows, and small things seen on screen:
// the names of the controls, the print button's menu, the cover photo's name, the recipient
// field's start, the counts of the address book.
#include "app/menu.h"
#include "common/galeria.h"
#include "common/modelos.h"
#include "common/uteis.h"
#include "contacts/catalogo.h"
#include "internet/cnet.h"
#include "internet/smtpstatus.h"
#include "platform/sound/midiplayer.h"
#include "printed/cprint.h"
#include "printed/dialogoenvelopes.h"
#include "platform/ui/imagebox.h"
#include "tests/support/testutil.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

// gtest makes a new fixture object for each test, so the folder and both recorders start afresh
// each time.
class Acesso : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is filled before the program is pointed at it, and both happen before the
        // test body makes its first window.
        copyAssets(dir.path());
        DefinePastaPrograma(dir.path());
    }

    // Returns the editor already shown. Its player comes from the factory passed here,
    // MidiPlayer::inMemory().
    std::unique_ptr<TformInet> editorInternet()
    {
        auto form = std::make_unique<TformInet>(nullptr, QStringList{QStringLiteral("lumiral")},
                                                [] { return MidiPlayer::inMemory(); });
        form->show();
        return form;
    }

    TempDir dir;
    MessageRecorder mensagens;
    // A test sets respostaArquivo before the step that asks for a file, and reads pedidos after
    // the step to see what was asked for.
    Dialogos dialogos;
};

// What a screen reader would say of each control that takes the focus, by the accessibility
// interfaces that Qt hands to AT-SPI; "" for one without a name.
std::vector<std::pair<QString, QString>> nomesFocaveis(QWidget* janela)
{
    std::vector<std::pair<QString, QString>> nomes;
    // Walks the tree depth first, a parent before its children. It is a std::function because the
    // lambda has to call itself by name.
    std::function<void(QAccessibleInterface*)> visita = [&](QAccessibleInterface* i) {
        if (!i)
            return;
        const QAccessible::State estado = i->state();
        // Hidden and disabled controls are left out, as the keyboard cannot reach them at that
        // moment; their children are still visited.
        if (estado.focusable && !estado.invisible && !estado.disabled)
            nomes.emplace_back(i->object() ? QString::fromLatin1(i->object()->metaObject()->className()) : QString(),
                               i->text(QAccessible::Name).trimmed());
        // The rows, cells and items of a list, a table or a drop-down list are read through it.
        const auto papel = i->role();
        // The container itself has been recorded above, so it still needs a name; only its
        // contents are skipped.
        if (papel == QAccessible::List || papel == QAccessible::Table || papel == QAccessible::Tree ||
            papel == QAccessible::ComboBox)
            return;
        for (int c = 0; c < i->childCount(); ++c)
            visita(i->child(c));
    };
    visita(QAccessible::queryAccessibleInterface(janela));
    return nomes;
}

// Fails for a focusable control without a name and for a name used twice in the window. The text
// in qual tells the windows apart in the failure messages.
void confereNomes(QWidget* janela, const char* qual)
{
    // Lets the events left by show() or by a change of page run before the names are read.
    QTest::qWait(0);
    const auto nomes = nomesFocaveis(janela);
    // Without this, a window that exposes no focusable control would pass with nothing checked.
    EXPECT_GE(nomes.size(), 1u) << qual;
    std::map<QString, int> vezes;
    for (const auto& [classe, nome] : nomes) {
        EXPECT_FALSE(nome.isEmpty()) << qual << ": a " << classe.toStdString() << " without a name";
        // Comparing with exactly 2 reports a repeated name once: three controls with one name
        // count 1, 2, 3 and give a single failure.
        if (!nome.isEmpty() && ++vezes[nome] == 2)
            ADD_FAILURE() << qual << ": two controls named \"" << nome.toStdString() << "\"";
    }
}

TEST_F(Acesso, TodoControleFocavelTemNomeUnicoEmCadaJanela)
{
    TformMainNatal menu;
    menu.show();
    confereNomes(&menu, "menu");

    auto impresso = std::make_unique<TformImpresso>();
    impresso->show();
    confereNomes(impresso.get(), "printed-card editor");
    // Another page changes which controls are in use, so the names are checked again on the same
    // window.
    escolhe(impresso->comboEditaArea, 1);
    confereNomes(impresso.get(), "printed-card editor, text page");

    auto inet = editorInternet();
    confereNomes(inet.get(), "internet-card editor");

    // Written before the window is made, so that the address book has a contact to list.
    writeBytes(dir / "contatos.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana\r\nEMAIL:a@b.com.br\r\nEND:VCARD\r\n");
    TformCatalogo catalogo(Escolha::PorEmail);
    catalogo.show();
    confereNomes(&catalogo, "address book");

    // The function that draws the pictures returns a null image: only the names matter here.
    JanelaModelos galeria(nullptr, TipoModelo::Impresso, ListaModelos(TipoModelo::Impresso),
                          [](const Modelo&, qreal) { return QImage(); }, QSize(100, 126));
    galeria.show();
    confereNomes(&galeria, "gallery");

    DialogoEnvelopes envelopes(QList<Contato>(3), std::nullopt);
    envelopes.show();
    confereNomes(&envelopes, "envelope dialog");

    TformStatus status;
    status.show();
    confereNomes(&status, "status window");
}

TEST_F(Acesso, CampoSemRotuloProprioNaoTomaONomeDoVizinho)
{
    // The printed editor: each control is named by its own label, the preview by what it shows.
    auto form = std::make_unique<TformImpresso>();
    form->show();
    QTest::qWait(0);
    // Reads the name through the accessibility interface, as a screen reader gets it, and not from
    // the widget's own property.
    const auto nome = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    EXPECT_EQ(nome(form->scrollTamanho), QStringLiteral("Tamanho do Texto"));
    EXPECT_EQ(nome(form->scrollHorizontal), QStringLiteral("Posicionamento Horizontal"));
    EXPECT_EQ(nome(form->scrollVertical), QStringLiteral("Posicionamento Vertical"));
    EXPECT_EQ(nome(form->memoTexto), form->labelTextoTitulo->text());
    // The expected text is read again from the label after the page change, so a name fixed when
    // the window was made would fail if the label changes.
    escolhe(form->comboEditaArea, 1);
    EXPECT_EQ(nome(form->memoTexto), form->labelTextoTitulo->text()) << "the name follows its label";
    const QString descricao = form->imageWorkPlace->accessibleDescription();
    EXPECT_TRUE(descricao.contains(form->comboEditaArea->currentText())) << descricao.toStdString();
}

TEST_F(Acesso, MenuDoBotaoDeImprimirAbrePelaSetaEPorShiftF10)
{
    auto form = std::make_unique<TformImpresso>();
    form->show();
    auto* seta = form->buttonImprime->findChild<QToolButton*>(QStringLiteral("setaMenu"));
    ASSERT_NE(seta, nullptr);
    EXPECT_TRUE(seta->isVisible());
    // geometry() is in the coordinates of the arrow's parent, so it can be compared with the
    // button's rect() when the button is that parent.
    EXPECT_TRUE(form->buttonImprime->rect().contains(seta->geometry())) << "the arrow lies on the button";

    // Runs an action that should open a menu and returns the texts of its entries, or an empty
    // list when no menu is open as the timer fires.
    const auto abreCom = [&](const std::function<void()>& acao) {
        QStringList itensDoMenu;
        // Queued before the action, since a menu run with its own event loop would not return
        // until closed: the timer fires inside that loop, reads the entries and closes the menu.
        // If the action returns at once, the qWait below lets the timer fire.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* a : menu->actions())
                    itensDoMenu << a->text();
                menu->close();
            }
        });
        acao();
        QTest::qWait(0);
        return itensDoMenu;
    };
    const QStringList esperados{QString::fromUtf8("Visualizar a impressão…"), QString::fromUtf8("Imprimir envelopes…")};
    EXPECT_EQ(abreCom([&] { QTest::mouseClick(seta, Qt::LeftButton); }), esperados);
    // Shift+F10 is sent to the button itself, so this checks the keyboard path without going
    // through the arrow.
    form->buttonImprime->setFocus();
    EXPECT_EQ(abreCom([&] { QTest::keyClick(form->buttonImprime, Qt::Key_F10, Qt::ShiftModifier); }), esperados);
    EXPECT_TRUE(dialogos.pedidos.empty()) << "neither printed";
}

TEST_F(Acesso, BarraDeRolagemComOFocoMostraOFoco)
{
    // Reached with Tab, as the keyboard reaches it, from the control before it in the window.
    auto form = std::make_unique<TformImpresso>();
    form->show();
    form->activateWindow();
    // A widget gets the keyboard focus only in an active window; without this wait the hasFocus()
    // check below could fail for no fault of the bars.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    escolhe(form->comboEditaArea, 1);   // a page with the position bars
    // Each pair holds the control where Tab is pressed and the bar it must lead to, so the table
    // also fixes the tab order from comboAlinhaTexto to scrollHorizontal.
    const std::pair<QWidget*, QScrollBar*> passos[] = {{form->comboAlinhaTexto, form->scrollTamanho},
                                                       {form->scrollTamanho, form->scrollVertical},
                                                       {form->scrollVertical, form->scrollHorizontal}};
    for (const auto& [antes, barra] : passos) {
        antes->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Taken while the focus is still on the control before, so that the focus is what should
        // set the two pictures apart.
        const QImage sem = barra->grab().toImage();
        QTest::keyClick(antes, Qt::Key_Tab);
        // Stops the test here: a comparison of pictures would say nothing about the focus if
        // another control had taken it.
        ASSERT_TRUE(barra->hasFocus()) << barra->accessibleName().toStdString();
        const QImage com = barra->grab().toImage();
        EXPECT_NE(sem, com) << "the focus cannot be seen on "
                            << QAccessible::queryAccessibleInterface(barra)->text(QAccessible::Name).toStdString();
    }
}

TEST_F(Acesso, EscolhaDaFotoMostraSeuNome)
{
    // The photo is a real JPEG with an accent and a space in its name, both of which must show
    // unchanged in the entry.
    std::filesystem::create_directories(dir / "usuario");
    QImage im(40, 30, QImage::Format_RGB32);
    im.fill(Qt::red);
    im.save(QString::fromStdString((dir / "usuario" / "Família Silva.jpg").string()), "JPG");
    auto form = std::make_unique<TformImpresso>();
    form->show();
    QComboBox* escolha = form->ComboBordaImagem;
    ASSERT_EQ(escolha->itemText(escolha->count() - 1), QString::fromUtf8("Escolher uma foto…"));

    // Set before the choice, because choosing the last entry is what asks for the file.
    dialogos.respostaArquivo = QString::fromStdString((dir / "usuario" / "Família Silva.jpg").string());
    escolhe(escolha, escolha->count() - 1);
    // front() is safe on an empty list here: gtest evaluates the streamed text only when the check
    // fails.
    EXPECT_TRUE(mensagens.messages.empty()) << mensagens.messages.front().text.toStdString();
    EXPECT_EQ(escolha->currentText(), QString::fromUtf8("Foto: Família Silva.jpg"));

    // Choosing another picture must give the last entry its first text back, so that it no longer
    // names a photo not in use.
    escolhe(escolha, 1);
    EXPECT_EQ(escolha->itemText(escolha->count() - 1), QString::fromUtf8("Escolher uma foto…"))
        << "a clip-art in its place: the entry asks again";
}

TEST_F(Acesso, CampoDoDestinatarioMostraOComecoDoTexto)
{
    auto form = editorInternet();
    for (QLineEdit* campo : {form->editNome, form->editRemetente, form->editDestinatario}) {
        // A line edit scrolls to show its cursor: at the start, the start of the text is shown.
        EXPECT_EQ(campo->cursorPosition(), 0) << campo->text().toStdString();
    }
}

TEST_F(Acesso, ContagensDoCatalogoNoSingularENoPlural)
{
    // Zero takes the plural, as two does; only one takes the singular.
    struct Caso {
        int contatos;
        const char* contagem;
    } casos[] = {
        {0, "0 contatos, 0 marcados"},
        {1, "1 contato, 0 marcados"},
        {2, "2 contatos, 0 marcados"},
    };
    for (const auto& c : casos) {
        std::string vcf;
        // Each contact gets its own name and address (p0, p1), so the expected count does not
        // depend on how equal contacts are treated.
        for (int i = 0; i < c.contatos; ++i)
            vcf += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Pessoa " + std::to_string(i) + "\r\nEMAIL:p" + std::to_string(i) +
                   "@exemplo.com.br\r\nEND:VCARD\r\n";
        // The file is written again for each case, before the window that counts its contacts is
        // made.
        writeBytes(dir / "contatos.vcf", vcf);
        TformCatalogo janela(Escolha::PorEmail);
        EXPECT_EQ(janela.labelContagem->text(), QString::fromUtf8(c.contagem));
        if (c.contatos == 1) {
            // No events are processed between the tick and the next check, so the count must be
            // updated while setCheckState runs. This also covers the singular of "marcado", which
            // the table does not.
            janela.lista->topLevelItem(0)->setCheckState(0, Qt::Checked);
            EXPECT_EQ(janela.labelContagem->text(), QStringLiteral("1 contato, 1 marcado"));
        }
    }
}

} // namespace
