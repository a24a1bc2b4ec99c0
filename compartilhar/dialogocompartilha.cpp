/*
 * Shows the dialog that turns a card into a picture or video file, and makes the editor button
 * that leads to it. Both public constructors pass the card's text to the private one, which builds
 * the widgets, and then store the card itself. From then on the option buttons and text fields
 * hold the choices, and Video(), Extensao() and Arquivo() read them afresh at each call.
 * Compartilha() checks the name, completes the extension, asks before replacing and hands the path
 * to Faz(), which draws and writes. Errors leave through guarded(), so the dialog is accepted only
 * after the file was written.
 */
#include "compartilhar/dialogocompartilha.h"

#include "compartilhar/compartilha.h"
#include "platform/drawing/fonts.h"
#include "platform/storage/inifile.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "printed/paginas.h"

#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

QPushButton* BotaoCompartilhar(QWidget* editor, int x, int y, int w, int h, std::function<void()> acao)
{
    // The shortcut clicks the button instead of calling 'acao' itself, so both ways pass through
    // the same guarded() call, and while the button is disabled the keys do nothing either.
    QPushButton* botao = placeButton(editor, "Compartilhar…", x, y, w, h);
    botao->setToolTip(QString::fromUtf8("Gravar o cartão como imagem ou vídeo para mandar por aplicativos de mensagem (Ctrl+Shift+S)"));
    auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), editor);
    QObject::connect(atalho, &QShortcut::activated, botao, &QPushButton::click);
    QObject::connect(botao, &QPushButton::clicked, editor, [editor, acao = std::move(acao)] { guarded(editor, acao); });
    return botao;
}

QString PastaImagensUsuario()
{
    // writableLocation() gives an empty string when the system can name no such folder; home then
    // takes its place.
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pasta.isEmpty() ? QDir::homePath() : pasta;
}

QString PastaVideosUsuario()
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return pasta.isEmpty() ? QDir::homePath() : pasta;
}

DialogoCompartilha::DialogoCompartilha(QWidget* pai, const CartaoNet& cartao) : DialogoCompartilha(pai, true, cartao.texto)
{
    // The card is copied, so later changes to the caller's card do not reach an open dialog.
    cartaoNet = cartao;
}

// Only the address of the working file is kept, and Faz() reads the card through it, so
// 'cartaoImpresso' must outlive the dialog. The cover's lines serve here just to suggest the file
// name.
DialogoCompartilha::DialogoCompartilha(QWidget* pai, const IniFile& cartaoImpresso)
    : DialogoCompartilha(pai, false, LePagina(cartaoImpresso, Capa, Leitor::Editor).linhas)
{
    impresso = &cartaoImpresso;
}

DialogoCompartilha::DialogoCompartilha(QWidget* pai, bool internet_, const std::vector<std::string>& texto)
    : QDialog(pai), internet(internet_), pastaImagens(PastaImagensUsuario()), pastaVideos(PastaVideosUsuario())
{
    setWindowTitle(QString::fromUtf8("Compartilhar o cartão"));
    setFont(windowFont());
    auto* layout = new QVBoxLayout(this);

    auto* grupo = new QGroupBox(QString::fromUtf8("O que gravar"), this);
    auto* layoutGrupo = new QVBoxLayout(grupo);
    opcaoImagem = new QRadioButton(QString::fromUtf8(internet ? "&Imagem" : "&Capa"), grupo);
    opcaoOutra = new QRadioButton(QString::fromUtf8(internet ? "&Vídeo com a música" : "Cartão &aberto"), grupo);
    opcaoImagem->setChecked(true);
    layoutGrupo->addWidget(opcaoImagem);
    layoutGrupo->addWidget(opcaoOutra);
    layout->addWidget(grupo);

    auto* grade = new QGridLayout;
    auto* rotuloPasta = new QLabel(QString::fromUtf8("&Pasta:"), this);
    editPasta = new QLineEdit(pastaImagens, this);
    rotuloPasta->setBuddy(editPasta);
    buttonProcurar = new QPushButton(QString::fromUtf8("P&rocurar…"), this);
    auto* rotuloNome = new QLabel(QString::fromUtf8("&Nome do arquivo:"), this);
    // The suggested name ends in "jpg" because the picture option starts checked, in agreement
    // with Extensao().
    editNome = new QLineEdit(QString::fromStdString(NomeArquivoCompartilhado(texto, "jpg")), this);
    rotuloNome->setBuddy(editNome);
    editPasta->setMinimumWidth(320);
    grade->addWidget(rotuloPasta, 0, 0);
    grade->addWidget(editPasta, 0, 1);
    grade->addWidget(buttonProcurar, 0, 2);
    grade->addWidget(rotuloNome, 1, 0);
    grade->addWidget(editNome, 1, 1, 1, 2);
    layout->addLayout(grade);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    buttonCompartilha = new QPushButton(QString::fromUtf8("Compartilhar"), this);
    buttonCompartilha->setDefault(true);
    buttonCancela = new QPushButton(QString::fromUtf8("Cancelar"), this);
    botoes->addWidget(buttonCompartilha);
    botoes->addWidget(buttonCancela);
    layout->addLayout(botoes);

    // One connection is enough: the two radio buttons share a parent and exclude each other, so a
    // change of choice always toggles this one. It is made after setChecked(true), so building the
    // dialog does not run OpcaoMudou().
    connect(opcaoImagem, &QRadioButton::toggled, this, [this] { OpcaoMudou(); });
    connect(buttonProcurar, &QPushButton::clicked, this, [this] { guarded(this, [this] { Procura(); }); });
    connect(buttonCompartilha, &QPushButton::clicked, this, [this] { guarded(this, [this] { Compartilha(); }); });
    connect(buttonCancela, &QPushButton::clicked, this, &QDialog::reject);
}

bool DialogoCompartilha::Video() const
{
    // On a printed card the second option means the open card, which is still a picture, hence the
    // test of 'internet'.
    return internet && opcaoOutra->isChecked();
}

QString DialogoCompartilha::Extensao() const
{
    return Video() ? QStringLiteral("mp4") : QStringLiteral("jpg");
}

std::filesystem::path DialogoCompartilha::Arquivo() const
{
    return std::filesystem::path(editPasta->text().trimmed().toStdString()) / editNome->text().trimmed().toStdString();
}

// A video goes to Videos and a picture to Pictures, unless the user chose the folder; the name
// keeps what the user typed and takes the kind's extension.
void DialogoCompartilha::OpcaoMudou()
{
    // Both printed pictures share one default folder and one extension, so nothing has to change.
    if (!internet)
        return;
    const QString pasta = editPasta->text().trimmed();
    if (pasta == pastaImagens || pasta == pastaVideos)
        editPasta->setText(Video() ? pastaVideos : pastaImagens);
    QString nome = editNome->text().trimmed();
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    // "Feliz Natal.jpg" has its last dot at 11, is cut to "Feliz Natal" and becomes "Feliz
    // Natal.mp4". With no dot (-1) or just a leading one (0), the whole name stays and the
    // extension is appended.
    if (ponto > 0)
        nome.truncate(ponto);
    editNome->setText(nome + QLatin1Char('.') + Extensao());
}

void DialogoCompartilha::Procura()
{
    FileDialogSettings ajustes;
    ajustes.mode = FileDialogSettings::Mode::Save;
    ajustes.title = QString::fromUtf8("Gravar o cartão como");
    ajustes.filter = Video() ? QString::fromUtf8("Vídeo MP4 (*.mp4)") : QString::fromUtf8("Imagem JPEG (*.jpg);;Imagem PNG (*.png)");
    ajustes.defaultSuffix = Extensao();
    ajustes.initialFolder = editPasta->text();
    // The chosen path is split into the two fields, from which Arquivo() joins it again; a
    // cancelled file dialog leaves them as they were.
    if (const auto escolhido = runFileDialog(this, ajustes)) {
        const std::filesystem::path caminho(escolhido->toStdString());
        editPasta->setText(QString::fromStdString(caminho.parent_path().string()));
        editNome->setText(QString::fromStdString(caminho.filename().string()));
    }
}

void DialogoCompartilha::Compartilha()
{
    const QString nome = editNome->text().trimmed();
    // A "/" would move the file out of the folder shown, since Arquivo() joins the name to it as a
    // path.
    if (nome.isEmpty() || nome.contains(QLatin1Char('/')))
        throw Error("Escreva o nome do arquivo, sem \"/\"");
    std::filesystem::path arquivo = Arquivo();
    const std::string ext = arquivo.extension().string();
    // An extension of another kind stays and the right one is added: "cartao.mp4" asked for as a
    // picture becomes "cartao.mp4.jpg". This comes before the exists() test, so that the question
    // is about the file that will be written.
    if (Video() ? ext != ".mp4" && ext != ".MP4" : ext != ".jpg" && ext != ".jpeg" && ext != ".png" && ext != ".JPG" && ext != ".PNG")
        arquivo += "." + Extensao().toStdString();
    std::error_code ec;
    // A failure stays in 'ec' without stopping here; if the folder cannot be used, the writing in
    // Faz() throws with the file's name.
    std::filesystem::create_directories(arquivo.parent_path(), ec);
    if (std::filesystem::exists(arquivo, ec)) {
        QMessageBox pergunta(QMessageBox::Question, QString::fromUtf8("Compartilhar o cartão"),
                             QString::fromUtf8("O arquivo \"%1\" já existe. Deseja substituí-lo?")
                                 .arg(QString::fromStdString(arquivo.string())),
                             QMessageBox::NoButton, this);
        QPushButton* substitui = pergunta.addButton(QString::fromUtf8("Substituir"), QMessageBox::AcceptRole);
        pergunta.addButton(QString::fromUtf8("Não substituir"), QMessageBox::RejectRole);
        pergunta.exec();
        // Closing the box with Esc counts as the reject button, so only an explicit "Substituir"
        // goes on. Returning keeps the dialog open for another name.
        if (pergunta.clickedButton() != substitui)
            return;
    }
    // Faz() throws on failure and on cancellation, which skips the success box and accept() below.
    Faz(arquivo);

    QMessageBox pronto(QMessageBox::Information, QString::fromUtf8("Compartilhar o cartão"),
                       QString::fromUtf8("O cartão foi gravado em \"%1\".").arg(QString::fromStdString(arquivo.string())),
                       QMessageBox::NoButton, this);
    QPushButton* abre = pronto.addButton(QString::fromUtf8("Abrir a pasta"), QMessageBox::ActionRole);
    pronto.addButton(QString::fromUtf8("Fechar"), QMessageBox::RejectRole);
    pronto.exec();
    if (pronto.clickedButton() == abre)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(arquivo.parent_path().string())));
    accept();
}

void DialogoCompartilha::Faz(const std::filesystem::path& arquivo)
{
    if (!internet) {
        GravaImagemCompartilhada(ImagemCartaoImpresso(*impresso, opcaoOutra->isChecked(), 1080), arquivo);
        return;
    }
    if (!Video()) {
        // At 1080 wide the picture is 1350 high (5/4).
        GravaImagemCompartilhada(DesenhoCartaoNet(cartaoNet, 1080).imagem(), arquivo);
        return;
    }
    // The range to 100 only holds until the first report, which sets the real number of frames: a
    // 10-second video has 300.
    QProgressDialog progresso(QString::fromUtf8("Gravando o vídeo \"%1\"…").arg(QString::fromStdString(arquivo.filename().string())),
                              QString::fromUtf8("Cancelar"), 0, 100, this);
    progresso.setWindowTitle(QString::fromUtf8("Compartilhar o cartão"));
    // setValue() on a modal progress dialog handles pending events. That lets "Cancelar" be
    // noticed between frames, while modality keeps the buttons of the dialog behind from being
    // pressed again.
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(400);
    // Without these two, reaching the maximum would reset and hide the progress while
    // GravaVideoCartaoNet may still be finishing the file.
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    GravaVideoCartaoNet(cartaoNet, arquivo, OpcoesVideo{}, [&progresso](int feitos, int total) {
        progresso.setMaximum(total);
        progresso.setValue(feitos);
        // False makes GravaVideoCartaoNet stop and throw VideoCancelado.
        return !progresso.wasCanceled();
    });
}
