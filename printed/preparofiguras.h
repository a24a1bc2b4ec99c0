#pragma once
#include "platform/drawing/canvas.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <filesystem>
#include <vector>

class IniFile;
class Picture;
class QTimer;

// Prepares in idle time every clip-art and border as the editor's preview draws it (smoothed, in
// its rectangle), one picture per turn of the event loop, so that choosing another picture copies
// a ready image instead of playing the picture: for the busiest pictures the playing alone takes
// longer than the rest of the redraw. The pictures stay decoded, and their images ready, while
// they are held here. A picture that does not load is passed over without a word: choosing it in
// the editor reports its error as before.
class PreparoFiguras : public QObject {
public:
    explicit PreparoFiguras(QObject* parent = nullptr);
    ~PreparoFiguras() override;

    // Starts over with the pictures that the program's folders hold now, for a preview of
    // 'tamanho' logical pixels drawn at the pixel ratio 'razao' into a 'formato' image, and the
    // border catalogue 'bordas' (read here, not kept).
    void Inicia(QSize tamanho, qreal razao, QImage::Format formato, const IniFile& bordas);
    // Stops, and lets the pictures go.
    void Para();
    bool Concluido() const;

private:
    void PreparaProxima();

    struct Pendente {
        std::filesystem::path arquivo;
        Rect retangulo;
    };
    std::vector<Pendente> pendentes;
    std::size_t proxima = 0;
    QImage::Format formato = QImage::Format_RGB32;
    qreal razao = 1;
    std::vector<Picture> figuras;
    QTimer* timer;
};
