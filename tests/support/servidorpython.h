#pragma once
#include "tests/support/testutil.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

// A test server written in Python (tests/integration/), run with the system's python3 on
// 127.0.0.1: it prints its port on its first line once it listens, and ends when its standard
// input closes. Stopped with the object; dir() is a folder of its own for what it writes.
class ServidorPython {
public:
    std::uint16_t port() const { return m_port; }
    std::string endereco() const { return "127.0.0.1:" + std::to_string(m_port); }

protected:
    ServidorPython() = default;
    ~ServidorPython()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    ServidorPython(const ServidorPython&) = delete;
    ServidorPython& operator=(const ServidorPython&) = delete;

    // Starts tests/integration/'script' with 'args', waiting up to 'esperaMs' for its port.
    void inicia(const char* script, const QStringList& args, int esperaMs, const char* oQue)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{QStringLiteral(LUMIRAL_SOURCE_DIR "/tests/integration/") +
                                           QString::fromUtf8(script)} + args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(esperaMs))
            m_port = static_cast<std::uint16_t>(m_process.readLine().trimmed().toUInt());
        EXPECT_NE(m_port, 0) << oQue << " did not start";
    }

    const TempDir& dir() const { return m_dir; }
    QProcess& processo() { return m_process; }

private:
    TempDir m_dir;
    QProcess m_process;
    std::uint16_t m_port = 0;
};
