#pragma once
#include "internet/cartaonet.h"

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>

class IniFile;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The button "Compartilhar…" of an editor, at (x, y, w, h), with its shortcut Ctrl+Shift+S;
// 'acao' runs through the error guard.
QPushButton* BotaoCompartilhar(QWidget* editor, int x, int y, int w, int h, std::function<void()> acao);

// The dialog of "Compartilhar…": what to make ("Imagem" or "Vídeo com a música" for the internet
// card, "Capa" or "Cartão aberto" for the printed card), in which folder (the user's Pictures, or
// Videos for a video) and under which name (from the card's text). "Compartilhar" makes the file
// (asking before it replaces one); a video shows its progress with "Cancelar". At the end a box
// says where the file is, with "Abrir a pasta" and "Fechar". A failure or a cancellation is told
// in a message that names the file, and leaves no file behind.
class DialogoCompartilha : public QDialog {
    Q_OBJECT
public:
    // For an internet card (its picture and melody by position in the editor's lists).
    DialogoCompartilha(QWidget* pai, const CartaoNet& cartao);
    // For a printed card, read from its working file.
    DialogoCompartilha(QWidget* pai, const IniFile& cartaoImpresso);

    // The file the dialog would make now.
    std::filesystem::path Arquivo() const;

    QRadioButton* opcaoImagem;   // "Imagem" / "Capa"
    QRadioButton* opcaoOutra;    // "Vídeo com a música" / "Cartão aberto"
    QLineEdit* editPasta;
    QLineEdit* editNome;
    QPushButton* buttonProcurar;
    QPushButton* buttonCompartilha;
    QPushButton* buttonCancela;

private:
    DialogoCompartilha(QWidget* pai, bool internet, const std::vector<std::string>& texto);
    void OpcaoMudou();
    void Procura();
    void Compartilha();
    void Faz(const std::filesystem::path& arquivo);
    bool Video() const;
    QString Extensao() const;

    bool internet;
    CartaoNet cartaoNet;
    const IniFile* impresso = nullptr;
    QString pastaImagens;
    QString pastaVideos;
};

// The folders offered by default: the user's Pictures and Videos folders (XDG), or home.
QString PastaImagensUsuario();
QString PastaVideosUsuario();
