#include "platform/mail/mailmessage.h"

#include "platform/base/errors.h"

#include <QByteArray>
#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr std::size_t HeaderLine = 78;   // what a header line keeps to where it can
constexpr std::size_t MaxLine = 998;     // what no line of a mail may pass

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
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The length of the last line of a header under construction.
std::size_t column(std::string_view text)
{
    const auto lf = text.rfind('\n');
    return lf == std::string_view::npos ? text.size() : text.size() - lf - 1;
}

// Folds ASCII text at blanks, starting at column 'used': the text is cut into pieces (a run of
// blanks and the word after it; trailing blanks stay with the last word), and a line break goes
// before every piece that would carry its line past HeaderLine. Unfolding gives the text back.
// Nothing when a piece does not fit on a line of its own, or the first one after 'used'.
std::optional<std::string> foldAtBlanks(std::string_view text, std::size_t used)
{
    std::string out;
    std::size_t col = used;
    std::size_t i = 0;
    bool first = true;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && isBlank(text[end]))
            ++end;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        if (text.find_first_not_of(" \t", end) == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(i, end - i);
        if (!first && col + piece.size() > HeaderLine) {
            out += "\r\n";
            col = 0;
        }
        if (col + piece.size() > HeaderLine)
            return std::nullopt;
        out += piece;
        col += piece.size();
        first = false;
        i = end;
    }
    return out;
}

// Encoded words (RFC 2047, base64 of UTF-8), at most 75 characters each and never splitting a
// character, each one made to fit the rest of its line; a word that cannot fit goes on a folded
// line of its own.
std::string encodeWords(std::string_view utf8, std::size_t used)
{
    std::string out;
    std::size_t col = used;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const bool first = out.empty();
        // The bytes that a word can carry when it starts at column c.
        auto capacity = [&](std::size_t c) {
            const std::size_t overhead = c + (first ? 0 : 1) + 12;   // " =?UTF-8?B?" ... "?="
            return overhead < HeaderLine ? std::min<std::size_t>(45, (HeaderLine - overhead) / 4 * 3) : 0;
        };
        std::size_t cap = capacity(col);
        if (cap < 4 && !first) {
            out += "\r\n";
            col = 0;
            cap = capacity(col);
        }
        if (cap < 4)
            cap = 45;   // a header name that leaves no room: its first line runs longer
        std::size_t end = i;
        while (end < utf8.size()) {
            const std::size_t len = std::min(utf8Length(static_cast<unsigned char>(utf8[end])), utf8.size() - end);
            if (end + len - i > cap)
                break;
            end += len;
        }
        const std::string word = "=?UTF-8?B?" + base64(utf8.substr(i, end - i)) + "?=";
        if (!first) {
            out += ' ';
            ++col;
        }
        out += word;
        col += word.size();
        i = end;
    }
    return out;
}

// A display name as a header phrase starting at column 'used': plain ASCII words as they are
// (quoted when they hold specials), folded at blanks; anything else, a name holding "=?", or a
// word too long for a line, becomes encoded words.
std::string displayName(std::string_view name, std::size_t used)
{
    // A name that looks like an encoded word would be decoded by the mail programs: encode it.
    if (!isAscii(name) || name.find("=?") != std::string_view::npos)
        return encodeWords(name, used);
    const std::string_view specials = "()<>[]:;@\\,.\"";
    std::string phrase(name);
    if (name.find_first_of(specials) != std::string_view::npos) {
        phrase = "\"";
        for (const char c : name) {
            if (c == '"' || c == '\\')
                phrase += '\\';
            phrase += c;
        }
        phrase += '"';
    }
    if (std::optional<std::string> folded = foldAtBlanks(phrase, used))
        return *folded;
    return encodeWords(name, used);
}

// Appends an address to a header under construction: "Name <address>" with the name as a phrase,
// "<address>", or the bare address when the field has no brackets. The address goes on a line of
// its own when it does not fit on the name's.
void appendAddress(std::string& header, std::string_view name, std::string_view address, bool bracketed)
{
    if (!bracketed) {
        header += address;
        return;
    }
    if (!name.empty()) {
        header += displayName(name, column(header));
        header += column(header) + address.size() + 3 > HeaderLine ? "\r\n " : " ";
    }
    header += "<";
    header += address;
    header += ">";
}

// An address field: "Name <address>" or a bare address.
void appendAddressField(std::string& header, std::string_view field)
{
    const auto open = field.find('<');
    const auto close = field.find('>', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return appendAddress(header, {}, trimmed(field), false);
    appendAddress(header, trimmed(field.substr(0, open)), envelopeAddress(field), true);
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Error(formatMessage("Cannot open file %s", file.string()));
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Error(formatMessage("Cannot open file %s", file.string()));
    return data;
}

// A file name as a quoted parameter value: as it is when short and plain, else encoded words.
std::string quotedFileName(const std::string& name)
{
    return isAscii(name) && name.find_first_of("\"\\") == std::string::npos && name.size() <= 40
               ? "\"" + name + "\""
               : "\"" + encodeWords(name, 50) + "\"";
}

std::string randomHex(int words)
{
    std::string out;
    char buf[9];
    for (int i = 0; i < words; ++i) {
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

std::optional<std::string> firstNonAsciiAddress(const MailMessage& message)
{
    std::vector<std::string> fields{message.fromAddress, message.replyTo};
    fields.insert(fields.end(), message.toAddress.begin(), message.toAddress.end());
    for (const std::string& field : fields) {
        const std::string address = envelopeAddress(field);
        for (const char c : address)
            if (static_cast<unsigned char>(c) >= 0x80)
                return address;
    }
    return std::nullopt;
}

std::string encodeHeaderText(std::string_view utf8, std::size_t firstLineUsed)
{
    if (isAscii(utf8))
        if (std::optional<std::string> folded = foldAtBlanks(utf8, firstLineUsed))
            return *folded;
    return encodeWords(utf8, firstLineUsed);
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
    while (i <= bytes.size()) {
        // One source line at a time.
        std::size_t end = bytes.find('\n', i);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine)
            end = bytes.size();
        std::string_view src = bytes.substr(i, end - i);
        if (!src.empty() && src.back() == '\r')
            src.remove_suffix(1);
        for (std::size_t k = 0; k < src.size(); ++k) {
            const auto c = static_cast<unsigned char>(src[k]);
            const bool trailingBlank = (c == ' ' || c == '\t') && k + 1 == src.size();
            std::string piece;
            if (c == '=' || c >= 0x7F || (c < 0x20 && c != '\t') || trailingBlank ||
                (c == '.' && line.empty()))
                piece = {'=', hex[c >> 4], hex[c & 15]};
            else
                piece = std::string(1, static_cast<char>(c));
            if (line.size() + piece.size() > 75)
                flush(true);
            line += piece;
        }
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
    for (std::size_t i = 0; i < all.size(); i += 76) {
        out.append(all, i, 76);
        out += "\r\n";
    }
    return out;
}

std::string mailDate(const QDateTime& date)
{
    const QLocale c = QLocale::c();
    const int offset = date.offsetFromUtc() / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    return c.toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toStdString() + " " + zone;
}

std::string dotStuff(std::string_view message)
{
    std::string out;
    out.reserve(message.size() + 16);
    // Whole stretches at a time: only a line that starts with "." needs anything.
    if (!message.empty() && message.front() == '.')
        out += '.';
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = message.find("\n.", start);
        if (dot == std::string_view::npos) {
            out.append(message.substr(start));
            break;
        }
        out.append(message.substr(start, dot + 1 - start));
        out += '.';
        start = dot + 1;
    }
    if (!out.empty() && out.back() != '\n')
        out += "\r\n";
    out += ".\r\n";
    return out;
}

namespace {

// A text attachment goes quoted-printable, anything else base64.
bool isText(const MailAttachment& a)
{
    return a.contentType.rfind("text/", 0) == 0;
}

// A part's body as it goes in the mail.
std::string encodedBody(const MailAttachment& a)
{
    return isText(a) ? encodeQuotedPrintable(readFile(a.file)) : encodeBase64Lines(readFile(a.file));
}

std::string encodedBody(const MailInline& i)
{
    return encodeBase64Lines(i.bytes.empty() ? readFile(i.file) : i.bytes);
}

} // namespace

std::string composeMessage(const MailMessage& m, const QDateTime& date, std::string_view messageId,
                           std::string_view boundary)
{
    refuseLineBreaks(m.fromName, "sender name");
    refuseLineBreaks(m.fromAddress, "sender address");
    refuseLineBreaks(m.replyTo, "reply address");
    refuseLineBreaks(m.subject, "subject");
    refuseLineBreaks(m.localProgram, "mailer name");
    for (const std::string& to : m.toAddress)
        refuseLineBreaks(to, "recipient address");
    for (const MailAttachment& a : m.attachments) {
        refuseLineBreaks(a.name, "attachment name");
        refuseLineBreaks(a.contentType, "attachment type");
    }
    for (const MailInline& i : m.inlines) {
        refuseLineBreaks(i.name, "picture name");
        refuseLineBreaks(i.contentType, "picture type");
        refuseLineBreaks(i.contentId, "picture id");
    }

    std::string h;
    const std::string sender = envelopeAddress(m.fromAddress);
    h += "From: ";
    appendAddress(h, m.fromName, sender, true);
    h += "\r\n";
    if (!m.toAddress.empty()) {
        h += "To: ";
        for (std::size_t i = 0; i < m.toAddress.size(); ++i) {
            if (i)
                h += ",\r\n ";
            appendAddressField(h, m.toAddress[i]);
        }
        h += "\r\n";
    }
    h += "Subject: " + encodeHeaderText(m.subject, 9) + "\r\n";
    h += "Date: " + mailDate(date) + "\r\n";
    h += "Message-ID: <" + std::string(messageId) + ">\r\n";
    if (!m.replyTo.empty()) {
        h += "Reply-To: ";
        appendAddressField(h, m.replyTo);
        h += "\r\n";
    }
    if (!m.localProgram.empty())
        h += "X-Mailer: " + encodeHeaderText(m.localProgram, 10) + "\r\n";
    h += "MIME-Version: 1.0\r\n";
    h += "Content-Type: multipart/mixed; boundary=\"" + std::string(boundary) + "\"\r\n";
    h += "\r\n";
    h += "This is a multi-part message in MIME format.\r\n";

    h += "\r\n--" + std::string(boundary) + "\r\n";
    if (m.html.empty()) {
        h += "Content-Type: text/plain; charset=UTF-8\r\n";
        h += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        h += encodeQuotedPrintable(m.body);
    } else {
        // The inner boundaries start with a letter of their own, so that none is the beginning of
        // another (some readers match a boundary line by its start).
        const std::string alternative = "A" + std::string(boundary);
        const std::string related = "R" + std::string(boundary);
        h += "Content-Type: multipart/alternative; boundary=\"" + alternative + "\"\r\n\r\n";
        h += "--" + alternative + "\r\n";
        h += "Content-Type: text/plain; charset=UTF-8\r\n";
        h += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        h += encodeQuotedPrintable(m.body);
        h += "\r\n--" + alternative + "\r\n";
        h += "Content-Type: multipart/related; type=\"text/html\"; boundary=\"" + related + "\"\r\n\r\n";
        h += "--" + related + "\r\n";
        h += "Content-Type: text/html; charset=UTF-8\r\n";
        h += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        h += encodeQuotedPrintable(m.html);
        for (const MailInline& i : m.inlines) {
            const std::string name = quotedFileName(i.name);
            h += "\r\n--" + related + "\r\n";
            h += "Content-Type: " + i.contentType + "; name=" + name + "\r\n";
            h += "Content-Transfer-Encoding: base64\r\n";
            h += "Content-ID: <" + i.contentId + ">\r\n";
            h += "Content-Disposition: inline; filename=" + name + "\r\n\r\n";
            h += i.encoded ? *i.encoded : encodedBody(i);
        }
        h += "\r\n--" + related + "--\r\n";
        h += "\r\n--" + alternative + "--\r\n";
    }

    for (const MailAttachment& a : m.attachments) {
        const std::string name = quotedFileName(a.name);
        h += "\r\n--" + std::string(boundary) + "\r\n";
        const bool texto = isText(a);
        h += "Content-Type: " + a.contentType + "; name=" + name + "\r\n";
        h += texto ? "Content-Transfer-Encoding: quoted-printable\r\n" : "Content-Transfer-Encoding: base64\r\n";
        h += "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
        h += a.encoded ? *a.encoded : encodedBody(a);
    }
    h += "\r\n--" + std::string(boundary) + "--\r\n";
    // Only an address is never cut; one that long cannot go.
    for (std::size_t start = 0; start < h.size();) {
        const std::size_t end = h.find("\r\n", start);
        if ((end == std::string::npos ? h.size() : end) - start > MaxLine)
            throw Error("A line of the mail would be longer than 998 characters: an address that long cannot be sent");
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return h;
}

bool loadParts(MailMessage& message)
{
    MailMessage loaded = message;
    try {
        for (MailAttachment& a : loaded.attachments)
            if (!a.encoded)
                a.encoded = std::make_shared<const std::string>(encodedBody(a));
        for (MailInline& i : loaded.inlines)
            if (!i.encoded)
                i.encoded = std::make_shared<const std::string>(encodedBody(i));
    } catch (const Error&) {
        return false;
    }
    message = std::move(loaded);
    return true;
}

std::string newMessageId(std::string_view senderAddress)
{
    return std::to_string(QDateTime::currentMSecsSinceEpoch()) + "." + randomHex(2) + "@" + idDomain(senderAddress);
}

std::string newBoundary()
{
    return "=_Lumiral_" + randomHex(3);
}

std::string composeMessage(const MailMessage& message)
{
    const QDateTime now = QDateTime::currentDateTime();
    return composeMessage(message, now, newMessageId(envelopeAddress(message.fromAddress)), newBoundary());
}
