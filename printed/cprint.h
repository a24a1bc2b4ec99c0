#pragma once
#include "common/editores.h"
#include "platform/ui/modalwindow.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;
class ImageBox;
class IniFile;
class Picture;
class PreparoFiguras;
class EscolhaFotoCapa;
class HistoricoCartao;
class QCloseEvent;
class Timer;
struct ConfigPagina;

// The printed-card editor: the page list and the page's controls on the right, the live preview
// on the left, the card buttons at the bottom. Created once at start-up and shown modally from the
// main menu any number of times; each showing starts a new card in the working file TEMP.TMP.
//
// Every change of a control stores the page being edited into the working file and redraws the
// preview (DesenhaPagina); typing only marks a redraw as pending, and the redraw timer performs it
// once a second while typing goes on, then once more before it stops.
class TformImpresso : public ModalWindow, public EditorCartao {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate (its errors are shown; the window is made all the same).
    explicit TformImpresso(QWidget* parent = nullptr);
    ~TformImpresso() override;

    // Handlers, public so that tests can drive them as the events would. Each event reaches its
    // handler through the error guard.
    void FormCreate();
    void comboEditaAreaChange();
    void comboEditaAreaEnter();
    void buttonNovoClick();
    void buttonSalvemOCartaoClick();
    void buttonAbrirClick();
    // "Modelos…": the gallery of ready-made cards; the model chosen is opened as "Abrir outro
    // cartão" opens a card file.
    void buttonModelosClick();
    void buttonSairClick();
    void scrollTamanhoChange();
    void comboFonteChange();
    void comboAlinhaTextoChange();
    void ComboBordaImagemChange();
    void buttonCorTextoTituloClick();
    void buttonImprimeClick();
    // The print button's other choice (its context menu): both sides on screen before printing.
    void buttonImprimeVisualizaClick();
    void memoTextoChange();
    void timerUpdateTimer();

    void AbreAoMostrar(const std::filesystem::path& arquivo) override;

    // The text box accepts at most this many characters from the user (a line break counts as one).
    static constexpr int MaximoCaracteres = 1024;

    QLabel* Label1;
    QComboBox* comboEditaArea;
    QPushButton* buttonImprime;
    QScrollBar* scrollTamanho;
    QComboBox* comboFonte;
    QComboBox* comboAlinhaTexto;
    QPushButton* buttonCorTextoTitulo;
    QComboBox* ComboBordaImagem;
    QLabel* labelBordaImagem;
    QPlainTextEdit* memoTexto;
    QLabel* labelTextoTitulo;
    QPushButton* buttonSalvemOCartao;
    QWidget* panelPosicao;
    QScrollBar* scrollHorizontal;
    QScrollBar* scrollVertical;
    QPushButton* buttonAbrir;
    QPushButton* buttonSair;
    QPushButton* buttonNovo;
    QPushButton* buttonModelos;
    QPushButton* buttonCompartilha;
    ImageBox* imageWorkPlace;
    Timer* timerUpdate;
    // Gets every picture of the lists ready in idle time while the window is shown.
    PreparoFiguras* preparoFiguras;
    EscolhaFotoCapa* escolhaFoto;

    // The hidden file list: the picture files of the current page's folder, sorted.
    const std::vector<std::string>& FileList() const { return fileList; }
    // The colour held by the colour dialog: the current page's text colour.
    int CorTexto() const { return corTexto; }
    bool RedesenhoPendente() const { return redesenhoPendente; }
    // The page as the controls hold it, Windows-1252 texts.
    ConfigPagina PaginaDosControles() const;
    // The card's undo and redo, and whether it changed since it was started, opened or saved.
    HistoricoCartao& Historico() const { return *historico; }

protected:
    // Each showing starts a new card.
    void shown() override;
    void hideEvent(QHideEvent* event) override;
    // Leaving the editor asks first when the card has changes that were not saved.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DesenhaPagina(const std::filesystem::path& caminhoFigura);
    void RedesenhaAgora();
    std::filesystem::path CaminhoFigura() const;
    void LimitaTexto();
    void CopiaCartao(const std::filesystem::path& arquivo);
    // Keeping the card: undo, the questions before it could be lost, the shortcuts.
    void LigaEdicao();
    void NovoCartao();
    bool Grava();
    bool RecuperaCartao();
    void ComecaHistorico(bool alterado = false);

    HistoricoCartao* historico = nullptr;
    // The working file holds a card of an earlier run that was changed and not saved.
    bool recuperar = false;

    bool redesenhoPendente = false;
    std::unique_ptr<IniFile> iniTrabalho;
    std::unique_ptr<IniFile> iniCartao;
    std::unique_ptr<IniFile> iniBordas;
    std::unique_ptr<Picture> figura;

    std::vector<std::string> fileList;
    int corTexto = 0;
    QString pastaDialogos;
    std::optional<std::filesystem::path> cartaoAoMostrar;
    bool limitandoTexto = false;
    struct Edicao {
        int posicao, removidos, inseridos;
    };
    std::optional<Edicao> ultimaEdicao;
};

extern TformImpresso* formImpresso;
