#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One login on one mail server: the key under which its password is kept.
struct MailLogin {
    std::string server;        // host name or address; matched without regard to ASCII case
    std::uint16_t port = 0;
    std::string user;

    bool operator==(const MailLogin&) const = default;
};

// Where remembered passwords live. The password is kept only there, found by the login's server,
// port and user, and never written anywhere else by this program.
//
// Nothing here shows an error: a keyring that is missing, locked or too slow finds nothing and
// stores nothing, and the caller goes on as if there were no keyring.
class Keyring {
public:
    virtual ~Keyring() = default;

    // Whether there can be a keyring at all in this session. Cheap: it does not ask the keyring.
    virtual bool available() = 0;

    virtual std::optional<std::string> lookup(const MailLogin& login) = 0;
    // true when the keyring took the password.
    virtual bool store(const MailLogin& login, const std::string& password) = 0;
    // true when nothing of this login is kept any more.
    virtual bool remove(const MailLogin& login) = 0;
};

// The desktop's keyring: the Secret Service of the session bus (GNOME Keyring, KWallet and the
// like), reached through libsecret. Available only when the session names its bus
// (DBUS_SESSION_BUS_ADDRESS); a bus is never launched for it. Each call gives up after timeoutMs;
// while it waits, timers run and windows repaint, but user input waits (so no second sending can
// start meanwhile).
std::unique_ptr<Keyring> makeDesktopKeyring(int timeoutMs = 20000);

// The keyring in use: the desktop's, unless another was set.
Keyring& keyring();

// Tests put their own keyring here; nullptr restores the desktop's. Returns the one set before
// (nullptr for the desktop's). The keyring set is not owned.
Keyring* setKeyring(Keyring* replacement);
