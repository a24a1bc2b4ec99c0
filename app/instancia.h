#pragma once
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class QSocketNotifier;

// One running copy of the program per program folder. Every copy works on the folder's one working
// file, and creating the printed-card editor empties it: a second copy would wipe the card of the
// first. So the first start holds a lock on a file in the program folder and listens on a Unix
// socket named after the folder; a later start hands its card (if any) to it and ends before it
// has touched anything in the folder.
//
// The lock is an flock(2) lock: the system drops it when its holder ends, crashed or not, so a
// lock left behind by a crash is simply taken by the next start. Two starts at the same moment
// cannot both get it.
//
// The socket lives in a folder that only the user can enter (made with mode 0700; one that is not
// a real folder of the user's own, or that others may enter, is never used), and each end asks the
// system who the other is (SO_PEERCRED): the running copy answers only its own user's starts, and
// a start hands its card only to its own user's copy. A plain socket watched by the event loop, so
// that the start does not load Qt's network library.
class InstanciaUnica : public QObject {
    Q_OBJECT
public:
    enum class Papel {
        Primeira,      // this copy runs the program and answers the later starts
        Entregue,      // the running copy took this start's request: this copy ends
        SemResposta,   // a copy holds the folder but did not answer in time: this copy ends
    };

    // The lock file's name in the program folder.
    static constexpr const char* NomeTrava = "LUMIRAL.LCK";

    explicit InstanciaUnica(std::filesystem::path pasta, QObject* parent = nullptr);
    ~InstanciaUnica() override;

    // Decides this copy's part. 'cartao' is the card file to hand over, empty for none. A running
    // copy that has not yet begun to listen (it is starting) is asked again until 'espera' has
    // passed; so is one that ended in between, whose lock this copy then takes. A folder in which
    // no lock file can be made (not writable) makes every start the first, as before.
    Papel Inicia(const std::filesystem::path& cartao, std::chrono::milliseconds espera);

    // On the first copy: each later start's request, called from the event loop once the request
    // has been answered (so a modal window opened here does not keep the other start waiting).
    // 'cartao' is empty when the later start named no card.
    std::function<void(const std::filesystem::path& cartao)> aoPedir;

    // The socket's folder: "lumiral-<user id>" in the user's runtime folder (when it is a folder of
    // the user's own that nobody else may enter), else in the temporary folder.
    static std::filesystem::path PastaSocket();
    // The socket's full name for a program folder: in PastaSocket(), named after the folder's real path.
    static QString NomeServidor(const std::filesystem::path& pasta);

private:
    enum class Trava { Nossa, Ocupada, Impossivel };
    Trava PegaTrava();
    void Escuta();
    void Atende();
    bool Entrega(const std::filesystem::path& cartao, std::chrono::steady_clock::time_point limite);

    std::filesystem::path pasta;
    int trava = -1;
    int servidor = -1;
    std::string nomeSocket;   // the socket file this copy made, removed at its end
    QSocketNotifier* aviso = nullptr;
};
