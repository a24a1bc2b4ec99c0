#pragma once
#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <functional>

class IniFile;

// A window that shows both sides of the sheet as the printer will get them (side 1, then side 2),
// drawn by the printing code on the default printer's paper, before any paper is used. Modal over
// 'parent'. True when the user asked to print the card from it.
bool VisualizaImpressao(QWidget* parent, const IniFile& trabalho, const IniFile& bordas, double aspecto);

// The two sides of the sheet side by side on grey, side 1 on the left, each shown with the
// screen's own pixels: at every size of the view both sheets are drawn again (by 'desenha', at a
// resolution in dots per inch) at the largest whole resolution at which they fit, and shown
// unscaled, so that every mark and picture looks as the printed sheet has it.
class VistaFolhas : public QWidget {
public:
    using Desenho = std::function<std::array<QImage, 2>(int dpi)>;
    // 'papel': the sheet's width and height in inches.
    VistaFolhas(QSizeF papel, Desenho desenha, QWidget* parent = nullptr);

    // The resolution the sheets are drawn at now (0 before the view has a size) and the sheets.
    int Dpi() const { return dpi; }
    const std::array<QImage, 2>& Folhas() const { return folhas; }
    // Where side 'lado' (1 or 2) is shown, in the view's logical pixels.
    QRect LugarDaFolha(int lado) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF papel;
    Desenho desenha;
    int dpi = 0;
    std::array<QImage, 2> folhas;
};
