#pragma once
#include <QImage>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

class QDialog;
class QPushButton;
class ImageBox;
class Timer;

// The intro animation: a strip of frames side by side, copied one by one onto the menu picture.
struct AnimacaoMenu {
    int totalQuadros;
    int destinoX;
    int destinoY;
};
inline constexpr AnimacaoMenu animacaoMenu{10, 19, 134};

// The main menu: the start picture with its intro animation and the three buttons.
class TformMainNatal : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate (errors are shown and the window is made all the same).
    explicit TformMainNatal(QWidget* parent = nullptr);
    ~TformMainNatal() override;

    // The two editors, shown modally by the menu buttons. A button whose editor is not there yet
    // is disabled.
    void DefineEditores(QDialog* impresso, QDialog* inet);
    // The editors come later: 'cria' makes them (and calls DefineEditores). The buttons are
    // enabled at once; the editors are made just after the menu's first frame, or sooner when a
    // button or a card asks for one, so that the menu appears without waiting for them.
    void DefineEditoresAdiados(std::function<void()> cria);
    // Makes the editors now if they are still to come.
    void GaranteEditores();

    // Opens a card file in the editor of its kind (by its extension), shown modally as its menu
    // button shows it, with the card open in place of a new card. While an editor is open, the card
    // waits until the user is back in the menu, and a box that does not wait says so; cards named
    // meanwhile open one after the other. A file of neither kind is refused with an error.
    void AbreCartao(const std::filesystem::path& arquivo);
    // Brings the program to the user: the window in front (an open editor, or a box over it), or
    // the menu.
    void TrazParaFrente();
    // Cards waiting for the open editor to close.
    const std::deque<std::filesystem::path>& CartoesEmEspera() const { return cartoesEmEspera; }

    // Handlers, public so that tests drive them as the events would.
    void FormCreate();
    void buttonPrintClick();
    void buttonInetClick();
    void buttonSairClick();
    void timerMainAnimTimer();

    ImageBox* imageMain;
    QPushButton* buttonInet;
    QPushButton* buttonPrint;
    QPushButton* buttonSair;
    Timer* timerMainAnim;

    int Quadro() const { return quadro; }
    // The animation's strip, read at its first use when its reading was left for later.
    const QImage& TiraAnimacao();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void DesenhaQuadro(const AnimacaoMenu& animacao, const QImage& tira, int numero);
    void MostraEditor(QDialog* editor, const std::filesystem::path* cartao = nullptr);
    void AbreProximoEmEspera();

    int quadro = 0;
    int quadroNaTela = 0;   // the frame the picture shows (0: none drawn yet)
    QImage tiraAnimacao;
    struct TiraPendente {
        std::filesystem::path arquivo;
        bool dupla;   // drawn at twice the size
    };
    std::optional<TiraPendente> tiraPendente;   // checked, not read yet
    QDialog* editorImpresso = nullptr;
    QDialog* editorInet = nullptr;
    bool centrada = false;
    QDialog* editorAberto = nullptr;
    std::deque<std::filesystem::path> cartoesEmEspera;
    std::function<void()> criaEditores;
    bool criacaoAgendada = false;
};

extern TformMainNatal* formMainNatal;

