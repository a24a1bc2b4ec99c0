/*
 * Speaks SMTP as a client over a QSslSocket, in calls that look blocking but run a nested event
 * loop while they wait. A public method passes to the Impl operation of the same name, which
 * writes a command and waits in waitUntil for the answer; bytes go from the socket through drain
 * into the reply reader, which hands out whole replies. The order is connect, sendMail as often as
 * wanted, then disconnect, with reset to clear a half-finished mail. In sendMail a refused command
 * throws and keeps the connection, while a broken, late or cancelled one drops it first.
 */
#include "platform/mail/smtp.h"
#include "platform/base/wipe.h"

#include "platform/mail/smtpreply.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

// ---------------------------------------------------------------------------------------------
// [SECTION] Server names

SmtpServer parseSmtpServer(std::string_view text, std::uint16_t defaultPort)
{
    const std::string original(text);
    auto bad = [&](const char* why) {
        return Error("The mail server \"" + original + "\" is not valid: " + why);
    };
    SmtpServer server;
    server.port = defaultPort;
    std::string_view portText;
    // An IPv6 address has colons of its own, so a port can follow it only outside brackets:
    // "[::1]:587" gives the host "::1" and the port text "587". With "[::1]" alone the port text
    // stays empty and defaultPort holds.
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            throw bad("the \"[\" has no \"]\"");
        server.host = std::string(text.substr(1, close - 1));
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                throw bad("only \":port\" may follow the \"]\"");
            portText = rest.substr(1);
            if (portText.empty())
                throw bad("the port is missing after \":\"");
        }
        if (QHostAddress(QString::fromStdString(server.host)).protocol() != QAbstractSocket::IPv6Protocol)
            throw bad("the address between \"[\" and \"]\" is not an IPv6 address");
    } else {
        // Exactly one colon separates host and port, as in "mail.example:25". Two or more mean a
        // bare IPv6 address, so "::1" is taken whole as the host and keeps the default port.
        const auto colon = text.find(':');
        if (colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
            server.host = std::string(text.substr(0, colon));
            portText = text.substr(colon + 1);
            if (portText.empty())
                throw bad("the port is missing after \":\"");
        } else {
            server.host = std::string(text);   // a name, or a bare IPv6 address
        }
    }
    // Reached with ":25", where the host part before the colon is empty.
    if (server.host.empty())
        throw bad("the host name is empty");
    // The cast matters: where char is signed, a byte outside ASCII would be negative and count as
    // a blank. As it stands such bytes pass.
    for (const char c : server.host)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '/' || c == '@')
            throw bad("the host name holds blanks or other characters a host name cannot have");
    if (!portText.empty()) {
        unsigned value = 0;
        // from_chars stops at the first character that is no digit, so comparing 'end' rejects
        // "25x". A number too big for unsigned sets 'ec', and 70000 parses but fails the range.
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
        if (ec != std::errc() || end != portText.data() + portText.size() || value < 1 || value > 65535)
            throw bad("the port must be a number from 1 to 65535");
        server.port = static_cast<std::uint16_t>(value);
    }
    return server;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Addresses

namespace {

// A character of an atom (RFC 5322 atext), or a byte of a letter outside ASCII (RFC 6531).
bool isAtomChar(unsigned char c)
{
    // Bytes from 0x80 up are accepted one by one; whether they form valid UTF-8 is not checked
    // here.
    if (c >= 0x80 || std::isalnum(c))
        return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Words of atom characters joined by single dots, none empty.
bool isDotAtom(std::string_view text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '.' || isAtomChar(static_cast<unsigned char>(c)); });
}

} // namespace

// Splits at the last "@", so in "a@b@c" the local part is "a@b", which fails because "@" is no
// atom character. A quoted local part is refused too, since the quote mark is not an atom
// character either.
bool isAddrSpec(std::string_view address)
{
    const auto at = address.rfind('@');
    if (at == std::string_view::npos)
        return false;
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    if (!isDotAtom(local))
        return false;
    // An address literal needs at least one character between the brackets and is checked only for
    // its characters, not parsed as an IP address. Bytes outside ASCII fail whether char is signed
    // (they are below the blank) or unsigned (they are above 0x7F).
    if (domain.size() >= 3 && domain.front() == '[' && domain.back() == ']') {
        const std::string_view inside = domain.substr(1, domain.size() - 2);
        return std::all_of(inside.begin(), inside.end(), [](char c) {
            return c > ' ' && c < 0x7F && c != '[' && c != ']' && c != '\\';
        });
    }
    return isDotAtom(domain);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The client

namespace {

// Server text inside our error messages: printable ASCII only, and not too much of it.
std::string printable(const SmtpReply& reply)
{
    // The code comes first and the lines follow, joined by blanks. The length is tested before
    // each character, so a long reply is cut soon after 300 characters and ends in "...".
    std::string out = std::to_string(reply.code);
    for (const std::string& line : reply.lines) {
        out += ' ';
        for (const char c : line) {
            if (out.size() > 300)
                return out + "...";
            out += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
    }
    return out;
}

// One resolver for the whole process, shared by every client. While it is empty, connect leaves
// the name lookup to the socket.
SmtpResolver& resolver()
{
    static SmtpResolver r;
    return r;
}

// The result is one unbroken line, which command() needs because it refuses line breaks.
std::string base64(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// A refusal of the server: a 4xx one is temporary, anything else lasts.
SmtpError refusal(const std::string& what, const SmtpReply& reply)
{
    // So 451 is Temporary and 550 is Failed, and so is a positive code that came at the wrong
    // moment, such as 250 where 354 was wanted.
    return SmtpError(reply.code >= 400 && reply.code < 500 ? SmtpFault::Temporary : SmtpFault::Failed,
                     what + printable(reply));
}

// A name that a server checking the greeting takes: a domain of two labels or more, or an
// address literal.
bool isGreetingName(std::string_view name)
{
    if (name.size() >= 3 && name.front() == '[' && name.back() == ']') {
        const std::string_view inside = name.substr(1, name.size() - 2);
        const bool v6 = inside.substr(0, 5) == "IPv6:";
        const QHostAddress a(QString::fromLatin1(inside.substr(v6 ? 5 : 0).data(),
                                                 static_cast<qsizetype>(inside.size() - (v6 ? 5 : 0))));
        return v6 ? a.protocol() == QAbstractSocket::IPv6Protocol : a.protocol() == QAbstractSocket::IPv4Protocol;
    }
    // A single label such as "localhost" fails here, and greetingName then uses the address
    // literal.
    if (name.empty() || name.size() > 253 || name.find('.') == std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The "<=" gives a trailing dot its own empty label: for "a.b." the last round starts at 4,
    // the size, finds nothing and returns false. After a proper last label 'start' is size + 1 and
    // the loop ends.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('.', start), name.size());
        const std::string_view label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                return false;
        start = end + 1;
    }
    return !std::isdigit(static_cast<unsigned char>(name.back()));   // "1.2.3.4" is no domain
}

} // namespace

// The state of one client. Settings such as the host, the password and the mail are read through
// 'q' when an operation needs them, so what the caller changes between two calls counts for the
// next one.
struct SmtpClient::Impl {
    explicit Impl(SmtpClient& client) : q(client) {}

    SmtpClient& q;
    std::unique_ptr<QSslSocket> socket;
    SmtpReplyReader reader;
    std::vector<std::string> capabilities;   // EHLO lines after the first, upper-cased
    QEventLoop* loop = nullptr;               // the wait under way, if any
    // The first error the socket reported since connect() began. While it is not empty, waitUntil
    // treats the connection as broken.
    std::string socketError;
    // Set by drain when the reader rejects the server's bytes; nothing more is read until drop()
    // clears it.
    std::string protocolError;
    bool busy = false;
    // Set by abort() only while an operation runs and cleared when the next one starts, so a late
    // cancel does not hit a later operation.
    bool aborted = false;
    bool session = false;                     // greeted and ready for mail
    qint64 handedOver = 0;                    // our bytes that the connection has taken (bytesWritten)
    std::string lastMessageId;
    // Not cleared by drop(), so that after connect() has thrown the caller can still ask whether
    // the login was refused.
    SmtpLogin login = SmtpLogin::NotTried;

    // Marks one operation: no second one may start inside it.
    struct Operation {
        // The nested event loop delivers other events, so a slot or callback may call the client
        // again while an operation waits. The throw comes before the flag is set, and a
        // constructor that throws runs no destructor, so the outer operation stays marked as busy.
        explicit Operation(Impl& impl) : d(impl)
        {
            if (d.busy)
                throw Error("The mail client is busy with another operation");
            d.busy = true;
            d.aborted = false;
        }
        ~Operation() { d.busy = false; }
        Impl& d;
    };

    // Ends the session at once, without QUIT. The socket object itself stays, because a waitUntil
    // further up the stack may still hold its raw pointer; only the next connect() replaces it.
    void drop()
    {
        session = false;
        capabilities.clear();
        reader.clear();
        protocolError.clear();
        if (socket)
            socket->abort();
    }

    // By value: the message may be one of our own fields, which drop() clears.
    [[noreturn]] void fail(std::string message, SmtpFault fault = SmtpFault::Failed)
    {
        // Closing first is what sets fail() apart from throwing refusal(): after fail() the caller
        // must connect again, after a refusal the session can go on.
        drop();
        throw SmtpError(fault, message.empty() ? "The connection to the mail server failed" : message);
    }

    void drain()
    {
        // Does nothing once the stream is garbled, since the reader could no longer tell where a
        // reply begins.
        if (!socket || !protocolError.empty())
            return;
        while (socket->bytesAvailable() > 0) {
            const QByteArray bytes = socket->read(64 * 1024);
            try {
                reader.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            } catch (const Error& e) {
                // Kept instead of thrown, so that waitUntil can first ask done() and then fail in
                // the usual way.
                protocolError = e.what();
                return;
            }
        }
    }

    // Runs the nested event loop until done() holds. Throws when aborted, when the connection
    // breaks or garbles, or when ms pass (with progress, each chunk of our data that the
    // connection takes starts the time again).
    // Without watchSocket (a name lookup of our own), the socket is not looked at.
    void waitUntil(const std::function<bool()>& done, int ms, const std::string& timeoutText, bool progress = false,
                   bool watchSocket = true)
    {
        QEventLoop wait;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&timer, &QTimer::timeout, &wait, [&] {
            timedOut = true;
            wait.quit();
        });
        // The connections below have 'wait' as their context and end with it when this function
        // returns. Their slots only wake the loop; what happened is judged from the state in the
        // loop below.
        QSslSocket* s = socket.get();
        auto wake = [&wait] { wait.quit(); };
        QObject::connect(s, &QIODevice::readyRead, &wait, wake);
        QObject::connect(s, &QAbstractSocket::connected, &wait, wake);
        QObject::connect(s, &QAbstractSocket::disconnected, &wait, wake);
        QObject::connect(s, &QAbstractSocket::stateChanged, &wait, wake);
        QObject::connect(s, &QSslSocket::encrypted, &wait, wake);
        QObject::connect(s, &QAbstractSocket::errorOccurred, &wait, wake);
        // With progress, ms limits the gap between two chunks and not the whole transfer, so a
        // large mail on a slow line may take far longer than ms as long as it keeps moving.
        QObject::connect(s, &QIODevice::bytesWritten, &wait, [&] {
            if (progress)
                timer.start(ms);
            wait.quit();
        });

        // abort() and the resolver's callback wake the wait through this pointer. A destructor
        // puts the old value back because fail() leaves by an exception, and a pointer to a dead
        // loop would remain otherwise.
        QEventLoop* outer = loop;
        loop = &wait;
        struct Restore {
            ~Restore() { d.loop = outer; }
            Impl& d;
            QEventLoop* outer;
        } restore{*this, outer};

        timer.start(ms);
        // Every condition is checked before the first exec(), so a reply that is already buffered
        // returns without waiting.
        for (;;) {
            // The order of the checks counts. A cancel comes first because abort() has closed the
            // socket, which would otherwise be reported as a lost connection. done() comes before
            // the errors and the timeout, so a reply that arrived together with the closing of the
            // connection, or just as the time ran out, is still used.
            if (aborted)
                fail("The operation was cancelled", SmtpFault::Cancelled);
            drain();
            if (done())
                return;
            if (!protocolError.empty())
                fail(protocolError);
            if (watchSocket && (s->state() == QAbstractSocket::UnconnectedState || !socketError.empty())) {
                // Only a handshake that failed with certificate errors is a Certificate fault;
                // other handshake failures, such as no common protocol, fall to the general
                // message.
                if (s->error() == QAbstractSocket::SslHandshakeFailedError && !s->sslHandshakeErrors().isEmpty())
                    fail("The mail server's certificate could not be verified: " + socketError, SmtpFault::Certificate);
                fail(socketError.empty() ? "The connection to the mail server was closed"
                                         : "The connection to the mail server failed: " + socketError);
            }
            if (timedOut)
                fail(timeoutText);
            wait.exec();
        }
    }

    SmtpReply readReply(int ms, bool progress = false)
    {
        std::optional<SmtpReply> reply;
        // The condition itself takes the reply out of the reader. That works because waitUntil
        // returns the first time it holds and does not call it again.
        waitUntil([&] { return (reply = reader.next()).has_value(); }, ms,
                  "The mail server did not answer in time", progress);
        return *reply;
    }

    // Reads a reply and checks its code; a refusal keeps the connection.
    SmtpReply expect(int first, int second = 0, bool progress = false)
    {
        // A 'second' of 0 stands for no second code.
        const SmtpReply reply = readReply(q.replyTimeOut, progress);
        if (reply.code != first && reply.code != second)
            throw refusal("The mail server refused: ", reply);
        return reply;
    }

    void command(const std::string& line)
    {
        // A line break would make one command into two. The check comes before anything is
        // written, so the connection stays usable.
        if (hasLineBreakOrNul(line))
            throw SmtpError(SmtpFault::Failed, "A mail command may not hold a line break");
        write(line + "\r\n");
    }

    void write(const std::string& bytes)
    {
        // A return from here means that the bytes are queued, not that the server has them; what
        // has left is counted in handedOver.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            fail("There is no connection to the mail server");
        if (socket->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
            fail("The connection to the mail server failed: " + socket->errorString().toStdString());
        // Out now, as far as the connection takes it, rather than at the next turn of the loop.
        socket->flush();
    }

    std::string addressLiteral() const
    {
        const QHostAddress local = socket->localAddress();
        if (local.protocol() == QAbstractSocket::IPv6Protocol && !local.toIPv4Address())
            return "[IPv6:" + local.toString().section(QLatin1Char('%'), 0, 0).toStdString() + "]";
        return "[" + QHostAddress(local.toIPv4Address()).toString().toStdString() + "]";
    }

    std::string greetingName() const { return isGreetingName(q.userId) ? q.userId : addressLiteral(); }

    // EHLO and the server's extensions. With mayFallBack, a lasting refusal (a server that knows
    // only HELO) returns false instead of failing.
    bool ehlo(bool mayFallBack = false)
    {
        // The old list goes first, so that after STARTTLS nothing announced in the clear still
        // counts, and after a refused EHLO nothing is offered at all.
        capabilities.clear();
        command("EHLO " + greetingName());
        const SmtpReply reply = readReply(q.replyTimeOut);
        // A 4xx reply still throws, even with mayFallBack: the server may know EHLO and only be
        // unable to serve now.
        if (mayFallBack && reply.code >= 500)
            return false;
        if (reply.code != 250)
            throw refusal("The mail server refused: ", reply);
        for (std::size_t i = 1; i < reply.lines.size(); ++i) {
            std::string c = reply.lines[i];
            std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return std::toupper(ch); });
            capabilities.push_back(std::move(c));
        }
        return true;
    }

    void helo()
    {
        command("HELO " + greetingName());
        expect(250);
    }

    // The limit of the SIZE extension, 0 when the server announces none.
    std::uint64_t sizeLimit() const
    {
        // "SIZE 1000" has its digits from index 5 and gives 1000. A bare "SIZE" and one without a
        // number are passed over, and "SIZE 0" gives 0, which sendMail also takes as no limit.
        for (const std::string& c : capabilities) {
            if (c.size() <= 5 || c.compare(0, 5, "SIZE ") != 0)
                continue;
            std::uint64_t limit = 0;
            const auto [end, ec] = std::from_chars(c.data() + 5, c.data() + c.size(), limit);
            if (ec == std::errc())
                return limit;
        }
        return 0;
    }

    bool offers(std::string_view keyword) const
    {
        // The keyword must be a whole word: "SIZE" matches "SIZE" and "SIZE 1000" but not "SIZEX".
        return std::any_of(capabilities.begin(), capabilities.end(), [&](const std::string& c) {
            return c == keyword || (c.size() > keyword.size() && c.compare(0, keyword.size(), keyword) == 0 &&
                                    (c[keyword.size()] == ' ' || c[keyword.size()] == '='));
        });
    }

    bool offersAuth(std::string_view mechanism) const
    {
        for (const std::string& c : capabilities) {
            // Takes both "AUTH PLAIN LOGIN" and the older "AUTH=PLAIN LOGIN"; index 5 is the first
            // character after the separator in either. Whole words are compared, so a longer
            // mechanism that begins with "PLAIN" is no match.
            if (c.size() < 5 || c.compare(0, 4, "AUTH") != 0 || (c[4] != ' ' && c[4] != '='))
                continue;
            std::size_t i = 5;
            while (i < c.size()) {
                const std::size_t end = std::min(c.find(' ', i), c.size());
                if (std::string_view(c).substr(i, end - i) == mechanism)
                    return true;
                i = end + 1;
            }
        }
        return false;
    }

    void startTls()
    {
        // A missing offer is an error and never a reason to go on unencrypted. It is tested on the
        // EHLO list, so ehlo() must have run before.
        if (!offers("STARTTLS"))
            fail("The mail server does not offer STARTTLS", SmtpFault::NoEncryption);
        command("STARTTLS");
        expect(220);
        // Anything the server sent after its go-ahead came in the clear and could have been put
        // there by someone in the middle: refuse it rather than read it as a reply over TLS.
        drain();
        if (reader.hasPending() || socket->bytesAvailable() > 0)
            fail("The mail server sent data before the encryption started");
        socket->startClientEncryption();
        // With peer verification on, isEncrypted() holds only after the certificate was accepted;
        // a rejected one surfaces in waitUntil as a Certificate fault. This wait has a full
        // timeOut of its own, not what connect has left.
        waitUntil([&] { return socket->isEncrypted(); }, q.timeOut, "The encryption with the mail server was not settled in time");
    }

    void authenticate()
    {
        // Checked here as well as by the choice of branch in connect, so that no path can send the
        // password in the clear.
        if (!socket->isEncrypted())
            fail("The password is sent only over an encrypted connection");
        if (q.password.empty())
            fail("No password was given for the mail server");
        if (offersAuth("PLAIN")) {
            // PLAIN sends everything in one step: an empty identity to act for, NUL, the user,
            // NUL, the password. User "ana" with password "x1" makes 1 + 3 + 1 + 2 = 7 bytes
            // before base64.
            std::string token;
            token.push_back('\0');
            token += q.authUser;
            token.push_back('\0');
            token += q.password;
            std::string line = "AUTH PLAIN " + base64(token);
            wipeSecret(token);
            command(line);
            wipeSecret(line);
        } else if (offersAuth("LOGIN")) {
            // LOGIN is a dialogue: the server asks with 334 for the user name and again for the
            // password, so each answer must wait for its question.
            command("AUTH LOGIN");
            authReply(334);
            command(base64(q.authUser));
            authReply(334);
            std::string line = base64(q.password);
            command(line);
            wipeSecret(line);
        } else {
            fail("The mail server offers no login that this program knows (PLAIN or LOGIN)");
        }
        // Both mechanisms end in the same 235, and only that marks the login as accepted.
        authReply(235);
        login = SmtpLogin::Accepted;
    }

    // A reply inside the login; any other code than the one wanted ends it, and a 5xx one says
    // the user name or the password was refused.
    void authReply(int wanted)
    {
        const SmtpReply reply = readReply(q.replyTimeOut);
        if (reply.code == wanted)
            return;
        if (reply.code >= 500)
            login = SmtpLogin::Refused;
        // Ends the connection, unlike expect. 535 gives LoginRefused; 454 gives Temporary and
        // leaves 'login' as it was. The text carries only the code, not the server's words.
        fail("The mail server did not accept the user name and password: " + std::to_string(reply.code),
             reply.code >= 500 ? SmtpFault::LoginRefused
                               : (reply.code >= 400 ? SmtpFault::Temporary : SmtpFault::Failed));
    }

    void connect()
    {
        Operation op(*this);
        // A session still open is cut off here, without QUIT.
        drop();
        login = SmtpLogin::NotTried;
        // One copy serves the lookup, the certificate check and the messages, even if the field
        // changes while a nested loop runs.
        const std::string host = q.host;
        if (host.empty())
            throw Error("No mail server is set");
        socketError.clear();
        // A new socket for each connection, so that no error, buffer or byte count of the last one
        // carries over.
        socket = std::make_unique<QSslSocket>();
        handedOver = 0;
        QObject::connect(socket.get(), &QIODevice::bytesWritten, socket.get(), [this](qint64 n) { handedOver += n; });
        // Only the first error is kept, as later ones tend to be its consequences.
        QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, socket.get(), [this](QAbstractSocket::SocketError) {
            if (socketError.empty())
                socketError = socket->errorString().toStdString();
        });

        if (q.security != SmtpSecurity::None) {
            if (!QSslSocket::supportsSsl())
                throw Error("This system offers no TLS for the mail connection");
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
            conf.setProtocol(QSsl::TlsV1_2OrLater);
            // These certificates add to the system's and do not replace them. A file that yields
            // none is an error, rather than a verification failure later that would hide the
            // cause.
            if (!q.extraCaFile.empty()) {
                const auto extra = QSslCertificate::fromPath(QString::fromStdString(q.extraCaFile), QSsl::Pem);
                if (extra.isEmpty())
                    throw Error("No certificate could be read from " + q.extraCaFile);
                conf.addCaCertificates(extra);
            }
            socket->setSslConfiguration(conf);
            // The socket may be given an IP address from the resolver, while the certificate must
            // match the name the user set.
            socket->setPeerVerifyName(QString::fromStdString(host));
        }

        // What the resolver returned to stop the lookup; it is called only when connect fails
        // before the answer was taken.
        std::function<void()> stopLookup;
        try {
            // Lookup and connection share timeOut.
            QElapsedTimer clock;
            clock.start();
            // With a timeOut of 30000 and a lookup of 4000 ms, 26000 remain for the connection. At
            // least 1 is given, because a timer cannot run for a negative time.
            auto remaining = [&] { return std::max<int>(1, q.timeOut - static_cast<int>(clock.elapsed())); };
            QString target = QString::fromStdString(host);
            // A host that is already an IP address skips the resolver.
            if (resolver() && QHostAddress(target).isNull()) {
                // Shared with the callback, so that an answer arriving after this call has ended
                // still writes to live memory.
                auto found = std::make_shared<std::optional<std::vector<std::string>>>();
                // The address of the field and not its value, since the loop of the wait below
                // does not exist yet. A resolver that answers at once finds it null, and waitUntil
                // then sees the answer on its first check.
                QEventLoop** waiting = &loop;
                stopLookup = resolver()(host, [found, waiting](std::vector<std::string> addresses) {
                    *found = std::move(addresses);
                    if (*waiting)
                        (*waiting)->quit();
                });
                // The socket is not watched: it has not begun to connect, and its unconnected
                // state would pass for a lost connection.
                waitUntil([&] { return found->has_value(); }, remaining(), "The mail server could not be reached in time",
                          false, false);
                stopLookup = nullptr;
                if ((*found)->empty())
                    fail("The mail server's name was not found: " + host);
                // Only the first address is tried.
                target = QString::fromStdString((*found)->front());
            }
            // Here the TLS handshake precedes the server's greeting, so the wait is for
            // encryption; otherwise a plain connection is enough, and STARTTLS encrypts it after
            // the first EHLO.
            if (q.security == SmtpSecurity::Tls) {
                socket->connectToHostEncrypted(target, q.port, QString::fromStdString(host));
                waitUntil([&] { return socket->isEncrypted(); }, remaining(),
                          "The mail server could not be reached in time");
            } else {
                socket->connectToHost(target, q.port);
                waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, remaining(),
                          "The mail server could not be reached in time");
            }
            expect(220);
            if (q.security == SmtpSecurity::None) {
                // Plain mail keeps the old HELO; only an address outside ASCII needs to know
                // whether the server takes SMTPUTF8.
                if (!(q.extensionsNeeded || firstNonAsciiAddress(q.postMessage)) || !ehlo(true))
                    helo();
            } else {
                ehlo();
                if (q.security == SmtpSecurity::StartTls) {
                    startTls();
                    ehlo();
                }
                if (!q.authUser.empty())
                    authenticate();
            }
            // Set before the callback, so that it sees connected() as true. The operation is still
            // running, though, so calling sendMail from within it throws.
            session = true;
            if (q.onConnect)
                q.onConnect();
            // The callback may have called abort(), which closed the connection; without this test
            // connect would return as if it had succeeded.
            if (aborted)
                fail("The operation was cancelled", SmtpFault::Cancelled);
        } catch (...) {
            // The lookup's callback holds a pointer into this object, so a lookup still under way
            // is stopped before the error goes on to the caller.
            if (stopLookup)
                stopLookup();
            drop();
            throw;
        }
    }

    void sendMail()
    {
        Operation op(*this);
        if (!session || !socket || socket->state() != QAbstractSocket::ConnectedState)
            throw SmtpError(SmtpFault::Failed, "There is no connection to the mail server");
        // Everything that can be checked or composed comes before the first command, so a bad
        // address, an unreadable attachment or a message too large leaves the session ready for
        // the next mail.
        const std::string sender = envelopeAddress(q.postMessage.fromAddress);
        if (sender.empty())
            throw SmtpError(SmtpFault::Failed, "The mail has no sender address");
        if (!isAddrSpec(sender))
            throw SmtpError(SmtpFault::Failed, "The sender is not an e-mail address");
        std::vector<std::string> recipients;
        for (const std::string& to : q.postMessage.toAddress) {
            // Empty entries are skipped, but one malformed address stops the whole mail.
            // Duplicates stay, each with its own RCPT.
            const std::string address = envelopeAddress(to);
            if (address.empty())
                continue;
            if (!isAddrSpec(address))
                throw SmtpError(SmtpFault::Failed, "A recipient is not an e-mail address");
            recipients.push_back(address);
        }
        if (recipients.empty())
            throw SmtpError(SmtpFault::Failed, "The mail has no recipient");
        // Raw 8-bit addresses go only to a server that said it takes them.
        const std::optional<std::string> international = firstNonAsciiAddress(q.postMessage);
        if (international && !offers("SMTPUTF8")) {
            SmtpError e(SmtpFault::AddressNotAscii,
                        "The mail server does not take addresses outside ASCII (no SMTPUTF8)");
            e.address = *international;
            throw e;
        }
        // Stored before anything is sent, so the caller can read the ID of a mail that failed and
        // use it again when sending once more.
        lastMessageId = q.messageId.empty() ? newMessageId(sender) : q.messageId;
        const std::string message =
            composeMessage(q.postMessage, QDateTime::currentDateTime(), lastMessageId, newBoundary());
        // Measured before the dots are doubled, as the SIZE extension counts the message without
        // them. A message of exactly the limit passes.
        if (const std::uint64_t limit = sizeLimit(); limit > 0 && message.size() > limit) {
            SmtpError e(SmtpFault::TooLarge, "The message has " + std::to_string(message.size()) +
                                                 " octets; the mail server takes at most " + std::to_string(limit));
            e.size = message.size();
            e.limit = limit;
            throw e;
        }
        std::string parameters;
        // Declared even when the server gave no limit, so that it can refuse early for lack of
        // room.
        if (offers("SIZE"))
            parameters += " SIZE=" + std::to_string(message.size());
        if (international) {
            parameters += " SMTPUTF8";
            if (offers("8BITMIME"))
                parameters += " BODY=8BITMIME";
        }
        const std::string data = dotStuff(message);

        if (q.onSendStart)
            q.onSendStart();
        // onSendStart may have called abort(); this way the caller gets Cancelled rather than a
        // lost connection.
        if (aborted)
            fail("The operation was cancelled", SmtpFault::Cancelled);
        command("MAIL FROM:<" + sender + ">" + parameters);
        expect(250);
        for (const std::string& r : recipients) {
            command("RCPT TO:<" + r + ">");
            // Read here and not through expect, so that the error can name the recipient. 251
            // means that the server will forward the mail and counts as accepted.
            const SmtpReply reply = readReply(q.replyTimeOut);
            if (reply.code == 250 || reply.code == 251)
                continue;
            // The first refusal ends the mail for all recipients, as DATA is not sent. The server
            // still holds the sender and the recipients taken so far, which reset() clears.
            if (reply.code < 500)
                throw refusal("The mail server refused: ", reply);
            SmtpError e(SmtpFault::RecipientRefused, "The mail server refused the recipient: " + printable(reply));
            e.address = r;
            e.serverText = printable(reply);
            throw e;
        }
        command("DATA");
        expect(354);
        // The count of our bytes that the connection will have taken once the final "." is out.
        const qint64 allOut = handedOver + socket->bytesToWrite() + static_cast<qint64>(data.size());
        // With 400 bytes gone, none waiting and 10000 in 'data', allOut is 10400: a connection
        // that breaks at 10399 had not taken the final line end, one that took all 10400 may have
        // delivered the mail.
        write(data);
        try {
            // Progress counts here because the mail may still be on its way out while the reply is
            // awaited. A refusal keeps the session, so connectedNow() is true in the handler;
            // fail() has dropped it, but handedOver keeps its count.
            expect(250, 0, true);
        } catch (SmtpError& e) {
            // A reply of the server (a refusal) says the mail was not taken, and so does a
            // connection that failed before it had taken our final ".". Anything else leaves it
            // open whether the server has the mail (a delayed acknowledgement, or a server that
            // read it all and then fell silent, look alike from here).
            if (!connectedNow() && handedOver >= allOut)
                e.maybeDelivered = true;
            throw;
        }
    }

    bool connectedNow() const { return session && socket && socket->state() == QAbstractSocket::ConnectedState; }

    void reset()
    {
        Operation op(*this);
        if (!session || !socket || socket->state() != QAbstractSocket::ConnectedState)
            throw SmtpError(SmtpFault::Failed, "There is no connection to the mail server");
        command("RSET");
        const SmtpReply reply = readReply(q.replyTimeOut);
        // Without a 250 it is unclear what the server still holds of the old mail, so the
        // connection is given up.
        if (reply.code != 250)
            fail("The mail server refused RSET: " + printable(reply));
    }

    void disconnect()
    {
        Operation op(*this);
        if (!session || !socket || socket->state() != QAbstractSocket::ConnectedState) {
            drop();
            throw SmtpError(SmtpFault::Failed, "There is no connection to the mail server");
        }
        try {
            command("QUIT");
            const SmtpReply reply = readReply(q.replyTimeOut);
            // Whatever the server answers, the session is over; a code other than 221 is only
            // reported.
            if (reply.code != 221)
                throw refusal("The mail server did not take leave: ", reply);
        } catch (...) {
            drop();
            throw;
        }
        // Cleared first, so that slots called while the socket closes already see no connection.
        session = false;
        socket->disconnectFromHost();
        drop();
    }

    void pause(int ms)
    {
        // Needs no connection and does not look at the socket, so a server that hangs up meanwhile
        // is noticed only by the next command. Being an operation, it makes other calls throw but
        // can be cancelled.
        Operation op(*this);
        QEventLoop wait;
        // A negative time counts as 0 and ends the pause at the first turn of the loop.
        QTimer::singleShot(std::max(0, ms), &wait, &QEventLoop::quit);
        QEventLoop* outer = loop;
        loop = &wait;
        wait.exec();
        loop = outer;
        if (aborted)
            throw SmtpError(SmtpFault::Cancelled, "The operation was cancelled");
    }

    void abort()
    {
        // Meant to be called from a slot or callback during an operation. It does not throw
        // itself: it closes the connection and wakes the wait, and the waiting operation then
        // throws Cancelled. With no operation running it just closes.
        if (busy)
            aborted = true;
        drop();
        if (loop)
            loop->quit();
    }
};

SmtpClient::SmtpClient() : d(std::make_unique<Impl>(*this)) {}

// The socket is aborted while Impl is still whole, because its signal handlers write to Impl's
// fields.
SmtpClient::~SmtpClient()
{
    clearPassword();
    if (d->socket)
        d->socket->abort();
}

void SmtpClient::connect() { d->connect(); }
void SmtpClient::sendMail() { d->sendMail(); }
void SmtpClient::reset() { d->reset(); }
void SmtpClient::disconnect() { d->disconnect(); }
void SmtpClient::pause(int ms) { d->pause(ms); }
void SmtpClient::abort() { d->abort(); }
bool SmtpClient::busy() const { return d->busy; }
// The reference is to the client's own field and shows the new ID after the next sendMail.
const std::string& SmtpClient::lastMessageId() const { return d->lastMessageId; }

// Returns the previous resolver so that the caller can put it back. An empty one restores the
// socket's own lookup.
SmtpResolver setSmtpResolver(SmtpResolver r)
{
    SmtpResolver old = std::move(resolver());
    resolver() = std::move(r);
    return old;
}
SmtpLogin SmtpClient::login() const { return d->login; }

bool SmtpClient::connected() const
{
    // The flag alone is not enough: the server can close the connection between two operations,
    // when nothing here resets it.
    return d->session && d->socket && d->socket->state() == QAbstractSocket::ConnectedState;
}

void SmtpClient::clearPassword()
{
    // After this, a connect that has to log in fails until a password is set again.
    wipeSecret(password);
}
