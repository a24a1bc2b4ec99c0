#pragma once

class QCoreApplication;
class QTranslator;

// Qt's own texts (the colour and file dialogs, the buttons of standard boxes) in Brazilian
// Portuguese, from the translations installed with Qt (Debian: qt6-translations-l10n). Returns the
// translator installed, owned by 'app', or null when the translations are not there; the program
// then goes on with Qt's English texts.
QTranslator* installQtTranslations(QCoreApplication& app);
