#pragma once
#include "tests/support/servidorpython.h"

#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

// aiosmtpd on 127.0.0.1 (tests/integration/smtp_lista.py) that refuses RCPT for the given
// addresses, drops the connection after the final "." of the first mail to each of 'caiNoFim',
// and never answers the end of a mail to any of 'trava'; stopped with the object. linhas(): what
// it logged ("HELO" or "EHLO", "RCPT a", "MAIL a\tTo", "ID a <message-id>", "RSET", "QUIT").
class SmtpLista : public ServidorPython {
public:
    explicit SmtpLista(const std::vector<std::string>& recusados = {}, const std::vector<std::string>& caiNoFim = {},
                       const std::vector<std::string>& trava = {})
    {
        QStringList args{QString::fromStdString((dir() / "log").string())};
        for (const std::string& r : recusados)
            args << QString::fromStdString(r);
        for (const std::string& r : caiNoFim)
            args << QString::fromStdString("--cai-no-fim=" + r);
        for (const std::string& r : trava)
            args << QString::fromStdString("--trava=" + r);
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
