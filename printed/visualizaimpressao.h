#pragma once

class IniFile;
class QWidget;

// A window that shows both sides of the sheet as the printer will get them (side 1, then side 2),
// drawn by the printing code on the default printer's paper, before any paper is used. Modal over
// 'parent'. True when the user asked to print the card from it.
bool VisualizaImpressao(QWidget* parent, const IniFile& trabalho, const IniFile& bordas, double aspecto);
