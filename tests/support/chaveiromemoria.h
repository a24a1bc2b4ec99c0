#pragma once
#include "platform/mail/keyring.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

// A keyring in memory for the tests, set as the program's keyring while the object lives. It
// records every call, so a test can tell "looked up and found nothing" from "never asked".
class ChaveiroMemoria : public Keyring {
public:
    explicit ChaveiroMemoria(bool disponivel = true) : m_disponivel(disponivel), m_antes(setKeyring(this)) {}
    ~ChaveiroMemoria() override { setKeyring(m_antes); }
    ChaveiroMemoria(const ChaveiroMemoria&) = delete;
    ChaveiroMemoria& operator=(const ChaveiroMemoria&) = delete;

    bool available() override { return m_disponivel; }
    std::optional<std::string> lookup(const MailLogin& login) override
    {
        chamadas.push_back("lookup " + chave(login));
        const auto i = senhas.find(chave(login));
        if (i == senhas.end())
            return std::nullopt;
        return i->second;
    }
    bool store(const MailLogin& login, const std::string& password) override
    {
        chamadas.push_back("store " + chave(login));
        senhas[chave(login)] = password;
        return true;
    }
    bool remove(const MailLogin& login) override
    {
        chamadas.push_back("remove " + chave(login));
        senhas.erase(chave(login));
        return true;
    }

    static std::string chave(const MailLogin& login)
    {
        return login.user + "@" + login.server + ":" + std::to_string(login.port);
    }

    std::map<std::string, std::string> senhas;   // chave(login) -> password
    std::vector<std::string> chamadas;

private:
    bool m_disponivel;
    Keyring* m_antes;
};
