#pragma once
#include "internet/cartaonet.h"
#include "internet/configuracao.h"
#include "internet/envio.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class SmtpClient;

// The small window that shows the steps of a sending and offers "Cancelar". Created once at
// start-up and hidden until a sending starts; shown without being modal, above the other windows.
class TformStatus : public QDialog {
    Q_OBJECT
public:
    explicit TformStatus(QWidget* parent = nullptr);

    QLabel* labelStatus = nullptr;
    QPushButton* Button1 = nullptr;
    QProgressBar* barraProgresso = nullptr;   // only while a card goes to a list: "2 de 12"
    QLabel* labelRestante = nullptr;          // under the bar: the time left (TextoTempoRestante)

    // A card to a list: "Enviando 3 de 12: " and the name (cut with "…" to the label's width), the
    // bar at 2 of 12 done, and the time left, reckoned from the time that the mails so far took
    // since the list began (its first recipient); the window grows to hold the bar.
    void MostraProgresso(int atual, int total, const QString& nome);
    // Back to the window of one recipient: no bar, 266 by 56.
    void ModoUmDestinatario();

    // The clock of the time left, in milliseconds (a steady clock; the tests set their own).
    std::function<qint64()> relogio;

    // The editor that every closing enables again, and what "Cancelar" does (abort the client and
    // set the editor's flags). From then on the window belongs to the sending: "Cancelar" does not
    // close it (it says "Cancelando o envio..." and greys itself out), the sending closes it when
    // it has ended, and only then is the editor enabled again.
    void DefineEditor(QWidget* editor, std::function<void()> aoCancelar);

    void Button1Click();

protected:
    void closeEvent(QCloseEvent* event) override;   // FormClose
    void showEvent(QShowEvent* event) override;
    void reject() override;                         // Escape does nothing here

private:
    void FormClose();

    QWidget* editor = nullptr;
    std::function<void()> aoCancelar;
    qint64 inicioLista = 0;   // relogio() when the list's first mail began
    int primeiroDaLista = 0;  // its position, 0 before the first
};

extern TformStatus* formStatus;

inline constexpr const char* StatusCancelando = "Cancelando o envio...";

// Whether a sending (EnviaCartao, EnviaCartaoParaLista) is under way: a second one never starts
// while one runs.
bool EnvioEmCurso();

// Marks a sending under way for its lifetime; unico() is false when one already was.
class MarcaEnvio {
public:
    MarcaEnvio();
    ~MarcaEnvio();
    MarcaEnvio(const MarcaEnvio&) = delete;
    MarcaEnvio& operator=(const MarcaEnvio&) = delete;
    bool unico() const { return m_unico; }

private:
    bool m_unico;
};

// buttonEnviaClick of the internet editor, once the card has been read from its controls: the
// checks, the status window shown and the editor disabled, the page, the connect / send / disconnect
// steps with their messages, the status window closed, and "Cartão enviado." once the server has
// taken the message (whatever the leave-taking did afterwards). With a login configured, the password is asked first (a cancel there stops
// before anything is written). An error while writing the page closes the status window (the
// editor is enabled again) and is thrown, for the editor's guard.
void EnviaCartao(QWidget* editor, TformStatus& status, SmtpClient& smtp, const CartaoNet& cartao,
                 const std::vector<std::string>& listaImagens, const std::vector<std::string>& listaMusicas,
                 const ConfiguracaoInternet& internet, const ConfiguracaoEnvio& envio, bool& envioFalhou,
                 bool& conectado);
