#include "printed/cprint.h"

#include "common/atalhos.h"
#include "common/desfazer.h"
#include "compartilhar/dialogocompartilha.h"
#include "common/editores.h"
#include "common/perguntas.h"
#include "common/galeria.h"
#include "common/ortografia.h"
#include "common/uteis.h"
#include "platform/base/cp1252.h"
#include "platform/ui/dialogs.h"
#include "platform/storage/files.h"
#include "platform/drawing/fonts.h"
#include "platform/ui/controls.h"
#include "platform/ui/guard.h"
#include "platform/ui/imagebox.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "platform/ui/acessibilidade.h"
#include "platform/ui/botaomenu.h"
#include "platform/ui/messagebox.h"
#include "platform/pictures/picture.h"
#include "platform/drawing/printer.h"
#include "platform/ui/timer.h"
#include "printed/desenho.h"
#include "printed/dialogoenvelopes.h"
#include "printed/escolhafoto.h"
#include "printed/escolhas.h"
#include "printed/impressao.h"
#include "printed/modelosimpressos.h"
#include "printed/paginas.h"
#include "printed/preparofiguras.h"
#include "printed/visualizaimpressao.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <array>

TformImpresso* formImpresso = nullptr;

namespace {

// The lines of the text box as the card stores them: a final empty line after a last line break
// is no line, so an empty box has none. Lines are split at paragraph and line separators alike.
std::vector<std::string> LinhasDoTexto(const QPlainTextEdit& memo)
{
    QStringList pedacos;
    for (QTextBlock bloco = memo.document()->begin(); bloco.isValid(); bloco = bloco.next())
        pedacos += bloco.text().split(QChar::LineSeparator);
    if (!pedacos.isEmpty() && pedacos.last().isEmpty())
        pedacos.removeLast();
    std::vector<std::string> linhas;
    linhas.reserve(static_cast<std::size_t>(pedacos.size()));
    for (const QString& pedaco : pedacos)
        linhas.push_back(toCp1252(pedaco));
    return linhas;
}

// A text as the box will show it once stored and read back: each character outside Windows-1252
// in its stored form (a base letter or "?"); line and paragraph breaks stay as they are.
QString ComoSeraGuardado(const QString& texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    for (const char32_t c : texto.toUcs4()) {
        const QString um = QString::fromUcs4(&c, 1);
        const bool quebra = c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == U'\n';
        resultado += quebra ? um : fromCp1252(toCp1252(um));
    }
    return resultado;
}

// An error box is about to take the mouse from a scroll bar whose arrow or page area may be held
// down: the bar lets go as if the button had come up. Otherwise it would go on stepping (and
// failing, with a box each time) under the box for as long as the box is up.
void SoltaBarra(QScrollBar* barra)
{
    QMouseEvent solta(QEvent::MouseButtonRelease, QPointF(-1, -1), barra->mapToGlobal(QPointF(-1, -1)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(barra, &solta);
}

} // namespace

TformImpresso::TformImpresso(QWidget* parent)
    : ModalWindow(parent)
{
    setWindowTitle(QStringLiteral("Lumiral Impressos"));
    setFixedSize(542, 380);
    // The layout was drawn for MS Sans Serif at 11 pixels; where it is missing, its Arial-metric
    // stand-in takes the same room at 10 pixels (at 11 "Posicionamento Horizontal" runs past the
    // window's edge).
    QFont fonte = windowFont();
    if (QFontInfo(fonte).family() != QStringLiteral("MS Sans Serif"))
        fonte.setPixelSize(10);
    setFont(fonte);

    // A label sized to its text, with its top-left corner at (x, y).
    const auto rotulo = &placeLabel;
    // A label whose text ends at the right end of its scroll bar.
    const auto rotuloDireita = [](QWidget* pai, const char* texto, int x, int y, int direita) {
        auto* label = new QLabel(QString::fromUtf8(texto), pai);
        label->adjustSize();
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setGeometry(x, y, std::max(direita - x, label->width()), label->height());
        return label;
    };
    const auto botao = [this](const char* texto, int x, int y, int w, int h) { return placeButton(this, texto, x, y, w, h); };
    const auto barra = [](QWidget* pai, int x, int y, int w, int h, int minimo, int maximo, int posicao) {
        auto* bar = new QScrollBar(Qt::Horizontal, pai);
        bar->setGeometry(x, y, w, h);
        bar->setRange(minimo, maximo);
        bar->setValue(posicao);
        bar->setFocusPolicy(Qt::StrongFocus);
        return bar;
    };
    const auto lista = [this](int x, int y, int w, int h) { return placeList(this, x, y, w, h); };

    Label1 = rotulo(this, "Escolha a página do cartão a editar:", 280, 8);
    comboEditaArea = lista(280, 24, 258, 21);
    for (int pagina = 0; pagina < NumeroPaginas; ++pagina)
        comboEditaArea->addItem(QString::fromUtf8(NomePagina(pagina)));

    buttonImprime = botao("Imprimir o cartão", 320, 352, 106, 25);
    buttonImprime->setContextMenuPolicy(Qt::CustomContextMenu);
    MostraMenuDoBotao(buttonImprime);
    buttonImprime->setToolTip(QString::fromUtf8("A seta, o botão direito ou Shift+F10: ver os dois lados da folha antes "
                                                "de imprimir, ou imprimir envelopes"));

    rotulo(this, "Tamanho do Texto", 280, 255);
    scrollTamanho = barra(this, 280, 269, 257, 16, 10, 100, 70);
    rotulo(this, "Menor", 280, 287);
    rotuloDireita(this, "Maior", 510, 287, 280 + 257);

    rotulo(this, "Fonte", 280, 219);
    comboFonte = lista(280, 232, 148, 21);
    rotulo(this, "Alinhamento do Texto", 435, 219);
    comboAlinhaTexto = lista(434, 232, 106, 21);
    comboAlinhaTexto->addItems({QStringLiteral("Esquerda"), QStringLiteral("Direita"), QStringLiteral("Centralizado")});

    buttonCorTextoTitulo = botao("Alterar a cor do texto", 280, 159, 257, 25);

    labelBordaImagem = rotulo(this, "Imagem da Capa", 280, 185);
    ComboBordaImagem = lista(280, 198, 259, 21);

    labelTextoTitulo = rotulo(this, "Digite aqui o título do cartão", 280, 48);
    memoTexto = new QPlainTextEdit(this);
    memoTexto->setGeometry(280, 64, 257, 91);
    memoTexto->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoTexto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoTexto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoTexto->setTabChangesFocus(true);
    AtivaOrtografia(memoTexto);
    memoTexto->setPlainText(QStringLiteral("memoTexto"));   // cleared by FormCreate

    buttonSalvemOCartao = botao("Gravar o cartão", 110, 352, 98, 25);

    panelPosicao = new QWidget(this);
    panelPosicao->setGeometry(277, 299, 273, 47);
    rotulo(panelPosicao, "Posicionamento Horizontal", 135, 2);
    scrollHorizontal = barra(panelPosicao, 135, 16, 125, 16, 0, 100, 50);
    rotulo(panelPosicao, "Esquerda", 135, 34);
    rotuloDireita(panelPosicao, "Direita", 228, 34, 135 + 125);
    rotulo(panelPosicao, "Posicionamento Vertical", 3, 2);
    scrollVertical = barra(panelPosicao, 3, 16, 125, 16, 0, 100, 50);
    rotulo(panelPosicao, "Acima", 3, 34);
    rotuloDireita(panelPosicao, "Abaixo", 95, 34, 3 + 125);

    buttonAbrir = botao("Abrir outro cartão", 215, 352, 98, 25);
    buttonSair = botao("Voltar ao menu", 431, 352, 106, 25);
    buttonNovo = botao("Novo cartão", 6, 352, 98, 25);
    buttonModelos = botao("Modelos…", 458, 1, 80, 21);
    buttonCompartilha = BotaoCompartilhar(this, 456, 253, 82, 16, [this] {
        RedesenhaAgora();
        DialogoCompartilha(this, *iniTrabalho).exec();
    });

    imageWorkPlace = new ImageBox(this);
    imageWorkPlace->setGeometry(8, 11, LarguraPreview, AlturaPreview);
    imageWorkPlace->setStretch(false);
    imageWorkPlace->setAccessibleName(QString::fromUtf8("Prévia do cartão"));

    timerUpdate = new Timer(this, 1000, false);
    timerUpdate->onTimer = [this] { timerUpdateTimer(); };
    preparoFiguras = new PreparoFiguras(this);
    escolhaFoto = new EscolhaFotoCapa(this, ComboBordaImagem, [this] { guarded(this, [this] { DesenhaPagina(CaminhoFigura()); }); });

    // Row by row, left to right, as the window is read.
    QWidget* ordem[] = {buttonModelos, comboEditaArea, memoTexto, buttonCorTextoTitulo, ComboBordaImagem,
                        escolhaFoto->comboAjusteFoto, comboFonte, comboAlinhaTexto, scrollTamanho, scrollVertical,
                        scrollHorizontal, buttonNovo, buttonSalvemOCartao, buttonAbrir, buttonImprime, buttonSair};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    NomeiaControles(this);

    const auto liga = [this](auto handler) { return guardedHandler(this, handler); };
    connect(comboEditaArea, &QComboBox::activated, this, liga(&TformImpresso::comboEditaAreaChange));
    connect(comboFonte, &QComboBox::activated, this, liga(&TformImpresso::comboFonteChange));
    connect(comboAlinhaTexto, &QComboBox::activated, this, liga(&TformImpresso::comboAlinhaTextoChange));
    connect(ComboBordaImagem, &QComboBox::activated, this, liga(&TformImpresso::ComboBordaImagemChange));
    for (QScrollBar* bar : {scrollTamanho, scrollHorizontal, scrollVertical}) {
        connect(bar, &QScrollBar::valueChanged, this, [this, bar] {
            guarded(this, [this, bar] {
                try {
                    scrollTamanhoChange();
                } catch (...) {
                    SoltaBarra(bar);
                    throw;
                }
            });
        });
    }
    // Where the last edit of the text was, for LimitaTexto to look at once the text has changed.
    connect(memoTexto->document(), &QTextDocument::contentsChange, this, [this](int posicao, int removidos, int inseridos) {
        if (!limitandoTexto)
            ultimaEdicao = Edicao{posicao, removidos, inseridos};
    });
    connect(memoTexto, &QPlainTextEdit::textChanged, this, [this] {
        LimitaTexto();
        guarded(this, [this] { memoTextoChange(); });
    });
    connect(buttonNovo, &QPushButton::clicked, this, liga(&TformImpresso::buttonNovoClick));
    connect(buttonSalvemOCartao, &QPushButton::clicked, this, liga(&TformImpresso::buttonSalvemOCartaoClick));
    connect(buttonAbrir, &QPushButton::clicked, this, liga(&TformImpresso::buttonAbrirClick));
    connect(buttonModelos, &QPushButton::clicked, this, liga(&TformImpresso::buttonModelosClick));
    connect(buttonSair, &QPushButton::clicked, this, liga(&TformImpresso::buttonSairClick));
    connect(buttonCorTextoTitulo, &QPushButton::clicked, this, liga(&TformImpresso::buttonCorTextoTituloClick));
    connect(buttonImprime, &QPushButton::clicked, this, liga(&TformImpresso::buttonImprimeClick));
    connect(buttonImprime, &QWidget::customContextMenuRequested, this, [this](const QPoint& onde) {
        QMenu menu(this);
        menu.addAction(QString::fromUtf8("Visualizar a impressão…"), this,
                       [this] { guarded(this, [this] { buttonImprimeVisualizaClick(); }); });
        menu.addAction(QString::fromUtf8("Imprimir envelopes…"), this,
                       [this] { guarded(this, [this] { ImprimeEnvelopesDoEditor(this); }); });
        menu.exec(buttonImprime->mapToGlobal(onde));
    });
    // On a screen of another pixel ratio the page is drawn again, its pictures prepared anew.
    connect(imageWorkPlace, &ImageBox::pixelRatioChanged, this, [this] {
        if (isVisible() && iniBordas)
            guarded(this, [this] {
                preparoFiguras->Inicia(imageWorkPlace->size(), imageWorkPlace->pixelRatio(),
                                       imageWorkPlace->image().format(), *iniBordas);
                DesenhaPagina(CaminhoFigura());
            });
    });
    comboEditaArea->installEventFilter(this);
    for (QScrollBar* bar : {scrollTamanho, scrollHorizontal, scrollVertical})
        bar->installEventFilter(this);

    guarded(this, [this] { FormCreate(); });
    LigaEdicao();
}

TformImpresso::~TformImpresso()
{
    // The history goes first: the boxes that lose the focus while the window's children are
    // deleted must not make it read the card from an editor half gone.
    delete historico;
    historico = nullptr;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Creation, showing, closing

void TformImpresso::FormCreate()
{
    pastaDialogos = PastaDialogos();

    {
        const QSignalBlocker bloqueio(memoTexto);
        memoTexto->clear();
    }

    const QStringList fontes = ListaFontes(screenFontNames());
    comboFonte->clear();
    comboFonte->addItems(fontes);
    comboFonte->setCurrentIndex(static_cast<int>(fontes.indexOf(QStringLiteral("Times New Roman"))));

    // Opening a file does not touch it: all three handles exist before the first write can fail.
    iniTrabalho = std::make_unique<IniFile>(ArquivoPrograma("TEMP.TMP"));
    iniBordas = std::make_unique<IniFile>(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    figura = std::make_unique<Picture>();
    // A card that an earlier run changed and did not save stays until the first showing asks.
    recuperar = CartaoNaoGravado(*iniTrabalho);
    if (!recuperar)
        LimpaCartao(*iniTrabalho);
}

void TformImpresso::shown()
{
    if (iniBordas)
        preparoFiguras->Inicia(imageWorkPlace->size(), imageWorkPlace->pixelRatio(), imageWorkPlace->image().format(),
                               *iniBordas);
    if (!RecuperaCartao())
        NovoCartao();
    if (cartaoAoMostrar) {
        const std::filesystem::path arquivo = std::move(*cartaoAoMostrar);
        cartaoAoMostrar.reset();
        if (!PodeDeixarCartao(this, *historico, [this] { return Grava(); }))
            return;
        CopiaCartao(arquivo);
        comboEditaArea->setCurrentIndex(Capa);
        comboEditaAreaChange();
        ComecaHistorico();
    }
}

void TformImpresso::AbreAoMostrar(const std::filesystem::path& arquivo)
{
    cartaoAoMostrar = arquivo;
}

void TformImpresso::hideEvent(QHideEvent* event)
{
    // Minimised, the window comes back as it was; closed, the next showing starts over.
    if (!event->spontaneous())
        preparoFiguras->Para();
    ModalWindow::hideEvent(event);
}

bool TformImpresso::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's horizontal scroll bars take Left and Right the other way round from Up and Down and
    // from their own arrows; here Right, like Down and the right arrow, goes toward "Maior",
    // "Direita" and "Abaixo".
    if (event->type() == QEvent::KeyPress) {
        for (QScrollBar* barra : {scrollTamanho, scrollHorizontal, scrollVertical}) {
            const int tecla = static_cast<QKeyEvent*>(event)->key();
            if (watched == barra && (tecla == Qt::Key_Left || tecla == Qt::Key_Right)) {
                barra->triggerAction(tecla == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                                            : QAbstractSlider::SliderSingleStepSub);
                return true;
            }
        }
    }
    if (watched == comboEditaArea && event->type() == QEvent::FocusIn)
        guarded(this, [this] { comboEditaAreaEnter(); });
    return QDialog::eventFilter(watched, event);
}

void TformImpresso::buttonSairClick()
{
    close();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Pages and card files

void TformImpresso::comboEditaAreaChange()
{
    const int pagina = comboEditaArea->currentIndex();
    if (pagina < 0 || pagina >= NumeroPaginas)
        return;

    const bool capa = !PaginaComBorda(pagina);
    labelBordaImagem->setText(capa ? QStringLiteral("Imagem da Capa") : QStringLiteral("Borda"));
    labelBordaImagem->adjustSize();
    labelTextoTitulo->setText(capa ? QString::fromUtf8("Digite aqui o título do cartão") : QStringLiteral("Digite aqui o texto"));
    labelTextoTitulo->adjustSize();
    panelPosicao->setVisible(!capa);

    fileList = listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf");
    const QStringList entradas = EntradasFiguras(fileList);
    ComboBordaImagem->clear();
    ComboBordaImagem->addItems(entradas);

    // Every key is read before the first control changes.
    const ConfigPagina config =
        AjustaParaEditor(LePagina(*iniTrabalho, pagina, Leitor::Editor, fileList), static_cast<int>(entradas.size()));

    // The stores and redraws that the bars and the text box would set off while the controls
    // are half loaded are held back: RedesenhaAgora below stores the loaded page in one go.
    {
        const QSignalBlocker b1(scrollTamanho), b2(scrollHorizontal), b3(scrollVertical), b4(memoTexto);
        corTexto = config.corTexto;
        scrollTamanho->setValue(config.tamanhoTexto);
        comboAlinhaTexto->setCurrentIndex(config.alinhamento);
        if (!capa) {
            scrollHorizontal->setValue(config.posicaoHorizontal);
            scrollVertical->setValue(config.posicaoVertical);
        }
        ComboBordaImagem->setCurrentIndex(config.figura);
        escolhaFoto->Carrega(capa, config);
        QStringList fontes;
        for (int i = 0; i < comboFonte->count(); ++i)
            fontes += comboFonte->itemText(i);
        comboFonte->setCurrentIndex(IndiceFonte(fontes, fromCp1252(config.fonte)));
        memoTexto->setPlainText(TextoDasLinhas(config.linhas));
    }

    RedesenhaAgora();
}

void TformImpresso::comboEditaAreaEnter()
{
    if (timerUpdate->isEnabled())
        RedesenhaAgora();
}

void TformImpresso::buttonNovoClick()
{
    if (!PodeDeixarCartao(this, *historico, [this] { return Grava(); }))
        return;
    NovoCartao();
}

void TformImpresso::NovoCartao()
{
    LimpaCartao(*iniTrabalho);
    comboEditaArea->setCurrentIndex(Capa);
    comboEditaAreaChange();
    ComecaHistorico();
}

namespace {

FileDialogSettings DialogoCartao(FileDialogSettings::Mode modo, const QString& pasta)
{
    FileDialogSettings settings;
    settings.mode = modo;
    const bool abrir = modo == FileDialogSettings::Mode::Open;
    settings.title = abrir ? QStringLiteral("Abrir cartão") : QString::fromUtf8("Salvar Cartão");
    // Linux file names are case-sensitive: the filter takes card files in either case.
    settings.filter = QString::fromUtf8("Cartões Impressos (*.PCD *.pcd)");
    settings.defaultSuffix = QStringLiteral("PCD");
    settings.initialFolder = pasta;
    settings.fileMustExist = abrir;
    settings.confirmOverwrite = false;
    return settings;
}

} // namespace

void TformImpresso::buttonSalvemOCartaoClick()
{
    Grava();
}

// Saving asks before it replaces a card file; true when the card was saved.
bool TformImpresso::Grava()
{
    RedesenhaAgora();
    const auto arquivo = runFileDialog(this, DialogoCartao(FileDialogSettings::Mode::Save, pastaDialogos));
    if (!arquivo || !PodeSubstituir(this, *arquivo, QString::fromUtf8("Salvar Cartão")))
        return false;
    iniCartao = std::make_unique<IniFile>(std::filesystem::path(arquivo->toStdString()));
    struct Fecha {
        std::unique_ptr<IniFile>& ini;
        ~Fecha() { ini.reset(); }
    } fecha{iniCartao};
    CopiaPaginas(*iniTrabalho, *iniCartao);
    historico->Gravado();
    return true;
}

void TformImpresso::buttonAbrirClick()
{
    RedesenhaAgora();
    if (!PodeDeixarCartao(this, *historico, [this] { return Grava(); }))
        return;
    const auto arquivo = runFileDialog(this, DialogoCartao(FileDialogSettings::Mode::Open, pastaDialogos));
    if (arquivo)
        CopiaCartao(std::filesystem::path(arquivo->toStdString()));
    comboEditaArea->setCurrentIndex(Capa);
    comboEditaAreaChange();
    if (arquivo)
        ComecaHistorico();
}

void TformImpresso::buttonModelosClick()
{
    RedesenhaAgora();
    QStringList fontes;
    for (int i = 0; i < comboFonte->count(); ++i)
        fontes += comboFonte->itemText(i);
    const auto modelo = EscolheModelo(
        this, TipoModelo::Impresso, [fontes](const Modelo& m, qreal razao) { return MiniaturaImpressa(m.arquivo, fontes, razao); },
        TamanhoMiniaturaImpressa());
    if (!modelo || !PodeDeixarCartao(this, *historico, [this] { return Grava(); }))
        return;
    // Only read: the working file takes the model's pages, and saving asks for a file of its own.
    CopiaCartao(modelo->arquivo);
    comboEditaArea->setCurrentIndex(Capa);
    comboEditaAreaChange();
    historico->Registra(QStringLiteral("Modelo"));
}

// The card file's three page sections replace the working file's; a card that cannot be read
// throws before the working file changes.
void TformImpresso::CopiaCartao(const std::filesystem::path& arquivo)
{
    iniCartao = std::make_unique<IniFile>(arquivo);
    struct Fecha {
        std::unique_ptr<IniFile>& ini;
        ~Fecha() { ini.reset(); }
    } fecha{iniCartao};
    CopiaPaginas(*iniCartao, *iniTrabalho);
    escolhaFoto->Esquece();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Storing and redrawing

ConfigPagina TformImpresso::PaginaDosControles() const
{
    ConfigPagina config;
    config.fonte = comboFonte->currentIndex() < 0 ? std::string() : toCp1252(comboFonte->currentText());
    config.tamanhoTexto = scrollTamanho->value();
    config.alinhamento = comboAlinhaTexto->currentIndex();
    config.posicaoHorizontal = scrollHorizontal->value();
    config.posicaoVertical = scrollVertical->value();
    config.figura = ComboBordaImagem->currentIndex();
    escolhaFoto->Completa(config);
    config.arquivoFigura = ArquivoDaFigura(config.figura, fileList);
    config.corTexto = corTexto;
    config.linhas = LinhasDoTexto(*memoTexto);
    return config;
}

std::filesystem::path TformImpresso::CaminhoFigura() const
{
    const int pagina = comboEditaArea->currentIndex();
    const QString entrada = ComboBordaImagem->currentIndex() < 0 ? QString() : ComboBordaImagem->currentText();
    return CaminhoDaEntrada(pagina, entrada);
}

void TformImpresso::DesenhaPagina(const std::filesystem::path& caminhoFigura)
{
    const int pagina = comboEditaArea->currentIndex();
    const ConfigPagina config = PaginaDosControles();
    // A store that fails stops here: the preview keeps what it showed.
    GravaPagina(*iniTrabalho, pagina, config);

    QImage& imagem = imageWorkPlace->image();
    struct Mostra {
        ImageBox* box;
        ~Mostra() { box->update(); }
    } mostra{imageWorkPlace};
    escolhaFoto->Mostrada();
    imageWorkPlace->setAccessibleDescription(
        QString::fromUtf8("Prévia da página %1, com a imagem %2").arg(comboEditaArea->currentText(), ComboBordaImagem->currentText()));
    // A photo that cannot be read leaves the cover without a picture; its error comes after.
    const QImage* foto = nullptr;
    std::exception_ptr erroFoto;
    if (!config.foto.empty()) {
        try {
            foto = escolhaFoto->FotoDaPrevia(config, RetanguloCapa(imageWorkPlace->width(), imageWorkPlace->height()));
        } catch (...) {
            erroFoto = std::current_exception();
        }
    }
    {
        ImageCanvas canvas(imagem);
        DesenhaPreview(canvas, imageWorkPlace->width(), imageWorkPlace->height(), pagina, config, caminhoFigura, *iniBordas, *figura, foto);
    }
    if (erroFoto)
        std::rethrow_exception(erroFoto);
}

void TformImpresso::RedesenhaAgora()
{
    redesenhoPendente = false;
    timerUpdateTimer();
}

void TformImpresso::timerUpdateTimer()
{
    try {
        DesenhaPagina(CaminhoFigura());
    } catch (...) {
        // A redraw that fails (a broken picture, a working file that cannot be written) would fail
        // again at every tick and show its error once a second: the timer stops and the pending
        // redraw is dropped. The next change of the text arms it again.
        timerUpdate->setEnabled(false);
        redesenhoPendente = false;
        throw;
    }
    if (!redesenhoPendente)
        timerUpdate->setEnabled(false);
    redesenhoPendente = false;
}

void TformImpresso::memoTextoChange()
{
    redesenhoPendente = true;
    timerUpdate->setEnabled(true);
}

void TformImpresso::comboFonteChange()
{
    DesenhaPagina(CaminhoFigura());
}

void TformImpresso::comboAlinhaTextoChange()
{
    DesenhaPagina(CaminhoFigura());
}

void TformImpresso::ComboBordaImagemChange()
{
    if (!escolhaFoto->Escolha(this))
        return;
    DesenhaPagina(CaminhoFigura());
}

void TformImpresso::scrollTamanhoChange()
{
    DesenhaPagina(CaminhoFigura());
}

void TformImpresso::buttonCorTextoTituloClick()
{
    if (const auto cor = runColorDialog(this, corTexto)) {
        corTexto = *cor;
        RedesenhaAgora();
    }
}

// What the user types or pastes is shown as it will be stored: each character outside
// Windows-1252 becomes its stored form at once. The text may then hold at most MaximoCaracteres
// characters: what an edit adds beyond that is taken back from the end of what it added, so a
// key that would pass the limit does nothing. A longer text that came from a card file stays whole;
// edits that do not lengthen it go through.
void TformImpresso::LimitaTexto()
{
    if (limitandoTexto || !ultimaEdicao)
        return;
    const Edicao edicao = *ultimaEdicao;
    ultimaEdicao.reset();
    QTextDocument* documento = memoTexto->document();
    const int total = documento->characterCount() - 1;
    const int antes = total - edicao.inseridos + edicao.removidos;
    const int inicio = std::clamp(edicao.posicao, 0, total);
    int fim = std::clamp(edicao.posicao + edicao.inseridos, inicio, total);
    if (inicio == fim)
        return;

    limitandoTexto = true;
    struct Libera {
        bool& flag;
        ~Libera() { flag = false; }
    } libera{limitandoTexto};
    const bool cursorNoFim = memoTexto->textCursor().position() == fim && !memoTexto->textCursor().hasSelection();
    QTextCursor cursor(documento);
    cursor.joinPreviousEditBlock();
    cursor.setPosition(inicio);
    cursor.setPosition(fim, QTextCursor::KeepAnchor);
    const QString inserido = cursor.selectedText();
    const QString guardado = ComoSeraGuardado(inserido);
    if (guardado != inserido) {
        cursor.insertText(guardado);
        fim = inicio + static_cast<int>(guardado.size());
    }
    const int depois = documento->characterCount() - 1;
    const int permitido = std::max(antes, static_cast<int>(MaximoCaracteres));
    if (depois > permitido) {
        cursor.setPosition(std::max(inicio, fim - (depois - permitido)));
        cursor.setPosition(fim, QTextCursor::KeepAnchor);
        fim = cursor.selectionStart();
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    if (cursorNoFim) {
        QTextCursor usuario = memoTexto->textCursor();
        usuario.setPosition(fim);
        memoTexto->setTextCursor(usuario);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Printing

namespace {

// The hourglass over the whole program while it lives.
class Ampulheta {
public:
    Ampulheta() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QGuiApplication::restoreOverrideCursor(); }
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;
};

} // namespace

// Prints the card from the working file on one sheet that goes through the printer twice: the
// cover, then (after the user has put the sheet back) the back cover and the text page, each side
// one job titled "Cartão de Natal". Into a file (PDF), and to a printer set to print both sides,
// both sides go as the two pages of one document: two jobs would write the same file twice, and
// the printer turns the sheet itself.
//
// A side is read and its pictures loaded before its job begins, so that a picture that cannot be
// loaded stops the printing with no job open; anything that still fails with a job open aborts
// that job. Either way the cursor comes back, the error is shown once (by the event guard) and the
// preview is redrawn. A job that the printer does not take (it cannot begin, or the queue is gone
// when it ends) is told in a message that names the side not printed; a side 1 not printed
// leaves side 2 unprinted too, without asking for the sheet.
void TformImpresso::buttonImprimeClick()
{
    RedesenhaAgora();
    try {
        QPrinter qprinter(QPrinter::HighResolution);
        if (runPrintDialog(this, qprinter)) {
            Printer impressora(qprinter);
            const AreaImpressao area = CalculaArea(impressora.measures());
            const double aspecto = static_cast<double>(imageWorkPlace->height()) / imageWorkPlace->width();
            // The side that the printer did not take (0 for both, into a file), told once the
            // hourglass is gone.
            std::optional<int> ladoNaoImpresso;
            if (impressora.printsToFile() || impressora.sides() != PrintSides::OneSided) {
                // A printer that prints both sides turns the sheet itself: one job, no box.
                const Ampulheta ampulheta;
                try {
                    ImprimeDoisLadosNumDocumento(impressora, *iniTrabalho, *iniBordas, aspecto);
                } catch (const PrintJobError&) {
                    ladoNaoImpresso = 0;
                }
            } else {
                const auto imprimeLado = [&](int lado) {
                    const Ampulheta ampulheta;
                    impressora.setTitle(QString::fromUtf8(TituloImpressao));
                    const Moldura moldura = CalculaMoldura(area, aspecto);
                    const LadoImpresso impresso = PreparaLado(*iniTrabalho, *iniBordas, lado, FolhaImpressa{area, moldura});
                    try {
                        Canvas& canvas = impressora.beginDoc();
                        DesenhaLado(canvas, area, aspecto, impresso);
                        impressora.endDoc();
                    } catch (const PrintJobError&) {
                        impressora.abort();
                        ladoNaoImpresso = lado;
                    }
                };
                imprimeLado(1);
                if (!ladoNaoImpresso) {
                    const bool paisagem = qprinter.pageLayout().orientation() == QPageLayout::Landscape;
                    messageBox(this, QStringLiteral("Insira novamente a folha para impressão do verso do cartão"),
                               QString::fromUtf8("Imprimindo cartão"), MessageIcon::Information,
                               OrientacaoSegundaPassada(paisagem));
                    imprimeLado(2);
                }
            }
            if (ladoNaoImpresso)
                messageBox(this, MensagemLadoNaoImpresso(*ladoNaoImpresso, impressora.deviceName(), impressora.printsToFile()),
                           QString::fromUtf8("Imprimindo cartão"), MessageIcon::Warning,
                           QString::fromUtf8("Verifique a impressora e imprima o cartão de novo."));
        }
    } catch (...) {
        // The error goes to the guard; a redraw that fails as well would only repeat a problem
        // that the next change of the page shows again.
        try {
            RedesenhaAgora();
        } catch (...) {
        }
        throw;
    }
    RedesenhaAgora();
}

void TformImpresso::buttonImprimeVisualizaClick()
{
    RedesenhaAgora();
    const double aspecto = static_cast<double>(imageWorkPlace->height()) / imageWorkPlace->width();
    if (VisualizaImpressao(this, *iniTrabalho, *iniBordas, aspecto))
        buttonImprimeClick();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Keeping the card: undo and redo, the questions before it could be lost, shortcuts

namespace {

// The card for undo and redo: the three page sections of the working file as they stand, and the
// page shown (not part of the card: an undo shows the page where the change was made).
struct EstadoImpresso {
    std::array<std::vector<IniFile::Pair>, NumeroPaginas> paginas;
    int pagina = Capa;
    bool operator==(const EstadoImpresso& outro) const { return paginas == outro.paginas; }
};

// The controls that make steps of their own, for joining a control's changes that follow quickly.
enum Origem { OrigemTamanho = 1, OrigemHorizontal, OrigemVertical, OrigemFonte, OrigemAlinhamento, OrigemFigura,
              OrigemAjuste, OrigemCor };

} // namespace

void TformImpresso::LigaEdicao()
{
    const auto captura = [this] {
        EstadoImpresso estado;
        estado.pagina = comboEditaArea->currentIndex();
        if (!iniTrabalho)
            return estado;
        // Typed text waits for the redraw timer to be stored: the step takes it now. A store that
        // fails leaves the text to a later step (the redraw reports the error).
        if (redesenhoPendente && estado.pagina >= 0 && estado.pagina < NumeroPaginas) {
            try {
                GravaPagina(*iniTrabalho, estado.pagina, PaginaDosControles());
            } catch (...) {
            }
        }
        const IniFile::Snapshot leitura(*iniTrabalho);
        for (int pagina = 0; pagina < NumeroPaginas; ++pagina)
            estado.paginas[static_cast<std::size_t>(pagina)] = iniTrabalho->readSectionValues(SecaoPagina(pagina));
        return estado;
    };
    const auto restaura = [this](const EstadoImpresso& cartao, const EstadoImpresso& onde) {
        {
            IniFile::Batch escrita(*iniTrabalho);
            for (int pagina = 0; pagina < NumeroPaginas; ++pagina) {
                const std::string secao = SecaoPagina(pagina);
                iniTrabalho->eraseSection(secao);
                for (const auto& [chave, valor] : cartao.paginas[static_cast<std::size_t>(pagina)])
                    iniTrabalho->writeString(secao, chave, valor);
            }
            escrita.commit();
        }
        escolhaFoto->Esquece();
        comboEditaArea->setCurrentIndex(onde.pagina >= 0 && onde.pagina < NumeroPaginas ? onde.pagina : Capa);
        comboEditaAreaChange();
        memoTexto->moveCursor(QTextCursor::End);
    };
    auto* h = new ::Historico<EstadoImpresso>(this, captura, [this, restaura](const EstadoImpresso& c, const EstadoImpresso& o) {
        guarded(this, [&] { restaura(c, o); });
    });
    historico = h;
    historico->LigaTexto(memoTexto);
    // The mark follows the card. A working file that cannot be written has its error told by the
    // redraw already; the mark then only fails with it.
    connect(historico, &HistoricoCartao::alteradoMudou, this, [this](bool alterado) {
        try {
            if (iniTrabalho)
                MarcaNaoGravado(*iniTrabalho, alterado);
        } catch (...) {
        }
    });

    // Each change is recorded once its handler (connected before) has stored it.
    const auto registra = [this](const char* descricao, int origem) {
        return [this, descricao, origem] {
            guarded(this, [this, descricao, origem] { historico->Registra(QString::fromUtf8(descricao), origem); });
        };
    };
    connect(comboFonte, &QComboBox::activated, this, registra("Fonte", OrigemFonte));
    connect(comboAlinhaTexto, &QComboBox::activated, this, registra("Alinhamento", OrigemAlinhamento));
    connect(ComboBordaImagem, &QComboBox::activated, this, registra("Figura", OrigemFigura));
    connect(escolhaFoto->comboAjusteFoto, &QComboBox::activated, this, registra("Ajuste da foto", OrigemAjuste));
    connect(buttonCorTextoTitulo, &QPushButton::clicked, this, registra("Cor do texto", OrigemCor));
    connect(scrollTamanho, &QScrollBar::valueChanged, this, registra("Tamanho do texto", OrigemTamanho));
    connect(scrollHorizontal, &QScrollBar::valueChanged, this, registra("Posicionamento horizontal", OrigemHorizontal));
    connect(scrollVertical, &QScrollBar::valueChanged, this, registra("Posicionamento vertical", OrigemVertical));

    AtalhosEditor atalhos;
    atalhos.novo = buttonNovo;
    atalhos.abrir = buttonAbrir;
    atalhos.gravar = buttonSalvemOCartao;
    atalhos.imprimir = buttonImprime;
    atalhos.historico = historico;
    LigaAtalhos(this, atalhos);
}

void TformImpresso::ComecaHistorico(bool alterado)
{
    historico->Inicia(alterado);
    try {
        if (iniTrabalho)
            MarcaNaoGravado(*iniTrabalho, alterado);
    } catch (...) {
    }
}

// After a run that ended without saving a changed card (a crash, a power cut), the first showing
// asks whether to go on with that card. True when it was taken up.
bool TformImpresso::RecuperaCartao()
{
    if (!recuperar || !iniTrabalho)
        return false;
    recuperar = false;
    if (!PerguntaRecuperar(this))
        return false;
    comboEditaArea->setCurrentIndex(Capa);
    comboEditaAreaChange();
    ComecaHistorico(true);
    return true;
}

void TformImpresso::closeEvent(QCloseEvent* event)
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
        if (iniTrabalho)
            MarcaNaoGravado(*iniTrabalho, false);
    } catch (...) {
    }
    ModalWindow::closeEvent(event);
}
