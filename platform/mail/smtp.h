#pragma once
#include "platform/base/errors.h"
#include "platform/mail/mailmessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where a mail server is: a host name or address and a port.
struct SmtpServer {
    std::string host;
    std::uint16_t port = 25;

    bool operator==(const SmtpServer&) const = default;
};

// Reads "host", "host:port", "[v6 address]", "[v6 address]:port" or a bare IPv6 address; the
// default port applies when none is written. An empty host, a port outside 1..65535 or text after
// it throws Error.
SmtpServer parseSmtpServer(std::string_view text, std::uint16_t defaultPort);

// The name lookup, for tests: given a host name and a function to call with the addresses found
// (none: no such host), it starts a lookup and returns a function that stops it; after that stop,
// 'found' must not be called. Unset (the program's case), the socket looks names up itself.
using SmtpResolver = std::function<std::function<void()>(const std::string& host,
                                                         std::function<void(std::vector<std::string>)> found)>;
// Returns the resolver set before; an empty one restores the socket's own lookup.
SmtpResolver setSmtpResolver(SmtpResolver resolver);

// How the connection is protected.
//   None:     plain SMTP, greeting with HELO.
//   StartTls: EHLO, STARTTLS, EHLO again over TLS (submission, usually port 587).
//   Tls:      TLS from the first byte (usually port 465), then EHLO.
// With TLS the server's certificate must be valid for the host name and chain up to an authority
// of the system's store (or of extraCaFile); otherwise connecting fails. AUTH happens only over TLS.
enum class SmtpSecurity { None, StartTls, Tls };

// Why an operation of the client failed, so that the user can be told what to do about it.
enum class SmtpFault {
    Failed,           // anything below not: no server, a lost, garbled or silent connection, a lasting refusal
    Cancelled,        // abort()
    Temporary,        // the server refused for now (a 4xx reply): worth trying again later
    LoginRefused,     // the server refused the user name or the password (5xx to AUTH)
    Certificate,      // the server's certificate could not be verified (unknown authority, other name)
    NoEncryption,     // STARTTLS was asked for and the server does not offer it
    AddressNotAscii,  // an address holds letters outside ASCII and the server does not take SMTPUTF8
    TooLarge,         // the message exceeds the SIZE limit that the server announced
    RecipientRefused, // the server refused a recipient for good (a 5xx reply to RCPT TO)
};

// Whether 'address' (UTF-8) is a bare address (local-part@domain) that an envelope can carry: a local part and a
// domain, each made of dot-separated words of letters, digits and !#$%&'*+-/=?^_`{|}~ (and
// letters outside ASCII), or a domain literal "[...]" after the "@". No blank, quote, bracket or
// control character anywhere: such an address could add a parameter or a command.
bool isAddrSpec(std::string_view address);

// What the client throws. what() is the technical reason (English, never empty, never a secret).
class SmtpError : public Error {
public:
    SmtpError(SmtpFault fault, const std::string& message) : Error(message), m_fault(fault) {}
    SmtpFault fault() const { return m_fault; }

    // sendMail: the whole message and its final "." were written and the connection ended (or was
    // cancelled, or garbled) before the server's reply. The server may have taken the mail:
    // sending it again could deliver it twice.
    bool maybeDelivered = false;
    std::string address;          // AddressNotAscii, RecipientRefused: the address concerned
    std::string serverText;       // RecipientRefused: the server's reply, printable ASCII
    std::uint64_t size = 0;       // TooLarge: the message's size and the server's limit, in octets
    std::uint64_t limit = 0;

private:
    SmtpFault m_fault;
};

// What became of the login at the last connect: not tried (no user, or the connection ended
// before), accepted, or refused for good by the server (a 5xx reply to AUTH: the user name or the
// password is wrong). A temporary refusal (4xx) is not a refusal of the password.
enum class SmtpLogin { NotTried, Accepted, Refused };

// Our SMTP client. Each operation waits for the network in a nested event loop, so windows keep
// repainting and timers keep running; an operation that fails throws SmtpError. abort() may be called
// from inside such a loop (a "Cancel" button): the operation under way then throws at once.
//
// Time limits: looking the host up and opening the connection (TLS handshake included) share
// timeOut. After that, each reply of the server must come within replyTimeOut of the command
// (or of the last bytes of the message that the server took); otherwise the step fails and the
// connection is dropped.
//
// No secret is ever logged or put into an error text.
class SmtpClient {
public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Settings.
    std::string host;
    std::uint16_t port = 25;
    int timeOut = 30000;          // ms, lookup and connect
    int replyTimeOut = 60000;     // ms, each reply after that
    // The name given in HELO or EHLO when it is a domain name with a dot ("mail.example.org") or
    // an address literal ("[192.0.2.1]"). Anything else (a company's name, say) would be refused by
    // the servers that check the greeting, so the address literal of our end of the connection
    // is given in its place.
    std::string userId;
    SmtpSecurity security = SmtpSecurity::None;
    std::string extraCaFile;      // PEM file of further authorities to trust, or empty
    std::string authUser;         // AUTH when not empty (TLS only)
    std::string password;         // kept in memory only; cleared by clearPassword()

    MailMessage postMessage;
    // The Message-ID (without angle brackets) that sendMail gives the mail: empty for a fresh
    // one; given to send a mail again as the same message, so that mail programs fold the copies.
    std::string messageId;
    // Some message of the connection needs an extension (an address outside ASCII): connect()
    // greets with EHLO even when postMessage itself is plain.
    bool extensionsNeeded = false;

    std::function<void()> onConnect;     // the connection is ready (before connect() returns)
    std::function<void()> onSendStart;   // the transmission of the message begins

    // Finds the host, connects, reads the greeting and introduces itself (and with TLS settles
    // the encryption and logs in). Any connection still open is dropped first.
    // Without TLS the greeting is HELO, unless extensionsNeeded is set or an address of
    // postMessage holds letters outside ASCII: then EHLO asks whether the server takes SMTPUTF8
    // (a server that refuses EHLO with a 5xx reply gets HELO, and sendMail then refuses the
    // address).
    void connect();

    // Sends postMessage: MAIL FROM, one RCPT TO for each recipient, DATA. Needs a connection,
    // a sender address and at least one recipient. A refusal keeps the connection; a lost,
    // garbled or silent connection is dropped.
    // Before MAIL FROM, and with the connection kept: an address outside ASCII without SMTPUTF8
    // on the server (AddressNotAscii), or a message larger than the server's SIZE (TooLarge).
    // Returns only when the server has taken the message (250 to its end). A failure after the
    // final "." reached the connection, other than a reply of the server, has maybeDelivered set.
    // The sender and every recipient must be bare addresses (isAddrSpec).
    void sendMail();

    // The Message-ID of the last mail that sendMail composed (without angle brackets).
    const std::string& lastMessageId() const;

    // RSET: ends the transaction that a refusal may have left open, so that the next sendMail on
    // the same connection starts clean. Needs a connection; a refusal or a silent server drops it
    // (and throws), so that the caller connects again.
    void reset();

    // Waits 'ms' milliseconds in the nested event loop (a pause between two mails): the
    // connection stays as it is. abort() ends the wait (it throws Cancelled).
    void pause(int ms);

    // QUIT and close. Throws when there is no connection or the server does not take leave.
    void disconnect();

    // Ends the operation under way at once (it throws); closes any connection. Safe to call at
    // any time, also from the events of an operation.
    void abort();

    bool connected() const;
    bool busy() const;
    SmtpLogin login() const;

    void clearPassword();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
