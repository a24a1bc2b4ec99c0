#pragma once
#include <QDateTime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An Internet mail as our SMTP client sends it: MIME 1.0, multipart/mixed, the text as the first
// part (text/plain, UTF-8, quoted-printable) and each attachment after it (its own type, as an
// attachment with its file name). All texts are UTF-8.
//
// With an HTML version the first part becomes the two versions of the same mail, as the mail
// programs show a page inside the mail (and list as attachments any picture put elsewhere):
//   multipart/mixed [ multipart/alternative [ text/plain,
//                                             multipart/related [ text/html, each inline picture ] ],
//                     each attachment ]
// The HTML (UTF-8, quoted-printable) names its pictures as "cid:" followed by their contentId.
//
// Every line of the composed message ends in CR LF. Header fields are folded at blanks so that
// their lines keep to 78 characters; a word too long for a line of its own, and any text outside
// ASCII, becomes encoded words (RFC 2047) instead. Only an address is never cut: a field whose
// address alone would make a line of more than 998 octets cannot be sent (composeMessage throws).
// The message is 7-bit except where an address itself holds 8-bit bytes (the client sends those
// only with SMTPUTF8). A field may hold a bare address or "Display Name <address>".
struct MailAttachment {
    std::filesystem::path file;   // read when the message is composed, unless 'encoded' is set
    std::string name;             // the file name that the recipient sees
    // Its type: a text goes as "text/html; charset=windows-1252" (quoted-printable), so that mail
    // programs and filters see what it is; anything else as application/octet-stream (base64).
    std::string contentType = "application/octet-stream";
    // The part's body as it goes in the mail (quoted-printable or base64 lines), read and encoded
    // once (loadParts) for a message composed many times.
    std::shared_ptr<const std::string> encoded = {};
};

// A picture that the HTML version shows, referred to there as "cid:<contentId>".
struct MailInline {
    std::filesystem::path file;   // read when the message is composed, unless 'bytes' holds the picture
    std::string name;             // a file name for mail programs that save it
    std::string contentType;      // "image/jpeg"
    std::string contentId;        // without angle brackets: "cartao.1a2b@lumiral.localdomain"
    std::string bytes = {};       // the picture itself, when it is not sent as the file stands
    std::shared_ptr<const std::string> encoded = {};   // as MailAttachment's
};

struct MailMessage {
    std::string fromName;
    std::string fromAddress;
    std::string replyTo;
    std::vector<std::string> toAddress;
    std::string subject;
    std::string localProgram;     // the mailer's name (X-Mailer)
    std::string body;             // lines separated by "\n" or "\r\n"
    std::vector<MailAttachment> attachments;
    std::string html;             // the HTML version of body; none when empty
    std::vector<MailInline> inlines;   // only with html
};

// The address for the envelope: the part between the angle brackets when the field has them,
// otherwise the field with blanks trimmed.
std::string envelopeAddress(std::string_view field);

// The first envelope address of the sender, the reply address or a recipient that holds a byte
// outside ASCII (such an address needs SMTPUTF8), if any.
std::optional<std::string> firstNonAsciiAddress(const MailMessage& message);

// True when the text holds CR, LF or NUL: such a text must never reach a header or a command.
bool hasLineBreakOrNul(std::string_view text);

// The whole message, headers and body. Reads the attachments; a file that cannot be read throws
// Error("Cannot open file ..."). A field holding CR, LF or NUL throws Error. 'boundary' must not
// occur in base64 or quoted-printable text ("=_" in it guarantees that).
std::string composeMessage(const MailMessage& message, const QDateTime& date, std::string_view messageId,
                           std::string_view boundary);

// Reads every attachment and inline picture that is not read yet and keeps its encoded body in
// 'encoded', so that the message can be composed for many recipients (copies share the text)
// without reading or encoding a file again. Returns false, and leaves the message as it was, when
// a file cannot be read: composeMessage then fails on it as it always did.
bool loadParts(MailMessage& message);

// The same with the current date, a fresh Message-ID and a fresh boundary.
std::string composeMessage(const MailMessage& message);

// A new Message-ID (without angle brackets) for a mail from the envelope address 'senderAddress':
// "<milliseconds>.<random>@<the sender's domain>", or "@lumiral.localdomain" when that domain is
// not a plain ASCII name. A mail sent again keeps the one it had.
std::string newMessageId(std::string_view senderAddress);
// A new boundary for a message's parts.
std::string newBoundary();

// The parts, exposed for the tests.
// A header's text after 'firstLineUsed' characters of its first line: folded at blanks, or
// encoded words when it is not ASCII or a word is too long for a line.
std::string encodeHeaderText(std::string_view utf8, std::size_t firstLineUsed);
std::string encodeQuotedPrintable(std::string_view bytes);                        // lines joined by CR LF
std::string encodeBase64Lines(std::string_view bytes);                            // 76 per line, CR LF
std::string mailDate(const QDateTime& date);                                       // "Thu, 17 Dec 2026 07:00:00 -0300"

// The DATA text: every line that starts with "." gets one more, and the closing "." line follows.
// 'message' must end with CR LF (composeMessage's does).
std::string dotStuff(std::string_view message);
