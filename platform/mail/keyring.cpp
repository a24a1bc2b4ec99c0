#include "platform/mail/keyring.h"
#include "platform/base/dynlib.h"
#include "platform/base/errors.h"
#include "platform/base/wipe.h"

// GLib's headers first: Qt's keywords (signals, slots) must not be macros while they are read.
#include <libsecret/secret.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// libsecret, and through it GLib's hash tables and cancellables, opened at the first use of the
// keyring rather than at start-up.
struct SecretApi {
    decltype(&g_hash_table_new) hashTableNew;
    decltype(&g_str_hash) strHash;
    decltype(&g_str_equal) strEqual;
    decltype(&g_hash_table_insert) hashTableInsert;
    decltype(&g_hash_table_unref) hashTableUnref;
    decltype(&g_error_free) errorFree;
    decltype(&g_cancellable_new) cancellableNew;
    decltype(&g_cancellable_cancel) cancellableCancel;
    decltype(&g_object_unref) objectUnref;
    decltype(&secret_password_lookupv_sync) lookupSync;
    decltype(&secret_password_storev_sync) storeSync;
    decltype(&secret_password_clearv_sync) clearSync;
    decltype(&secret_password_free) passwordFree;
};

SecretApi loadSecretApi()
{
    static const DynamicLibrary library("libsecret-1.so.0", "libsecret-1-0");
    return SecretApi{
        library.function<decltype(&g_hash_table_new)>("g_hash_table_new"),
        library.function<decltype(&g_str_hash)>("g_str_hash"),
        library.function<decltype(&g_str_equal)>("g_str_equal"),
        library.function<decltype(&g_hash_table_insert)>("g_hash_table_insert"),
        library.function<decltype(&g_hash_table_unref)>("g_hash_table_unref"),
        library.function<decltype(&g_error_free)>("g_error_free"),
        library.function<decltype(&g_cancellable_new)>("g_cancellable_new"),
        library.function<decltype(&g_cancellable_cancel)>("g_cancellable_cancel"),
        library.function<decltype(&g_object_unref)>("g_object_unref"),
        library.function<decltype(&secret_password_lookupv_sync)>("secret_password_lookupv_sync"),
        library.function<decltype(&secret_password_storev_sync)>("secret_password_storev_sync"),
        library.function<decltype(&secret_password_clearv_sync)>("secret_password_clearv_sync"),
        library.function<decltype(&secret_password_free)>("secret_password_free"),
    };
}

// The functions, or nullptr when libsecret is missing: then there is no keyring, as in a session
// without one, and the reason is said once on stderr (nothing else would show it).
const SecretApi* secretApi()
{
    static const std::optional<SecretApi> api = []() -> std::optional<SecretApi> {
        try {
            return loadSecretApi();
        } catch (const Error& e) {
            std::fprintf(stderr, "Lumiral: as senhas não serão lembradas. %s\n", e.what());
            return std::nullopt;
        }
    }();
    return api ? &*api : nullptr;
}

// Only behind available(), which has found the library.
const SecretApi& api()
{
    return *secretApi();
}

// Our own schema: its name is stored with every item and matched on lookup, so only our items
// are ever found or removed.
const SecretSchema* mailLoginSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.lumiral.MailLogin";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER};
        s.attributes[2] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

std::string lowerAscii(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return s;
}

// The attributes of a login, as the libsecret "v" calls take them (values as text). Owns its
// strings; the hash table only points into them.
struct Attributes {
    explicit Attributes(const MailLogin& login)
        : server(lowerAscii(login.server)), port(std::to_string(login.port)), user(login.user),
          table(api().hashTableNew(api().strHash, api().strEqual))
    {
        api().hashTableInsert(table, const_cast<char*>("server"), server.data());
        api().hashTableInsert(table, const_cast<char*>("port"), port.data());
        api().hashTableInsert(table, const_cast<char*>("user"), user.data());
    }
    ~Attributes() { api().hashTableUnref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    std::string server;
    std::string port;
    std::string user;
    GHashTable* table;
};

// One keyring call on a thread of its own, so that a keyring that never answers cannot stop the
// program. The state is shared with the thread: when we stop waiting, the thread may still run
// and finishes on its own.
struct Call {
    Call() : cancellable(api().cancellableNew()) {}
    ~Call()
    {
        wipeSecret(password);
        wipeSecret(found);
        api().objectUnref(cancellable);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    GCancellable* cancellable;
    MailLogin login;
    std::string password;   // for store
    std::string found;      // from lookup
    bool hasFound = false;
    bool ok = false;

    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<bool> done{false};
};

// Runs work(call) on a thread and waits at most timeoutMs for it. After a time-out the call is
// cancelled and left to end by itself. Returns whether the work finished in time.
bool runBounded(const std::shared_ptr<Call>& call, void (*work)(Call&), int timeoutMs)
{
    std::thread thread([call, work] {
        work(*call);
        {
            std::lock_guard<std::mutex> lock(call->mutex);
            call->done = true;
        }
        call->finished.notify_all();
    });

    if (QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread()) {
        // Keep timers and painting alive, but let no click or key start something new meanwhile.
        QEventLoop wait;
        QTimer poll;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (call->done)
                wait.quit();
        });
        QObject::connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
        poll.start(5);
        deadline.start(timeoutMs);
        if (!call->done)
            wait.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        std::unique_lock<std::mutex> lock(call->mutex);
        call->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return call->done.load(); });
    }

    if (call->done) {
        thread.join();
        return true;
    }
    api().cancellableCancel(call->cancellable);
    thread.detach();
    return false;
}

void lookupWork(Call& call)
{
    Attributes attributes(call.login);
    GError* error = nullptr;
    gchar* password = api().lookupSync(mailLoginSchema(), attributes.table, call.cancellable, &error);
    if (error)
        api().errorFree(error);
    if (password) {
        call.found = password;
        call.hasFound = true;
        api().passwordFree(password);   // wipes it
    }
}

void storeWork(Call& call)
{
    Attributes attributes(call.login);
    const std::string label = "Lumiral: " + call.login.user + " @ " + attributes.server;
    GError* error = nullptr;
    call.ok = api().storeSync(mailLoginSchema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                          label.c_str(), call.password.c_str(), call.cancellable, &error);
    wipeSecret(call.password);
    if (error) {
        call.ok = false;
        api().errorFree(error);
    }
}

void removeWork(Call& call)
{
    Attributes attributes(call.login);
    GError* error = nullptr;
    api().clearSync(mailLoginSchema(), attributes.table, call.cancellable, &error);
    // Without an error, nothing of this login is left (whether or not there was something).
    call.ok = error == nullptr;
    if (error)
        api().errorFree(error);
}

class DesktopKeyring : public Keyring {
public:
    explicit DesktopKeyring(int timeoutMs) : timeoutMs(timeoutMs) {}

    bool available() override
    {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        return bus && *bus && secretApi();
    }

    std::optional<std::string> lookup(const MailLogin& login) override
    {
        if (!available())
            return std::nullopt;
        auto call = std::make_shared<Call>();
        call->login = login;
        if (!runBounded(call, lookupWork, timeoutMs) || !call->hasFound)
            return std::nullopt;
        std::string password = call->found;
        wipeSecret(call->found);
        return password;
    }

    bool store(const MailLogin& login, const std::string& password) override
    {
        if (!available())
            return false;
        auto call = std::make_shared<Call>();
        call->login = login;
        call->password = password;
        return runBounded(call, storeWork, timeoutMs) && call->ok;
    }

    bool remove(const MailLogin& login) override
    {
        if (!available())
            return false;
        auto call = std::make_shared<Call>();
        call->login = login;
        return runBounded(call, removeWork, timeoutMs) && call->ok;
    }

private:
    int timeoutMs;
};

Keyring*& replacement()
{
    static Keyring* k = nullptr;
    return k;
}

} // namespace

std::unique_ptr<Keyring> makeDesktopKeyring(int timeoutMs)
{
    return std::make_unique<DesktopKeyring>(timeoutMs);
}

Keyring& keyring()
{
    if (replacement())
        return *replacement();
    static const std::unique_ptr<Keyring> desktop = makeDesktopKeyring();
    return *desktop;
}

Keyring* setKeyring(Keyring* k)
{
    Keyring* old = replacement();
    replacement() = k;
    return old;
}
