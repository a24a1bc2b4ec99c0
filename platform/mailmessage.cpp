/*
 * Builds the complete text of a MIME mail from its fields, its body and its attachment files, and
 * prepares such a text for SMTP's DATA. The one-argument composeMessage chooses the date, the
 * Message-ID and the boundary and passes them to the longer one, which checks the fields, then
 * writes the headers, the body as quoted-printable and each attachment as base64. dotStuff is a
 * separate last step over the finished text. Everything is built in memory and no state is kept
 * between calls.
 */
#include "platform/mailmessage.h"

#include "platform/errors.h"

#include <QByteArray>
#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr std::size_t HeaderFold = 76;   // encoded words fold well below the 998-octet limit

// Control characters other than tab also count as not ASCII, so a text that holds one goes out as
// encoded words instead of raw.
bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || (static_cast<unsigned char>(c) < 0x20 && c != '\t'))
            return false;
    return true;
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// A line break inside a value would end the header field and let the rest be read as another one.
// NUL is refused with the same message.
void refuseLineBreaks(std::string_view text, const char* what)
{
    if (hasLineBreakOrNul(text))
        throw Error(std::string("The mail's ") + what + " holds a line break");
}

std::string base64(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Length of the UTF-8 sequence that starts with this byte (1 for a stray continuation byte).
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    // Bytes from 0xF8 up start no UTF-8 sequence; they fail the test above and count as 1 here, so
    // a caller still moves on.
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// A display name as a header phrase: plain ASCII words are quoted when they hold specials,
// anything else becomes encoded words.
std::string displayName(std::string_view name, std::size_t used)
{
    if (!isAscii(name))
        return encodeHeaderText(name, used);
    // One of these characters outside quotes would be read as address syntax: the comma in "Smith,
    // Ann" would end the first address. The 'used' column matters only to the encoded form above.
    const std::string_view specials = "()<>[]:;@\\,.\"";
    if (name.find_first_of(specials) == std::string_view::npos)
        return std::string(name);
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// An address field for a header: "Name <address>" with the name encoded, or the bare address.
std::string addressField(std::string_view field, std::size_t used)
{
    const auto open = field.find('<');
    const auto close = field.find('>', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return trimmed(field);
    const std::string name = trimmed(field.substr(0, open));
    const std::string address = envelopeAddress(field);
    if (name.empty())
        return "<" + address + ">";
    return displayName(name, used) + " <" + address + ">";
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Error(formatMessage("Cannot open file %s", file.string()));
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Error(formatMessage("Cannot open file %s", file.string()));
    return data;
}

std::string randomHex(int words)
{
    std::string out;
    char buf[9];
    for (int i = 0; i < words; ++i) {
        // Each word is 32 random bits written as exactly eight digits, so randomHex(2) gives 16
        // digits; the ninth byte of the buffer is for the terminating NUL.
        std::snprintf(buf, sizeof buf, "%08x", QRandomGenerator::system()->generate());
        out += buf;
    }
    return out;
}

// A domain for the Message-ID: the sender's, when it is a plain dot-atom.
std::string idDomain(std::string_view address)
{
    const auto at = address.rfind('@');
    if (at != std::string_view::npos && at + 1 < address.size()) {
        const std::string_view domain = address.substr(at + 1);
        bool plain = domain.size() <= 253 && domain.front() != '.' && domain.back() != '.';
        for (const char c : domain)
            plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '-' || c == '.');
        if (plain)
            return std::string(domain);
    }
    return "lumiral.localdomain";
}

} // namespace

bool hasLineBreakOrNul(std::string_view text)
{
    // The length is given explicitly because the set itself contains a NUL, at which a plain
    // literal would end.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string envelopeAddress(std::string_view field)
{
    const auto open = field.find('<');
    if (open != std::string_view::npos) {
        const auto close = field.find('>', open + 1);
        if (close != std::string_view::npos)
            return trimmed(field.substr(open + 1, close - open - 1));
    }
    return trimmed(field);
}

std::string encodeHeaderText(std::string_view utf8, std::size_t firstLineUsed)
{
    // firstLineUsed is the length of what already stands on the line, such as 9 for "Subject: ".
    // Plain text stays as it is unless the line would pass 998 octets; then it is encoded too,
    // because encoded words can be folded.
    if (isAscii(utf8) && firstLineUsed + utf8.size() <= 998)
        return std::string(utf8);
    // Encoded words of at most 75 characters: "=?UTF-8?B?" + base64 of up to 45 bytes + "?=",
    // never splitting a character; each after the first on a folded line of its own.
    std::string out;
    std::size_t i = 0;
    std::size_t lineUsed = firstLineUsed;
    while (i < utf8.size()) {
        std::size_t end = i;
        // Takes whole characters while they fit into 45 bytes. With 23 two-byte letters, the first
        // word gets 22 of them (44 bytes), as one more would make 46, and the second word gets the
        // last. A sequence cut off at the end of the text is limited to the bytes that are there.
        while (end < utf8.size()) {
            const std::size_t len = utf8Length(static_cast<unsigned char>(utf8[end]));
            if (end + len - i > 45)
                break;
            end += std::min(len, utf8.size() - end);
        }
        if (end == i)
            end = i + 1;
        const std::string word = "=?UTF-8?B?" + base64(utf8.substr(i, end - i)) + "?=";
        // Mail readers drop the white space between neighbouring encoded words, so neither the
        // blank nor the fold shows up in the decoded text. The blank after CR LF is also what
        // marks the line as a continuation of the header.
        if (!out.empty()) {
            if (lineUsed + 1 + word.size() > HeaderFold) {
                out += "\r\n";
                lineUsed = 0;
            }
            out += ' ';
            ++lineUsed;
        }
        out += word;
        lineUsed += word.size();
        i = end;
    }
    return out;
}

std::string encodeQuotedPrintable(std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    std::string line;
    auto flush = [&](bool soft) {
        out += line;
        out += soft ? "=\r\n" : "\r\n";
        line.clear();
    };
    std::size_t i = 0;
    // i may equal the size when the text ends with a line feed; that round finds an empty last
    // line and adds nothing.
    while (i <= bytes.size()) {
        // One source line at a time.
        std::size_t end = bytes.find('\n', i);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine)
            end = bytes.size();
        std::string_view src = bytes.substr(i, end - i);
        // CR LF and a bare LF thus both come out as CR LF, while a CR elsewhere in the line is
        // encoded as =0D.
        if (!src.empty() && src.back() == '\r')
            src.remove_suffix(1);
        for (std::size_t k = 0; k < src.size(); ++k) {
            const auto c = static_cast<unsigned char>(src[k]);
            // A blank at the end of a line may be stripped in transit, so it is written as =20 or
            // =09.
            const bool trailingBlank = (c == ' ' || c == '\t') && k + 1 == src.size();
            std::string piece;
            if (c == '=' || c >= 0x7F || (c < 0x20 && c != '\t') || trailingBlank ||
                (c == '.' && line.empty()))
                piece = {'=', hex[c >> 4], hex[c & 15]};
            else
                piece = std::string(1, static_cast<char>(c));
            // 75 leaves room for the "=" of a soft break within the limit of 76. A piece is never
            // split: at 74 characters, "=E9" would make 77, so the line is broken first.
            if (line.size() + piece.size() > 75)
                flush(true);
            line += piece;
        }
        // "a" and "a" with a line feed both give "a" and one CR LF, and an empty text gives
        // nothing.
        if (lastLine) {
            if (!line.empty())
                flush(false);
            break;
        }
        flush(false);
        i = end + 1;
    }
    return out;
}

std::string encodeBase64Lines(std::string_view bytes)
{
    const std::string all = base64(bytes);
    std::string out;
    out.reserve(all.size() + all.size() / 76 * 2 + 2);
    // 100 bytes become 136 base64 characters, written as lines of 76 and 60. The last line ends
    // with CR LF as well; an empty file gives no line at all.
    for (std::size_t i = 0; i < all.size(); i += 76) {
        out.append(all, i, 76);
        out += "\r\n";
    }
    return out;
}

std::string mailDate(const QDateTime& date)
{
    const QLocale c = QLocale::c();
    // The sign is printed apart from the digits because hours alone would lose it: -30 minutes has
    // the hour 0 but must read -0030. The C locale keeps day and month names English, as the mail
    // format demands.
    const int offset = date.offsetFromUtc() / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    return c.toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toStdString() + " " + zone;
}

std::string dotStuff(std::string_view message)
{
    std::string out;
    out.reserve(message.size() + message.size() / 64 + 8);
    // A line holding only "." ends the mail, so a dot at the start of a line is doubled and the
    // server removes the extra one: ".a" is sent as "..a". The first line counts too.
    bool lineStart = true;
    for (const char c : message) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    // The final dot must stand on a line of its own, so an unfinished last line is closed first.
    if (!out.empty() && !lineStart)
        out += "\r\n";
    out += ".\r\n";
    return out;
}

std::string composeMessage(const MailMessage& m, const QDateTime& date, std::string_view messageId,
                           std::string_view boundary)
{
    // All checks come before any file is read. The body is not among them, since its line breaks
    // are content. messageId and boundary are inserted as given, so the caller must pass them
    // without line breaks, and the id without angle brackets.
    refuseLineBreaks(m.fromName, "sender name");
    refuseLineBreaks(m.fromAddress, "sender address");
    refuseLineBreaks(m.replyTo, "reply address");
    refuseLineBreaks(m.subject, "subject");
    refuseLineBreaks(m.localProgram, "mailer name");
    for (const std::string& to : m.toAddress)
        refuseLineBreaks(to, "recipient address");
    for (const MailAttachment& a : m.attachments)
        refuseLineBreaks(a.name, "attachment name");

    std::string h;
    const std::string sender = envelopeAddress(m.fromAddress);
    h += "From: ";
    h += m.fromName.empty() ? "<" + sender + ">" : displayName(m.fromName, 6) + " <" + sender + ">";
    h += "\r\n";
    if (!m.toAddress.empty()) {
        h += "To: ";
        // Each recipient after the first goes on a folded line; without the leading blank that
        // line would be read as a new header field.
        for (std::size_t i = 0; i < m.toAddress.size(); ++i)
            h += (i ? ",\r\n " : "") + addressField(m.toAddress[i], 4);
        h += "\r\n";
    }
    h += "Subject: " + encodeHeaderText(m.subject, 9) + "\r\n";
    h += "Date: " + mailDate(date) + "\r\n";
    h += "Message-ID: <" + std::string(messageId) + ">\r\n";
    if (!m.replyTo.empty())
        h += "Reply-To: " + addressField(m.replyTo, 10) + "\r\n";
    if (!m.localProgram.empty())
        h += "X-Mailer: " + encodeHeaderText(m.localProgram, 10) + "\r\n";
    h += "MIME-Version: 1.0\r\n";
    // The quotes are required because the boundary may contain "=", which is not allowed in a bare
    // parameter value.
    h += "Content-Type: multipart/mixed; boundary=\"" + std::string(boundary) + "\"\r\n";
    h += "\r\n";
    h += "This is a multi-part message in MIME format.\r\n";

    h += "\r\n--" + std::string(boundary) + "\r\n";
    h += "Content-Type: text/plain; charset=UTF-8\r\n";
    h += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    h += encodeQuotedPrintable(m.body);

    for (const MailAttachment& a : m.attachments) {
        const std::string name = isAscii(a.name) && a.name.find_first_of("\"\\") == std::string::npos
                                     ? "\"" + a.name + "\""
                                     : "\"" + encodeHeaderText(a.name, 100) + "\"";
        // The CR LF before the dashes belongs to the delimiter, not to the part above, so that
        // part keeps its own last line end.
        h += "\r\n--" + std::string(boundary) + "\r\n";
        h += "Content-Type: application/octet-stream; name=" + name + "\r\n";
        h += "Content-Transfer-Encoding: base64\r\n";
        h += "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
        // The file is read only now, and a failure to open it throws, so no mail is returned with
        // that attachment left out.
        h += encodeBase64Lines(readFile(a.file));
    }
    // The two dashes after the boundary mark the end of the last part.
    h += "\r\n--" + std::string(boundary) + "--\r\n";
    return h;
}

std::string composeMessage(const MailMessage& message)
{
    // Taken once, so that the Date header and the Message-ID rest on the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const std::string id = std::to_string(now.toMSecsSinceEpoch()) + "." + randomHex(2) + "@" +
                           idDomain(envelopeAddress(message.fromAddress));
    // "=_" cannot occur in an encoded part: quoted-printable writes "=" only before two hex digits
    // or a line end, and base64 has no underscore. The boundary therefore cannot turn up inside
    // the body or an attachment.
    return composeMessage(message, now, id, "=_Lumiral_" + randomHex(3));
}
