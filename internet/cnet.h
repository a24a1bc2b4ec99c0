#pragma once
#include "common/editores.h"
#include "contacts/contatos.h"
#include "internet/cartaonet.h"

#include "platform/ui/modalwindow.h"

#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class HistoricoCartao;
class ImageBox;
class QCloseEvent;
class MidiPlayer;
class SmtpClient;
class Timer;

// The melody player the window plays through, made once when the window is created. The program
// plays to the sound card; tests give a player that renders into memory.
using FabricaTocador = std::function<std::unique_ptr<MidiPlayer>()>;

// The internet-card editor: the picture's preview and its list on the left, the text and its
// colour, the melody list on the right, the sender's and the recipient's fields below, the card
// buttons at the bottom. Created once at start-up and shown modally from the main menu any number
// of times; each showing starts a new card.
//
// The chosen melody plays while it stays chosen: the player starts it again the moment it ends,
// and a 300 ms timer, running for the window's whole life (also while it is hidden), starts it
// again should it have stopped at its end all the same. Every failure of the player is ignored:
// without a sound device the window simply stays silent.
class TformInet : public ModalWindow, public EditorCartao {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate (its errors are shown; the window is made all the
    // same). 'argumentos' is the command line (the program's name first): its second entry, when
    // there is one, names the SMTP server for the whole run. Without 'fabrica' the window plays to
    // the sound card.
    explicit TformInet(QWidget* parent = nullptr, QStringList argumentos = {}, FabricaTocador fabrica = {});
    ~TformInet() override;

    // Handlers, public so that tests can drive them as the events would. Each event reaches its
    // handler through the error guard.
    void FormCreate();
    void buttonNovoClick();
    void buttonCorTextoTituloClick();
    void comboImagemChange();
    void comboMusicaChange();
    void mediaTimerTimer();
    void buttonSairClick();
    void buttonSalvemOCartaoClick();
    void buttonAbrirClick();
    // "Modelos…": the gallery of ready-made cards; the model chosen is opened as "Abrir outro
    // cartão" opens a card file.
    void buttonModelosClick();
    void buttonAdicionaFotoClick();
    void buttonEnviaClick();
    void buttonDestinatariosClick();

    // The contacts ticked with "Destinatários…", in the book's order; empty when the recipient
    // field holds one address typed as always. With two or more the field shows the first one's
    // name and how many follow ("Ana Souza e mais 11") and cannot be edited; with one it shows
    // that contact's address, and editing it drops the list. An empty list gives the field back
    // the text it had before.
    const QList<Contato>& destinatarios() const { return listaDestinatarios; }
    void DefineDestinatarios(const QList<Contato>& contatos);

    void AbreAoMostrar(const std::filesystem::path& arquivo) override;

    // The text box takes at most this many characters from the user, a line break counting as two;
    // each edit field at most MaximoCampo.
    static constexpr int MaximoTexto = 1024;
    static constexpr int MaximoCampo = 512;
    // The preview's size: every picture is stretched to it.
    static constexpr int LarguraPreview = 260;
    static constexpr int AlturaPreview = 223;

    ImageBox* imageWorkPlace;
    QLabel* labelBordaImagem;
    QComboBox* comboImagem;
    QLabel* labelTexto;
    QPlainTextEdit* memoTexto;
    QPushButton* buttonCorTextoTitulo;
    QLabel* Label1;
    QComboBox* comboMusica;
    QLabel* Label4;
    QLineEdit* editNome;
    QLabel* Label2;
    QLineEdit* editRemetente;
    QLabel* Label3;
    QLineEdit* editDestinatario;
    QPushButton* buttonDestinatarios;
    QPushButton* buttonNovo;
    QPushButton* buttonModelos;
    QPushButton* buttonCompartilha;
    QPushButton* buttonSalvemOCartao;
    QPushButton* buttonAbrir;
    QPushButton* buttonAdicionaFoto;
    QPushButton* buttonEnvia;
    QPushButton* buttonSair;
    Timer* mediaTimer;

    // The card as the controls hold it (Windows-1252 texts): the text's lines as the box shows
    // them, a wrapped line giving several; the positions selected in the two lists.
    CartaoNet Cartao() const;
    // The text colour, which the colour dialog also starts from (red + 256 × green + 65536 × blue).
    int CorTexto() const { return corTexto; }
    // The SMTP server named on the command line; empty when the program was started without one
    // (the sending then uses the configured server).
    const std::string& HostSmtp() const { return hostSmtp; }
    // The SMTP client of the sendings (its settings are made again at each sending).
    SmtpClient& NMSMTP() const { return *nmsmtp; }
    // The player, or null when none could be made.
    MidiPlayer* MediaPlayer() const { return mediaPlayer.get(); }
    // The card's undo and redo, and whether it changed since it was started, opened or saved.
    HistoricoCartao& Historico() const { return *historico; }
    // The two lists as built at creation.
    const std::vector<std::string>& ListaImagens() const { return listaImagens; }
    const std::vector<std::string>& ListaMusicas() const { return listaMusicas; }

protected:
    // Each showing starts a new card.
    void shown() override;
    // Leaving the editor asks first when the card has changes that were not saved.
    void closeEvent(QCloseEvent* event) override;

private:
    // Keeping the card: undo, the working file that a crash leaves to recover, the questions
    // before the card could be lost, the shortcuts.
    void LigaEdicao();
    void NovoCartao();
    bool Grava();
    bool RecuperaCartao();
    void ComecaHistorico(bool alterado = false);
    void GuardaTrabalho() noexcept;
    HistoricoCartao* historico = nullptr;
    bool recuperar = false;

    void MostraCartao(const CartaoNet& cartao);
    void AbreCartao(const std::filesystem::path& arquivo);
    void DefineCorTexto(int cor);
    void FechaTocador() noexcept;

    // The state of one sending.
    bool envioFalhou = false;
    bool conectado = false;
    std::unique_ptr<SmtpClient> nmsmtp;

    QStringList argumentos;
    FabricaTocador fabricaTocador;
    std::unique_ptr<MidiPlayer> mediaPlayer;
    std::vector<std::string> listaImagens;
    std::vector<std::string> listaMusicas;
    std::string hostSmtp;
    int corTexto = 0;
    QString pastaDialogos;
    std::optional<std::filesystem::path> cartaoAoMostrar;
    QList<Contato> listaDestinatarios;
    QString destinatarioAntesDaLista;
};

extern TformInet* formInet;
