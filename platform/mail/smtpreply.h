#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One reply of an SMTP server: its three-digit code and the text of each of its lines (without
// the code, the separator and the line end). A multi-line reply ("250-first", ..., "250 last")
// is one reply.
struct SmtpReply {
    int code = 0;
    std::vector<std::string> lines;
};

// Cuts the bytes that a server sends into whole replies. The server is outside our control, so
// everything is bounded: a line longer than MaxLine octets, a reply of more than MaxLines lines,
// a line that does not start with a code from 200 to 599 followed by "-", " " or the line end,
// or a continuation line whose code differs, throws Error and leaves the reader unusable
// (the connection is to be dropped). Lines end with CR LF; a bare LF is taken as well.
class SmtpReplyReader {
public:
    static constexpr std::size_t MaxLine = 4096;
    static constexpr std::size_t MaxLines = 512;

    void feed(std::string_view bytes);

    // The next whole reply, if the bytes fed so far hold one.
    std::optional<SmtpReply> next();

    // Anything received and not yet taken: whole replies, or bytes that do not yet make one.
    bool hasPending() const { return !m_buffer.empty() || !m_current.lines.empty() || m_taken < m_complete.size(); }

    void clear();

private:
    void takeLine(std::string_view line);

    std::string m_buffer;                 // the unterminated tail
    SmtpReply m_current;                  // lines of a multi-line reply read so far
    std::vector<SmtpReply> m_complete;    // whole replies not yet taken
    std::size_t m_taken = 0;
    bool m_broken = false;
};
