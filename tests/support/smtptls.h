#pragma once
#include "tests/support/testutil.h"

#include <QProcess>
#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

// The tests' SMTP server with STARTTLS and a login (tests/integration/smtp_tls.py, aiosmtpd) on
// 127.0.0.1, with a test authority of its own (caFile()). Started with the object, stopped with it.
// The login is "ana" with Senha; "temporaria" gets a temporary refusal, anything else a refusal.
class SmtpTls {
public:
    static constexpr const char* Senha = "s3nh@ certa \xc3\xa9";

    // soLogin: the server offers AUTH LOGIN only (else PLAIN and LOGIN).
    explicit SmtpTls(bool soLogin = false)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        QStringList args{QStringLiteral(LUMIRAL_SOURCE_DIR "/tests/integration/smtp_tls.py"),
                         QString::fromStdString(m_dir.path().string())};
        if (soLogin)
            args << QStringLiteral("LOGIN");
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(30000))
            m_port = static_cast<std::uint16_t>(m_process.readLine().trimmed().toUInt());
        EXPECT_NE(m_port, 0) << "the test's SMTP server with TLS did not start";
    }
    ~SmtpTls()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    std::uint16_t port() const { return m_port; }
    std::string endereco() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string caFile() const { return (m_dir / "ca.pem").string(); }

    // Messages taken so far.
    int entregues()
    {
        m_process.waitForReadyRead(50);
        while (m_process.canReadLine())
            if (m_process.readLine().trimmed() == "delivered")
                ++m_entregues;
        return m_entregues;
    }

private:
    TempDir m_dir;
    QProcess m_process;
    std::uint16_t m_port = 0;
    int m_entregues = 0;
};
