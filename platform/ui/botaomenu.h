#pragma once

class QPushButton;

// A button whose other choices are in its context menu (Qt::CustomContextMenu): a small arrow at
// its right end shows that the menu is there and opens it on a click, and Shift+F10 opens it from
// the keyboard as the Menu key does. Clicking the rest of the button still does what it says.
void MostraMenuDoBotao(QPushButton* botao);
