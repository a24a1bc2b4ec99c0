#pragma once
#include <QString>

class HistoricoCartao;
class QAbstractButton;
class QWidget;

// The editors' keyboard shortcuts, anywhere in the window: each presses its button as a click
// does. A button the editor lacks is left out (null).
struct AtalhosEditor {
    QAbstractButton* novo = nullptr;       // Ctrl+N
    QAbstractButton* abrir = nullptr;      // Ctrl+O
    QAbstractButton* gravar = nullptr;     // Ctrl+S
    QAbstractButton* imprimir = nullptr;   // Ctrl+P
    QAbstractButton* enviar = nullptr;     // Ctrl+Enter, Ctrl+E
    HistoricoCartao* historico = nullptr;  // Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y
};

// Adds the shortcuts to the window, and F1 for the help page that lists them.
void LigaAtalhos(QWidget* janela, const AtalhosEditor& atalhos);

// The help page's text (HTML): the shortcuts of the editor that has these buttons.
QString TextoAjudaAtalhos(const AtalhosEditor& atalhos);

// The help page over the window, until "Fechar" or Escape.
void MostraAjudaAtalhos(QWidget* janela, const AtalhosEditor& atalhos);
