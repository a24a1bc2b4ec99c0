// Ticking recipients in the address book's window as a user does: clicks on the tick boxes and
// the keyboard, through the list's own view and delegate.
#include "common/uteis.h"
#include "contacts/catalogo.h"
#include "contacts/vcard.h"
#include "tests/support/testutil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class Marcacao : public ::testing::Test {
protected:
    void SetUp() override { DefinePastaPrograma(dir.path()); }

    void livro(const QList<Contato>& contatos) { writeBytes(dir / "contatos.vcf", EscreveVCard(contatos)); }

    // A book as a real one: thirty people with an e-mail each and one without.
    static QList<Contato> trinta()
    {
        QList<Contato> r;
        for (int i = 1; i <= 30; ++i)
            r += Contato{QStringLiteral("Pessoa %1").arg(i, 2, 10, QLatin1Char('0')),
                         {QStringLiteral("pessoa%1@exemplo.com.br").arg(i)},
                         {}};
        return r;
    }

    // The centre of the row's tick box, where the view's delegate looks for a click.
    static QPoint caixa(QTreeWidget* lista, QTreeWidgetItem* item)
    {
        QStyleOptionViewItem opcao;
        opcao.initFrom(lista->viewport());
        opcao.rect = lista->visualItemRect(item);
        opcao.features |= QStyleOptionViewItem::HasCheckIndicator;
        opcao.showDecorationSelected = true;
        return lista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, lista).center();
    }

    static void clica(QTreeWidget* lista, int linha)
    {
        QTreeWidgetItem* item = lista->topLevelItem(linha);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, caixa(lista, item));
    }

    static QStringList marcados(const TformCatalogo& janela)
    {
        QStringList r;
        for (const Contato& c : janela.escolhidos())
            r += c.nome;
        return r;
    }

    static std::vector<Qt::CheckState> estados(const TformCatalogo& janela, int quantos)
    {
        std::vector<Qt::CheckState> r;
        for (int i = 0; i < quantos; ++i)
            r.push_back(janela.lista->topLevelItem(i)->checkState(0));
        return r;
    }

    TempDir dir;
    MessageRecorder mensagens;
};

// Each tick goes through the view's delegate, which still holds the row while the window hears of
// the change: the window must neither crash nor lose the row, and the count follows every tick.
TEST_F(Marcacao, ClicksOnTheTickBoxes)
{
    livro(trinta());
    TformCatalogo janela(Escolha::PorEmail);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_EQ(janela.labelContagem->text(), U("30 contatos, 0 marcados"));

    for (int linha : {0, 1, 2})
        clica(janela.lista, linha);
    EXPECT_EQ(estados(janela, 4), (std::vector{Qt::Checked, Qt::Checked, Qt::Checked, Qt::Unchecked}));
    EXPECT_EQ(marcados(janela), (QStringList{"Pessoa 01", "Pessoa 02", "Pessoa 03"}));
    EXPECT_EQ(janela.labelContagem->text(), U("30 contatos, 3 marcados"));

    // Unticking, ticking again, many times over the same rows.
    clica(janela.lista, 1);
    EXPECT_EQ(janela.labelContagem->text(), U("30 contatos, 2 marcados"));
    for (int vez = 0; vez < 4; ++vez)
        for (int linha : {0, 2})
            clica(janela.lista, linha);
    EXPECT_EQ(estados(janela, 3), (std::vector{Qt::Checked, Qt::Unchecked, Qt::Checked}));
    clica(janela.lista, 0);
    EXPECT_EQ(marcados(janela), QStringList{"Pessoa 03"});
    EXPECT_EQ(janela.labelContagem->text(), U("30 contatos, 1 marcado"));
    EXPECT_EQ(janela.lista->topLevelItemCount(), 30);
}

TEST_F(Marcacao, DownAndSpace)
{
    livro(trinta());
    TformCatalogo janela(Escolha::PorEmail);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    janela.lista->setFocus();
    janela.lista->setCurrentItem(janela.lista->topLevelItem(0));

    QTest::keyClick(janela.lista, Qt::Key_Space);
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(janela.lista, Qt::Key_Down);
        QTest::keyClick(janela.lista, Qt::Key_Space);
    }
    EXPECT_EQ(marcados(janela), (QStringList{"Pessoa 01", "Pessoa 02", "Pessoa 03"}));
    EXPECT_EQ(janela.labelContagem->text(), U("30 contatos, 3 marcados"));
    // The row under the keyboard stays where it was: the next Down goes on from there.
    EXPECT_EQ(janela.lista->currentItem(), janela.lista->topLevelItem(2));

    QTest::keyClick(janela.lista, Qt::Key_Space);   // unticks the third
    QTest::keyClick(janela.lista, Qt::Key_Up);
    QTest::keyClick(janela.lista, Qt::Key_Space);   // and the second
    EXPECT_EQ(estados(janela, 3), (std::vector{Qt::Checked, Qt::Unchecked, Qt::Unchecked}));
    EXPECT_EQ(janela.labelContagem->text(), U("30 contatos, 1 marcado"));
}

// Two entries of the book with the same address ("Novo…" adds one) are one recipient: a tick on
// either shows on both.
TEST_F(Marcacao, TheSameAddressTwiceIsTickedTogether)
{
    livro({Contato{U("Ana"), {"ana@x.br"}, {}}, Contato{U("Bia"), {"bia@x.br"}, {}}});
    TformCatalogo janela(Escolha::PorEmail);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    const EditorContatoHandler anterior =
        setEditorContatoHandler([](QWidget*, const Contato&) { return Contato{U("Ana (trabalho)"), {"ANA@x.br"}, {}}; });
    janela.buttonNovo->click();
    setEditorContatoHandler(anterior);
    ASSERT_EQ(janela.lista->topLevelItemCount(), 3);
    ASSERT_EQ(janela.lista->topLevelItem(1)->text(0), U("Ana (trabalho)"));
    EXPECT_EQ(estados(janela, 3), (std::vector{Qt::Checked, Qt::Checked, Qt::Unchecked}));

    clica(janela.lista, 0);
    EXPECT_EQ(estados(janela, 3), (std::vector{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    EXPECT_TRUE(marcados(janela).isEmpty());
    clica(janela.lista, 1);
    EXPECT_EQ(estados(janela, 3), (std::vector{Qt::Checked, Qt::Checked, Qt::Unchecked}));
    EXPECT_EQ(janela.labelContagem->text(), U("3 contatos, 2 marcados"));
}

// The count under the list says one contact, two contacts, no contacts.
TEST_F(Marcacao, TheCountSaysOneOrMany)
{
    const Contato ana{U("Ana"), {"ana@x.br"}, {}};
    const Contato bia{U("Bia"), {"bia@x.br"}, {}};
    const struct {
        QList<Contato> livro;
        QList<Contato> marcados;
        const char* busca;
        const char* esperado;
    } casos[] = {
        {{}, {}, "", "0 contatos, 0 marcados"},
        {{ana}, {}, "", "1 contato, 0 marcados"},
        {{ana}, {ana}, "", "1 contato, 1 marcado"},
        {{ana, bia}, {ana, bia}, "", "2 contatos, 2 marcados"},
        {{ana}, {ana}, "zzz", "0 de 1 contato, 1 marcado"},
        {{ana, bia}, {bia}, "ana", "1 de 2 contatos, 1 marcado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        livro(c.livro);
        TformCatalogo janela(Escolha::PorEmail);
        janela.marca(c.marcados);
        digita(janela.editBusca, U(c.busca));
        EXPECT_EQ(janela.labelContagem->text(), U(c.esperado));
    }
    // The summary of an import counts the same way.
    {
        livro({ana});
        writeBytes(dir / "lista.csv", "Name,E-mail 1 - Value\nAna,ana@x.br\nBia,bia@x.br\nCaio,caio@x.br\n");
        Dialogos dialogos;
        dialogos.respostaArquivo = QString::fromStdString((dir / "lista.csv").string());
        TformCatalogo janela;
        janela.buttonImporta->click();
        ASSERT_FALSE(mensagens.messages.empty());
        EXPECT_TRUE(mensagens.messages.back().text.contains(U("2 contatos novos, 1 já estava no catálogo e foi completado.")))
            << mensagens.messages.back().text.toStdString();
        EXPECT_EQ(janela.labelContagem->text(), U("3 contatos"));
    }
    // Without ticks the window counts only the contacts.
    livro({ana});
    TformCatalogo soLivro;
    EXPECT_EQ(soLivro.labelContagem->text(), U("1 contato"));
}

} // namespace
