#pragma once
#include "common/modelos.h"

#include <QDialog>
#include <QImage>
#include <QSize>
#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QPushButton;
class QTimer;

// A model's thumbnail, drawn from its file by the editor's own drawing, for a screen of the pixel
// ratio 'razao' (2 at 200 %: twice the pixels each way, its devicePixelRatio saying so). Throws
// when the model cannot be drawn (a damaged file, a picture that is not there): the gallery then
// shows a plain placeholder in its place.
using DesenhaMiniatura = std::function<QImage(const Modelo&, qreal razao)>;

// The gallery of ready-made cards of one kind: a grid of thumbnails, each with the model's name
// under it. The window opens at once with blank thumbnails and draws them one by one while the
// event loop is idle, so that opening does not wait for the drawing. The thumbnails hold the device
// pixels of the screen the window opens on (sharp at 150 % and 200 %). The arrows move, Enter or a
// double click chooses, Escape closes. The gallery only reads the model files.
class JanelaModelos : public QDialog {
public:
    JanelaModelos(QWidget* parent, TipoModelo tipo, std::vector<Modelo> modelos, DesenhaMiniatura desenha,
                  QSize tamanhoMiniatura);

    // The model chosen with "Usar este modelo", Enter or a double click; none when closed.
    const std::optional<Modelo>& Escolhido() const { return escolhido; }
    const std::vector<Modelo>& Modelos() const { return modelos; }

    // What the thumbnail of model i shows now: its state, and its pixels at the window's pixel
    // ratio (devicePixelSize of the thumbnail's size).
    enum class Estado { Pendente, Desenhada, Substituta };
    Estado EstadoMiniatura(int i) const { return estados.at(static_cast<std::size_t>(i)); }
    QImage Miniatura(int i) const { return miniaturas.at(static_cast<std::size_t>(i)); }
    // Draws every thumbnail still pending, now.
    void DesenhaPendentes();

    QListWidget* listaModelos;
    QPushButton* buttonUsar;
    QPushButton* buttonFechar;

private:
    void DesenhaProxima();
    void Desenha(int i);
    void Escolhe();

    std::vector<Modelo> modelos;
    DesenhaMiniatura desenha;
    QSize tamanho;
    qreal razao;   // the pixel ratio the thumbnails are drawn for
    std::vector<Estado> estados;
    std::vector<QImage> miniaturas;
    std::size_t proxima = 0;
    QTimer* timerMiniaturas;
    std::optional<Modelo> escolhido;
};

// Shows the gallery of the models of that kind found in the program folder, modally; the model
// chosen, if any.
std::optional<Modelo> EscolheModelo(QWidget* parent, TipoModelo tipo, DesenhaMiniatura desenha, QSize tamanhoMiniatura);

// The placeholder of a model that cannot be drawn: a plain grey card with a thin frame, 'tamanho'
// in logical pixels, drawn at the pixel ratio 'razao'.
QImage MiniaturaSubstituta(QSize tamanho, qreal razao = 1);
