#pragma once
#include "tests/support/testutil.h"

#include <QProcess>
#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

// The tests' own SMTP server (tests/integration/smtp_falso.py) on 127.0.0.1, started for one
// scenario and stopped with the object. log() is what the server received, one command a line;
// message() the DATA text of the message it accepted.
class SmtpFalso {
public:
    explicit SmtpFalso(const std::string& cenario)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({QStringLiteral(LUMIRAL_SOURCE_DIR "/tests/integration/smtp_falso.py"),
                                QString::fromStdString(cenario), QString::fromStdString((m_dir / "log").string()),
                                QString::fromStdString((m_dir / "message").string())});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
            m_port = static_cast<std::uint16_t>(m_process.readLine().trimmed().toUInt());
        EXPECT_NE(m_port, 0) << "the test's SMTP server did not start";
    }
    ~SmtpFalso()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    std::uint16_t port() const { return m_port; }
    std::string endereco() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string log() const { return readBytes(m_dir / "log"); }
    std::string message() const { return readBytes(m_dir / "message"); }

private:
    TempDir m_dir;
    QProcess m_process;
    std::uint16_t m_port = 0;
};
