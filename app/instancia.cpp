#include "app/instancia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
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

} // namespace

InstanciaUnica::InstanciaUnica(std::filesystem::path pastaPrograma, QObject* parent)
    : QObject(parent), pasta(std::move(pastaPrograma))
{
}

InstanciaUnica::~InstanciaUnica()
{
    if (servidor)
        servidor->close();
    if (trava >= 0)
        ::close(trava);   // releases the lock
}

QString InstanciaUnica::NomeServidor(const std::filesystem::path& pasta)
{
    std::error_code erro;
    std::filesystem::path real = std::filesystem::weakly_canonical(pasta, erro);
    if (erro)
        real = std::filesystem::absolute(pasta, erro);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::fromStdString(real.native()));
    hash.addData(QByteArrayLiteral("\0"));
    hash.addData(QByteArray::number(static_cast<qulonglong>(::getuid())));

    // The runtime folder is the user's own; /tmp is everybody's, where the socket's permissions and
    // the user's id in its name keep other users out.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath();
    return base + QStringLiteral("/lumiral-") + QString::fromLatin1(hash.result().toHex().left(32));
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
    QLocalSocket conexao;
    conexao.connectToServer(NomeServidor(pasta));
    if (!conexao.waitForConnected(restante(limite)))
        return false;
    const QByteArray nome = QByteArray::fromStdString(cartao.native()).toBase64();
    conexao.write(Saudacao + '\n' + nome + '\n');
    QByteArray resposta;
    while (!resposta.contains('\n') && resposta.size() < Resposta.size()) {
        const int ms = restante(limite);
        if (ms == 0)
            break;
        if (conexao.bytesToWrite() > 0)
            conexao.waitForBytesWritten(ms);
        else if (conexao.waitForReadyRead(ms))
            resposta += conexao.readAll();
        else
            break;
    }
    conexao.abort();
    return resposta == Resposta;
}

void InstanciaUnica::Escuta()
{
    const QString nome = NomeServidor(pasta);
    // Whoever holds the lock owns the name: a socket file still there is a crashed copy's.
    QLocalServer::removeServer(nome);
    servidor = new QLocalServer(this);
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    connect(servidor, &QLocalServer::newConnection, this, &InstanciaUnica::Atende);
    if (!servidor->listen(nome)) {
        // The program runs all the same; later starts will say that it does not answer.
        std::fprintf(stderr, "lumiral: cannot listen on %s: %s\n", qPrintable(nome), qPrintable(servidor->errorString()));
    }
}

void InstanciaUnica::Atende()
{
    while (QLocalSocket* conexao = servidor->nextPendingConnection()) {
        connect(conexao, &QLocalSocket::disconnected, conexao, &QObject::deleteLater);
        QTimer::singleShot(EsperaPedidoMs, conexao, [conexao] { conexao->abort(); });
        struct Pedido {
            QByteArray recebido;
            bool respondido = false;
        };
        auto pedido = std::make_shared<Pedido>();
        const auto le = [this, conexao, pedido] {
            const QByteArray dados = conexao->readAll();
            if (pedido->respondido)
                return;
            QByteArray* recebido = &pedido->recebido;
            *recebido += dados;
            if (recebido->size() > MaximoPedido) {
                conexao->abort();
                return;
            }
            const qsizetype fimSaudacao = recebido->indexOf('\n');
            if (fimSaudacao < 0)
                return;
            if (recebido->left(fimSaudacao) != Saudacao) {
                conexao->abort();
                return;
            }
            const qsizetype fimNome = recebido->indexOf('\n', fimSaudacao + 1);
            if (fimNome < 0)
                return;
            const QByteArray nome = QByteArray::fromBase64(recebido->mid(fimSaudacao + 1, fimNome - fimSaudacao - 1));
            pedido->respondido = true;
            conexao->write(Resposta);
            conexao->disconnectFromServer();   // after the answer has gone out
            const std::filesystem::path cartao(nome.toStdString());
            QMetaObject::invokeMethod(
                this, [this, cartao] {
                    if (aoPedir)
                        aoPedir(cartao);
                },
                Qt::QueuedConnection);
        };
        connect(conexao, &QLocalSocket::readyRead, this, le);
        if (conexao->bytesAvailable() > 0)
            le();
    }
}
