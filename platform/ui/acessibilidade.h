#pragma once

class QWidget;

// Names for assistive technology (screen readers), in the window's own words.
//
// Every control of the window that takes focus and has neither an accessible name nor a text of
// its own (as a button has) is named by the label that stands just above it or just to its left,
// as the windows are drawn: that label becomes its buddy, so the name follows the label's text
// when it changes, and the label's mnemonic (Alt+letter) leads to the control. A label that has a
// buddy keeps it. A scroll bar that takes the focus shows it with a focus frame, as the other
// controls do. Done when the window is first shown, once its layout has placed everything.
void NomeiaControles(QWidget* janela);
