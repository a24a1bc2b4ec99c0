#include "common/uteis.h"
#include "internet/cartaonet.h"
#include "internet/cnet.h"
#include "platform/base/cp1252.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/imagebox.h"
#include "platform/storage/inifile.h"
#include "platform/sound/midiplayer.h"
#include "platform/ui/timer.h"
#include "tests/support/testutil.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

using Pares = std::vector<IniFile::Pair>;

const char* const Melodias[] = {"Adeste", "bate o Sino", "Deck", "joy", "Noite Feliz", "O Pinheirinho"};

class EditorInternet : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "netimg");
        std::filesystem::create_directories(dir / "netmidi");
        DefinePastaPrograma(dir.path());
    }

    // Pictures and melodies as files; their contents do not matter to the lists.
    void imagens(std::initializer_list<const char*> nomes)
    {
        for (const char* nome : nomes)
            writeBytes(dir / "netimg" / nome, "");
    }
    void melodias(int quantas)
    {
        for (int i = 0; i < quantas; ++i)
            writeBytes(dir / "netmidi" / (std::string(Melodias[i]) + ".mid"), "");
    }

    // The editor as the program makes it at start-up, then shown from the menu. Its melodies
    // play into memory, never to a sound card.
    std::unique_ptr<TformInet> criaEditor(QStringList argumentos = {"lumiral"})
    {
        return std::make_unique<TformInet>(nullptr, std::move(argumentos), [] { return MidiPlayer::inMemory(); });
    }
    std::unique_ptr<TformInet> mostraEditor()
    {
        auto form = criaEditor();
        form->show();
        return form;
    }

    void grava(TformInet& form, const std::filesystem::path& arquivo)
    {
        dialogos.respostaArquivo = QString::fromStdString(arquivo.string());
        form.buttonSalvemOCartao->click();
        dialogos.respostaArquivo.reset();
    }
    void abre(TformInet& form, const std::filesystem::path& arquivo)
    {
        dialogos.respostaArquivo = QString::fromStdString(arquivo.string());
        form.buttonAbrir->click();
        dialogos.respostaArquivo.reset();
    }
    Pares secao(const std::filesystem::path& arquivo) const
    {
        return IniFile(arquivo).readSectionValues(SecaoCartaoNet);
    }

    TempDir dir;
    MessageRecorder mensagens;
    Dialogos dialogos;
};

// ---------------------------------------------------------------------------------------------
// The window

TEST_F(EditorInternet, WindowAndControls)
{
    imagens({"Anjo.jpg"});
    melodias(5);
    auto form = mostraEditor();
    EXPECT_EQ(form->windowTitle(), "Lumiral via Internet");
    EXPECT_EQ(form->size(), QSize(542, 368));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->memoTexto->font().pixelSize(), 11);

    const struct {
        QWidget* widget;
        QRect geometry;
    } lugares[] = {
        {form->imageWorkPlace, {8, 3, 260, 223}},        {form->comboImagem, {8, 242, 259, 21}},
        {form->memoTexto, {280, 17, 259, 176}},          {form->buttonCorTextoTitulo, {280, 200, 259, 25}},
        {form->comboMusica, {280, 242, 259, 21}},        {form->editNome, {8, 278, 529, 21}},
        {form->editRemetente, {8, 314, 257, 21}},        {form->editDestinatario, {280, 314, 165, 21}},
        {form->buttonNovo, {6, 341, 98, 25}},            {form->buttonSalvemOCartao, {110, 341, 98, 25}},
        {form->buttonAbrir, {215, 341, 98, 25}},         {form->buttonEnvia, {320, 341, 106, 25}},
        {form->buttonSair, {431, 341, 106, 25}},         {form->buttonDestinatarios, {449, 313, 88, 23}},
    };
    for (const auto& l : lugares)
        EXPECT_EQ(l.widget->geometry(), l.geometry) << l.widget->metaObject()->className();
    EXPECT_TRUE(form->imageWorkPlace->stretch());

    // Labels at their places; every caption fits its control.
    const struct {
        QLabel* label;
        const char* texto;
        QPoint lugar;
    } rotulos[] = {
        {form->labelBordaImagem, "Imagem do cartão", {8, 228}}, {form->labelTexto, "Texto do cartão", {280, 1}},
        {form->Label1, "Música do cartão", {281, 228}},         {form->Label4, "Nome do Remetente:", {8, 265}},
        {form->Label2, "e-mail do remetente", {8, 301}},        {form->Label3, "e-mail do destinatário", {281, 301}},
    };
    for (const auto& r : rotulos) {
        EXPECT_EQ(r.label->text(), QString::fromUtf8(r.texto));
        EXPECT_EQ(r.label->pos(), r.lugar) << r.texto;
        EXPECT_LE(r.label->fontMetrics().horizontalAdvance(r.label->text()), r.label->width()) << r.texto;
        EXPECT_LE(r.label->geometry().right(), form->width()) << r.texto;
    }
    const struct {
        QPushButton* button;
        const char* texto;
    } botoes[] = {
        {form->buttonCorTextoTitulo, "Alterar a cor do texto"}, {form->buttonNovo, "Novo cartão"},
        {form->buttonSalvemOCartao, "Gravar o cartão"},         {form->buttonAbrir, "Abrir outro cartão"},
        {form->buttonEnvia, "Enviar o cartão"},                 {form->buttonSair, "Voltar ao menu"},
    };
    for (const auto& b : botoes) {
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.texto));
        EXPECT_LE(b.button->fontMetrics().horizontalAdvance(b.button->text()) + 8, b.button->width()) << b.texto;
    }
    EXPECT_TRUE(form->buttonEnvia->isEnabled());

    for (QComboBox* combo : {form->comboImagem, form->comboMusica})
        EXPECT_FALSE(combo->isEditable());
    for (QLineEdit* edit : {form->editNome, form->editRemetente, form->editDestinatario})
        EXPECT_EQ(edit->maxLength(), 512);
    EXPECT_EQ(form->memoTexto->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(form->memoTexto->tabChangesFocus());

    // The tab order, row by row and left to right: following the focus chain past labels and the
    // parts of compound widgets, the controls come in this order.
    const QWidget* ordem[] = {form->buttonModelos, form->memoTexto, form->buttonCorTextoTitulo,
                              form->buttonAdicionaFoto, form->comboImagem,
                              form->comboMusica,   form->editNome,             form->editRemetente,
                              form->editDestinatario, form->buttonDestinatarios, form->buttonNovo,        form->buttonSalvemOCartao,
                              form->buttonAbrir,   form->buttonEnvia,          form->buttonSair};
    const std::set<const QWidget*> controles(std::begin(ordem), std::end(ordem));
    const QWidget* w = ordem[0];
    for (std::size_t i = 1; i < std::size(ordem); ++i) {
        do
            w = w->nextInFocusChain();
        while (!controles.count(w) && w != ordem[0]);
        EXPECT_EQ(w, ordem[i]) << "control " << i;
        w = ordem[i];
    }

    // Escape does not close the window: only "Voltar ao menu" does.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(EditorInternet, ListsFollowTheFoldersInAlphabeticalOrder)
{
    // Letter case is ignored in the order and in the extension; folders, hidden files and other
    // extensions are not listed.
    imagens({"Papai.JPG", "anjo.jpg", "leia-me.txt", ".escondida.jpg", "Sino de Natal.jpg"});
    std::filesystem::create_directories(dir / "netimg" / "pasta.jpg");
    writeBytes(dir / "netmidi" / "Noite Feliz.MID", "");
    writeBytes(dir / "netmidi" / "adeste.mid", "");
    writeBytes(dir / "netmidi" / "capa.wmf", "");

    auto form = criaEditor();
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(itens(form->comboImagem), (QStringList{"anjo", "Papai", "Sino de Natal"}));
    EXPECT_EQ(itens(form->comboMusica), (QStringList{"Nenhuma", "adeste", "Noite Feliz"}));
    // Created, not shown yet: "Nenhuma" selected, no picture.
    EXPECT_EQ(form->comboMusica->currentIndex(), 0);
    EXPECT_EQ(form->comboImagem->currentIndex(), -1);
}

TEST_F(EditorInternet, MissingFoldersAreReportedAtCreation)
{
    // The picture folder is listed first: without it neither list is built.
    const struct {
        const char* falta;
        QStringList imagens, musicas;
    } casos[] = {
        {"netimg", {}, {}},
        {"netmidi", {"anjo"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.falta);
        std::filesystem::remove_all(dir / "netimg");
        std::filesystem::remove_all(dir / "netmidi");
        imagens({});
        std::filesystem::create_directories(dir / "netimg");
        std::filesystem::create_directories(dir / "netmidi");
        writeBytes(dir / "netimg" / "anjo.jpg", "");
        melodias(2);
        std::filesystem::remove_all(dir / c.falta);
        mensagens.messages.clear();

        auto form = criaEditor();
        ASSERT_EQ(mensagens.messages.size(), 1u);
        EXPECT_TRUE(mensagens.messages[0].text.contains(QString::fromUtf8(c.falta))) << mensagens.messages[0].text.toStdString();
        EXPECT_EQ(mensagens.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(itens(form->comboImagem), c.imagens);
        EXPECT_EQ(itens(form->comboMusica), c.musicas);
        // The window works all the same: its timer runs and it can be shown.
        EXPECT_TRUE(form->mediaTimer->isEnabled());
        mensagens.messages.clear();
        form->show();
        EXPECT_EQ(form->memoTexto->toPlainText(), "A Editora Vandrel lhe deseja um Feliz Natal!");
        EXPECT_EQ(form->comboMusica->currentIndex(), -1);
    }
}

TEST_F(EditorInternet, NoPictureInTheFolder)
{
    melodias(5);
    auto form = criaEditor();
    // Said once, when the window is made; the melodies are listed all the same.
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_TRUE(mensagens.messages[0].text.contains("netimg")) << mensagens.messages[0].text.toStdString();
    EXPECT_EQ(form->comboMusica->count(), 6);

    // Each showing then starts a new card with an empty preview and no further message.
    mensagens.messages.clear();
    form->show();
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(form->comboImagem->currentIndex(), -1);
    EXPECT_FALSE(form->imageWorkPlace->hasPicture());
    EXPECT_EQ(form->comboMusica->currentIndex(), 5);

    // The card is saved with no picture.
    grava(*form, dir / "sem.icd");
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(IniFile(dir / "sem.icd").readString(SecaoCartaoNet, "Imagem", ""), "-1");
}

// ---------------------------------------------------------------------------------------------
// New card, showing, closing

TEST_F(EditorInternet, NewCardDefaultsAndTheFifthMelody)
{
    // Position 5 counts "Nenhuma" as 0: with five melodies or more the fifth one, with fewer
    // nothing at all.
    const struct {
        int melodias;
        int posicao;
        const char* texto;
    } casos[] = {{3, -1, ""}, {4, -1, ""}, {5, 5, "Noite Feliz"}, {6, 5, "Noite Feliz"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.melodias);
        std::filesystem::remove_all(dir / "netmidi");
        std::filesystem::create_directories(dir / "netmidi");
        melodias(c.melodias);
        imagens({"anjo.jpg", "Papai.JPG"});
        auto form = criaEditor();
        form->show();
        EXPECT_EQ(form->comboMusica->currentIndex(), c.posicao);
        EXPECT_EQ(form->comboMusica->currentText(), c.texto);
        EXPECT_EQ(form->comboImagem->currentIndex(), 0);
        EXPECT_EQ(form->memoTexto->toPlainText(), "A Editora Vandrel lhe deseja um Feliz Natal!");
        EXPECT_EQ(form->editNome->text(), "Seu Nome");
        EXPECT_EQ(form->editRemetente->text(), "Seu e-mail");
        EXPECT_EQ(form->editDestinatario->text(), QString::fromUtf8("E-mail de quem vai receber o cartão"));
        EXPECT_EQ(form->CorTexto(), 0);
        EXPECT_EQ(form->memoTexto->palette().color(QPalette::Text), QColor(Qt::black));

        const CartaoNet cartao = form->Cartao();
        EXPECT_EQ(cartao.texto, std::vector<std::string>{"A Editora Vandrel lhe deseja um Feliz Natal!"});
        EXPECT_EQ(cartao.musica, c.posicao);
        EXPECT_EQ(cartao.imagem, 0);
        EXPECT_EQ(cartao.destinatario, "E-mail de quem vai receber o cart\xE3o");
    }
}

TEST_F(EditorInternet, EveryShowingStartsANewCard)
{
    imagens({"anjo.jpg", "Papai.jpg"});
    melodias(6);
    auto form = mostraEditor();
    dialogos.respostaCor = 0x0000FF;
    form->buttonCorTextoTitulo->click();
    form->memoTexto->selectAll();
    QTest::keyClicks(form->memoTexto, "Boas festas");
    form->editNome->setText("Maria");
    escolhe(form->comboMusica, 0);
    form->comboImagem->setCurrentIndex(1);

    form->buttonSair->click();
    EXPECT_FALSE(form->isVisible());
    // The timer goes on while the window is hidden.
    EXPECT_TRUE(form->mediaTimer->isEnabled());
    EXPECT_EQ(form->mediaTimer->interval(), 300);

    form->show();
    EXPECT_EQ(form->memoTexto->toPlainText(), "A Editora Vandrel lhe deseja um Feliz Natal!");
    EXPECT_EQ(form->editNome->text(), "Seu Nome");
    EXPECT_EQ(form->CorTexto(), 0);
    EXPECT_EQ(form->comboMusica->currentIndex(), 5);
    EXPECT_EQ(form->comboImagem->currentIndex(), 0);

    // "Novo cartão" does the same while the window is open.
    form->editRemetente->setText("maria@example.org");
    dialogos.respostaCor = 0xFF0000;
    form->buttonCorTextoTitulo->click();
    form->buttonNovo->click();
    EXPECT_EQ(form->editRemetente->text(), "Seu e-mail");
    EXPECT_EQ(form->CorTexto(), 0);
    // The colour dialog starts from the text colour every time.
    dialogos.respostaCor.reset();
    form->buttonCorTextoTitulo->click();
    EXPECT_EQ(dialogos.coresIniciais, (std::vector<int>{0, 0, 0}));
}

TEST_F(EditorInternet, TheTimerGoesWithTheWindow)
{
    auto form = criaEditor();
    const QPointer<Timer> timer = form->mediaTimer;
    form.reset();
    // A timer left behind would tick for a window that is gone.
    EXPECT_TRUE(timer.isNull());
}

TEST_F(EditorInternet, TheServerFromTheCommandLine)
{
    imagens({"anjo.jpg"});
    const struct {
        QStringList argumentos;
        const char* servidor;
    } casos[] = {
        {{"lumiral"}, ""},
        {{"lumiral", "smtp.exemplo.com.br"}, "smtp.exemplo.com.br"},
        {{"lumiral", "127.0.0.1", "outro"}, "127.0.0.1"},
    };
    for (const auto& c : casos) {
        auto form = criaEditor(c.argumentos);
        EXPECT_EQ(form->HostSmtp(), c.servidor);
    }
}

// ---------------------------------------------------------------------------------------------
// Colour, saving and opening

TEST_F(EditorInternet, TheChosenColourIsSaved)
{
    imagens({"anjo.jpg"});
    melodias(5);
    auto form = mostraEditor();

    // Cancelling changes nothing.
    form->buttonCorTextoTitulo->click();
    EXPECT_EQ(form->CorTexto(), 0);

    dialogos.respostaCor = 0xFF0000;   // pure blue
    form->buttonCorTextoTitulo->click();
    EXPECT_EQ(form->CorTexto(), 0xFF0000);
    EXPECT_EQ(form->memoTexto->palette().color(QPalette::Text), QColor(0, 0, 255));
    dialogos.respostaCor.reset();
    form->buttonCorTextoTitulo->click();
    EXPECT_EQ(dialogos.coresIniciais, (std::vector<int>{0, 0, 0xFF0000}));
    EXPECT_EQ(form->CorTexto(), 0xFF0000);

    grava(*form, dir / "azul.icd");
    EXPECT_EQ(IniFile(dir / "azul.icd").readString(SecaoCartaoNet, "CorTexto", ""), "16711680");
}

TEST_F(EditorInternet, SaveWritesTheCardAsShown)
{
    imagens({"anjo.jpg", "Papai.jpg"});
    melodias(6);
    auto form = mostraEditor();

    // Cancelling the dialog writes nothing.
    form->buttonSalvemOCartao->click();
    EXPECT_FALSE(std::filesystem::exists(dir / "cartao.icd"));
    ASSERT_EQ(dialogos.pedidos.size(), 1u);
    const FileDialogSettings& s = dialogos.pedidos[0];
    EXPECT_EQ(s.mode, FileDialogSettings::Mode::Save);
    EXPECT_EQ(s.title, QString::fromUtf8("Salvar Cartão"));
    EXPECT_TRUE(s.filter.startsWith(QString::fromUtf8("Cartões Internet (*.ICD"))) << s.filter.toStdString();
    EXPECT_EQ(s.defaultSuffix, "ICD");
    EXPECT_EQ(s.initialFolder, QString::fromStdString(dir.path().string()));
    EXPECT_FALSE(s.confirmOverwrite);

    form->memoTexto->clear();
    QTest::keyClicks(form->memoTexto, "A");
    QTest::keyClick(form->memoTexto, Qt::Key_Return);
    QTest::keyClick(form->memoTexto, Qt::Key_Return);
    digita(form->memoTexto, QString::fromUtf8("Pão"));
    form->editNome->setText(QString::fromUtf8("João"));
    form->editRemetente->setText("joao@example.org");
    form->editDestinatario->setText("ana@example.org");
    escolhe(form->comboMusica, 2);
    form->comboImagem->setCurrentIndex(1);

    // An existing file keeps its other sections and keys.
    mensagens.messages.clear();
    writeBytes(dir / "cartao.icd", "[outra]\r\nx=1\r\n[NETCARD]\r\nExtra=sim\r\nNome=velho\r\n");
    grava(*form, dir / "cartao.icd");
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(secao(dir / "cartao.icd"),
              (Pares{{"Extra", "sim"},
                     {"Nome", "Jo\xE3o"},
                     {"CorTexto", "0"},
                     {"Texto", "A\xFE\xFEP\xE3o"},
                     {"Musica", "2"},
                     {"Imagem", "1"},
                     {"Remetente", "joao@example.org"},
                     {"Destinatario", "ana@example.org"},
                     {"ImagemArquivo", "Papai.jpg"},
                     {"MusicaArquivo", "bate o Sino.mid"}}));
    EXPECT_EQ(IniFile(dir / "cartao.icd").readString("outra", "x", ""), "1");
}

TEST_F(EditorInternet, WrappedLinesAreLinesOfTheCard)
{
    imagens({"anjo.jpg"});
    auto form = mostraEditor();
    const QString frase = QString::fromUtf8(
        "Que o Natal traga paz, saúde e muita alegria para você e toda a sua família, hoje e sempre.");
    form->memoTexto->clear();
    digita(form->memoTexto, frase);
    QTest::keyClick(form->memoTexto, Qt::Key_Return);
    digita(form->memoTexto, QString::fromUtf8("Abraços"));
    QTest::keyClick(form->memoTexto, Qt::Key_Return);   // an empty last line is no line

    const std::vector<std::string> linhas = form->Cartao().texto;
    ASSERT_GE(linhas.size(), 3u);
    EXPECT_EQ(linhas.back(), "Abra\xE7os");
    // The long line is split where the box wraps it: the pieces put together give it back, and
    // each one fits the box's width.
    std::string juntas;
    for (std::size_t i = 0; i + 1 < linhas.size(); ++i) {
        juntas += linhas[i];
        EXPECT_LE(form->memoTexto->fontMetrics().horizontalAdvance(QString::fromLatin1(linhas[i]).trimmed()),
                  form->memoTexto->viewport()->width()) << linhas[i];
    }
    EXPECT_EQ(QString::fromLatin1(juntas), frase);

    grava(*form, dir / "longo.icd");
    EXPECT_EQ(LeCartaoNet(dir / "longo.icd").texto, linhas);
}

TEST_F(EditorInternet, OpenPutsTheFileIntoTheEditor)
{
    imagens({"anjo.jpg", "Papai.jpg"});
    melodias(6);
    auto form = mostraEditor();

    writeBytes(dir / "c.icd", "[NETCARD]\r\nCorTexto=255\r\nTexto=Ol\xE1\xFE\xFE" "fim\xFE\r\nMusica=3\r\n"
                              "Imagem=1\r\nNome=Z\xE9\r\nRemetente=\r\n");
    abre(*form, dir / "c.icd");
    ASSERT_EQ(dialogos.pedidos.size(), 1u);
    const FileDialogSettings& s = dialogos.pedidos[0];
    EXPECT_EQ(s.mode, FileDialogSettings::Mode::Open);
    EXPECT_EQ(s.title, QString::fromUtf8("Abrir cartão"));
    EXPECT_TRUE(s.filter.startsWith(QString::fromUtf8("Cartões Internet (*.ICD"))) << s.filter.toStdString();
    EXPECT_EQ(s.defaultSuffix, "ICD");
    EXPECT_TRUE(s.fileMustExist);
    EXPECT_EQ(s.initialFolder, QString::fromStdString(dir.path().string()));

    EXPECT_EQ(form->memoTexto->toPlainText(), QString::fromUtf8("Olá\n\nfim"));
    EXPECT_EQ(form->CorTexto(), 255);
    EXPECT_EQ(form->memoTexto->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(form->comboMusica->currentIndex(), 3);
    EXPECT_EQ(form->comboImagem->currentIndex(), 1);
    EXPECT_EQ(form->editNome->text(), QString::fromUtf8("Zé"));
    EXPECT_EQ(form->editRemetente->text(), "");   // present and empty
    EXPECT_EQ(form->editDestinatario->text(), QString::fromUtf8("E-mail de quem vai receber o cartão"));
    // The colour dialog starts from the file's colour.
    form->buttonCorTextoTitulo->click();
    EXPECT_EQ(dialogos.coresIniciais.back(), 255);

    // Positions beyond the lists leave nothing selected; a section-less file opens as the defaults.
    writeBytes(dir / "fora.icd", "[NETCARD]\r\nMusica=7\r\nImagem=2\r\n");
    abre(*form, dir / "fora.icd");
    EXPECT_EQ(form->comboMusica->currentIndex(), -1);
    EXPECT_EQ(form->comboImagem->currentIndex(), -1);
    EXPECT_EQ(form->Cartao().musica, -1);
    writeBytes(dir / "vazio.icd", "[OUTRA]\r\n");
    abre(*form, dir / "vazio.icd");
    EXPECT_EQ(form->memoTexto->toPlainText(), "A Editora Vandrel lhe deseja um Feliz Natal");
    EXPECT_EQ(form->comboMusica->currentIndex(), 5);
    EXPECT_EQ(form->comboImagem->currentIndex(), 0);

    // Cancelling changes nothing.
    form->editNome->setText("Ana");
    form->buttonAbrir->click();
    EXPECT_EQ(form->editNome->text(), "Ana");
}

TEST_F(EditorInternet, SaveAndOpenGiveTheSameCard)
{
    imagens({"anjo.jpg", "Papai.jpg", "Sino.jpg"});
    melodias(6);
    auto form = mostraEditor();
    form->memoTexto->clear();
    digita(form->memoTexto, QString::fromUtf8("Feliz Natal, ação!"));
    form->editNome->setText(QString(600, QLatin1Char('n')).left(512));
    dialogos.respostaCor = 0x123456;
    form->buttonCorTextoTitulo->click();
    escolhe(form->comboMusica, 0);
    form->comboImagem->setCurrentIndex(2);
    const CartaoNet antes = form->Cartao();
    grava(*form, dir / "ida.icd");

    form->buttonNovo->click();
    ASSERT_NE(form->Cartao(), antes);
    abre(*form, dir / "ida.icd");
    EXPECT_EQ(form->Cartao(), antes);
}

// ---------------------------------------------------------------------------------------------
// Limits of the text and the fields

TEST_F(EditorInternet, TypingStopsAtTheTextLimit)
{
    imagens({"anjo.jpg"});
    auto form = mostraEditor();
    QPlainTextEdit* memo = form->memoTexto;
    const auto fim = [memo] { memo->moveCursor(QTextCursor::End); };

    // 1022 characters and one line break: 1024. Nothing more goes in, nothing is cut.
    const QString cheio = QString(511, QLatin1Char('a')) + QLatin1Char('\n') + QString(511, QLatin1Char('b'));
    memo->setPlainText(cheio);
    fim();
    QTest::keyClicks(memo, "xyz");
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), cheio);

    // One place free: a character goes in, a line break (two) does not.
    QTest::keyClick(memo, Qt::Key_Backspace);
    fim();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), cheio.left(cheio.size() - 1));
    QTest::keyClicks(memo, "xy");
    EXPECT_EQ(memo->toPlainText(), cheio.left(cheio.size() - 1) + "x");

    // Typing over a selection replaces it within the limit.
    memo->selectAll();
    QTest::keyClicks(memo, "ok");
    EXPECT_EQ(memo->toPlainText(), "ok");

    // Two places free: a line break fits.
    memo->setPlainText(QString(1022, QLatin1Char('c')));
    fim();
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "d");
    EXPECT_EQ(memo->toPlainText(), QString(1022, QLatin1Char('c')) + "\n");
}

TEST_F(EditorInternet, PastingIsCutToWhatFits)
{
    imagens({"anjo.jpg"});
    auto form = mostraEditor();
    QPlainTextEdit* memo = form->memoTexto;
    memo->setPlainText(QString(1020, QLatin1Char('a')));
    memo->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->setText("12\r\n345");
    memo->paste();
    // "12" and the line break fill the four places left, in front of what was there.
    EXPECT_EQ(memo->toPlainText(), "12\n" + QString(1020, QLatin1Char('a')));
}

// A line break pasted into a one-line field becomes a space: the card file keeps the field on its
// one line, and the card opens with what the field showed.
TEST_F(EditorInternet, ALineBreakPastedIntoAFieldBecomesASpace)
{
    imagens({"anjo.jpg"});
    auto form = mostraEditor();
    const struct {
        const char* porque;
        QLineEdit* campo;
        const char* chave;
        QString colado;
        QString esperado;
    } casos[] = {
        {"LF in the name", form->editNome, "Nome", "a\nb", "a b"},
        {"CR LF in the name", form->editNome, "Nome", "Jo\u00E3o\r\nSilva\r\n", "Jo\u00E3o Silva "},
        {"a lone CR in the sender", form->editRemetente, "Remetente", "eu@x.br\rBcc: y@z.br", "eu@x.br Bcc: y@z.br"},
        {"LF in the recipient", form->editDestinatario, "Destinatario", "ela@x.br\n[NETCARD]", "ela@x.br [NETCARD]"},
    };
    for (const auto& c : casos) {
        form->buttonNovo->click();
        c.campo->selectAll();
        QApplication::clipboard()->setText(c.colado);
        QTest::keyClick(c.campo, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.campo->text().toStdString(), c.esperado.toStdString()) << c.porque;
        // The field still takes typing after what was pasted.
        QTest::keyClicks(c.campo, "!");
        const QString visto = c.esperado + "!";
        EXPECT_EQ(c.campo->text().toStdString(), visto.toStdString()) << c.porque;

        const auto arquivo = dir / "colado.icd";
        std::filesystem::remove(arquivo);
        const std::size_t mostradas = mensagens.messages.size();
        grava(*form, arquivo);
        EXPECT_EQ(mensagens.messages.size(), mostradas) << c.porque << ": " << mensagens.texts().back().toStdString();
        const std::string bytes = readBytes(arquivo);
        const std::string linha = std::string(c.chave) + "=" + toCp1252(visto) + "\r\n";
        EXPECT_NE(bytes.find("\r\n" + linha), std::string::npos) << c.porque << ": " << bytes;
        EXPECT_EQ(secao(arquivo).size(), 9u) << c.porque << ": " << bytes;   // seven keys and two file names
        EXPECT_EQ(IniFile(arquivo).readSections(), std::vector<std::string>{"NETCARD"}) << c.porque;

        form->buttonNovo->click();
        abre(*form, arquivo);
        EXPECT_EQ(c.campo->text().toStdString(), visto.toStdString()) << c.porque;
    }
    // Set by the program, too.
    form->editNome->setText("um\ndois");
    EXPECT_EQ(form->editNome->text().toStdString(), "um dois");
}

TEST_F(EditorInternet, AnOpenedTextOverTheLimitStaysWhole)
{
    imagens({"anjo.jpg"});
    auto form = mostraEditor();
    const std::string longo(1500, 'z');
    const std::string nome(700, 'n');
    writeBytes(dir / "longo.icd", "[NETCARD]\r\nTexto=" + longo + "\r\nNome=" + nome + "\r\n");
    abre(*form, dir / "longo.icd");
    EXPECT_EQ(form->memoTexto->toPlainText().size(), 1500);
    EXPECT_EQ(form->editNome->text().size(), 700);
    // The user can shorten it but not lengthen it.
    form->memoTexto->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->memoTexto, "!");
    EXPECT_EQ(form->memoTexto->toPlainText().size(), 1500);
    QTest::keyClick(form->memoTexto, Qt::Key_Backspace);
    EXPECT_EQ(form->memoTexto->toPlainText().size(), 1499);
    form->editNome->end(false);
    QTest::keyClicks(form->editNome, "!");
    EXPECT_EQ(form->editNome->text().size(), 700);

    // A new card brings the fields' limit back.
    form->buttonNovo->click();
    EXPECT_EQ(form->editNome->maxLength(), 512);
}

// ---------------------------------------------------------------------------------------------
// The picture

// A picture of one colour, saved as a JPEG.
void gravaJpeg(const std::filesystem::path& arquivo, QColor cor, QSize tamanho)
{
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(cor);
    ASSERT_TRUE(imagem.save(QString::fromStdString(arquivo.string()), "JPG", 95));
}

// Whether a pixel is within a JPEG's error of a colour.
bool perto(QRgb pixel, QColor cor)
{
    return std::abs(qRed(pixel) - cor.red()) <= 12 && std::abs(qGreen(pixel) - cor.green()) <= 12 &&
           std::abs(qBlue(pixel) - cor.blue()) <= 12;
}

// The preview shows one colour over its whole area.
::testing::AssertionResult mostra(const TformInet& form, QColor cor)
{
    const QImage& previa = form.imageWorkPlace->currentImage();
    if (previa.size() != QSize(TformInet::LarguraPreview, TformInet::AlturaPreview))
        return ::testing::AssertionFailure() << "preview of " << previa.width() << " x " << previa.height();
    for (const QPoint p : {QPoint(0, 0), QPoint(259, 0), QPoint(0, 222), QPoint(259, 222), QPoint(130, 111)}) {
        if (!perto(previa.pixel(p), cor))
            return ::testing::AssertionFailure() << "pixel " << p.x() << "," << p.y() << " is "
                                                 << QColor(previa.pixel(p)).name().toStdString();
    }
    return ::testing::AssertionSuccess();
}

class PreviewInternet : public EditorInternet {
protected:
    void SetUp() override
    {
        EditorInternet::SetUp();
        // A wide and a tall picture: both fill the preview, stretched.
        gravaJpeg(dir / "netimg" / "anjo.jpg", QColor(220, 30, 30), {400, 100});
        gravaJpeg(dir / "netimg" / "Papai.JPG", QColor(30, 30, 220), {50, 300});
        writeBytes(dir / "netimg" / "Quebrada.jpg", "not a picture at all");
        gravaJpeg(dir / "netimg" / "Sino.jpg", QColor(30, 200, 30), {260, 223});
        melodias(5);
    }
    const QColor vermelho{220, 30, 30}, azul{30, 30, 220}, verde{30, 200, 30};
};

TEST_F(PreviewInternet, TheChosenPictureFillsThePreview)
{
    auto form = mostraEditor();
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_EQ(itens(form->comboImagem), (QStringList{"anjo", "Papai", "Quebrada", "Sino"}));
    EXPECT_TRUE(mostra(*form, vermelho));

    escolhe(form->comboImagem, 1);
    EXPECT_TRUE(mostra(*form, azul));
    EXPECT_TRUE(mensagens.messages.empty());

    // A picture that cannot be loaded is reported; the preview keeps what it showed.
    escolhe(form->comboImagem, 2);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_TRUE(mensagens.messages[0].text.contains("Quebrada")) << mensagens.messages[0].text.toStdString();
    EXPECT_TRUE(mostra(*form, azul));

    // So does a picture that is gone since the list was made.
    std::filesystem::remove(dir / "netimg" / "Sino.jpg");
    escolhe(form->comboImagem, 3);
    ASSERT_EQ(mensagens.messages.size(), 2u);
    EXPECT_TRUE(mensagens.messages[1].text.contains("Sino")) << mensagens.messages[1].text.toStdString();
    EXPECT_TRUE(mostra(*form, azul));

    // A new card shows the first picture again.
    form->buttonNovo->click();
    EXPECT_TRUE(mostra(*form, vermelho));
}

// "Adicionar foto…": the photo joins the pictures, the list shows it selected and the preview
// shows it; the melody and the fields stay. A photo that cannot be read leaves the list alone.
TEST_F(PreviewInternet, AddingAPhotoListsSelectsAndShowsIt)
{
    auto form = mostraEditor();
    escolhe(form->comboMusica, 3);
    form->editNome->setText("Ana");
    const auto foto = dir / "Ceia em família.png";
    QImage imagem(500, 400, QImage::Format_RGB32);
    imagem.fill(QColor(200, 120, 20));
    ASSERT_TRUE(imagem.save(QString::fromStdString(foto.string()), "PNG"));

    dialogos.respostaArquivo = QString::fromStdString(foto.string());
    form->buttonAdicionaFoto->click();
    ASSERT_TRUE(mensagens.messages.empty()) << mensagens.messages[0].text.toStdString();
    const FileDialogSettings& pedido = dialogos.pedidos.back();
    EXPECT_EQ(pedido.filter, "Fotos (*.jpg *.jpeg *.png)");
    EXPECT_EQ(pedido.mode, FileDialogSettings::Mode::Open);
    EXPECT_EQ(itens(form->comboImagem), (QStringList{"anjo", QString::fromUtf8("Ceia em família"), "Papai", "Quebrada", "Sino"}));
    EXPECT_EQ(form->comboImagem->currentIndex(), 1);
    EXPECT_TRUE(mostra(*form, QColor(200, 120, 20)));
    EXPECT_EQ(form->comboMusica->currentIndex(), 3);
    EXPECT_EQ(form->editNome->text(), "Ana");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "netimg" / "Ceia em família.jpg"));

    // The card refers to it like to any picture.
    grava(*form, dir / "c.icd");
    EXPECT_EQ(IniFile(dir / "c.icd").readString(SecaoCartaoNet, "ImagemArquivo", ""), "Ceia em fam\xEDlia.jpg");

    writeBytes(dir / "ruim.jpg", "not a photo");
    dialogos.respostaArquivo = QString::fromStdString((dir / "ruim.jpg").string());
    form->buttonAdicionaFoto->click();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_TRUE(mensagens.messages[0].text.contains("ruim.jpg")) << mensagens.messages[0].text.toStdString();
    EXPECT_EQ(form->comboImagem->count(), 5);
    EXPECT_EQ(form->comboImagem->currentIndex(), 1);
}

// A card that the program was given (a file manager's "open with") opens at the showing, read as
// "Abrir outro cartão" reads it; only that showing is concerned.
TEST_F(PreviewInternet, AShowingWithACardOpensIt)
{
    writeBytes(dir / "Dado.ICD", "[NETCARD]\r\nCorTexto=255\r\nTexto=Ol\xE1\xFE" "fim\r\nMusica=0\r\nImagem=3\r\n"
                                 "Nome=Z\xE9\r\n");
    auto form = criaEditor();
    form->AbreAoMostrar(dir / "Dado.ICD");
    form->show();
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_TRUE(dialogos.pedidos.empty()) << "no dialog is asked";
    const CartaoNet dado = form->Cartao();
    EXPECT_EQ(dado.texto, (std::vector<std::string>{"Ol\xE1", "fim"}));
    EXPECT_EQ(dado.corTexto, 255);
    EXPECT_EQ(dado.musica, 0);
    EXPECT_EQ(dado.imagem, 3);
    EXPECT_EQ(dado.nome, "Z\xE9");
    EXPECT_EQ(dado.remetente, "Seu e-mail");
    EXPECT_TRUE(mostra(*form, verde));

    // The same card through the button gives the same editor.
    auto outro = mostraEditor();
    abre(*outro, dir / "Dado.ICD");
    EXPECT_EQ(outro->Cartao(), dado);

    // The next showing starts a new card again.
    form->buttonSair->click();
    form->show();
    EXPECT_EQ(form->memoTexto->toPlainText(), "A Editora Vandrel lhe deseja um Feliz Natal!");
    EXPECT_TRUE(mostra(*form, vermelho));

    // A card that cannot be read is reported, and the new card stays.
    form->buttonSair->click();
    std::filesystem::create_directory(dir / "Pasta.ICD");
    form->AbreAoMostrar(dir / "Pasta.ICD");
    form->show();
    ASSERT_EQ(mensagens.texts(), (std::vector<QString>{QString::fromStdString("Cannot open file " + (dir / "Pasta.ICD").string())}));
    EXPECT_EQ(form->memoTexto->toPlainText(), "A Editora Vandrel lhe deseja um Feliz Natal!");
    EXPECT_EQ(form->comboImagem->currentIndex(), 0);
    EXPECT_TRUE(mostra(*form, vermelho));
}

TEST_F(PreviewInternet, OpeningACardShowsThePictureAtItsPosition)
{
    auto form = mostraEditor();
    writeBytes(dir / "c.icd", "[NETCARD]\r\nImagem=3\r\n");
    abre(*form, dir / "c.icd");
    EXPECT_TRUE(mostra(*form, verde));

    // The same card after the folder changed shows what is at that position now.
    gravaJpeg(dir / "netimg" / "Anjinho.jpg", QColor(30, 30, 220), {20, 20});
    auto outro = criaEditor();
    outro->show();
    abre(*outro, dir / "c.icd");
    EXPECT_EQ(outro->comboImagem->currentText(), "Quebrada");
    EXPECT_FALSE(mensagens.messages.empty());

    // A position beyond the list selects nothing: that is reported and the preview stays.
    mensagens.messages.clear();
    writeBytes(dir / "fora.icd", "[NETCARD]\r\nImagem=9\r\n");
    abre(*form, dir / "fora.icd");
    EXPECT_EQ(form->comboImagem->currentIndex(), -1);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_TRUE(mostra(*form, verde));
}

// The boxes of the editor's own errors are in Portuguese and name the file; the texts that name a
// missing file ("Cannot open file ...") stay as the house has always written them.
TEST_F(PreviewInternet, ErrorBoxesArePortugueseAndNameTheFile)
{
    const auto arquivo = [&](const char* nome) { return (dir / "netimg" / nome).string(); };
    const std::string inicioPng("\x89PNG\r\n\x1a\n", 8);
    const std::string inicioWmf("\x01\x00\x09\x00\x00\x03", 6);
    const struct {
        const char* nome;
        std::string bytes;
        std::string texto;
    } casos[] = {
        {"vazia.jpg", "", "Não foi possível ler a foto " + arquivo("vazia.jpg") + ": o arquivo está vazio"},
        {"texto.jpg", "Feliz Natal!", "Não foi possível ler a foto " + arquivo("texto.jpg") + ": o arquivo não é uma foto JPEG"},
        {"cortada.jpg", readBytes(dir / "netimg" / "anjo.jpg").substr(0, 20),
         "Não foi possível ler a foto " + arquivo("cortada.jpg") +
             ": o arquivo está danificado"},
        {"png.jpg", inicioPng + "quebrado", "Não foi possível ler a imagem PNG " + arquivo("png.jpg") + ": o arquivo está danificado"},
        {"wmf.jpg", inicioWmf, "Metarquivo inválido " + arquivo("wmf.jpg") + ": o arquivo é curto demais para o cabeçalho de um metarquivo"},
    };
    for (const auto& c : casos)
        writeBytes(dir / "netimg" / c.nome, c.bytes);
    auto form = mostraEditor();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.messages.clear();
        escolhe(form->comboImagem, form->comboImagem->findText(QString::fromUtf8(c.nome).chopped(4)));
        ASSERT_EQ(mensagens.messages.size(), 1u);
        EXPECT_EQ(mensagens.messages[0].text.toStdString(), c.texto);
        EXPECT_EQ(mensagens.messages[0].caption, "Lumiral");
    }

    // A picture gone since the list was made: the house's own text, with the file's name.
    std::filesystem::remove(dir / "netimg" / "Sino.jpg");
    mensagens.messages.clear();
    escolhe(form->comboImagem, form->comboImagem->findText("Sino"));
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text.toStdString(), "Cannot open file " + arquivo("Sino.jpg"));

    // A setting that is not valid, found when the card is sent.
    writeBytes(dir / "lumiral.ini", "[Internet]\r\nEnderecoSite=ftp://exemplo.com.br/\r\n");
    escolhe(form->comboImagem, 0);
    form->editRemetente->setText("ana@example.test");
    form->editDestinatario->setText("bia@example.test");
    mensagens.messages.clear();
    form->buttonEnvia->click();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text.toStdString(), "A configuração EnderecoSite em " + (dir / "lumiral.ini").string() +
                                                            " não é válida: precisa começar com http:// ou https://");

    // A folder that cannot be listed when the window is made.
    std::filesystem::remove_all(dir / "netmidi");
    mensagens.messages.clear();
    criaEditor();
    ASSERT_EQ(mensagens.messages.size(), 1u);
    EXPECT_EQ(mensagens.messages[0].text.toStdString(), "Não foi possível abrir a pasta " + (dir / "netmidi").string());
}

// A picture that cannot be read stops "Enviar o cartão" before the page is written, with the box
// that the preview showed for it; nothing is sent and the editor stays usable.
TEST_F(PreviewInternet, APictureThatCannotBeReadIsNotSent)
{
    auto form = criaEditor({"lumiral", "127.0.0.1:1"});
    form->show();
    escolhe(form->comboImagem, 2);
    ASSERT_EQ(mensagens.messages.size(), 1u);
    const MessageRecorder::Message preview = mensagens.messages[0];
    EXPECT_TRUE(preview.text.contains((dir / "netimg" / "Quebrada.jpg").c_str())) << preview.text.toStdString();

    form->editRemetente->setText("ana@example.test");
    form->editDestinatario->setText("bia@example.test");
    form->buttonEnvia->click();
    ASSERT_EQ(mensagens.messages.size(), 2u);
    EXPECT_EQ(mensagens.messages[1].text, preview.text);
    EXPECT_EQ(mensagens.messages[1].caption, preview.caption);
    EXPECT_EQ(mensagens.messages[1].icon, MessageIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "cartao.htm"));
    EXPECT_TRUE(form->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// The melody

// A melody of one note that lasts two seconds (four quarter notes of 480 ticks at the default
// 120 beats a minute), format 0.
std::string melodiaCurta(unsigned char nota)
{
    const std::string trilha = std::string("\x00\xC0\x00", 3) + std::string("\x00\x90", 2) +
                               static_cast<char>(nota) + "\x64" + std::string("\x8F\x00\x80", 3) +
                               static_cast<char>(nota) + "\x40" + std::string("\x00\xFF\x2F\x00", 4);
    std::string arquivo("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    arquivo += "MTrk";
    arquivo += std::string("\x00\x00\x00", 3) + static_cast<char>(trilha.size());
    return arquivo + trilha;
}

class MelodiaInternet : public EditorInternet {
protected:
    void SetUp() override
    {
        EditorInternet::SetUp();
        gravaJpeg(dir / "netimg" / "anjo.jpg", Qt::red, {40, 40});
    }
    void melodiasCurtas(int quantas)
    {
        for (int i = 0; i < quantas; ++i)
            writeBytes(dir / "netmidi" / (std::string(Melodias[i]) + ".mid"), melodiaCurta(static_cast<unsigned char>(60 + i)));
    }
    // The loudest sample of the next 'ms' milliseconds of sound.
    static int volume(MidiPlayer& tocador, int ms)
    {
        int maior = 0;
        for (const int16_t s : tocador.pull(tocador.sampleRate() * ms / 1000))
            maior = std::max(maior, std::abs(static_cast<int>(s)));
        return maior;
    }
    // Whether the player has fallen silent: a stopped voice may ring for a moment (the
    // synthesizer's release), after that nothing but rounding noise may come.
    static bool calado(MidiPlayer& tocador)
    {
        volume(tocador, 250);
        return volume(tocador, 300) <= 8;
    }
    // Lets the window's timers run until 'condicao' holds; false when 'ms' pass first.
    template <class Condicao>
    static bool espera(Condicao condicao, int ms)
    {
        const QDeadlineTimer prazo(ms);
        while (!condicao()) {
            if (prazo.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    }
    static std::string arquivo(const MidiPlayer& tocador) { return tocador.fileName.filename().string(); }
};

TEST_F(MelodiaInternet, TheChosenMelodyPlaysLoopsAndStops)
{
    melodiasCurtas(5);
    auto form = mostraEditor();
    MidiPlayer* tocador = form->MediaPlayer();
    ASSERT_NE(tocador, nullptr);

    // The new card plays the fifth melody.
    EXPECT_EQ(arquivo(*tocador), "Noite Feliz.mid");

    // It sounds, and starts again the moment it ends (two seconds a pass), the window's timer
    // ticking every 300 ms of sound all the while: the note begins every two seconds.
    std::vector<int16_t> som;
    for (int ms = 0; ms < 7000; ms += 300) {
        const std::vector<int16_t> parte = tocador->pull(tocador->sampleRate() * 300 / 1000);
        som.insert(som.end(), parte.begin(), parte.end());
        form->mediaTimerTimer();
    }
    const std::vector<long> inicios = soundStarts(som, tocador->sampleRate());
    ASSERT_EQ(inicios.size(), 4u);
    EXPECT_LT(inicios[0], tocador->sampleRate() / 20);
    for (std::size_t i = 1; i < inicios.size(); ++i)
        EXPECT_NEAR(inicios[i] - inicios[i - 1], tocador->sampleRate() * 2, 128) << i;
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_NEAR(tocador->position(), 7200 - 3 * 2000, 20) << "in its fourth pass";

    // Choosing the melody that plays starts it again.
    EXPECT_GT(tocador->position(), 200);
    escolhe(form->comboMusica, 5);
    EXPECT_EQ(tocador->position(), 0);
    EXPECT_GT(volume(*tocador, 300), 300);

    // Another melody.
    escolhe(form->comboMusica, 2);
    EXPECT_EQ(arquivo(*tocador), "bate o Sino.mid");
    EXPECT_GT(volume(*tocador, 300), 300);

    // "Nenhuma" stops it, and the timer then leaves the player alone.
    escolhe(form->comboMusica, 0);
    EXPECT_TRUE(tocador->fileName.empty());
    EXPECT_TRUE(calado(*tocador));
    QTest::qWait(700);
    EXPECT_TRUE(calado(*tocador));

    // Back to the menu stops the melody.
    escolhe(form->comboMusica, 1);
    EXPECT_GT(volume(*tocador, 300), 300);
    form->buttonSair->click();
    EXPECT_TRUE(tocador->fileName.empty());
    EXPECT_TRUE(calado(*tocador));
    EXPECT_TRUE(mensagens.messages.empty());
}

TEST_F(MelodiaInternet, WithThreeMelodiesNothingPlays)
{
    melodiasCurtas(3);
    auto form = mostraEditor();
    ASSERT_NE(form->MediaPlayer(), nullptr);
    EXPECT_EQ(form->comboMusica->currentIndex(), -1);
    EXPECT_TRUE(form->MediaPlayer()->fileName.empty());
    EXPECT_TRUE(calado(*form->MediaPlayer()));
}

TEST_F(MelodiaInternet, OpeningACardPlaysItsMelody)
{
    melodiasCurtas(5);
    auto form = mostraEditor();
    MidiPlayer* tocador = form->MediaPlayer();
    writeBytes(dir / "c.icd", "[NETCARD]\r\nMusica=3\r\n");
    abre(*form, dir / "c.icd");
    EXPECT_EQ(arquivo(*tocador), "Deck.mid");
    EXPECT_GT(volume(*tocador, 300), 300);

    writeBytes(dir / "c.icd", "[NETCARD]\r\nMusica=0\r\n");
    abre(*form, dir / "c.icd");
    EXPECT_TRUE(tocador->fileName.empty());
    EXPECT_TRUE(calado(*tocador));
}

TEST_F(MelodiaInternet, AMelodyThatCannotPlayIsIgnored)
{
    melodiasCurtas(5);
    writeBytes(dir / "netmidi" / "Deck.mid", "MThd but nothing more");
    auto form = mostraEditor();
    MidiPlayer* tocador = form->MediaPlayer();
    escolhe(form->comboMusica, 3);
    EXPECT_TRUE(mensagens.messages.empty());
    EXPECT_TRUE(tocador->fileName.empty());
    EXPECT_TRUE(calado(*tocador));
    QTest::qWait(700);
    EXPECT_TRUE(calado(*tocador));

    // The next choice plays as usual.
    escolhe(form->comboMusica, 4);
    EXPECT_GT(volume(*tocador, 300), 300);
}

} // namespace
