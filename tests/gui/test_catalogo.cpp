/*
 * Drives the address book window, its contact dialog and the recipients button of the internet
 * card editor through their real widgets. Modal windows are answered by small fakes that install a
 * handler when built and put the previous one back when destroyed, so each scripted answer holds
 * for one block. Every fixture makes a temporary folder the program folder before a window exists,
 * because the windows read their files while being constructed. Results are then checked in three
 * places: the widgets, the recorded message boxes and the contatos.vcf written to disk.
 */
#include "common/uteis.h"
#include "contacts/catalogo.h"
#include "contacts/vcard.h"
#include "internet/cnet.h"
#include "platform/sound/midiplayer.h"
#include "tests/support/testutil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Answers the contact dialog with a given contact while it lives.
class EditorFalso {
public:
    // The handler captures this, so the object has to stay in place while it is installed. It goes
    // in before m_resposta is initialised, which does no harm because it runs only when a button
    // is clicked later.
    explicit EditorFalso(std::optional<Contato> resposta)
        : m_anterior(setEditorContatoHandler([this](QWidget*, const Contato& c) {
              pedidos.push_back(c);
              return m_resposta;
          })),
          m_resposta(std::move(resposta))
    {
    }
    ~EditorFalso() { setEditorContatoHandler(m_anterior); }
    // One entry per opening of the dialog: the contact the window handed over for editing.
    std::vector<Contato> pedidos;

private:
    EditorContatoHandler m_anterior;
    std::optional<Contato> m_resposta;
};

class Catalogo : public ::testing::Test {
protected:
    void SetUp() override { DefinePastaPrograma(dir.path()); }

    // Writes the book a window will load. Call it before constructing TformCatalogo, which reads
    // the file in its constructor.
    void livro(const QList<Contato>& contatos) { writeBytes(dir / "contatos.vcf", EscreveVCard(contatos)); }
    // Counts every top-level row without asking whether it is hidden, so a filtered list passes
    // only if the rows that do not match are taken out of the tree.
    static QStringList nomes(const TformCatalogo& janela)
    {
        QStringList r;
        for (int i = 0; i < janela.lista->topLevelItemCount(); ++i)
            r += janela.lista->topLevelItem(i)->text(0);
        return r;
    }
    // Finds a row by its exact text in the name column, null when it is not listed. A search takes
    // rows out and puts them back, so look the row up again instead of keeping the pointer.
    static QTreeWidgetItem* linha(const TformCatalogo& janela, const char* nome)
    {
        const auto achados = janela.lista->findItems(U(nome), Qt::MatchExactly, 0);
        return achados.isEmpty() ? nullptr : achados.first();
    }

    TempDir dir;
    MessageRecorder mensagens;
};

const QList<Contato> Doze = [] {
    QList<Contato> r;
    const char* nomes[] = {"Ana Souza",   "Beatriz Araújo", "Célia Magalhães", "Élida Gonçalves",
                           "Íris Nóbrega", "João Conceição", "Luís Câmara",     "Maria José",
                           "Mônica Assunção", "Otávio Brandão", "Raimundo Nonato", "Zuleica Antunes"};
    int i = 0;
    for (const char* nome : nomes)
        r += Contato{U(nome), {QStringLiteral("pessoa%1@exemplo.com.br").arg(++i)}, {}};
    return r;
}();

TEST_F(Catalogo, AdicionaProcuraEMarca)
{
    livro({Contato{U("Zuleica Antunes"), {"zu@x.br"}, {}}, Contato{U("Álvaro Peçanha"), {"alvaro@x.br"}, {}},
           Contato{U("Sem E-mail"), {}, EnderecoPostal{U("Rua A"), "1", "", "", U("Belém"), "PA", ""}}});
    TformCatalogo janela(Escolha::PorEmail);
    janela.show();
    EXPECT_EQ(janela.windowTitle(), U("Catálogo de endereços"));
    EXPECT_TRUE(mensagens.messages.empty());
    // Álvaro comes first although the code of "Á" is higher than that of "Z": sorting by raw
    // character codes would fail here.
    EXPECT_EQ(nomes(janela), (QStringList{U("Álvaro Peçanha"), U("Sem E-mail"), U("Zuleica Antunes")}));

    // "Novo…": the new contact takes its place in the order, is written at once, and is ticked.
    {
        // The name has spaces around it and three in the middle; the row is expected as "Ângela
        // Viana", so the window has to trim and collapse them.
        EditorFalso editor(Contato{U("  Ângela   Viana "), {"angela@x.br"}, EnderecoPostal{"", "", "", "", U("Vitória"), "ES", ""}});
        janela.buttonNovo->click();
        // An assertion that stops the test, since front() on an empty vector is undefined.
        ASSERT_EQ(editor.pedidos.size(), 1u);
        EXPECT_EQ(editor.pedidos.front(), Contato());
    }
    EXPECT_EQ(nomes(janela), (QStringList{U("Álvaro Peçanha"), U("Ângela Viana"), U("Sem E-mail"), U("Zuleica Antunes")}));
    EXPECT_EQ(linha(janela, "Ângela Viana")->text(2), U("Vitória"));
    // Read from the disk while the window is still open: three contacts from the start plus the
    // new one.
    EXPECT_EQ(LeVCard(readBytes(dir / "contatos.vcf")).contatos.size(), 4);

    // A contact without e-mail cannot be ticked as a recipient.
    EXPECT_FALSE(linha(janela, "Sem E-mail")->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(linha(janela, "Zuleica Antunes")->flags() & Qt::ItemIsUserCheckable);

    // Search as you type: letter case and accents ignored; ticks survive the filtering.
    linha(janela, "Zuleica Antunes")->setCheckState(0, Qt::Checked);
    // Matches "Ânge" in Ângela and nothing in the other three contacts.
    digita(janela.editBusca, U("ANGE"));
    EXPECT_EQ(nomes(janela), QStringList{U("Ângela Viana")});
    // The count of ticks covers the whole book: Ângela was ticked on being added, and Zuleica
    // stays counted while the filter leaves her out.
    EXPECT_EQ(janela.labelContagem->text(), U("1 de 4 contatos, 2 marcados"));
    janela.editBusca->clear();
    EXPECT_EQ(nomes(janela).size(), 4);
    EXPECT_EQ(linha(janela, "Zuleica Antunes")->checkState(0), Qt::Checked);

    QStringList escolhidos;
    for (const Contato& c : janela.escolhidos())
        escolhidos += c.nome;
    EXPECT_EQ(escolhidos, (QStringList{U("Ângela Viana"), U("Zuleica Antunes")}));

    // "Alterar…" on a ticked contact keeps the tick; "Remover" takes it off the book and the file.
    janela.lista->setCurrentItem(linha(janela, "Zuleica Antunes"));
    {
        EditorFalso editor(Contato{U("Zuleica Antunes Reis"), {"zu@x.br"}, {}});
        janela.buttonAltera->click();
    }
    // Were the tick lost in the change, last() would be Ângela Viana.
    EXPECT_EQ(janela.escolhidos().last().nome, U("Zuleica Antunes Reis"));
    janela.lista->setCurrentItem(linha(janela, "Álvaro Peçanha"));
    janela.buttonRemove->click();
    EXPECT_EQ(nomes(janela), (QStringList{U("Ângela Viana"), U("Sem E-mail"), U("Zuleica Antunes Reis")}));
    // Four less the removed one. The changed contact replaced its old entry; had it been added
    // beside it, there would be four.
    EXPECT_EQ(LeVCard(readBytes(dir / "contatos.vcf")).contatos.size(), 3);

    // A screenshot is taken only when the variable names a folder. The result of save() is not
    // checked, so it cannot fail the test.
    if (const char* pasta = std::getenv("LUMIRAL_CAPTURAS"))
        janela.grab().save(QString::fromUtf8(pasta) + QStringLiteral("/catalogo.png"));
}

TEST_F(Catalogo, ImportaEMostraOResumo)
{
    livro({Contato{U("Ana Souza"), {"ana.souza@exemplo.com.br"}, {}}});
    writeBytes(dir / "lista.csv", "Name,E-mail 1 - Value,Address 1 - City\n"
                                  "Ana,ANA.SOUZA@exemplo.com.br,Natal\nBia,bia@x.br,Recife\n\"Caio,caio@x.br\n");
    Dialogos dialogos;
    dialogos.respostaArquivo = QString::fromStdString((dir / "lista.csv").string());
    TformCatalogo janela;
    janela.buttonImporta->click();
    ASSERT_EQ(dialogos.pedidos.size(), 1u);
    EXPECT_EQ(dialogos.pedidos.front().title, U("Importar contatos"));
    EXPECT_TRUE(dialogos.pedidos.front().fileMustExist);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    const auto& resumo = mensagens.messages.front();
    EXPECT_EQ(resumo.caption, U("Catálogo de endereços"));
    EXPECT_TRUE(resumo.text.contains(U("1 contato novo, 1 já estava no catálogo e foi completado."))) << resumo.text.toStdString();
    EXPECT_TRUE(resumo.text.contains(U("linha 4: aspas abertas"))) << resumo.text.toStdString();
    EXPECT_TRUE(resumo.text.contains(QString::fromStdString((dir / "lista.csv").string())));
    EXPECT_EQ(resumo.icon, MessageIcon::Warning);
    // The match by e-mail keeps the book's "Ana Souza" over the file's shorter "Ana", and Caio's
    // broken line adds nobody.
    EXPECT_EQ(nomes(janela), (QStringList{U("Ana Souza"), U("Bia")}));
    EXPECT_EQ(linha(janela, "Ana Souza")->text(2), U("Natal"));   // the address completed the contact
}

TEST_F(Catalogo, LivroDanificadoAbreComUmaMensagem)
{
    // One complete card followed by a stray line: the damage is reported once and the readable
    // contact is still loaded.
    writeBytes(dir / "contatos.vcf", "BEGIN:VCARD\r\nFN:Ana\r\nEMAIL:a@x.br\r\nEND:VCARD\r\nlixo\r\n");
    TformCatalogo janela;
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_TRUE(mensagens.messages.front().text.contains(U("danificado")));
    EXPECT_EQ(nomes(janela), QStringList{U("Ana")});
}

// The contact dialog itself: its fields and their labels, and what it gives back.
TEST_F(Catalogo, DialogoDoContato)
{
    DialogoContato dialogo(Contato{U("Ana"), {"a@x.br", "b@x.br"}, EnderecoPostal{U("Rua A"), "1", "", U("Centro"), U("Natal"), "RN", "59000-000"}});
    EXPECT_EQ(dialogo.memoEmails->toPlainText(), U("a@x.br\nb@x.br"));
    for (const char* rotulo : {"Nome:", "Logradouro (rua, avenida):", "Número:", "Complemento:", "Bairro:", "Cidade:",
                               "Estado (UF):", "CEP:"}) {
        bool achou = false;
        for (const QLabel* l : dialogo.findChildren<QLabel*>())
            achou = achou || l->text() == U(rotulo);
        EXPECT_TRUE(achou) << rotulo;
    }
    dialogo.editEstado->setText("pe");
    // Commas and line breaks both separate addresses, and the empty pieces left by the trailing
    // breaks are dropped.
    dialogo.memoEmails->setPlainText(U("a@x.br, c@x.br\n\n"));
    const Contato c = dialogo.contato();
    EXPECT_EQ(c.emails, (QStringList{"a@x.br", "c@x.br"}));
    EXPECT_EQ(c.endereco.estado, U("PE"));
    // A field nobody touched comes back as it was given.
    EXPECT_EQ(c.endereco.bairro, U("Centro"));

    // Neither name nor e-mail: the dialog stays open with a message.
    dialogo.editNome->clear();
    dialogo.memoEmails->clear();
    // Without this the dialog would never have been visible, and the check after the click could
    // not tell whether it stayed open.
    dialogo.show();
    dialogo.buttonOk->click();
    EXPECT_TRUE(dialogo.isVisible());
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages.front().caption, U("Erro"));
}

// ---------------------------------------------------------------------------------------------
// The internet editor's "Destinatários…"

class EscolhaFalsa {
public:
    // The answer has three cases: no value means the window was cancelled, an empty list means it
    // was confirmed with nobody ticked, and otherwise it holds the chosen contacts.
    explicit EscolhaFalsa(std::optional<QList<Contato>> resposta)
        : m_anterior(setEscolhaContatosHandler([this](QWidget*, Escolha escolha, const QList<Contato>& marcados) {
              modos.push_back(escolha);
              jaMarcados.push_back(marcados);
              return m_resposta;
          })),
          m_resposta(std::move(resposta))
    {
    }
    ~EscolhaFalsa() { setEscolhaContatosHandler(m_anterior); }
    // Filled together with jaMarcados, so the same index in both describes one opening of the
    // window.
    std::vector<Escolha> modos;
    std::vector<QList<Contato>> jaMarcados;

private:
    EscolhaContatosHandler m_anterior;
    std::optional<QList<Contato>> m_resposta;
};

class EditorDestinatarios : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyAssets(dir.path(), "netimg");
        // The editor reports a missing melody folder when it is made; an empty one is enough to
        // list no melodies.
        std::filesystem::create_directories(dir / "netmidi");
        DefinePastaPrograma(dir.path());
        // The factory gives the editor a player that works in memory, so no sound card is needed.
        form = std::make_unique<TformInet>(nullptr, QStringList{"lumiral"}, [] { return MidiPlayer::inMemory(); });
        form->show();
    }
    TempDir dir;
    MessageRecorder mensagens;
    // Declared last and so destroyed first, while the message recorder and the folder still exist.
    std::unique_ptr<TformInet> form;
};

TEST_F(EditorDestinatarios, CampoMostraOPrimeiroEMaisN)
{
    EXPECT_EQ(form->buttonDestinatarios->text(), U("Destinatários…"));
    // The caption needs its own width plus 8 pixels for the button's edges.
    EXPECT_LE(form->buttonDestinatarios->fontMetrics().horizontalAdvance(form->buttonDestinatarios->text()) + 8,
              form->buttonDestinatarios->width());
    EXPECT_LE(form->buttonDestinatarios->geometry().right(), form->width());
    EXPECT_FALSE(form->buttonDestinatarios->geometry().intersects(form->editDestinatario->geometry()));
    // This typed address is what the field must return to once the list is emptied further down.
    form->editDestinatario->setText("digitado@x.br");

    {
        EscolhaFalsa escolha(Doze);
        form->buttonDestinatarios->click();
        ASSERT_EQ(escolha.modos.size(), 1u);
        EXPECT_EQ(escolha.modos.front(), Escolha::PorEmail);
        // A typed address is not a chosen contact, so nothing arrives ticked.
        EXPECT_TRUE(escolha.jaMarcados.front().isEmpty());
    }
    // The first of twelve is named and the other eleven are counted.
    EXPECT_EQ(form->editDestinatario->text(), U("Ana Souza e mais 11"));
    EXPECT_TRUE(form->editDestinatario->isReadOnly());
    EXPECT_EQ(form->destinatarios(), Doze);
    // The card file keeps an address, not the names.
    EXPECT_EQ(form->Cartao().destinatario, "pessoa1@exemplo.com.br");

    // Opening the window again starts from the list; cancelling it changes nothing.
    {
        EscolhaFalsa escolha(std::nullopt);
        form->buttonDestinatarios->click();
        EXPECT_EQ(escolha.jaMarcados.front(), Doze);
    }
    EXPECT_EQ(form->editDestinatario->text(), U("Ana Souza e mais 11"));

    // One contact: its address, editable as always; typing drops the list.
    {
        EscolhaFalsa escolha(QList<Contato>{Doze[3]});
        form->buttonDestinatarios->click();
    }
    EXPECT_EQ(form->editDestinatario->text(), U("pessoa4@exemplo.com.br"));
    EXPECT_FALSE(form->editDestinatario->isReadOnly());
    EXPECT_EQ(form->destinatarios().size(), 1);

    // Two, then none: the field gets back what it held before the list.
    {
        // Given out of alphabetical order: the field names the first contact of the answer, João,
        // without sorting again.
        EscolhaFalsa escolha(QList<Contato>{Doze[5], Doze[0]});
        form->buttonDestinatarios->click();
    }
    EXPECT_EQ(form->editDestinatario->text(), U("João Conceição e mais 1"));
    {
        EscolhaFalsa escolha(QList<Contato>{});
        form->buttonDestinatarios->click();
    }
    // The text from before the first list, not pessoa4's address, which the one-contact step had
    // put there in between.
    EXPECT_EQ(form->editDestinatario->text(), U("digitado@x.br"));
    EXPECT_FALSE(form->editDestinatario->isReadOnly());
    EXPECT_TRUE(form->destinatarios().isEmpty());

    // A new card drops the list too.
    {
        EscolhaFalsa escolha(Doze);
        form->buttonDestinatarios->click();
    }
    form->buttonNovo->click();
    EXPECT_TRUE(form->destinatarios().isEmpty());
    EXPECT_FALSE(form->editDestinatario->isReadOnly());
    // A new card brings the default text, whereas emptying the list restored the typed address.
    EXPECT_EQ(form->editDestinatario->text(), U("E-mail de quem vai receber o cartão"));

    if (const char* pasta = std::getenv("LUMIRAL_CAPTURAS")) {
        EscolhaFalsa escolha(Doze);
        form->buttonDestinatarios->click();
        form->grab().save(QString::fromUtf8(pasta) + QStringLiteral("/editor_destinatarios.png"));
    }
}

TEST_F(EditorDestinatarios, DigitarComUmContatoDescartaALista)
{
    {
        EscolhaFalsa escolha(QList<Contato>{Doze[0]});
        form->buttonDestinatarios->click();
    }
    form->editDestinatario->setFocus();
    // Moves the cursor to the end without selecting, so Backspace removes just the final "r".
    form->editDestinatario->end(false);
    // A key press rather than setText(), because QLineEdit emits textEdited only for changes made
    // by the user.
    QTest::keyClick(form->editDestinatario, Qt::Key_Backspace);
    EXPECT_TRUE(form->destinatarios().isEmpty());
    // With the list gone, the card takes the recipient from the field as it now reads.
    EXPECT_EQ(form->Cartao().destinatario, "pessoa1@exemplo.com.b");
}

} // namespace
