#pragma once
#include <QImage>
#include <QWidget>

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
    const QImage& TiraAnimacao() const { return tiraAnimacao; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DesenhaQuadro(const AnimacaoMenu& animacao, const QImage& tira, int numero);
    void MostraEditor(QDialog* editor);

    int quadro = 0;
    QImage tiraAnimacao;
    QDialog* editorImpresso = nullptr;
    QDialog* editorInet = nullptr;
    bool centrada = false;
};

extern TformMainNatal* formMainNatal;

