#include "internet/cnet.h"

#include "common/atalhos.h"
#include "common/desfazer.h"
#include "compartilhar/dialogocompartilha.h"
#include "common/dialogofoto.h"
#include "common/editores.h"
#include "common/galeria.h"
#include "common/ortografia.h"
#include "common/perguntas.h"
#include "common/uteis.h"
#include "platform/ui/acessibilidade.h"
#include "contacts/catalogo.h"
#include "internet/configuracao.h"
#include "internet/envio.h"
#include "internet/enviolista.h"
#include "internet/fotonet.h"
#include "internet/listas.h"
#include "internet/modelosnet.h"
#include "internet/smtpstatus.h"
#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/storage/inifile.h"
#include "platform/drawing/fonts.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/mail/smtp.h"
#include "platform/pictures/picture.h"
#include "platform/sound/midiplayer.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/imagebox.h"
#include "platform/ui/timer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>
#include <QValidator>

TformInet* formInet = nullptr;

namespace {

constexpr const char* TextoNovoCartao = "A Editora Vandrel lhe deseja um Feliz Natal!";

bool quebraDeLinha(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar::LineSeparator;
}

// What a text counts against the box's limit: one per character, two per line break (the
// card's text is measured as it is stored, each break a CR LF pair).
int unidades(QStringView texto)
{
    int n = 0;
    for (const QChar c : texto)
        n += quebraDeLinha(c) ? 2 : 1;
    return n;
}

// The text box of the card. It refuses what the user types or pastes beyond the limit: a key
// that does not fit does nothing, a paste is cut to what fits. The text already in the box is
// never cut, and the program may put a longer text in (an opened card is shown as it is).
class MemoLimitado : public QPlainTextEdit {
public:
    MemoLimitado(int limite, QWidget* parent) : QPlainTextEdit(parent), m_limite(limite) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool quebra = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString texto = event->text();
        const bool insere = !isReadOnly() && !event->matches(QKeySequence::Paste) &&
                            (quebra || (!texto.isEmpty() && texto.at(0).isPrint()));
        if (insere && unidades(quebra ? QStringView(u"\n") : QStringView(texto)) > livre()) {
            event->accept();
            QApplication::beep();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || !source->hasText())
            return;
        QString texto = source->text();
        texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QString cabe = Cabe(texto);
        if (cabe.size() < texto.size())
            QApplication::beep();
        if (cabe.isEmpty())
            return;
        QMimeData parte;
        parte.setText(cabe);
        QPlainTextEdit::insertFromMimeData(&parte);
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        const QString commit = event->commitString();
        const QString cabe = Cabe(commit);
        if (cabe.size() == commit.size()) {
            QPlainTextEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent parte(event->preeditString(), event->attributes());
        parte.setCommitString(cabe, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&parte);
    }

private:
    // Room left for an insertion at the cursor, which replaces the selection.
    int livre() const
    {
        return m_limite - unidades(toPlainText()) + unidades(textCursor().selectedText());
    }

    // The longest beginning of 'texto' that fits, never splitting a surrogate pair.
    QString Cabe(const QString& texto) const
    {
        int resta = livre();
        qsizetype fim = 0;
        while (fim < texto.size()) {
            const qsizetype passo = texto.at(fim).isHighSurrogate() && fim + 1 < texto.size() ? 2 : 1;
            const int custo = quebraDeLinha(texto.at(fim)) ? 2 : static_cast<int>(passo);
            if (custo > resta)
                break;
            resta -= custo;
            fim += passo;
        }
        return texto.left(fim);
    }

    int m_limite;
};

// The lines of the text box as it shows them: each hard line, split where the box wraps it.
// A final empty line after a last line break is no line, so an empty box has none.
std::vector<std::string> LinhasMostradas(const QPlainTextEdit& memo)
{
    QTextDocument* documento = memo.document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(documento->documentLayout());
    QStringList linhas;
    for (QTextBlock bloco = documento->begin(); bloco.isValid(); bloco = bloco.next()) {
        if (layout)
            layout->ensureBlockLayout(bloco);
        const QString texto = bloco.text();
        const QTextLayout* linhasBloco = bloco.layout();
        if (!linhasBloco || linhasBloco->lineCount() == 0) {
            linhas += texto;
            continue;
        }
        for (int i = 0; i < linhasBloco->lineCount(); ++i) {
            const QTextLine linha = linhasBloco->lineAt(i);
            QString pedaco = texto.mid(linha.textStart(), linha.textLength());
            // A line break inside the paragraph (Shift+Enter) ends its line; it is no character.
            pedaco.remove(QChar::LineSeparator);
            linhas += pedaco;
        }
    }
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    std::vector<std::string> resultado;
    resultado.reserve(static_cast<std::size_t>(linhas.size()));
    for (const QString& linha : linhas)
        resultado.push_back(toCp1252(linha));
    return resultado;
}

QColor corQt(int rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

FileDialogSettings DialogoCartao(FileDialogSettings::Mode modo, const QString& pasta)
{
    FileDialogSettings settings;
    settings.mode = modo;
    const bool abrir = modo == FileDialogSettings::Mode::Open;
    settings.title = abrir ? QStringLiteral("Abrir cartão") : QStringLiteral("Salvar Cartão");
    // Linux file names are case-sensitive: the filter takes card files in either case.
    settings.filter = QStringLiteral("Cartões Internet (*.ICD *.icd)");
    settings.defaultSuffix = QStringLiteral("ICD");
    settings.initialFolder = pasta;
    settings.fileMustExist = abrir;
    settings.confirmOverwrite = false;
    return settings;
}

// A one-line field takes no line break: what is pasted, typed or set there turns each CR, LF or
// CR LF into one space. QLineEdit keeps them otherwise, and the field's value would split its line
// of the card file.
class SemQuebraDeLinha : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int& cursor) const override
    {
        if (!texto.contains(QLatin1Char('\r')) && !texto.contains(QLatin1Char('\n')))
            return Acceptable;
        QString limpo;
        limpo.reserve(texto.size());
        int novoCursor = cursor;
        for (qsizetype i = 0; i < texto.size(); ++i) {
            const QChar c = texto[i];
            if (c == QLatin1Char('\n') && i > 0 && texto[i - 1] == QLatin1Char('\r')) {
                if (i < cursor)
                    --novoCursor;   // CR LF is one space
                continue;
            }
            limpo += (c == QLatin1Char('\r') || c == QLatin1Char('\n')) ? QChar(u' ') : c;
        }
        texto = limpo;
        cursor = novoCursor;
        return Acceptable;
    }
};

// A one-line edit shows a text of the program that is longer than its limit whole; the user can
// shorten it but not lengthen it. A text wider than the field shows its start.
void DefineCampo(QLineEdit* edit, const std::string& texto)
{
    const QString valor = fromCp1252(texto);
    edit->setMaxLength(std::max<int>(TformInet::MaximoCampo, static_cast<int>(valor.size())));
    edit->setText(valor);
    edit->setCursorPosition(0);
}

} // namespace

TformInet::TformInet(QWidget* parent, QStringList argumentosPrograma, FabricaTocador fabrica)
    : ModalWindow(parent),
      nmsmtp(std::make_unique<SmtpClient>()), argumentos(std::move(argumentosPrograma)),
      fabricaTocador(std::move(fabrica))
{
    setWindowTitle(QStringLiteral("Lumiral via Internet"));
    setFixedSize(542, 368);
    setFont(windowFont());

    // The controls as both editors build them (platform/ui/controls.h), placed in this window.
    const auto rotulo = [this](const char* texto, int x, int y) { return placeLabel(this, texto, x, y); };
    const auto botao = [this](const char* texto, int x, int y, int w, int h) { return placeButton(this, texto, x, y, w, h); };
    const auto lista = [this](int x, int y, int w, int h) { return placeList(this, x, y, w, h); };
    const auto campo = [this](int x, int y, int w, int h) {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(x, y, w, h);
        edit->setMaxLength(MaximoCampo);
        edit->setValidator(new SemQuebraDeLinha(edit));
        return edit;
    };

    imageWorkPlace = new ImageBox(this);
    imageWorkPlace->setGeometry(8, 3, LarguraPreview, AlturaPreview);
    imageWorkPlace->setStretch(true);
    imageWorkPlace->setAccessibleName(QString::fromUtf8("Prévia do cartão"));
    // On a screen of another pixel ratio the picture is decoded again for it.
    connect(imageWorkPlace, &ImageBox::pixelRatioChanged, this, [this] {
        if (comboImagem->currentIndex() >= 0)
            guarded(this, [this] { comboImagemChange(); });
    });
    labelBordaImagem = rotulo("Imagem do cartão", 8, 228);
    comboImagem = lista(8, 242, 259, 21);
    buttonAdicionaFoto = botao("Adicionar foto…", 167, 226, 100, 16);

    labelTexto = rotulo("Texto do cartão", 280, 1);
    memoTexto = new MemoLimitado(MaximoTexto, this);
    memoTexto->setGeometry(280, 17, 259, 176);
    memoTexto->setFont(windowFont());
    memoTexto->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoTexto->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memoTexto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoTexto->setTabChangesFocus(true);
    AtivaOrtografia(memoTexto);

    buttonCorTextoTitulo = botao("Alterar a cor do texto", 280, 200, 259, 25);
    Label1 = rotulo("Música do cartão", 281, 228);
    comboMusica = lista(280, 242, 259, 21);

    Label4 = rotulo("Nome do Remetente:", 8, 265);
    editNome = campo(8, 278, 529, 21);
    Label2 = rotulo("e-mail do remetente", 8, 301);
    editRemetente = campo(8, 314, 257, 21);
    Label3 = rotulo("e-mail do destinatário", 281, 301);
    editDestinatario = campo(280, 314, 165, 21);
    buttonDestinatarios = botao("Destinatários…", 449, 313, 88, 23);
    connect(editDestinatario, &QLineEdit::textEdited, this, [this] { listaDestinatarios.clear(); });

    buttonNovo = botao("Novo cartão", 6, 341, 98, 25);
    buttonSalvemOCartao = botao("Gravar o cartão", 110, 341, 98, 25);
    buttonAbrir = botao("Abrir outro cartão", 215, 341, 98, 25);
    buttonEnvia = botao("Enviar o cartão", 320, 341, 106, 25);
    buttonSair = botao("Voltar ao menu", 431, 341, 106, 25);
    buttonModelos = botao("Modelos…", 458, 0, 80, 16);
    buttonCompartilha = BotaoCompartilhar(this, 372, 0, 82, 16, [this] { DialogoCompartilha(this, Cartao()).exec(); });

    // Row by row, left to right, as the window is read.
    QWidget* ordem[] = {buttonModelos,       memoTexto,   buttonCorTextoTitulo, buttonAdicionaFoto, comboImagem,
                        comboMusica,         editNome,    editRemetente,        editDestinatario,   buttonDestinatarios,
                        buttonNovo,          buttonSalvemOCartao, buttonAbrir,  buttonEnvia,        buttonSair};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    NomeiaControles(this);

    const auto liga = [this](auto handler) { return guardedHandler(this, handler); };
    connect(comboImagem, &QComboBox::activated, this, liga(&TformInet::comboImagemChange));
    connect(comboMusica, &QComboBox::activated, this, liga(&TformInet::comboMusicaChange));
    connect(buttonNovo, &QPushButton::clicked, this, liga(&TformInet::buttonNovoClick));
    connect(buttonCorTextoTitulo, &QPushButton::clicked, this, liga(&TformInet::buttonCorTextoTituloClick));
    connect(buttonSalvemOCartao, &QPushButton::clicked, this, liga(&TformInet::buttonSalvemOCartaoClick));
    connect(buttonAbrir, &QPushButton::clicked, this, liga(&TformInet::buttonAbrirClick));
    connect(buttonModelos, &QPushButton::clicked, this, liga(&TformInet::buttonModelosClick));
    connect(buttonAdicionaFoto, &QPushButton::clicked, this, liga(&TformInet::buttonAdicionaFotoClick));
    connect(buttonSair, &QPushButton::clicked, this, liga(&TformInet::buttonSairClick));
    connect(buttonEnvia, &QPushButton::clicked, this, liga(&TformInet::buttonEnviaClick));
    connect(buttonDestinatarios, &QPushButton::clicked, this, liga(&TformInet::buttonDestinatariosClick));

    // Runs from creation to destruction, whether the window is shown or not.
    mediaTimer = new Timer(this, 300, true);
    mediaTimer->onTimer = [this] { mediaTimerTimer(); };

    guarded(this, [this] { FormCreate(); });
    LigaEdicao();
}

TformInet::~TformInet()
{
    // The history goes first: the boxes that lose the focus while the window's children are
    // deleted must not make it read the card from an editor half gone.
    delete historico;
    historico = nullptr;
    nmsmtp->abort();
    FechaTocador();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Creation, showing, closing

void TformInet::FormCreate()
{
    // The player first: a folder that cannot be listed below stops the rest of the creation.
    // A window without a player stays silent; that is no error to show.
    try {
        mediaPlayer = fabricaTocador ? fabricaTocador() : std::make_unique<MidiPlayer>();
        // The melody starts again at the very end of its sound, whatever keeps this thread busy
        // and however much sound the output holds ahead; the timer stays as the net for a player
        // that stops all the same.
        mediaPlayer->setLooping(true);
    } catch (...) {
        mediaPlayer.reset();
    }

    pastaDialogos = PastaDialogos();

    if (argumentos.size() >= 2)
        hostSmtp = argumentos.at(1).toStdString();

    // Each list is taken in whole before its list box changes: a folder that cannot be read
    // leaves this list, and the ones after it, empty.
    listaImagens = ::ListaImagens();
    comboImagem->clear();
    for (const std::string& entrada : listaImagens)
        comboImagem->addItem(fromCp1252(entrada));
    comboImagem->setCurrentIndex(-1);   // the first showing selects the first picture

    listaMusicas = ::ListaMusicas();
    comboMusica->clear();
    for (const std::string& entrada : listaMusicas)
        comboMusica->addItem(fromCp1252(entrada));
    comboMusica->setCurrentIndex(0);

    if (listaImagens.empty())
        throw Error(formatMessage("Não há nenhuma imagem (*.jpg) na pasta %s", ArquivoPrograma(PastaImagensNet).string()));
}

void TformInet::shown()
{
    if (!RecuperaCartao())
        NovoCartao();
    if (cartaoAoMostrar) {
        const std::filesystem::path arquivo = std::move(*cartaoAoMostrar);
        cartaoAoMostrar.reset();
        if (!PodeDeixarCartao(this, *historico, [this] { return Grava(); }))
            return;
        AbreCartao(arquivo);
        ComecaHistorico();
    }
}

void TformInet::AbreAoMostrar(const std::filesystem::path& arquivo)
{
    cartaoAoMostrar = arquivo;
}

void TformInet::buttonSairClick()
{
    if (close())
        FechaTocador();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The card in the controls

void TformInet::DefineCorTexto(int cor)
{
    corTexto = cor;
    QPalette paleta = memoTexto->palette();
    paleta.setColor(QPalette::Text, corQt(cor));
    memoTexto->setPalette(paleta);
}

void TformInet::buttonNovoClick()
{
    if (!PodeDeixarCartao(this, *historico, [this] { return Grava(); }))
        return;
    NovoCartao();
}

void TformInet::NovoCartao()
{
    const HistoricoCartao::Suspenso suspenso(*historico);
    memoTexto->clear();
    memoTexto->setPlainText(QString::fromUtf8(TextoNovoCartao));

    // A position beyond the end of a list leaves nothing selected.
    comboMusica->setCurrentIndex(5 < comboMusica->count() ? 5 : -1);
    comboImagem->setCurrentIndex(0 < comboImagem->count() ? 0 : -1);

    DefineDestinatarios({});
    DefineCampo(editNome, "Seu Nome");
    DefineCampo(editRemetente, "Seu e-mail");
    DefineCampo(editDestinatario, "E-mail de quem vai receber o cart\xE3o");

    DefineCorTexto(0);

    comboImagemChange();
    comboMusicaChange();
    ComecaHistorico();
}

CartaoNet TformInet::Cartao() const
{
    CartaoNet cartao;
    cartao.texto = LinhasMostradas(*memoTexto);
    cartao.corTexto = corTexto;
    cartao.musica = comboMusica->currentIndex();
    cartao.imagem = comboImagem->currentIndex();
    cartao.nome = toCp1252(editNome->text());
    cartao.remetente = toCp1252(editRemetente->text());
    // With a list the field shows names; the card keeps the first recipient's address.
    cartao.destinatario = toCp1252(listaDestinatarios.isEmpty() ? editDestinatario->text()
                                                                : listaDestinatarios.first().emailPrincipal());
    NomeiaArquivos(cartao, listaImagens, listaMusicas);
    return cartao;
}

void TformInet::MostraCartao(const CartaoNet& cartao)
{
    DefineCorTexto(cartao.corTexto);
    comboMusica->setCurrentIndex(cartao.musica >= 0 && cartao.musica < comboMusica->count() ? cartao.musica : -1);
    comboImagem->setCurrentIndex(cartao.imagem >= 0 && cartao.imagem < comboImagem->count() ? cartao.imagem : -1);
    DefineCampo(editNome, cartao.nome);
    DefineCampo(editRemetente, cartao.remetente);
    DefineDestinatarios({});
    DefineCampo(editDestinatario, cartao.destinatario);
    memoTexto->clear();
    memoTexto->setPlainText(TextoDasLinhas(cartao.texto));
}

void TformInet::buttonCorTextoTituloClick()
{
    if (const auto cor = runColorDialog(this, corTexto))
        DefineCorTexto(*cor);
}

void TformInet::buttonSalvemOCartaoClick()
{
    Grava();
}

// Saving asks before it replaces a card file; true when the card was saved.
bool TformInet::Grava()
{
    const auto arquivo = runFileDialog(this, DialogoCartao(FileDialogSettings::Mode::Save, pastaDialogos));
    if (!arquivo || !PodeSubstituir(this, *arquivo, QStringLiteral("Salvar Cartão")))
        return false;
    GravaCartaoNet(std::filesystem::path(arquivo->toStdString()), Cartao());
    historico->Gravado();
    return true;
}

void TformInet::buttonAbrirClick()
{
    if (!PodeDeixarCartao(this, *historico, [this] { return Grava(); }))
        return;
    const auto arquivo = runFileDialog(this, DialogoCartao(FileDialogSettings::Mode::Open, pastaDialogos));
    if (!arquivo)
        return;
    AbreCartao(std::filesystem::path(arquivo->toStdString()));
    ComecaHistorico();
}

void TformInet::buttonModelosClick()
{
    const auto modelo = EscolheModelo(
        this, TipoModelo::Internet,
        [this](const Modelo& m, qreal razao) { return MiniaturaNet(m.arquivo, listaImagens, razao); }, TamanhoMiniaturaNet());
    // Only read: saving asks for a file of its own.
    if (!modelo || !PodeDeixarCartao(this, *historico, [this] { return Grava(); }))
        return;
    AbreCartao(modelo->arquivo);
    historico->Registra(QStringLiteral("Modelo"));
}

// The photo is saved among the pictures, which are listed again; the new picture is selected and
// shown. The melody and the other fields stay.
void TformInet::buttonAdicionaFotoClick()
{
    const auto foto = runFileDialog(this, DialogoFoto(QStringLiteral("Adicionar foto")));
    if (!foto)
        return;
    const std::string salva = AdicionaFotoNet(std::filesystem::path(foto->toStdString()));
    listaImagens = ::ListaImagens();
    {
        const QSignalBlocker bloqueio(comboImagem);
        comboImagem->clear();
        for (const std::string& entrada : listaImagens)
            comboImagem->addItem(fromCp1252(entrada));
    }
    const QString entrada = QString::fromUtf8(salva.data(), static_cast<qsizetype>(salva.size())).chopped(4);
    comboImagem->setCurrentIndex(comboImagem->findText(entrada, Qt::MatchExactly));
    comboImagemChange();
}

// The whole file is read before the first control changes: a card that cannot be read leaves the
// editor as it was.
void TformInet::AbreCartao(const std::filesystem::path& arquivo)
{
    CartaoNet cartao = LeCartaoNet(arquivo);
    LocalizaArquivos(cartao, listaImagens, listaMusicas);
    const HistoricoCartao::Suspenso suspenso(*historico);
    MostraCartao(cartao);
    comboMusicaChange();
    comboImagemChange();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The picture

void TformInet::comboImagemChange()
{
    const int posicao = comboImagem->currentIndex();
    if (posicao < 0) {
        // With no picture to choose from (reported when the window was made) the preview stays
        // empty. Otherwise nothing selected is an error, as any picture that cannot be shown.
        if (comboImagem->count() == 0) {
            imageWorkPlace->setPicture(QImage());
            return;
        }
        throw Error("Nenhuma imagem do cartão está selecionada");
    }

    // The new picture is decoded whole before the preview changes: on failure it keeps the
    // picture it showed.
    // Decoded for the device pixels that the box covers on its screen (twice as many each way at
    // 200 %), at the smallest DCT scale that still covers them.
    const qreal razao = imageWorkPlace->pixelRatio();
    const QSize pixels = devicePixelSize(QSize(LarguraPreview, AlturaPreview), razao);
    Picture figura;
    figura.loadFromFile(ArquivoImagem(listaImagens.at(static_cast<std::size_t>(posicao))), pixels);
    QImage previa(pixels, QImage::Format_RGB32);
    previa.fill(Qt::white);
    QPainter pintor(&previa);
    figura.draw(pintor, QRectF(QPointF(0, 0), pixels));
    pintor.end();
    previa.setDevicePixelRatio(razao);
    imageWorkPlace->setPicture(previa);
    imageWorkPlace->setAccessibleDescription(QString::fromUtf8("Imagem do cartão: %1").arg(comboImagem->currentText()));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The melody

void TformInet::FechaTocador() noexcept
{
    if (!mediaPlayer)
        return;
    try {
        mediaPlayer->close();
    } catch (...) {
    }
    mediaPlayer->fileName.clear();
}

void TformInet::comboMusicaChange()
{
    if (!mediaPlayer)
        return;
    try {
        mediaPlayer->close();
    } catch (...) {
    }
    const int posicao = comboMusica->currentIndex();
    // "Nenhuma", or nothing selected at all: no melody.
    if (posicao <= 0 || static_cast<std::size_t>(posicao) >= listaMusicas.size()) {
        FechaTocador();
        return;
    }
    try {
        mediaPlayer->fileName = ArquivoMusica(listaMusicas[static_cast<std::size_t>(posicao)]);
        mediaPlayer->open();
        mediaPlayer->play();
    } catch (...) {
        // A melody that cannot be played is left silent, and the timer leaves it alone.
        FechaTocador();
    }
}

void TformInet::mediaTimerTimer()
{
    if (!mediaPlayer || mediaPlayer->fileName.empty())
        return;
    try {
        if (mediaPlayer->position() >= mediaPlayer->length()) {
            mediaPlayer->rewind();
            mediaPlayer->play();
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Sending

// The settings are read at each sending, so a corrected lumiral.ini counts without a restart;
// a server named on the command line replaces the configured one for the whole run.
void TformInet::buttonEnviaClick()
{
    const ConfiguracaoInternet internet = LeConfiguracaoInternet();
    const ConfiguracaoEnvio envio =
        LeConfiguracaoEnvio(ArquivoConfiguracao(), hostSmtp.empty() ? internet.servidorSmtp : hostSmtp);
    if (!formStatus)
        formStatus = new TformStatus;
    // Several contacts ticked in "Destinatários…": a mail each, with the summary at the end.
    if (listaDestinatarios.size() > 1) {
        std::vector<Destinatario> destinatarios;
        for (const Contato& contato : listaDestinatarios)
            destinatarios.push_back({contato.nomeMostrado(), contato.emailPrincipal()});
        EnviaCartaoParaLista(this, *formStatus, *nmsmtp, Cartao(), destinatarios, listaImagens, listaMusicas, internet,
                             envio, ArquivoRegistroEditor());
        return;
    }
    EnviaCartao(this, *formStatus, *nmsmtp, Cartao(), listaImagens, listaMusicas, internet, envio, envioFalhou,
                conectado);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Several recipients from the address book

void TformInet::buttonDestinatariosClick()
{
    if (const auto escolhidos = EscolheContatos(this, Escolha::PorEmail, listaDestinatarios))
        DefineDestinatarios(*escolhidos);
}

void TformInet::DefineDestinatarios(const QList<Contato>& contatos)
{
    if (listaDestinatarios.isEmpty() && !contatos.isEmpty())
        destinatarioAntesDaLista = editDestinatario->text();
    const bool tinhaLista = !listaDestinatarios.isEmpty();
    listaDestinatarios = contatos;
    editDestinatario->setReadOnly(contatos.size() > 1);
    const auto mostra = [this](const QString& texto) {
        editDestinatario->setMaxLength(std::max<int>(MaximoCampo, static_cast<int>(texto.size())));
        editDestinatario->setText(texto);
        editDestinatario->setCursorPosition(0);
    };
    if (contatos.size() > 1)
        mostra(QStringLiteral("%1 e mais %2").arg(contatos.first().nomeMostrado()).arg(contatos.size() - 1));
    else if (contatos.size() == 1)
        mostra(contatos.first().emailPrincipal());
    else if (tinhaLista)
        mostra(destinatarioAntesDaLista);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Keeping the card: undo and redo, the working file, the questions, shortcuts

namespace {

// The card for undo and redo, as the controls hold it: the text as typed (not as wrapped), the
// picture by its name (adding a photo lists the pictures anew), the recipients from the address
// book with the field's text from before them.
struct EstadoNet {
    QString texto;
    int cor = 0;
    int musica = -1;
    QString imagem;
    QString nome;
    QString remetente;
    QString destinatario;
    QList<Contato> destinatarios;
    QString destinatarioAntesDaLista;
    bool operator==(const EstadoNet&) const = default;
};

enum Origem { OrigemImagem = 1, OrigemMusica, OrigemCor };

// The working file of the internet card, beside the printed card's: the card being edited, kept
// at every step so that a crash does not lose it.
std::filesystem::path ArquivoTrabalhoNet()
{
    return ArquivoPrograma("TEMPNET.TMP");
}

void PoeCampo(QLineEdit* campo, const QString& texto)
{
    if (campo->text() == texto)
        return;
    campo->setMaxLength(std::max<int>(TformInet::MaximoCampo, static_cast<int>(texto.size())));
    campo->setText(texto);
}

} // namespace

void TformInet::LigaEdicao()
{
    const auto captura = [this] {
        EstadoNet estado;
        estado.texto = memoTexto->toPlainText();
        estado.cor = corTexto;
        estado.musica = comboMusica->currentIndex();
        estado.imagem = comboImagem->currentIndex() < 0 ? QString() : comboImagem->currentText();
        estado.nome = editNome->text();
        estado.remetente = editRemetente->text();
        estado.destinatario = editDestinatario->text();
        estado.destinatarios = listaDestinatarios;
        estado.destinatarioAntesDaLista = destinatarioAntesDaLista;
        return estado;
    };
    const auto restaura = [this](const EstadoNet& cartao, const EstadoNet&) {
        DefineCorTexto(cartao.cor);
        const bool outraMusica = comboMusica->currentIndex() != cartao.musica;
        const int imagem = cartao.imagem.isEmpty() ? -1 : comboImagem->findText(cartao.imagem, Qt::MatchExactly);
        const bool outraImagem = comboImagem->currentIndex() != imagem;
        comboMusica->setCurrentIndex(cartao.musica < comboMusica->count() ? cartao.musica : -1);
        comboImagem->setCurrentIndex(imagem);
        PoeCampo(editNome, cartao.nome);
        PoeCampo(editRemetente, cartao.remetente);
        listaDestinatarios = cartao.destinatarios;
        destinatarioAntesDaLista = cartao.destinatarioAntesDaLista;
        editDestinatario->setReadOnly(listaDestinatarios.size() > 1);
        PoeCampo(editDestinatario, cartao.destinatario);
        if (memoTexto->toPlainText() != cartao.texto) {
            memoTexto->setPlainText(cartao.texto);
            memoTexto->moveCursor(QTextCursor::End);
        }
        if (outraImagem)
            comboImagemChange();
        if (outraMusica)
            comboMusicaChange();
    };
    historico = new ::Historico<EstadoNet>(this, captura, [this, restaura](const EstadoNet& c, const EstadoNet& o) {
        guarded(this, [&] { restaura(c, o); });
    });
    historico->LigaTexto(memoTexto);
    for (QLineEdit* campo : {editNome, editRemetente, editDestinatario})
        historico->LigaTexto(campo);
    connect(historico, &HistoricoCartao::cartaoMudou, this, &TformInet::GuardaTrabalho);
    connect(historico, &HistoricoCartao::alteradoMudou, this, &TformInet::GuardaTrabalho);

    // Each change is recorded once its handler (connected before) has made it.
    const auto registra = [this](const char* descricao, int origem) {
        return [this, descricao, origem] {
            guarded(this, [this, descricao, origem] { historico->Registra(QString::fromUtf8(descricao), origem); });
        };
    };
    connect(comboImagem, &QComboBox::activated, this, registra("Imagem", OrigemImagem));
    connect(comboMusica, &QComboBox::activated, this, registra("Música", OrigemMusica));
    connect(buttonCorTextoTitulo, &QPushButton::clicked, this, registra("Cor do texto", OrigemCor));
    connect(buttonAdicionaFoto, &QPushButton::clicked, this, registra("Foto", 0));
    connect(buttonDestinatarios, &QPushButton::clicked, this, registra("Destinatários", 0));

    AtalhosEditor atalhos;
    atalhos.novo = buttonNovo;
    atalhos.abrir = buttonAbrir;
    atalhos.gravar = buttonSalvemOCartao;
    atalhos.enviar = buttonEnvia;
    atalhos.historico = historico;
    LigaAtalhos(this, atalhos);

    try {
        recuperar = CartaoNaoGravado(IniFile(ArquivoTrabalhoNet()));
    } catch (...) {
    }
}

// The working file follows the card while it has changes that were not saved; the mark tells the
// next start whether there is anything to recover. Only a safety net: a program folder that cannot
// be written leaves the editor working as before, without a box at every change.
void TformInet::GuardaTrabalho() noexcept
{
    try {
        IniFile trabalho(ArquivoTrabalhoNet());
        const bool alterado = !historico->pilha().isClean();
        if (alterado)
            GravaCartaoNet(trabalho.fileName(), Cartao());
        MarcaNaoGravado(trabalho, alterado);
    } catch (...) {
    }
}

void TformInet::ComecaHistorico(bool alterado)
{
    historico->Inicia(alterado);
    GuardaTrabalho();
}

// After a run that ended without saving a changed card (a crash, a power cut), the first showing
// asks whether to go on with that card. True when it was taken up.
bool TformInet::RecuperaCartao()
{
    if (!recuperar)
        return false;
    recuperar = false;
    if (!PerguntaRecuperar(this))
        return false;
    AbreCartao(ArquivoTrabalhoNet());
    ComecaHistorico(true);
    return true;
}

void TformInet::closeEvent(QCloseEvent* event)
{
    bool sai = false;
    guarded(this, [this, &sai] { sai = PodeDeixarCartao(this, *historico, [this] { return Grava(); }); });
    if (!sai) {
        event->ignore();
        return;
    }
    // Saved or given up: nothing is left to recover. A mark that cannot be written only makes the
    // next start ask once more.
    try {
        IniFile trabalho(ArquivoTrabalhoNet());
        MarcaNaoGravado(trabalho, false);
    } catch (...) {
    }
    ModalWindow::closeEvent(event);
}
