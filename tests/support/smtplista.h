#pragma once
#include "tests/support/servidorpython.h"

#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

// aiosmtpd on 127.0.0.1 (tests/integration/smtp_lista.py) that refuses RCPT for the given
// addresses; stopped with the object. linhas(): what it logged ("HELO", "RCPT a", "MAIL a\tTo").
class SmtpLista : public ServidorPython {
public:
    explicit SmtpLista(const std::vector<std::string>& recusados = {})
    {
        QStringList args{QString::fromStdString((dir() / "log").string())};
        for (const std::string& r : recusados)
            args << QString::fromStdString(r);
        inicia("smtp_lista.py", args, 15000, "the list's SMTP server");
    }
    std::vector<std::string> linhas(const std::string& prefixo = {}) const
    {
        std::istringstream in(readBytes(dir() / "log"));
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefixo, 0) == 0)
                out.push_back(l);
        return out;
    }
};
