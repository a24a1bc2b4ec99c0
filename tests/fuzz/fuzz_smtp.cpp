// libFuzzer target for what a mail server sends us: the bytes are cut into pieces of the sizes
// that the first byte chooses, as a socket would deliver them, and fed to the reply reader; the
// whole input is also read as a server name. Anything malformed may only end in our Error, and
// every reply that comes out must hold what the client relies on.
#include "platform/base/errors.h"
#include "platform/mail/smtp.h"
#include "platform/mail/smtpreply.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    SmtpReplyReader reader;
    try {
        for (std::size_t i = 0; i < bytes.size(); i += piece) {
            reader.feed(bytes.substr(i, piece));
            while (const auto reply = reader.next()) {
                if (reply->code < 200 || reply->code > 599 || reply->lines.empty() ||
                    reply->lines.size() > SmtpReplyReader::MaxLines)
                    std::abort();
                for (const auto& line : reply->lines)
                    if (line.size() > SmtpReplyReader::MaxLine || line.find('\n') != std::string::npos)
                        std::abort();
            }
        }
    } catch (const Error&) {
        // A broken reply: the client drops the connection.
    }

    try {
        const SmtpServer server = parseSmtpServer(bytes, 25);
        if (server.host.empty() || server.port == 0)
            std::abort();
    } catch (const Error&) {
    }
    return 0;
}
