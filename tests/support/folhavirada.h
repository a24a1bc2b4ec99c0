#pragma once
#include <QImage>
#include <QRect>

// A sheet checked as a person checks it: side 2 turned as the sheet is turned, laid behind side 1.

// Side 2's page turned as a printer that prints both sides turns the sheet: about the paper's long
// edge or its short one. On a portrait page the long edge runs down (side 2 is mirrored left to
// right), on a landscape page across (mirrored top to bottom). The two passes put the sheet back
// as a book's page is turned, left to right whatever the orientation.
enum class Virada { BordaLonga, BordaCurta, ComoLivro };

inline QImage viraFolha(const QImage& lado2, Virada virada)
{
    const bool retrato = lado2.height() > lado2.width();
    const bool daEsquerdaParaDireita =
        virada == Virada::ComoLivro || (virada == Virada::BordaLonga) == retrato;
    return lado2.mirrored(daEsquerdaParaDireita, !daEsquerdaParaDireita);
}

// The smallest rectangle that holds every pixel of exactly this colour (empty when there is none).
inline QRect regiaoDaCor(const QImage& img, QRgb cor)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (cor & 0xFFFFFF))
                r |= QRect(x, y, 1, 1);
    return r;
}

// How many pixels of colour 'frente' on side 1 have a pixel of colour 'verso' behind them.
inline int pixelsAtras(const QImage& lado1, QRgb frente, const QImage& virado, QRgb verso)
{
    int n = 0;
    for (int y = 0; y < lado1.height() && y < virado.height(); ++y)
        for (int x = 0; x < lado1.width() && x < virado.width(); ++x)
            if ((lado1.pixel(x, y) & 0xFFFFFF) == (frente & 0xFFFFFF) && (virado.pixel(x, y) & 0xFFFFFF) == (verso & 0xFFFFFF))
                ++n;
    return n;
}
