#pragma once
#include "tests/support/servidorpython.h"

#include <string>

// The tests' own SMTP server (tests/integration/smtp_falso.py) on 127.0.0.1, started for one
// scenario and stopped with the object. log() is what the server received, one command a line;
// message() the DATA text of the message it accepted.
class SmtpFalso : public ServidorPython {
public:
    explicit SmtpFalso(const std::string& cenario)
    {
        inicia("smtp_falso.py",
               {QString::fromStdString(cenario), QString::fromStdString((dir() / "log").string()),
                QString::fromStdString((dir() / "message").string())},
               10000, "the test's SMTP server");
    }
    std::string log() const { return readBytes(dir() / "log"); }
    std::string message() const { return readBytes(dir() / "message"); }
};
