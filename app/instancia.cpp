#include "app/instancia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A request: this line, then the card's file name (its bytes in base64, empty for none) on a line
// of its own. The answer is one line, "OK".
const QByteArray Saudacao = QByteArrayLiteral("LUMIRAL 1");
const QByteArray Resposta = QByteArrayLiteral("OK\n");
// A request never comes near this; a peer that sends more is not a later start of ours.
constexpr qsizetype MaximoPedido = 64 * 1024;
// A connection that has not sent its whole request by then is dropped.
constexpr int EsperaPedidoMs = 5000;

int restante(std::chrono::steady_clock::time_point limite)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

// Empty when 'pasta' is a real folder (no link) of this user's that nobody else may enter; else why not.
std::string PastaSoDoUsuario(const std::filesystem::path& pasta)
{
    struct stat st {};
    if (::lstat(pasta.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "is not a folder";
    if (st.st_uid != ::getuid())
        return "belongs to another user";
    if ((st.st_mode & 077) != 0)
        return "may be entered by other users";
    return {};
}

// Makes the socket's folder (mode 0700) unless it is there; empty when it may be used, else why not.
std::string PreparaPastaSocket(const std::filesystem::path& pasta)
{
    if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
        return std::strerror(errno);
    return PastaSoDoUsuario(pasta);
}

// The user id of the process at the other end of a connected socket, or -1.
long long UsuarioDoOutroLado(int fd)
{
    ucred credencial {};
    socklen_t tamanho = sizeof credencial;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credencial, &tamanho) != 0 || tamanho != sizeof credencial)
        return -1;
    return static_cast<long long>(credencial.uid);
}

bool EnderecoDe(const std::string& nome, sockaddr_un& endereco)
{
    std::memset(&endereco, 0, sizeof endereco);
    endereco.sun_family = AF_UNIX;
    if (nome.empty() || nome.size() >= sizeof endereco.sun_path)
        return false;
    std::memcpy(endereco.sun_path, nome.data(), nome.size());
    return true;
}

// One later start's connection on the running copy: its bytes until the request is whole, the
// answer, and the end. Deletes itself when the connection ends.
class Pedido : public QObject {
public:
    Pedido(int fd, QObject* parent, std::function<void(const std::filesystem::path&)> aoReceber)
        : QObject(parent), fd(fd), aviso(fd, QSocketNotifier::Read, this), aoReceber(std::move(aoReceber))
    {
        connect(&aviso, &QSocketNotifier::activated, this, [this] { Le(); });
        QTimer::singleShot(EsperaPedidoMs, this, [this] { Fecha(); });
    }
    ~Pedido() override { ::close(fd); }

private:
    void Fecha()
    {
        aviso.setEnabled(false);
        ::shutdown(fd, SHUT_RDWR);
        deleteLater();
    }
    void Le()
    {
        char bloco[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
            if (n > 0) {
                recebido.append(bloco, n);
                if (recebido.size() > MaximoPedido)
                    return Fecha();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            return Fecha();   // the other end has gone, or an error
        }
        const qsizetype fimSaudacao = recebido.indexOf('\n');
        if (fimSaudacao < 0)
            return;
        if (recebido.left(fimSaudacao) != Saudacao)
            return Fecha();
        const qsizetype fimNome = recebido.indexOf('\n', fimSaudacao + 1);
        if (fimNome < 0)
            return;
        const QByteArray nome = QByteArray::fromBase64(recebido.mid(fimSaudacao + 1, fimNome - fimSaudacao - 1));
        // Three bytes into an empty socket buffer: never a short write.
        (void)::send(fd, Resposta.constData(), static_cast<std::size_t>(Resposta.size()), MSG_NOSIGNAL);
        const std::filesystem::path cartao(nome.toStdString());
        QMetaObject::invokeMethod(parent(), [aoReceber = aoReceber, cartao] { aoReceber(cartao); }, Qt::QueuedConnection);
        Fecha();
    }

    int fd;
    QSocketNotifier aviso;
    QByteArray recebido;
    std::function<void(const std::filesystem::path&)> aoReceber;
};

} // namespace

InstanciaUnica::InstanciaUnica(std::filesystem::path pastaPrograma, QObject* parent)
    : QObject(parent), pasta(std::move(pastaPrograma))
{
}

InstanciaUnica::~InstanciaUnica()
{
    if (servidor >= 0) {
        ::close(servidor);
        ::unlink(nomeSocket.c_str());
    }
    if (trava >= 0)
        ::close(trava);   // releases the lock
}

std::filesystem::path InstanciaUnica::PastaSocket()
{
    // The runtime folder is the user's own; the temporary folder is everybody's, where the folder
    // of our own keeps other users out.
    std::filesystem::path base = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (base.empty() || !PastaSoDoUsuario(base).empty())
        base = QDir::tempPath().toStdString();
    return base / ("lumiral-" + std::to_string(::getuid()));
}

QString InstanciaUnica::NomeServidor(const std::filesystem::path& pasta)
{
    std::error_code erro;
    std::filesystem::path real = std::filesystem::weakly_canonical(pasta, erro);
    if (erro)
        real = std::filesystem::absolute(pasta, erro);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::fromStdString(real.native()));
    return QString::fromStdString((PastaSocket() / hash.result().toHex().left(32).toStdString()).native());
}

InstanciaUnica::Trava InstanciaUnica::PegaTrava()
{
    if (trava < 0) {
        const std::string nome = (pasta / NomeTrava).native();
        trava = ::open(nome.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (trava < 0)
            trava = ::open(nome.c_str(), O_RDONLY | O_CLOEXEC);   // made by another user
        if (trava < 0)
            return Trava::Impossivel;
    }
    return ::flock(trava, LOCK_EX | LOCK_NB) == 0 ? Trava::Nossa : Trava::Ocupada;
}

InstanciaUnica::Papel InstanciaUnica::Inicia(const std::filesystem::path& cartao, std::chrono::milliseconds espera)
{
    const auto limite = std::chrono::steady_clock::now() + espera;
    for (;;) {
        switch (PegaTrava()) {
        case Trava::Nossa:
            Escuta();
            return Papel::Primeira;
        case Trava::Impossivel:
            return Papel::Primeira;
        case Trava::Ocupada:
            break;
        }
        if (Entrega(cartao, limite))
            return Papel::Entregue;
        if (restante(limite) == 0)
            return Papel::SemResposta;
        QThread::msleep(50);
    }
}

bool InstanciaUnica::Entrega(const std::filesystem::path& cartao, std::chrono::steady_clock::time_point limite)
{
    // A folder that others may have made or entered is not where our copy listens.
    if (!PastaSoDoUsuario(PastaSocket()).empty())
        return false;
    sockaddr_un endereco;
    if (!EnderecoDe(NomeServidor(pasta).toStdString(), endereco))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    const auto espera = [&](short evento) {
        pollfd p{fd, evento, 0};
        int r;
        do
            r = ::poll(&p, 1, restante(limite));
        while (r < 0 && errno == EINTR);
        return r > 0 && (p.revents & evento) != 0;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) != 0) {
        // A listener whose queue is full: wait for room, as long as we may.
        if ((errno != EAGAIN && errno != EINPROGRESS) || !espera(POLLOUT))
            return false;
        int erro = 0;
        socklen_t tamanho = sizeof erro;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) != 0 || erro != 0)
            return false;
    }
    // The card's name goes only to a copy of this user's.
    if (UsuarioDoOutroLado(fd) != static_cast<long long>(::getuid()))
        return false;
    const QByteArray pedido = Saudacao + '\n' + QByteArray::fromStdString(cartao.native()).toBase64() + '\n';
    qsizetype enviado = 0;
    while (enviado < pedido.size()) {
        const ssize_t n = ::send(fd, pedido.constData() + enviado, static_cast<std::size_t>(pedido.size() - enviado), MSG_NOSIGNAL);
        if (n > 0)
            enviado += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && espera(POLLOUT))
            continue;
        else
            return false;
    }
    QByteArray resposta;
    while (!resposta.contains('\n') && resposta.size() < Resposta.size()) {
        char bloco[16];
        const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
        if (n > 0)
            resposta.append(bloco, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && espera(POLLIN))
            continue;
        else
            break;
    }
    return resposta == Resposta;
}

void InstanciaUnica::Escuta()
{
    // The program runs all the same when it cannot listen; later starts will say that it does not answer.
    const std::filesystem::path pastaSocket = PastaSocket();
    if (const std::string porque = PreparaPastaSocket(pastaSocket); !porque.empty()) {
        std::fprintf(stderr, "lumiral: the folder %s is not used for the socket of later starts: %s\n",
                     pastaSocket.c_str(), porque.c_str());
        return;
    }
    const std::string nome = NomeServidor(pasta).toStdString();
    sockaddr_un endereco;
    if (!EnderecoDe(nome, endereco)) {
        std::fprintf(stderr, "lumiral: cannot listen on %s: the name is too long\n", nome.c_str());
        return;
    }
    // Whoever holds the lock owns the name: a socket file still there is a crashed copy's.
    ::unlink(nome.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) != 0 || ::listen(fd, 16) != 0) {
        std::fprintf(stderr, "lumiral: cannot listen on %s: %s\n", nome.c_str(), std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    servidor = fd;
    nomeSocket = nome;
    aviso = new QSocketNotifier(servidor, QSocketNotifier::Read, this);
    connect(aviso, &QSocketNotifier::activated, this, &InstanciaUnica::Atende);
}

void InstanciaUnica::Atende()
{
    for (;;) {
        const int fd = ::accept4(servidor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;   // none waiting (EAGAIN), or out of descriptors until one closes
        }
        // Only this user's starts are heard.
        if (UsuarioDoOutroLado(fd) != static_cast<long long>(::getuid())) {
            ::close(fd);
            continue;
        }
        new Pedido(fd, this, [this](const std::filesystem::path& cartao) {
            if (aoPedir)
                aoPedir(cartao);
        });
    }
}
