/*
 * Splits the bytes that arrive from the server into lines and gathers the lines into whole
 * replies, however the bytes are cut up on the way. feed collects a line in a buffer and hands it
 * to takeLine, which adds it to the reply being built and queues that reply at its last line; next
 * hands the queue out in order. After an error feed refuses further bytes until clear is called.
 */
#include "platform/mail/smtpreply.h"

#include "platform/base/errors.h"

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

void SmtpReplyReader::clear()
{
    m_buffer.clear();
    m_current = {};
    m_complete.clear();
    m_taken = 0;
    m_broken = false;
}

void SmtpReplyReader::feed(std::string_view bytes)
{
    if (m_broken)
        throw Error("The mail server's reply could not be read");
    try {
        while (!bytes.empty()) {
            const std::size_t lf = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, lf);
            // Tested before appending, so that an endless line cannot grow the buffer. One octet
            // above the limit is let in because it may be the CR; 4097 octets without a CR fail
            // the second test below.
            if (m_buffer.size() + piece.size() > MaxLine + 1)
                throw Error("The mail server sent a reply line that is too long");
            m_buffer.append(piece);
            if (lf == std::string_view::npos)
                break;
            bytes.remove_prefix(lf + 1);
            std::string_view line = m_buffer;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.size() > MaxLine)
                throw Error("The mail server sent a reply line that is too long");
            takeLine(line);
            m_buffer.clear();
        }
    } catch (...) {
        m_broken = true;
        throw;
    }
}

void SmtpReplyReader::takeLine(std::string_view line)
{
    if (line.size() < 3 || line[0] < '2' || line[0] > '5' || !isDigit(line[1]) || !isDigit(line[2]) ||
        (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
        throw Error("The mail server sent a reply that is not SMTP");
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (!m_current.lines.empty() && code != m_current.code)
        throw Error("The mail server sent a reply whose lines disagree on the code");
    if (m_current.lines.size() >= MaxLines)
        throw Error("The mail server sent a reply of too many lines");
    m_current.code = code;
    m_current.lines.emplace_back(line.size() > 4 ? line.substr(4) : std::string_view());
    const bool last = line.size() == 3 || line[3] == ' ';
    if (last) {
        if (m_complete.size() - m_taken >= MaxLines)
            throw Error("The mail server sent too many replies at once");
        m_complete.push_back(std::move(m_current));
        m_current = {};
    }
}

std::optional<SmtpReply> SmtpReplyReader::next()
{
    if (m_taken == m_complete.size())
        return std::nullopt;
    SmtpReply reply = std::move(m_complete[m_taken++]);
    // Taken replies keep their slots until the queue is used up; then the vector and the index
    // start again together.
    if (m_taken == m_complete.size()) {
        m_complete.clear();
        m_taken = 0;
    }
    return reply;
}
