/*
 * Tests the sending of mail from the bytes up: SmtpReplyReader, server names, the composed
 * message, and then SmtpClient against servers that the tests run themselves. The text given to
 * SmtpFalso picks how that server behaves or fails, and its log() and message() show what really
 * reached it; SmtpTls stands in where encryption and a login are needed. Most client tests call
 * prepare, then connect, sendMail and disconnect, and check both the client's error and the
 * server's log. The log is compared after disconnect wherever it has to contain QUIT.
 */
#include "platform/base/errors.h"
#include "platform/mail/mailmessage.h"
#include "platform/mail/smtp.h"
#include "platform/mail/smtpreply.h"
#include "tests/support/smtpfalso.h"
#include "tests/support/smtptls.h"
#include "tests/support/testutil.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <regex>

namespace {

// ---------------------------------------------------------------------------------------------
// Replies

std::vector<SmtpReply> replies(std::string_view bytes, std::size_t chunk)
{
    SmtpReplyReader reader;
    std::vector<SmtpReply> out;
    // Feeds the bytes in pieces of the given size and empties the reader after each piece, since
    // one piece can complete several replies: with the whole conversation as one piece, all five
    // come out of a single feed.
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
        reader.feed(bytes.substr(i, chunk));
        while (auto r = reader.next())
            out.push_back(*r);
    }
    // The conversations end with a whole reply, so nothing may be left over.
    EXPECT_FALSE(reader.hasPending());
    return out;
}

TEST(SmtpReplyReader, ReadsWholeRepliesHoweverTheBytesArrive)
{
    // A hyphen after the code announces another line and a blank marks the last one, so these
    // eight lines make five replies.
    const std::string conversa = "220-first line\r\n220-second\r\n220 last\r\n"
                                 "250 ok\r\n"
                                 "354\r\n"                          // a code alone
                                 "550-a\n550 bare LF ends lines too\n"
                                 "221 bye\r\n";
    // Pieces of one byte split the codes and separate CR from LF; the full size delivers
    // everything at once. The result must not depend on it.
    for (const std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(7), conversa.size()}) {
        SCOPED_TRACE(chunk);
        const std::vector<SmtpReply> r = replies(conversa, chunk);
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(r[0].code, 220);
        EXPECT_EQ(r[0].lines, (std::vector<std::string>{"first line", "second", "last"}));
        EXPECT_EQ(r[1].code, 250);
        EXPECT_EQ(r[2].code, 354);
        // A code without text still counts as one line, an empty one.
        EXPECT_EQ(r[2].lines, std::vector<std::string>{""});
        EXPECT_EQ(r[3].lines, (std::vector<std::string>{"a", "bare LF ends lines too"}));
        EXPECT_EQ(r[4].code, 221);
    }
}

TEST(SmtpReplyReader, AReplyIsNotWholeUntilItsLastLine)
{
    SmtpReplyReader reader;
    // Ends in the middle of the third line's code: two continuation lines and "25" are not a reply
    // yet.
    reader.feed("250-one\r\n250-two\r\n25");
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.hasPending());
    // The "0" completes the code 250 and its blank ends the first reply; the same piece brings a
    // second reply whole.
    reader.feed("0 three\r\n221 bye\r\n");
    const auto r = reader.next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lines.size(), 3u);
    EXPECT_TRUE(reader.hasPending());   // the second reply waits
    EXPECT_EQ(reader.next()->code, 221);
    EXPECT_FALSE(reader.hasPending());
}

TEST(SmtpReplyReader, RefusesWhatIsNotAnSmtpReply)
{
    const struct {
        std::string bytes;
        const char* why;
    } casos[] = {
        {"HTTP/1.0 400 Bad Request\r\n", "not a code"},
        {"25\r\n", "two digits"},
        {"150 too low\r\n", "first digit below 2"},
        {"650 too high\r\n", "first digit above 5"},
        {"2x0 letters\r\n", "letter in the code"},
        {"250_ok\r\n", "wrong separator"},
        {"250-first\r\n251 other code\r\n", "continuation with another code"},
        {"\r\n", "empty line"},
        {"250 " + std::string(SmtpReplyReader::MaxLine, 'x') + "\r\n", "line too long"},
        {"250 " + std::string(SmtpReplyReader::MaxLine * 2, 'x'), "unterminated line too long"},
        {[] {
             std::string s;
             // Runs up to and including MaxLines, so it makes one line more than is allowed, and
             // none of them ends the reply.
             for (std::size_t i = 0; i <= SmtpReplyReader::MaxLines; ++i)
                 s += "250-x\r\n";
             return s;
         }(),
         "too many lines"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.why);
        SmtpReplyReader reader;
        // The error comes from feed itself, before anyone asks for a reply with next.
        EXPECT_THROW(reader.feed(caso.bytes), Error);
        // Once broken, the reader stays broken: the connection is to be dropped.
        EXPECT_THROW(reader.feed("250 ok\r\n"), Error);
    }
}

// ---------------------------------------------------------------------------------------------
// Server names

TEST(SmtpServerName, HostsPortsAndIpv6)
{
    // The second argument of parseSmtpServer is the port for names that give none. Brackets go
    // around an IPv6 address so that its own colons are not taken for the one before the port, and
    // they are not part of the host.
    const struct {
        const char* text;
        SmtpServer expected;
    } casos[] = {
        {"smtp.example.org", {"smtp.example.org", 25}},
        {"smtp.example.org:587", {"smtp.example.org", 587}},
        {"127.0.0.1:2525", {"127.0.0.1", 2525}},
        {"[::1]:2525", {"::1", 2525}},
        {"[2001:db8::5]", {"2001:db8::5", 25}},
        {"2001:db8::5", {"2001:db8::5", 25}},      // bare IPv6: no port can follow
        {"localhost:65535", {"localhost", 65535}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(parseSmtpServer(caso.text, 25), caso.expected) << caso.text;
    // The port used when none is written is the caller's choice, not a fixed 25.
    EXPECT_EQ(parseSmtpServer("smtp.example.org", 587).port, 587);
}

TEST(SmtpServerName, RefusesMalformedNames)
{
    // Ports must be whole numbers from 1 to 65535, brackets must close and hold an IPv6 address,
    // and blanks, "@" and "/" have no place in a host. A colon with nothing after it is refused as
    // well, not taken as the usual port.
    for (const char* text : {"", ":25", "host:", "host:0", "host:65536", "host:25x", "host:-1", "[::1", "[::1]x",
                             "[::1]:", "[smtp.example.org]:25", "host name", "user@host", "host/x"})
        EXPECT_THROW(parseSmtpServer(text, 25), Error) << text;
}

// ---------------------------------------------------------------------------------------------
// The message

std::string decodeWords(const std::string& header)
{
    // Decodes "=?UTF-8?B?...?=" words joined by folding, the way a mail reader does.
    std::string out;
    // The group catches the base64 text between "?B?" and "?=".
    const std::regex word(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=)");
    // Whatever stands outside the encoded words is dropped: the folding between them, but also
    // plain text and an address in brackets. A name of which only a part was encoded therefore
    // decodes to less than the whole.
    for (auto it = std::sregex_iterator(header.begin(), header.end(), word); it != std::sregex_iterator(); ++it)
        out += QByteArray::fromBase64(QByteArray::fromStdString((*it)[1].str())).toStdString();
    return out;
}

// A valid message with something awkward in each part: accents in the name and the subject, and a
// body with a line that starts with a dot, one of 300 characters, an equals sign and a blank at a
// line's end. Tests change single fields and call it again to get back to a valid state.
MailMessage sampleMessage(const std::filesystem::path& attachment)
{
    MailMessage m;
    m.fromName = "João Ñandú da Conceição";
    m.fromAddress = "joao@example.com";
    m.replyTo = "joao@example.com";
    m.toAddress = {"Maria <maria@example.com>"};
    m.subject = "Você recebeu um cartão de natal";
    m.localProgram = "Lumiral";
    m.body = "Você\r\n.linha com ponto\r\n" + std::string(300, 'a') + "\r\nfim = igual \r\n";
    m.attachments = {{attachment, "cartao.htm", {}}};
    return m;
}

TEST(MailMessage, EveryLineIsCrLfAndShortAnd7Bit)
{
    TempDir dir;
    std::string page;
    // The attachment holds every byte value once, then a line with a lone dot and 5000 bare line
    // feeds: none of it may show in the message as it is.
    for (int i = 0; i < 256; ++i)
        page += static_cast<char>(i);
    page += "\r\n.\r\n" + std::string(5000, '\n');
    writeBytes(dir / "cartao.htm", page);
    MailMessage m = sampleMessage(dir / "cartao.htm");
    m.fromName = std::string(300, 'x') + "é";   // long names fold into several encoded words
    const std::string text = composeMessage(m);

    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::size_t start = 0;
    // Cuts at CR LF only, so a CR or LF standing alone stays inside a line and is found by the
    // checks below.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // Text after the last CR LF would end the test here: every line has to be closed.
        ASSERT_NE(end, std::string::npos);
        const std::string_view line(text.data() + start, end - start);
        // 998 characters, not counting CR LF, is the most that the mail standards allow in a line.
        EXPECT_LE(line.size(), 998u);
        EXPECT_EQ(line.find('\n'), std::string_view::npos) << "bare LF";
        EXPECT_EQ(line.find('\r'), std::string_view::npos) << "bare CR";
        for (const char c : line)
            ASSERT_LT(static_cast<unsigned char>(c), 0x80) << line;
        start = end + 2;
    }
}

// The header block of a composed message, unfolded field by field.
std::vector<std::string> headerLines(const std::string& text)
{
    // Returns the lines as they stand in the message, continuation lines as entries of their own;
    // joining them is the work of unfolded.
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        // An empty line (end == start) closes the header block. None of the lines returned is
        // empty, so unfolded can look at line[0] freely.
        if (end == std::string::npos || end == start)
            return lines;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// Joins the first field of that name with its continuation lines. Only the CR LF goes; the blank
// that starts a continuation line stays, as it belongs to the text. A field that is not there
// gives an empty string.
std::string unfolded(const std::string& text, const std::string& name)
{
    std::string value;
    bool inside = false;
    for (const std::string& line : headerLines(text)) {
        // Must come before the test for the name: a continuation line belongs to the field above
        // it, whatever it says. The first line that is not one ends the field.
        if (inside && (line[0] == ' ' || line[0] == '\t'))
            value += line;
        else if (inside)
            break;
        else if (line.rfind(name + ": ", 0) == 0) {
            value = line.substr(name.size() + 2);
            inside = true;
        }
    }
    return value;
}

// Long texts in every kind of header: folded at blanks where they have blanks, encoded words where
// a word is too long for a line, and what a reader unfolds and decodes is the text given.
TEST(MailMessage, LongHeaderTextsFoldToShortLinesAndReadBackTheSame)
{
    // "Maria0 Maria1 ... Maria199": many short words, so there is a blank to fold at within every
    // line's length.
    std::string palavras;
    for (int i = 0; i < 200; ++i)
        palavras += (i ? " " : "") + std::string("Maria") + std::to_string(i);
    // No blank anywhere, so folding cannot help and the text has to be cut into encoded words.
    const std::string semBrancos(1200, 'x');
    TempDir dir;
    writeBytes(dir / "p", "x");
    const struct {
        std::string fromName, subject, to;
        std::string nomeLido;        // the display name as a reader gets it
        // Empty where the test does not look at the To field.
        std::string nomeLidoDoTo;
        const char* porque;
    } casos[] = {
        {palavras, "s", "a@example.com", palavras, "", "1 200 characters of ASCII words: folded at the blanks"},
        {semBrancos, "s", "a@example.com", semBrancos, "", "one ASCII word too long for any line: encoded words"},
        {"Souza, " + palavras, "s", "a@example.com", "\"Souza, " + palavras + "\"", "",
         "specials: a quoted string, folded inside the quotes"},
        {"Ana", palavras, "a@example.com", "Ana", "", "a long subject"},
        {"Ana", semBrancos, "a@example.com", "Ana", "", "a subject of one long word"},
        {"Ana", "s", palavras + " <a@example.com>", "Ana", palavras, "a recipient's long display name"},
        {"Jo\xc3\xa3o " + palavras, "s", "a@example.com", "", "", "accents and length: encoded words"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porque);
        MailMessage m = sampleMessage(dir / "p");
        m.fromName = caso.fromName;
        m.subject = caso.subject;
        m.toAddress = {caso.to};
        const std::string text = composeMessage(m);
        // 78 characters without CR LF is the length that the mail standard recommends;
        // composeMessage goes beyond it only for what cannot be cut, as the address further down.
        for (const std::string& line : headerLines(text))
            EXPECT_LE(line.size(), 78u) << line;
        const std::string from = unfolded(text, "From");
        ASSERT_GE(from.size(), 19u);
        EXPECT_EQ(from.substr(from.size() - 19), " <joao@example.com>");
        const std::string nome = from.substr(0, from.size() - 19);
        // An empty nomeLido means that the name reads back just as it was given. The case with the
        // comma needs its own value because the quotes are still there after unfolding.
        const std::string esperado = caso.nomeLido.empty() ? caso.fromName : caso.nomeLido;
        // Encoded names are compared decoded, others as they are; either form is accepted as long
        // as the same text comes back.
        EXPECT_EQ(nome.find("=?") == 0 ? decodeWords(nome) : nome, esperado);
        const std::string subject = unfolded(text, "Subject");
        EXPECT_EQ(subject.find("=?") == 0 ? decodeWords(subject) : subject, caso.subject);
        if (!caso.nomeLidoDoTo.empty()) {
            EXPECT_EQ(unfolded(text, "To"), caso.nomeLidoDoTo + " <a@example.com>");
        }
    }

    // Only an address is never cut, and one that would make a line of more than 998 octets
    // cannot go.
    MailMessage m = sampleMessage(dir / "p");
    // With "@example.com" this makes 1012 characters, more than any line can hold.
    m.toAddress = {std::string(1000, 'a') + "@example.com"};
    EXPECT_THROW(composeMessage(m), Error);
    // 912 characters: over the recommended 78 but under 998, so it goes out whole.
    m.toAddress = {std::string(900, 'a') + "@example.com"};
    for (const std::string& line : headerLines(composeMessage(m)))
        EXPECT_LE(line.size(), 998u);
}

TEST(MailMessage, HeadersCarryTheNamesEncodedAndTheAttachmentIsBase64OfTheFile)
{
    TempDir dir;
    writeBytes(dir / "page", "<HTML>\xe9\r\n</HTML>\r\n");
    // The zone is fixed at three hours behind UTC, so the Date field comes out as -0300 on any
    // machine.
    const QDateTime date(QDate(2026, 12, 24), QTime(21, 5, 9), QTimeZone(-3 * 3600));
    // Date, Message-ID and boundary are given here, which makes the headers predictable to the
    // letter.
    const std::string text = composeMessage(sampleMessage(dir / "page"), date, "1.2@example.com", "=_B");

    const auto header = [&](const std::string& name) {
        // The CR LF put in front lets the search for "\r\nFrom: " find the first field too, and
        // keeps a name from matching in the middle of a line.
        const std::string all = "\r\n" + text;
        const auto at = all.find("\r\n" + name + ": ");
        EXPECT_NE(at, std::string::npos) << name;
        // The 4 covers the CR LF before the name and the colon and blank after it.
        std::string value = all.substr(at + name.size() + 4);
        // Unfold: continuation lines start with a blank.
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value.compare(i, 3, "\r\n ") == 0) {
                // Steps over the CR; the loop's own ++i steps over the LF. The next character read
                // is the blank, which is kept.
                i += 1;
                continue;
            }
            // A CR LF with no blank after it is the end of the field.
            if (value.compare(i, 2, "\r\n") == 0)
                break;
            out += value[i];
        }
        return out;
    };
    EXPECT_EQ(text.substr(0, 6), "From: ");
    EXPECT_EQ(decodeWords(header("From")), "João Ñandú da Conceição");
    EXPECT_NE(header("From").find("<joao@example.com>"), std::string::npos);
    // A name in plain ASCII is left readable, not encoded.
    EXPECT_EQ(header("To"), "Maria <maria@example.com>");
    EXPECT_EQ(decodeWords(header("Subject")), "Você recebeu um cartão de natal");
    EXPECT_EQ(header("Date"), "Thu, 24 Dec 2026 21:05:09 -0300");
    EXPECT_EQ(header("Message-ID"), "<1.2@example.com>");
    EXPECT_EQ(header("Reply-To"), "joao@example.com");
    EXPECT_EQ(header("X-Mailer"), "Lumiral");
    EXPECT_EQ(header("MIME-Version"), "1.0");
    EXPECT_EQ(header("Content-Type"), "multipart/mixed; boundary=\"=_B\"");
    // Nothing but an empty line stands between the part's header and its base64, and the closing
    // boundary follows directly.
    EXPECT_NE(text.find("Content-Disposition: attachment; filename=\"cartao.htm\"\r\n\r\n" +
                        encodeBase64Lines("<HTML>\xe9\r\n</HTML>\r\n") + "\r\n--=_B--\r\n"),
              std::string::npos);
    // The encoded words are at most 75 characters each.
    for (const char* name : {"From", "Subject"}) {
        // No blank can occur inside an encoded word, so the pattern takes them one at a time. 75
        // is the limit that the MIME standard sets for one.
        const std::regex word(R"(=\?[^ ]*\?=)");
        const std::string value = header(name);
        for (auto it = std::sregex_iterator(value.begin(), value.end(), word); it != std::sregex_iterator(); ++it)
            EXPECT_LE(it->str().size(), 75u);
    }
}

TEST(MailMessage, QuotedPrintableAndBase64)
{
    // "=" has to be escaped because it starts the escapes, and the blank before the line break
    // because blanks at a line's end can get lost on the way. The last line gains the CR LF that
    // it lacked.
    EXPECT_EQ(encodeQuotedPrintable("Você = 1 \r\nfim"), "Voc=C3=AA =3D 1=20\r\nfim\r\n");
    // A dot at the start of a line is escaped too, and a bare LF comes out as CR LF.
    EXPECT_EQ(encodeQuotedPrintable(".\nA"), "=2E\r\nA\r\n");
    const std::string longLine = encodeQuotedPrintable(std::string(200, 'a'));
    // 75 characters and the "=" of the soft break fill a line of 76: 200 letters become 75, 75 and
    // 50.
    EXPECT_EQ(longLine, std::string(75, 'a') + "=\r\n" + std::string(75, 'a') + "=\r\n" + std::string(50, 'a') + "\r\n");
    // An escape is never cut by a soft line break.
    const std::string accents = encodeQuotedPrintable(std::string(74, 'a') + "é");
    // After 74 letters even "=C3" would reach column 77, so the break comes first and the whole
    // character moves to the next line.
    EXPECT_EQ(accents, std::string(74, 'a') + "=\r\n=C3=A9\r\n");

    const std::string b64 = encodeBase64Lines(std::string(115, 'x'));
    // 57 bytes make 76 characters of base64, so the 115 bytes here take two full lines and a short
    // one. Qt's decoder skips the line breaks.
    EXPECT_EQ(b64.find("\r\n"), 76u);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(b64)).toStdString(), std::string(115, 'x'));
}

TEST(MailMessage, DotStuffingAndTheEnd)
{
    // A dot that starts a line is doubled, also where the line has more of them, so that no line
    // of the text can pass for the lone dot that ends the mail.
    EXPECT_EQ(dotStuff(".a\r\nb\r\n..c\r\n.\r\n"), "..a\r\nb\r\n...c\r\n..\r\n.\r\n");
    EXPECT_EQ(dotStuff("a\r\n"), "a\r\n.\r\n");
    EXPECT_EQ(dotStuff(""), ".\r\n");
    // Text that does not end in CR LF gets one first; otherwise the closing dot would not stand on
    // a line of its own.
    EXPECT_EQ(dotStuff("."), "..\r\n.\r\n");
    EXPECT_EQ(dotStuff("a\r\n.b"), "a\r\n..b\r\n.\r\n");
    // Dots at the end of a line stay single. After a bare LF a dot is doubled as well, while the
    // LF itself is left alone.
    EXPECT_EQ(dotStuff("a.\r\n\r\n.\r\n..\n."), "a.\r\n\r\n..\r\n...\n..\r\n.\r\n");
}

// A message composed for many recipients reads its files once: after loadParts the files may go
// and the message composes to the same bytes, and copies share the encoded text. A file that
// cannot be read leaves the message as it was, so composing fails on it as before.
TEST(MailMessage, LoadPartsReadsTheFilesOnce)
{
    TempDir dir;
    writeBytes(dir / "cartao.htm", "<p>Feliz Natal</p>\r\n" + std::string(3000, 'z'));
    writeBytes(dir / "foto.jpg", std::string("\xff\xd8\xff\xe0", 4) + std::string(5000, '\x01'));
    MailMessage m = sampleMessage(dir / "cartao.htm");
    m.html = "<img src=\"cid:foto@x\">";
    m.inlines = {{dir / "foto.jpg", "foto.jpg", "image/jpeg", "foto@x", {}}};
    // A fixed date, with the Message-ID and boundary given below, leaves the files as the only
    // thing that could make the two texts differ.
    const QDateTime quando = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    const std::string antes = composeMessage(m, quando, "1@x", "=_b");

    // The parts are loaded into a copy; m itself stays without them for the failing case at the
    // end.
    MailMessage lida = m;
    ASSERT_TRUE(loadParts(lida));
    const MailMessage copia = lida;
    EXPECT_EQ(copia.attachments[0].encoded, lida.attachments[0].encoded) << "shared, not copied";
    // With both files gone, the text can only come from what loadParts has kept.
    std::filesystem::remove(dir / "cartao.htm");
    std::filesystem::remove(dir / "foto.jpg");
    EXPECT_EQ(composeMessage(copia, quando, "1@x", "=_b"), antes);

    // Copied from m, which was never loaded, when the files are already missing: loadParts reports
    // false and leaves both parts empty.
    MailMessage semArquivo = m;
    EXPECT_FALSE(loadParts(semArquivo));
    EXPECT_FALSE(semArquivo.attachments[0].encoded);
    EXPECT_FALSE(semArquivo.inlines[0].encoded);
    EXPECT_THROW(composeMessage(semArquivo), Error);
}

TEST(MailMessage, EnvelopeAddressesAndLineBreaks)
{
    // Where there are brackets, the address is what stands inside them; in either case blanks
    // around it are removed. A comma in a quoted name does not disturb this.
    const std::pair<const char*, const char*> casos[] = {
        {"ana@example.com", "ana@example.com"},
        {"  ana@example.com ", "ana@example.com"},
        {"Ana Souza <ana@example.com>", "ana@example.com"},
        {"\"Souza, Ana\" < ana@example.com >", "ana@example.com"},
        {"<ana@example.com>", "ana@example.com"},
        {"ana@example.com>", "ana@example.com>"},   // no opening bracket: taken as it is
        {"", ""},
    };
    for (const auto& [field, address] : casos)
        EXPECT_EQ(envelopeAddress(field), address) << field;

    TempDir dir;
    writeBytes(dir / "p", "x");
    // The third text needs its length given, since a string made from the bare literal would stop
    // at the zero byte. A line break in a name or address would start a new header field, so
    // composing fails instead.
    for (const std::string& bad : {std::string("a\r\nBcc: x@y"), std::string("a\nb"), std::string("a\0b", 3)}) {
        MailMessage m = sampleMessage(dir / "p");
        m.fromName = bad;
        EXPECT_THROW(composeMessage(m), Error);
        m = sampleMessage(dir / "p");
        m.toAddress = {bad};
        EXPECT_THROW(composeMessage(m), Error);
    }
    // A missing attachment is an error of composeMessage, not a mail that goes without it.
    MailMessage m = sampleMessage(dir / "missing");
    EXPECT_THROW(composeMessage(m), Error);
}

// ---------------------------------------------------------------------------------------------
// The client against the tests' own server

void prepare(SmtpClient& smtp, const SmtpFalso& server, const std::filesystem::path& attachment)
{
    // Sets only these fields: a client that is prepared a second time keeps the others, such as
    // extensionsNeeded, but gets the reply time of 3000 ms again. Tests with another reply time
    // set it after this call.
    smtp.host = "127.0.0.1";
    smtp.port = server.port();
    smtp.userId = "Editora Vandrel";
    smtp.replyTimeOut = 3000;
    smtp.postMessage = sampleMessage(attachment);
}

TEST(SmtpClient, SendsOneMailThroughAServerThatAnswersInPiecesAndManyLines)
{
    TempDir dir;
    writeBytes(dir / "p", ".start\r\n");
    SmtpFalso server("ok");
    SmtpClient smtp;
    prepare(smtp, server, dir / "p");
    // Records the order of the two callbacks; it is compared before the second connect further
    // down, which would add to it.
    std::vector<std::string> events;
    smtp.onConnect = [&] { events.push_back("connect"); };
    smtp.onSendStart = [&] { events.push_back("send"); };

    smtp.connect();
    EXPECT_TRUE(smtp.connected());
    smtp.sendMail();
    smtp.disconnect();
    EXPECT_FALSE(smtp.connected());
    EXPECT_EQ(events, (std::vector<std::string>{"connect", "send"}));
    // The log has one line for each command, and "<message>" where the data arrived. The commands
    // carry the bare addresses, without the names of the header fields.
    EXPECT_EQ(server.log(), "HELO [127.0.0.1]\nMAIL FROM:<joao@example.com>\nRCPT TO:<maria@example.com>\n"
                            "DATA\n<message>\nQUIT\n");
    const std::string data = server.message();
    ASSERT_GT(data.size(), 5u);
    // The closing dot has to stand alone on its line, after the message's last CR LF.
    EXPECT_EQ(data.substr(data.size() - 5), "\r\n.\r\n");
    EXPECT_NE(data.find("Content-Disposition: attachment; filename=\"cartao.htm\""), std::string::npos);

    // The same client connects again after it has left.
    smtp.connect();
    smtp.disconnect();
}

// Servers that check the greeting refuse a name that is neither a domain nor an address literal;
// ours gives such a name only when it is one.
TEST(SmtpClient, TheGreetingGivesADomainOrTheAddressLiteralOfOurEnd)
{
    const struct {
        const char* userId;
        const char* helo;
    } casos[] = {
        {"Editora Vandrel", "HELO [127.0.0.1]"},    // a company's name is no host name
        {"", "HELO [127.0.0.1]"},
        {"vandrel", "HELO [127.0.0.1]"},            // no dot
        {"-x.example.org", "HELO [127.0.0.1]"},
        {"1.2.3.4", "HELO [127.0.0.1]"},            // an address, not in brackets
        {"mail.editora-vandrel.com.br", "HELO mail.editora-vandrel.com.br"},
        {"[192.0.2.1]", "HELO [192.0.2.1]"},
    };
    TempDir dir;
    writeBytes(dir / "p", "x");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.userId);
        SmtpFalso server("confere-helo");
        SmtpClient smtp;
        prepare(smtp, server, dir / "p");
        // Replaces the name that prepare has set; the greeting is made from it during connect, so
        // it must be set before.
        smtp.userId = caso.userId;
        smtp.connect();
        smtp.sendMail();
        smtp.disconnect();
        // The first line of the log is the greeting.
        EXPECT_EQ(server.log().substr(0, server.log().find('\n')), caso.helo);
    }
}

// What the server receives when the message has an address outside ASCII, and when it has not.
TEST(SmtpClient, AddressesOutsideAsciiGoOnlyToAServerThatTakesSmtpUtf8)
{
    TempDir dir;
    writeBytes(dir / "p", "x");
    const std::string joao = "jo\xc3\xa3o@exemplo.com.br";
    // Each case gives the server's behaviour, the two addresses, whether the mail goes out, and a
    // pattern for the entire log. The size differs with the date and Message-ID, hence the
    // patterns.
    const struct {
        const char* cenario;
        std::string remetente;
        std::string destino;
        bool envia;
        std::regex log;
        const char* porque;
    } casos[] = {
        {"limite", joao, "maria@example.com", true,
         std::regex("EHLO \\[127\\.0\\.0\\.1\\]\nMAIL FROM:<" + joao +
                    "> SIZE=[0-9]+ SMTPUTF8 BODY=8BITMIME\nRCPT TO:<maria@example.com>\nDATA\n<message>\nQUIT\n"),
         "offered: SMTPUTF8 on MAIL FROM, with the size and 8BITMIME that the server also offers"},
        {"limite", "joao@example.com", "z\xc3\xa9@example.com", true,
         std::regex("EHLO .*\nMAIL FROM:<joao@example.com> SIZE=[0-9]+ SMTPUTF8 BODY=8BITMIME\nRCPT TO:<z\xc3\xa9@example.com>\n"
                    "DATA\n<message>\nQUIT\n"),
         "a recipient outside ASCII counts as well"},
        {"ok", joao, "maria@example.com", false, std::regex("EHLO \\[127\\.0\\.0\\.1\\]\nQUIT\n"),
         "not offered: refused before MAIL FROM, the connection left properly"},
        {"sem-ehlo", joao, "maria@example.com", false,
         std::regex("EHLO \\[127\\.0\\.0\\.1\\]\nHELO \\[127\\.0\\.0\\.1\\]\nQUIT\n"),
         "a server that knows only HELO gets HELO, and then the same refusal"},
        {"limite", "joao@example.com", "maria@example.com", true,
         std::regex("HELO \\[127\\.0\\.0\\.1\\]\nMAIL FROM:<joao@example.com>\nRCPT TO:<maria@example.com>\nDATA\n"
                    "<message>\nQUIT\n"),
         "plain ASCII: HELO as always"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porque);
        SmtpFalso server(caso.cenario);
        SmtpClient smtp;
        prepare(smtp, server, dir / "p");
        smtp.postMessage.fromAddress = caso.remetente;
        smtp.postMessage.replyTo = caso.remetente;
        smtp.postMessage.toAddress = {caso.destino};
        smtp.connect();
        try {
            smtp.sendMail();
            // Reached only if sendMail did not throw, so a case that expects a refusal fails here.
            EXPECT_TRUE(caso.envia);
        } catch (const SmtpError& e) {
            EXPECT_FALSE(caso.envia) << e.what();
            EXPECT_EQ(e.fault(), SmtpFault::AddressNotAscii);
            // In both cases that are refused, the sender's is the address outside ASCII, and the
            // error names it.
            EXPECT_EQ(e.address, joao);
            EXPECT_TRUE(smtp.connected()) << "a refusal before MAIL FROM keeps the connection";
        }
        // Comes before the log is read, because the patterns end in QUIT.
        smtp.disconnect();
        const std::string log = server.log();
        EXPECT_TRUE(std::regex_match(log, caso.log)) << log;
        if (caso.envia) {
            // SIZE= is the message's size, before the dots of the transfer.
            const std::string data = server.message();
            // Drops the closing dot with its CR LF, three characters, and keeps the CR LF that
            // ends the message.
            std::string message = data.substr(0, data.size() - 3);
            // Undoes the doubling of dots: at + 2 is the first of the two. Going on by three steps
            // past the CR LF and the dot that stays, so a remaining dot is not taken away too.
            for (std::size_t at = 0; (at = message.find("\r\n..", at)) != std::string::npos; at += 3)
                message.erase(at + 2, 1);
            std::smatch size;
            // Empty-handed in the plain HELO case, where MAIL FROM carries no size.
            if (std::regex_search(log, size, std::regex("SIZE=([0-9]+)"))) {
                EXPECT_EQ(size[1].str(), std::to_string(message.size()));
            }
            EXPECT_NE(message.find("From: "), std::string::npos);
        }
    }
}

// A message over the limit that the server announces is not offered to it at all.
TEST(SmtpClient, AMessageOverTheServersSizeStopsBeforeMailFrom)
{
    TempDir dir;
    writeBytes(dir / "p", std::string(60000, 'x'));   // base64 makes it 80 000 and more
    SmtpFalso server("limite");
    SmtpClient smtp;
    prepare(smtp, server, dir / "p");
    smtp.postMessage.fromAddress = "jo\xc3\xa3o@exemplo.com.br";   // EHLO, so the limit is known
    smtp.connect();
    try {
        smtp.sendMail();
        ADD_FAILURE() << "sent";
    } catch (const SmtpError& e) {
        EXPECT_EQ(e.fault(), SmtpFault::TooLarge) << e.what();
        // The limit that this server announces; the error carries it with the message's size, so
        // that both can be told to the user.
        EXPECT_EQ(e.limit, 50000u);
        EXPECT_GT(e.size, 80000u);
    }
    smtp.disconnect();
    // The refusal comes from the client: no MAIL FROM was sent, and QUIT is the disconnect above.
    EXPECT_EQ(server.log(), "EHLO [127.0.0.1]\nQUIT\n");
}

// Why each failure happened, as the messages to the user need it, and a reason in every error.
TEST(SmtpClient, FailuresSayWhy)
{
    // The step during which an error is expected; the test moves it on before each call, so after
    // a throw it names the call that failed.
    enum Step { Connect, Send, Disconnect };
    const struct {
        const char* cenario;
        Step step;
        SmtpFault fault;
        const char* reason;   // in the error's text
    } casos[] = {
        {"adia-saudacao", Connect, SmtpFault::Temporary, "421 4.3.2 ocupado"},
        {"adia-helo", Connect, SmtpFault::Temporary, "451"},
        {"adia-mail", Send, SmtpFault::Temporary, "451"},
        {"adia-rcpt", Send, SmtpFault::Temporary, "451"},
        {"adia-mensagem", Send, SmtpFault::Temporary, "452"},
        {"recusa-saudacao", Connect, SmtpFault::Failed, "554 nao atendemos nao mesmo"},
        {"recusa-mail", Send, SmtpFault::Failed, "550"},
        {"cai-no-data", Send, SmtpFault::Failed, "closed"},
        {"recusa-quit", Disconnect, SmtpFault::Failed, "550"},
        {"cai-no-quit", Disconnect, SmtpFault::Failed, "closed"},
        // Greetings that are not SMTP at all: the error still says what was wrong.
        {"lixo", Connect, SmtpFault::Failed, "not SMTP"},
        {"lixo-linhas", Connect, SmtpFault::Failed, "not SMTP"},
        {"saudacao-longa", Connect, SmtpFault::Failed, "too long"},
        {"enxurrada", Connect, SmtpFault::Failed, "too many"},
    };
    TempDir dir;
    writeBytes(dir / "p", "x");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cenario);
        SmtpFalso server(caso.cenario);
        SmtpClient smtp;
        prepare(smtp, server, dir / "p");
        int step = Connect;
        try {
            smtp.connect();
            // Set before the call and not after it, so that an error inside sendMail is counted as
            // Send.
            step = Send;
            smtp.sendMail();
            step = Disconnect;
            smtp.disconnect();
            ADD_FAILURE() << "no failure";
        } catch (const SmtpError& e) {
            EXPECT_EQ(step, caso.step) << e.what();
            EXPECT_EQ(e.fault(), caso.fault) << e.what();
            // The text of the error must hold the server's code or words, or a reason in plain
            // terms where the server sent none.
            EXPECT_NE(std::string(e.what()).find(caso.reason), std::string::npos) << e.what();
        }
    }

    // Encryption: none offered, a certificate of an unknown authority or of another name, and the
    // login refused for good or for now.
    SmtpFalso semTls("ok");
    SmtpTls tls;
    ASSERT_NE(tls.port(), 0);
    // Lets every host name lead to this machine, so "outro.teste" reaches the test server and
    // fails for its certificate, not for its address. The answer is given at once, and the
    // function returned, meant for giving up the lookup, has nothing to do.
    const SmtpResolver antes = setSmtpResolver([](const std::string&, std::function<void(std::vector<std::string>)> achou) {
        achou({"127.0.0.1"});
        return std::function<void()>([] {});
    });
    const struct {
        std::string host;
        std::uint16_t port;
        bool authority;
        std::string password;
        SmtpFault fault;
        const char* porque;
    } seguros[] = {
        {"127.0.0.1", semTls.port(), true, SmtpTls::Senha, SmtpFault::NoEncryption, "no STARTTLS offered"},
        {"127.0.0.1", tls.port(), false, SmtpTls::Senha, SmtpFault::Certificate, "authority unknown"},
        {"outro.teste", tls.port(), true, SmtpTls::Senha, SmtpFault::Certificate, "certificate for another name"},
        {"127.0.0.1", tls.port(), true, "errada", SmtpFault::LoginRefused, "password refused"},
        {"127.0.0.1", tls.port(), true, "temporaria", SmtpFault::Temporary, "login refused for now"},
    };
    for (const auto& caso : seguros) {
        SCOPED_TRACE(caso.porque);
        SmtpClient smtp;
        smtp.host = caso.host;
        smtp.port = caso.port;
        smtp.security = SmtpSecurity::StartTls;
        // Without the test authority's file the client has no reason to accept the certificate.
        smtp.extraCaFile = caso.authority ? tls.caFile() : "";
        smtp.authUser = "ana";
        smtp.password = caso.password;
        try {
            smtp.connect();
            ADD_FAILURE() << "connected";
        } catch (const SmtpError& e) {
            EXPECT_EQ(e.fault(), caso.fault) << e.what();
        }
    }
    // Puts the earlier lookup back; otherwise the test with a host that does not exist would find
    // one.
    setSmtpResolver(antes);
}

TEST(SmtpClient, EachStepFailsWhereTheServerRefuses)
{
    enum Step { Connect, Send, Disconnect, None };
    const struct {
        const char* cenario;
        Step fails;
        // Looked at only where sendMail fails.
        bool connectedAfter;
    } casos[] = {
        {"recusa-saudacao", Connect, false},
        {"recusa-helo", Connect, false},
        {"lixo", Connect, false},
        {"recusa-mail", Send, true},          // a refusal keeps the connection for QUIT
        {"recusa-rcpt", Send, true},
        {"recusa-data", Send, true},
        {"recusa-mensagem", Send, true},
        {"cai-no-data", Send, false},
        {"recusa-quit", Disconnect, false},
    };
    TempDir dir;
    writeBytes(dir / "p", std::string(200000, 'x'));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cenario);
        SmtpFalso server(caso.cenario);
        SmtpClient smtp;
        prepare(smtp, server, dir / "p");
        Step failed = None;
        try {
            smtp.connect();
            // A failed sendMail is caught here so that disconnect still runs, as it would in use.
            // The outer catch is left with the errors of connect and disconnect.
            try {
                smtp.sendMail();
            } catch (const Error&) {
                failed = Send;
                EXPECT_EQ(smtp.connected(), caso.connectedAfter);
            }
            smtp.disconnect();
        } catch (const Error&) {
            // An error of disconnect after a failed sendMail, as when the server has closed the
            // connection, must not hide the first one. If nothing failed before, the log decides:
            // with a QUIT in it the disconnect failed, without one the connect did.
            if (failed == None)
                failed = smtp.connected() ? None : (server.log().find("QUIT") != std::string::npos ? Disconnect : Connect);
        }
        EXPECT_EQ(failed, caso.fails);
        // Whatever happened, a disconnect leaves no connection, even when the server refuses QUIT.
        EXPECT_FALSE(smtp.connected());
    }
}

TEST(SmtpClient, ASilentServerEndsTheStepAfterTheReplyTime)
{
    SmtpFalso server("mudo");
    SmtpClient smtp;
    TempDir dir;
    prepare(smtp, server, dir / "p");
    // Shorter than the time that prepare sets, to keep the test quick.
    smtp.replyTimeOut = 800;
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(smtp.connect(), Error);
    EXPECT_FALSE(smtp.connected());
    // 700 and not 800 leaves some room for the timers' precision.
    EXPECT_GE(clock.elapsed(), 700);   // it did wait for the greeting
}

TEST(SmtpClient, NoServerAndNoSuchHostFailAtConnect)
{
    SmtpClient smtp;
    smtp.userId = "x";
    // One address where nobody answers and one name that cannot exist: names ending in ".invalid"
    // are reserved for this.
    for (const char* host : {"127.0.0.1", "nao-existe.invalid"}) {
        smtp.host = host;
        smtp.port = 9;   // nothing listens on discard here
        EXPECT_THROW(smtp.connect(), Error) << host;
        EXPECT_FALSE(smtp.connected());
    }
}

TEST(SmtpClient, AbortFromInsideTheWaitEndsItAtOnceAndLeavesNoConnection)
{
    TempDir dir;
    writeBytes(dir / "p", "x");
    SmtpFalso mudo("mudo");
    SmtpClient smtp;
    prepare(smtp, mudo, dir / "p");
    // So long that only the abort can explain an early end of the wait.
    smtp.replyTimeOut = 20000;
    // Other timers keep running during the wait: the fifth tick of one presses "cancel".
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        // The timer ticks during connect because the wait lets events through. At 20 ms each, the
        // fifth tick comes after about 100 ms.
        if (++ticks == 5)
            smtp.abort();
    });
    other.start(20);
    QElapsedTimer clock;
    clock.start();
    try {
        smtp.connect();
        ADD_FAILURE() << "connected";
    } catch (const SmtpError& e) {
        EXPECT_EQ(e.fault(), SmtpFault::Cancelled);
    }
    other.stop();
    // A sixth tick would mean that connect went on waiting after the abort.
    EXPECT_EQ(ticks, 5);
    EXPECT_LT(clock.elapsed(), 15000);   // well before the reply time
    EXPECT_FALSE(smtp.connected());
    EXPECT_FALSE(smtp.busy());

    // Aborting while sending: the server then sees no QUIT, and the client is ready again.
    SmtpFalso trava("trava-mail");
    // This also brings the reply time back to 3000 ms, well above the 300 ms after which the abort
    // comes.
    prepare(smtp, trava, dir / "p");
    smtp.connect();
    QTimer::singleShot(300, [&] { smtp.abort(); });
    EXPECT_THROW(smtp.sendMail(), Error);
    EXPECT_FALSE(smtp.connected());
    // Disconnecting without a connection is an error, also after an abort.
    EXPECT_THROW(smtp.disconnect(), Error);
    EXPECT_EQ(trava.log().find("QUIT"), std::string::npos);

    // The same client, after two aborts, must carry a whole mail through.
    SmtpFalso ok("ok");
    prepare(smtp, ok, dir / "p");
    smtp.connect();
    smtp.sendMail();
    smtp.disconnect();
}

TEST(SmtpClient, SendNeedsASenderARecipientAndAConnection)
{
    TempDir dir;
    writeBytes(dir / "p", "x");
    SmtpFalso server("ok");
    SmtpClient smtp;
    prepare(smtp, server, dir / "p");
    EXPECT_THROW(smtp.sendMail(), Error);   // not connected
    smtp.connect();
    // Blanks alone do not count as a sender.
    smtp.postMessage.fromAddress = "  ";
    EXPECT_THROW(smtp.sendMail(), Error);
    // Makes the sender valid again, so that the next error can only come from the recipient.
    smtp.postMessage = sampleMessage(dir / "p");
    smtp.postMessage.toAddress = {""};
    EXPECT_THROW(smtp.sendMail(), Error);
    smtp.postMessage = sampleMessage(dir / "p");
    // A line break in the address would turn the rest into a command of its own.
    smtp.postMessage.fromAddress = "a@b\r\nRCPT TO:<victim@example.com>";
    EXPECT_THROW(smtp.sendMail(), Error);
    smtp.disconnect();
    // After the greeting, none of the refused mails has sent the server a single command, and the
    // connection was still fit for QUIT.
    EXPECT_EQ(server.log(), "HELO [127.0.0.1]\nQUIT\n");
}

TEST(SmtpClient, StartTlsRefusesRepliesSlippedInBeforeTheEncryption)
{
    SmtpFalso server("starttls-injeta");
    SmtpClient smtp;
    TempDir dir;
    prepare(smtp, server, dir / "p");
    smtp.security = SmtpSecurity::StartTls;
    try {
        // A reply that arrives in clear ahead of the encryption must not be read later as if it
        // had come through it; the client gives up instead, and the error says so.
        smtp.connect();
        FAIL() << "connected";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("before the encryption"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(smtp.connected());
}

// The client's verdict on the login, which decides whether a remembered password is forgotten:
// only a lasting refusal of the server counts, and every connect starts afresh.
TEST(SmtpClient, TheLoginIsAcceptedRefusedOrNotTried)
{
    SmtpTls ambos;
    // With true, this server takes the login by AUTH LOGIN, as its two cases below describe.
    SmtpTls soLogin(true);
    const struct {
        SmtpTls* server;
        std::string password;
        bool connects;
        SmtpLogin login;
        const char* porque;
    } casos[] = {
        {&ambos, SmtpTls::Senha, true, SmtpLogin::Accepted, "AUTH PLAIN, right password"},
        {&ambos, "errada", false, SmtpLogin::Refused, "AUTH PLAIN, 535"},
        {&ambos, "temporaria", false, SmtpLogin::NotTried, "AUTH PLAIN, 454 is no verdict on the password"},
        {&soLogin, SmtpTls::Senha, true, SmtpLogin::Accepted, "AUTH LOGIN, right password"},
        {&soLogin, "errada", false, SmtpLogin::Refused, "AUTH LOGIN, 535 after the password"},
    };
    // One client serves all the cases in turn, so a verdict left over from the case before would
    // show: "temporaria" must give NotTried right after a Refused.
    SmtpClient smtp;
    smtp.userId = "Editora Vandrel";
    smtp.security = SmtpSecurity::StartTls;
    smtp.authUser = "ana";
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porque);
        smtp.host = "127.0.0.1";
        smtp.port = caso.server->port();
        smtp.extraCaFile = caso.server->caFile();
        smtp.password = caso.password;
        bool connected = true;
        try {
            smtp.connect();
        } catch (const Error& e) {
            connected = false;
            // Errors can end up on the screen or in a log, so the password may not be part of
            // their text.
            EXPECT_EQ(std::string(e.what()).find(caso.password), std::string::npos) << "the password in an error";
        }
        EXPECT_EQ(connected, caso.connects);
        EXPECT_EQ(smtp.login(), caso.login);
        if (connected)
            smtp.disconnect();
    }

    // A connect that never reaches the login says nothing about the password.
    smtp.password = "errada";
    smtp.port = ambos.port();
    smtp.extraCaFile = ambos.caFile();
    EXPECT_THROW(smtp.connect(), Error);
    ASSERT_EQ(smtp.login(), SmtpLogin::Refused);
    SmtpFalso mudo("recusa-saudacao");
    smtp.port = mudo.port();
    EXPECT_THROW(smtp.connect(), Error);
    EXPECT_EQ(smtp.login(), SmtpLogin::NotTried);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Never twice, and nothing forged into the envelope

// After the final "." of a mail has gone, only a reply of the server says what became of it: a
// connection that ends (or stays silent, or is cancelled) before that reply leaves the mail
// possibly delivered, and the caller must not send it again on its own. Before the ".", or with a
// reply, it surely was not.
TEST(SmtpClient, AMailWithoutAReplyToItsEndMayHaveBeenDelivered)
{
    const struct {
        const char* cenario;
        // Whether the error must say that the mail may have arrived. It is so only when the dot
        // has gone and no reply came; a 452 or 554 in answer to it is a clear no.
        bool talvez;
        SmtpFault fault;
    } casos[] = {
        {"cai-no-fim", true, SmtpFault::Failed},         // closed after the "."
        {"trava-fim", true, SmtpFault::Failed},          // silent after the "." until the reply time
        {"recusa-mensagem", false, SmtpFault::Failed},   // 554 to the end: not taken
        {"adia-mensagem", false, SmtpFault::Temporary},  // 452 to the end: not taken
        {"trava-mail", false, SmtpFault::Failed},        // silent before any data
        {"recusa-data", false, SmtpFault::Failed},
    };
    TempDir dir;
    writeBytes(dir / "p", "x");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cenario);
        SmtpFalso server(caso.cenario);
        SmtpClient smtp;
        prepare(smtp, server, dir / "p");
        // The silent servers would otherwise hold each case for the 3000 ms that prepare sets.
        smtp.replyTimeOut = 800;
        smtp.connect();
        try {
            smtp.sendMail();
            ADD_FAILURE() << "sent";
        } catch (const SmtpError& e) {
            EXPECT_EQ(e.maybeDelivered, caso.talvez) << e.what();
            EXPECT_EQ(e.fault(), caso.fault) << e.what();
        }
        // Ends the connection in whatever state the case left it; disconnect would throw where the
        // server has already closed it.
        smtp.abort();
    }

    // A cancel while the server has the whole mail and has not answered: the same doubt.
    SmtpFalso server("trava-fim");
    SmtpClient smtp;
    prepare(smtp, server, dir / "p");
    smtp.replyTimeOut = 20000;
    smtp.connect();
    QTimer cancela;
    QObject::connect(&cancela, &QTimer::timeout, [&] {
        // The log shows "<message>" once the server has taken in all the data, so the cancel falls
        // just between the closing dot and its reply. Looking every 20 ms avoids guessing how long
        // that takes.
        if (server.log().find("<message>") != std::string::npos)
            smtp.abort();
    });
    cancela.start(20);
    try {
        smtp.sendMail();
        ADD_FAILURE() << "sent";
    } catch (const SmtpError& e) {
        EXPECT_EQ(e.fault(), SmtpFault::Cancelled) << e.what();
        EXPECT_TRUE(e.maybeDelivered);
    }
}

TEST(SmtpClient, ARefusedRecipientCarriesTheServersOwnWords)
{
    TempDir dir;
    writeBytes(dir / "p", "x");
    SmtpFalso server("recusa-rcpt");
    SmtpClient smtp;
    prepare(smtp, server, dir / "p");
    smtp.connect();
    try {
        smtp.sendMail();
        ADD_FAILURE() << "sent";
    } catch (const SmtpError& e) {
        EXPECT_EQ(e.fault(), SmtpFault::RecipientRefused) << e.what();
        EXPECT_EQ(e.address, "maria@example.com");
        // The server's reply with its code, as it was sent, apart from the text that the client
        // makes for the error.
        EXPECT_EQ(e.serverText, "550 recusado");
        EXPECT_FALSE(e.maybeDelivered);
    }
    // The refusal of a recipient ends the mail but not the connection, which can still be left
    // with QUIT.
    EXPECT_TRUE(smtp.connected());
    smtp.disconnect();
}

TEST(SmtpClient, TheEnvelopeTakesOnlyAddrSpecs)
{
    // The plain form local@domain: letters outside ASCII, an address literal and the unusual signs
    // allowed in the local part are all accepted.
    for (const char* bom : {"ana@example.org", "a.b+c-d_e@sub.example.org", "o'brien@x.ie", "jo\xc3\xa3o@exemplo.com.br",
                            "ana@[192.0.2.1]", "x!#$%&*/=?^`{|}~@x.org"})
        EXPECT_TRUE(isAddrSpec(bom)) << bom;
    // Refused are quoted local parts, brackets, blanks, control characters, lists, comments, and
    // dots at an end or doubled. Several of these would let text after the address pass as
    // parameters or as another command.
    for (const char* mau : {"", "ana", "@x.org", "ana@", "ana@example.org> BODY=8BITMIME", "ana silva@x.org",
                            "\"ana\"@x.org", "<ana@x.org>", "ana@x.org,b@y.org", "ana@x..org", ".ana@x.org",
                            "ana.@x.org", "ana@x.org.", "ana@x(org)", "a@b@c.org", "ana@x.org\r\nRCPT TO:<b@y.org>",
                            "ana\t@x.org", "ana@[1.2.3.4"})
        EXPECT_FALSE(isAddrSpec(mau)) << mau;

    // The client itself never puts anything else into MAIL FROM or RCPT TO.
    TempDir dir;
    writeBytes(dir / "p", "x");
    // Both texts carry a parameter behind the address. In the recipient's it stands inside the
    // brackets, so it is still there after the name has been removed.
    for (const bool remetente : {true, false}) {
        SCOPED_TRACE(remetente ? "sender" : "recipient");
        SmtpFalso server("ok");
        SmtpClient smtp;
        prepare(smtp, server, dir / "p");
        if (remetente)
            smtp.postMessage.fromAddress = "ana@example.org> BODY=8BITMIME";
        else
            smtp.postMessage.toAddress = {"Bia <bia@x.org NOTIFY=NEVER>"};
        smtp.connect();
        EXPECT_THROW(smtp.sendMail(), SmtpError);
        smtp.disconnect();
        EXPECT_EQ(server.log().find("MAIL"), std::string::npos) << server.log();
    }
}

// A mail sent again after its fate was unknown goes as the same message (mail programs fold the
// copies); any other mail gets a fresh Message-ID.
TEST(SmtpClient, AGivenMessageIdIsTheMailsOwn)
{
    TempDir dir;
    writeBytes(dir / "p", "x");
    SmtpFalso server("ok");
    SmtpClient smtp;
    prepare(smtp, server, dir / "p");
    // No messageId is set yet, so the client makes one for each of the first two mails.
    smtp.connect();
    smtp.sendMail();
    const std::string primeiro = smtp.lastMessageId();
    EXPECT_NE(server.message().find("Message-ID: <" + primeiro + ">\r\n"), std::string::npos);
    EXPECT_NE(primeiro.find("@example.com"), std::string::npos) << primeiro;
    smtp.sendMail();
    EXPECT_NE(smtp.lastMessageId(), primeiro);
    // Once set, this identifier is used in place of a new one, both in lastMessageId and in the
    // header that the server receives.
    smtp.messageId = primeiro;
    smtp.sendMail();
    EXPECT_EQ(smtp.lastMessageId(), primeiro);
    EXPECT_NE(server.message().find("Message-ID: <" + primeiro + ">\r\n"), std::string::npos);
    smtp.disconnect();
}

// The greeting serves every mail of the connection: EHLO whenever one of them needs an extension,
// even when the first is plain ASCII; HELO only after a server refused EHLO.
TEST(SmtpClient, EhloWhenAnyMailOfTheConnectionNeedsIt)
{
    TempDir dir;
    writeBytes(dir / "p", "x");
    const std::string joao = "jo\xc3\xa3o@exemplo.com.br";
    {
        SmtpFalso server("limite");
        SmtpClient smtp;
        prepare(smtp, server, dir / "p");
        smtp.postMessage.toAddress = {"ana@example.com"};
        // Has to be set before connect: the greeting is chosen there, and the first mail alone,
        // all in ASCII, would lead to HELO.
        smtp.extensionsNeeded = true;
        smtp.connect();
        smtp.sendMail();
        smtp.postMessage.toAddress = {joao};
        smtp.reset();
        smtp.sendMail();   // would be refused after a HELO
        smtp.disconnect();
        // rfind with position 0 tests whether the log starts with this text.
        EXPECT_EQ(server.log().rfind("EHLO [127.0.0.1]\n", 0), 0u) << server.log();
        EXPECT_NE(server.log().find("RCPT TO:<" + joao + ">"), std::string::npos) << server.log();
    }
    SmtpFalso server("sem-ehlo");
    SmtpClient smtp;
    prepare(smtp, server, dir / "p");
    // Here EHLO is asked for but the server refuses it. The mail needs no extension after all, so
    // it goes out after the HELO.
    smtp.extensionsNeeded = true;
    smtp.connect();
    smtp.sendMail();
    smtp.disconnect();
    EXPECT_EQ(server.log().rfind("EHLO [127.0.0.1]\nHELO [127.0.0.1]\nMAIL", 0), 0u) << server.log();
}

// A display name that reads like an encoded word would be decoded into something else by the mail
// programs: it goes encoded itself, so that it decodes to the very text that was typed.
TEST(MailMessage, ANameThatLooksLikeAnEncodedWordIsEncoded)
{
    TempDir dir;
    writeBytes(dir / "p", "x");
    const std::string falso = "=?UTF-8?B?PHNjcmlwdD4=?=";
    // The name alone, the name after plain text, and one that has just the opening "=?" and no
    // complete word: all three must be encoded.
    for (const std::string& nome : {falso, "Ana " + falso, std::string("x=?y")}) {
        SCOPED_TRACE(nome);
        MailMessage m = sampleMessage(dir / "p");
        m.toAddress = {nome + " <ana@example.com>"};
        m.fromName = nome;
        const std::string text = composeMessage(m, QDateTime::currentDateTime(), "1.2@example.com", "=_B");
        const std::string cabecalho = text.substr(0, text.find("\r\n\r\n"));
        // To is searched with the line break before it, as "Reply-To: " would match otherwise;
        // From opens the message and has none.
        for (const char* campo : {"\r\nTo: ", "From: "}) {
            const auto inicio = cabecalho.find(campo);
            ASSERT_NE(inicio, std::string::npos) << campo;
            // From the field's name up to the bracket of the address, thus all of the display
            // name, even if folded.
            const std::string linha = cabecalho.substr(inicio, cabecalho.find('<', inicio) - inicio);
            EXPECT_EQ(linha.find(nome), std::string::npos) << "raw in " << linha;
            // decodeWords drops what is not encoded, so "Ana " would be missing here if only the
            // suspicious part had been encoded.
            EXPECT_EQ(decodeWords(linha), nome) << linha;
        }
    }
}
