#pragma once
#include "tests/support/servidorpython.h"

#include <string>

// The tests' SMTP server with STARTTLS and a login (tests/integration/smtp_tls.py, aiosmtpd) on
// 127.0.0.1, with a test authority of its own (caFile()). Started with the object, stopped with it.
// The login is "ana" with Senha; "temporaria" gets a temporary refusal, anything else a refusal.
class SmtpTls : public ServidorPython {
public:
    static constexpr const char* Senha = "s3nh@ certa \xc3\xa9";

    // soLogin: the server offers AUTH LOGIN only (else PLAIN and LOGIN).
    explicit SmtpTls(bool soLogin = false)
    {
        QStringList args{QString::fromStdString(dir().path().string())};
        if (soLogin)
            args << QStringLiteral("LOGIN");
        inicia("smtp_tls.py", args, 30000, "the test's SMTP server with TLS");
    }
    std::string caFile() const { return (dir() / "ca.pem").string(); }

    // Messages taken so far.
    int entregues()
    {
        processo().waitForReadyRead(50);
        while (processo().canReadLine())
            if (processo().readLine().trimmed() == "delivered")
                ++m_entregues;
        return m_entregues;
    }

private:
    int m_entregues = 0;
};
