/*
 * Tests contacts from raw bytes to the saved file: the vCard and CSV readers turn bytes into
 * contacts plus a list of problems, the book sorts, merges and searches them, and the catalogue
 * keeps a book in step with its vCard file. Table-driven tests feed small inputs to the readers
 * and compare whole contacts. The catalogue tests open first, change the book, save with grava,
 * and then read the file again to see what reached the disk. Tests that use the default file need
 * the program folder set beforehand, which their fixture does.
 */
#include "common/uteis.h"
#include "contacts/arquivocontatos.h"
#include "contacts/contatos.h"
#include "contacts/csv.h"
#include "contacts/vcard.h"
#include "platform/base/errors.h"
#include "tests/support/testutil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Decodes explicitly as UTF-8, so accented literals compare as the letters they show.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Puts a CR before each LF without looking for one already there, so the text must come with bare
// LFs: "a\nb" becomes "a\r\nb", but "a\r\nb" would become "a\r\r\nb".
std::string Crlf(std::string texto)
{
    std::string r;
    for (char c : texto) {
        if (c == '\n')
            r += '\r';
        r += c;
    }
    return r;
}

// The text in UTF-16, little endian, after its byte order mark (as Windows programs write it).
std::string Utf16Le(const QString& texto)
{
    // The mark U+FEFF, low byte first, which tells a reader the byte order of what follows.
    std::string r = "\xFF\xFE";
    for (const QChar c : texto) {
        // Low byte first, then high: "É", U+00C9, becomes C9 00. A letter outside the basic plane
        // is two QChars and so gives four bytes.
        r += static_cast<char>(c.unicode() & 0xFF);
        r += static_cast<char>(c.unicode() >> 8);
    }
    return r;
}

// Gives the fields in the order in which EnderecoPostal declares them. All seven are strings, so
// two swapped arguments would compile and only show as a failed comparison.
EnderecoPostal Endereco(const char* logradouro, const char* numero, const char* complemento, const char* bairro,
                        const char* cidade, const char* estado, const char* cep)
{
    return {U(logradouro), U(numero), U(complemento), U(bairro), U(cidade), U(estado), U(cep)};
}

// ---------------------------------------------------------------------------------------------
// vCard: one small file per feature of the dialects that exporters write.

struct CasoVCard {
    // Printed with each failed check, as the rows have no other label.
    const char* porque;
    std::string arquivo;
    const char* nome;
    // Order matters: the comparison is of lists, and a preferred address must come first even when
    // the file has it later.
    QStringList emails;
    // An empty value means that the card must yield no address at all.
    EnderecoPostal endereco;
};

TEST(LeVCard, CadaRecursoDosDialetos)
{
    // Each row is one card that must be read without a complaint. Literals such as "Magalh\xE3"
    // "es" are split because a hex escape takes in every hex digit after it and would swallow the
    // "e". Some rows give a wrong charset or none: the byte CD labelled UTF-8 is not valid UTF-8
    // there and is read as Windows-1252, "Í". The street line is split at its comma into street
    // and number, and a post office box or a second street line goes to the complement.
    const CasoVCard casos[] = {
        {"4.0 plain, FN wins over N", Crlf("BEGIN:VCARD\nVERSION:4.0\nFN:Ana Souza\nN:Outro;Nome;;;\nEMAIL:ana@x.br\nEND:VCARD\n"),
         "Ana Souza", {"ana@x.br"}, {}},
        {"name from N when FN is missing, prefix given additional family suffix",
         "BEGIN:VCARD\nVERSION:3.0\nN:Silva;Maria;Jos\xC3\xA9;Dra.;Jr.\nEND:VCARD\n", "Dra. Maria José Silva Jr.", {}, {}},
        {"name from ORG when nothing else", "BEGIN:VCARD\nVERSION:3.0\nORG:Padaria Estrela;Vendas\nEMAIL:p@e.br\nEND:VCARD\n",
         "Padaria Estrela", {"p@e.br"}, {}},
        {"3.0 folded line, one blank removed", Crlf("BEGIN:VCARD\nVERSION:3.0\nFN:Jo\xC3\xA3o Con\n cei\xC3\xA7\xC3\xA3o\nEND:VCARD\n"),
         "João Conceição", {}, {}},
        {"folding with a tab", Crlf("BEGIN:VCARD\nVERSION:4.0\nFN:Beatriz\n\t Ara\xC3\xBAjo\nEND:VCARD\n"), "Beatriz Araújo", {}, {}},
        {"2.1 folding keeps the blank", Crlf("BEGIN:VCARD\nVERSION:2.1\nFN:Beatriz\n Ara\xC3\xBAjo\nEND:VCARD\n"), "Beatriz Araújo", {}, {}},
        {"2.1 quoted-printable UTF-8",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Jo=C3=A3o Concei=C3=A7=C3=A3o\nEND:VCARD\n"),
         "João Conceição", {}, {}},
        {"quoted-printable soft line break, the next line not indented",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=B4nica Assun=\n=C3=A7=C3=A3o\nEND:VCARD\n"),
         "Mônica Assunção", {}, {}},
        {"a soft break in the middle of an escape's line",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Pe=C3=A7anha;=\n=C3=81lvaro;;;\nEND:VCARD\n"),
         "Álvaro Peçanha", {}, {}},
        {"2.1 bare QUOTED-PRINTABLE parameter, Windows-1252 charset",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nFN;QUOTED-PRINTABLE;CHARSET=WINDOWS-1252:Jos=E9 Ara=FAjo\nEND:VCARD\n"), "José Araújo", {}, {}},
        {"ISO-8859-1 charset", Crlf("BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1:C\xE9lia Magalh\xE3" "es\nEND:VCARD\n"),
         "Célia Magalhães", {}, {}},
        {"no charset, bytes that are not UTF-8: Windows-1252", "BEGIN:VCARD\nVERSION:2.1\nFN:Ot\xE1vio Brand\xE3o\nEND:VCARD\n",
         "Otávio Brandão", {}, {}},
        {"Shift_JIS charset, quoted-printable",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63=91=BE=98=59\nEMAIL:t@x.jp\nEND:VCARD\n"),
         "山田太郎", {"t@x.jp"}, {}},
        {"KOI8-R charset", "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=KOI8-R:\xE9\xD7\xC1\xCE\nEND:VCARD\n", "Иван", {}, {}},
        {"Windows-1251 charset", "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=windows-1251:\xC8\xE2\xE0\xED\nEND:VCARD\n", "Иван", {}, {}},
        {"ISO-8859-2 charset", "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-2:\xA3ukasz\nEND:VCARD\n", "Łukasz", {}, {}},
        {"a non-ASCII e-mail with its own charset is read",
         "BEGIN:VCARD\nVERSION:2.1\nFN:Ana\nEMAIL;CHARSET=ISO-8859-1:jos\xE9@x.br\nEND:VCARD\n", "Ana", {"josé@x.br"}, {}},
        {"UTF-8 named but the bytes are Windows-1252", "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8:\xCDris\nEND:VCARD\n", "Íris", {}, {}},
        {"byte order mark", "\xEF\xBB\xBF" "BEGIN:VCARD\nVERSION:3.0\nFN:\xC3\x8Dris\nEND:VCARD\n", "Íris", {}, {}},
        {"UTF-16 little endian with its mark",
         Utf16Le(U("BEGIN:VCARD\nFN:Élida\nEND:VCARD\n")),
         "Élida", {}, {}},
        {"grouped properties, several e-mails, the preferred first",
         Crlf("BEGIN:VCARD\nVERSION:3.0\nFN:Ot\xC3\xA1vio\nitem1.EMAIL;TYPE=INTERNET:o@trabalho.br\nitem1.X-ABLabel:Trabalho\n"
              "item2.EMAIL;TYPE=INTERNET;TYPE=pref:o@casa.br\nEND:VCARD\n"),
         "Otávio", {"o@casa.br", "o@trabalho.br"}, {}},
        {"2.1 bare parameters, PREF among them", Crlf("BEGIN:VCARD\nVERSION:2.1\nFN:Rai\nEMAIL;INTERNET:r1@x.br\nEMAIL;INTERNET;PREF:r2@x.br\nEND:VCARD\n"),
         "Rai", {"r2@x.br", "r1@x.br"}, {}},
        {"4.0 PREF parameter and a mailto: value", Crlf("BEGIN:VCARD\nVERSION:4.0\nFN:Zu\nEMAIL:z1@x.br\nEMAIL;PREF=1:mailto:z2@x.br\nEND:VCARD\n"),
         "Zu", {"z2@x.br", "z1@x.br"}, {}},
        {"lower-case names and LF line ends", "begin:vcard\nversion:3.0\nfn:Zu\nemail:z@x.br\nend:vcard\n", "Zu", {"z@x.br"}, {}},
        {"bare CR line ends (old Macs)", "BEGIN:VCARD\rVERSION:3.0\rFN:Zu\rEND:VCARD\r", "Zu", {}, {}},
        {"escapes \\\\ \\, \\; \\n in a text", "BEGIN:VCARD\nVERSION:3.0\nFN:A\\, B\\; C\\\\D\\nE\nEND:VCARD\n", "A, B; C\\D E", {}, {}},
        {"ADR with its seven components and an escaped comma",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Ana\nADR;TYPE=HOME:;Apto 42;Rua das Flores\\, 123;S\xC3\xA3o Paulo;SP;01310-100;Brasil\nEND:VCARD\n",
         "Ana", {}, Endereco("Rua das Flores", "123", "Apto 42", "", "São Paulo", "SP", "01310-100")},
        {"ADR street in two lines (Google), the second goes to the complement",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Ana\nADR:;;Rua Grande\\, 430\\nFundos;S\xC3\xA3o Lu\xC3\xADs;MA;65020-250;\nEND:VCARD\n",
         "Ana", {}, Endereco("Rua Grande", "430", "Fundos", "", "São Luís", "MA", "65020-250")},
        {"ADR with a PO box and a street without number",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Ana\nADR:123;;Estrada Velha;Itu;SP;;\nEND:VCARD\n",
         "Ana", {}, Endereco("Estrada Velha", "", "Caixa Postal 123", "", "Itu", "SP", "")},
        {"ADR in quoted-printable Windows-1252 with \"s/n\"",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nFN:Ana\nADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=WINDOWS-1252:;;Travessa S=E3o Jo=E3o, s/n;Salvador;BA;40020-000;Brasil\nEND:VCARD\n"),
         "Ana", {}, Endereco("Travessa São João", "s/n", "", "", "Salvador", "BA", "40020-000")},
        {"ADR with the later components: street number, street name, district",
         "BEGIN:VCARD\nVERSION:4.0\nFN:Ana\nADR:;Apto 1;Rua X\\, 9;Recife;PE;50050-000;;;;;9;Rua X;;;;Boa Vista;;\nEND:VCARD\n",
         "Ana", {}, Endereco("Rua X", "9", "Apto 1", "Boa Vista", "Recife", "PE", "50050-000")},
        {"a zero-width no-break space in the street line is dropped before it is split",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Ana\nADR:;;Rua A\\,\xEF\xBB\xBF 10;Natal;RN;;\nEND:VCARD\n",
         "Ana", {}, Endereco("Rua A", "10", "", "", "Natal", "RN", "")},
        {"the home address wins over a first work address",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Ana\nADR;TYPE=WORK:;;Av. B\\, 1;Natal;RN;;\nADR;TYPE=HOME:;;Rua A\\, 2;Natal;RN;;\nEND:VCARD\n",
         "Ana", {}, Endereco("Rua A", "2", "", "", "Natal", "RN", "")},
        {"base64 photo with continuation lines, not indented by an old exporter",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nFN:Ana\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQ\nAAAQABAAD/2wBDAAgGBg\n\nEMAIL:a@x.br\nEND:VCARD\n"),
         "Ana", {"a@x.br"}, {}},
    };
    for (const auto& caso : casos) {
        const LeituraContatos leitura = LeVCard(caso.arquivo);
        // Stops the test here when the count is wrong, since first() below needs an element.
        ASSERT_EQ(leitura.contatos.size(), 1) << caso.porque;
        // Guessing a charset or joining badly folded lines must stay silent in these rows; a
        // problem is a failure even if the contact came out right.
        EXPECT_TRUE(leitura.problemas.isEmpty()) << caso.porque << ": " << leitura.problemas.join(" | ").toStdString();
        const Contato& c = leitura.contatos.first();
        EXPECT_EQ(c.nome, U(caso.nome)) << caso.porque;
        EXPECT_EQ(c.emails, caso.emails) << caso.porque;
        // The parts are printed because a wrong split between street, number and complement is the
        // likely way for this to fail.
        EXPECT_EQ(c.endereco, caso.endereco) << caso.porque << ": " << c.endereco.logradouro.toStdString() << " | "
                                             << c.endereco.numero.toStdString() << " | "
                                             << c.endereco.complemento.toStdString();
    }
}

// Damaged files: what can be read is read, and each fault names its line.
TEST(LeVCard, ArquivosDanificados)
{
    const struct {
        const char* porque;
        std::string arquivo;
        int contatos;
        QStringList problemas;
    } casos[] = {
        {"text between vCards", "BEGIN:VCARD\nFN:A\nEND:VCARD\nlixo aqui\nBEGIN:VCARD\nFN:B\nEND:VCARD\n", 2,
         {U("linha 4: texto fora de um vCard")}},
        {"a line without a colon", "BEGIN:VCARD\nFN:A\nisto n\xC3\xA3o \xC3\xA9 nada\nEND:VCARD\n", 1, {U("linha 3: linha sem \":\"")}},
        {"a vCard cut short by the next one", "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nFN:B\nEND:VCARD\n", 2,
         {U("linha 1: o vCard que começa aqui não termina (falta END:VCARD)")}},
        {"the file ends inside a vCard", "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\nEMAIL:b@x", 2,
         {U("linha 4: o vCard que começa aqui não termina (falta END:VCARD)")}},
        {"a vCard with nothing to keep", "BEGIN:VCARD\nVERSION:3.0\nTEL:123\nEND:VCARD\n", 0,
         {U("linha 1: vCard sem nome, e-mail nem endereço")}},
        {"not a vCard at all", std::string("\x00\x01\x02\xFF", 4), 0, {U("linha 1: texto fora de um vCard")}},
        {"empty file", "", 0, {}},
    };
    for (const auto& caso : casos) {
        const LeituraContatos leitura = LeVCard(caso.arquivo);
        // Nothing below indexes into the contacts, so a wrong count need not stop the remaining
        // rows.
        EXPECT_EQ(leitura.contatos.size(), caso.contatos) << caso.porque;
        EXPECT_EQ(leitura.problemas, caso.problemas) << caso.porque << ": " << leitura.problemas.join(" | ").toStdString();
    }
}

TEST(LeVCard, MuitosProblemasSaoContadosNaoListados)
{
    // 500 lines outside any card give one problem each, which would flood a message box or a log.
    std::string arquivo;
    for (int i = 0; i < 500; ++i)
        arquivo += "lixo\n";
    const LeituraContatos leitura = LeVCard(arquivo);
    // The first 200 are listed and one closing entry stands for the rest: 200 + 1 = 201, and 500 -
    // 200 = 300 in its text. The assertion also protects last() from an empty list.
    ASSERT_EQ(leitura.problemas.size(), 201);
    EXPECT_EQ(leitura.problemas.last(), U("e mais 300 linhas"));
}

// ---------------------------------------------------------------------------------------------
// The writer: vCard 4.0 that reads back to the same contacts.

TEST(EscreveVCard, VoltaIgualELinhasDobradas)
{
    // The contacts cover what is hard to write and read back: characters that need escapes, an
    // address with no e-mail, and fields left empty.
    QList<Contato> contatos;
    contatos += Contato{U("Ana Souza; \"Aninha\", a prima\\"), {U("ana@x.br"), U("ana2@x.br")},
                        Endereco("Rua das Flores", "123", "Apto 42, Bloco B", "Jardim Paulista", "São Paulo", "SP", "01310-100")};
    contatos += Contato{U("Só endereço"), {}, Endereco("Estrada Velha", "", "", "", "Itu", "SP", "")};
    // A number without a street must come back as the number and not slip into the street field.
    contatos += Contato{U("Só número"), {}, Endereco("", "9", "", "Boa Vista", "Recife", "PE", "")};
    // The name must still be empty after the round trip: the writer may not invent one that the
    // reader then keeps.
    contatos += Contato{U(""), {U("sem.nome@x.br")}, {}};
    // 120 letters of 2 bytes make 240, plus "FN:" before them, so at 75 bytes a line this property
    // needs at least four lines.
    contatos += Contato{QString(120, QChar(0x00E7)), {U("longo@x.br")}, {}};   // a long name of 2-byte letters
    const std::string arquivo = EscreveVCard(contatos);

    // Every line is at most 75 bytes and no UTF-8 sequence is cut at a fold.
    std::size_t inicio = 0;
    // Walks the raw text line by line, before any fold is undone. A line end without its CR would
    // run two lines together or leave no match, and the assertion also keeps the loop from going
    // on without an end.
    while (inicio < arquivo.size()) {
        const std::size_t fim = arquivo.find("\r\n", inicio);
        ASSERT_NE(fim, std::string::npos);
        // The difference leaves out the CRLF, which does not count towards the limit.
        EXPECT_LE(fim - inicio, 75u);
        // A blank after the line end marks a continuation, and the byte after that blank is where
        // the folded text goes on. The size test comes first so that this byte exists.
        if (fim + 3 < arquivo.size() && arquivo[fim + 2] == ' ') {
            // UTF-8 continuation bytes look like 10xxxxxx, so masking with C0 gives 80. For "ç",
            // C3 A7, a line may begin with C3 (C3 & C0 = C0) but not with A7 (A7 & C0 = 80).
            EXPECT_NE(static_cast<unsigned char>(arquivo[fim + 3]) & 0xC0, 0x80u);
        }
        // Steps over the two bytes of the CRLF to the start of the next line.
        inicio = fim + 2;
    }
    EXPECT_NE(arquivo.find("VERSION:4.0\r\n"), std::string::npos);
    // Other readers find the number after the street and the complement in the seven components.
    EXPECT_NE(arquivo.find("ADR:;Apto 42\\, Bloco B;Rua das Flores\\, 123;S\xC3\xA3o Paulo;SP;01310-100;"), std::string::npos);

    const LeituraContatos lida = LeVCard(arquivo);
    EXPECT_TRUE(lida.problemas.isEmpty()) << lida.problemas.join(" | ").toStdString();
    // The lists are compared in order, so the writer and the reader must both keep the sequence of
    // the contacts.
    EXPECT_EQ(lida.contatos, contatos);
}

// ---------------------------------------------------------------------------------------------
// CSV

TEST(LeCsv, ExportacaoDoGoogle)
{
    // One cell holds two addresses joined by " ::: ", and both the street and the formatted
    // address hold line breaks inside quotes. The formatted column has another street on purpose
    // of comparison: it must lose to the separate columns. The second row has a first name and an
    // e-mail only.
    const std::string arquivo =
        "\xEF\xBB\xBF" "First Name,Middle Name,Last Name,Nickname,E-mail 1 - Label,E-mail 1 - Value,E-mail 2 - Label,"
        "E-mail 2 - Value,Phone 1 - Label,Phone 1 - Value,Address 1 - Label,Address 1 - Formatted,Address 1 - Street,"
        "Address 1 - City,Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
        "Address 1 - Extended Address\r\n"
        "Jo\xC3\xA3o,,Concei\xC3\xA7\xC3\xA3o,,* Home,joao@x.br ::: jc@y.br,Work,joao@trabalho.br,Mobile,+55 11 99999-0000,Home,"
        "\"Rua A, 1\nBH\",\"Rua da Bahia, 1148\nApto 3\",Belo Horizonte,,MG,30160-011,Brasil,\r\n"
        "Bia,,,,,bia@x.br,,,,,,,,,,,,,\r\n";
    const LeituraContatos leitura = LeCsv(arquivo);
    EXPECT_TRUE(leitura.problemas.isEmpty()) << leitura.problemas.join(" | ").toStdString();
    // Line breaks inside quotes must not start a new record, or the count would be higher.
    ASSERT_EQ(leitura.contatos.size(), 2);
    const Contato& joao = leitura.contatos[0];
    EXPECT_EQ(joao.nome, U("João Conceição"));
    // The joined cell gives two addresses, and the second e-mail column follows them; the labels
    // between the columns are not taken for addresses.
    EXPECT_EQ(joao.emails, (QStringList{"joao@x.br", "jc@y.br", "joao@trabalho.br"}));
    // The street cell is split like a vCard street: the part after the comma, 1148, is the number
    // and its second line the complement.
    EXPECT_EQ(joao.endereco, Endereco("Rua da Bahia", "1148", "Apto 3", "", "Belo Horizonte", "MG", "30160-011"));
    // Empty cells for the middle and last names leave no stray blanks around the name.
    EXPECT_EQ(leitura.contatos[1].nome, U("Bia"));
}

TEST(LeCsv, ExportacaoDoOutlook)
{
    // Windows-1252 bytes, as Outlook writes them; the home address wins over the business one.
    const std::string arquivo =
        "\"First Name\",\"Middle Name\",\"Last Name\",\"Title\",\"Business Street\",\"Business City\",\"Business State\","
        "\"Business Postal Code\",\"Home Street\",\"Home Street 2\",\"Home City\",\"Home State\",\"Home Postal Code\","
        "\"Home Country/Region\",\"E-mail Address\",\"E-mail Type\",\"E-mail Display Name\",\"E-mail 2 Address\"\r\n"
        "\"\xC2ngela\",\"\",\"Viana\",\"\",\"Av. Central, 10\",\"Vit\xF3ria\",\"ES\",\"29000-000\",\"Rua Marechal Deodoro, 18\","
        "\"Apto 305\",\"Vit\xF3ria\",\"ES\",\"29015-020\",\"Brasil\",\"angela@x.br\",\"SMTP\",\"\xC2ngela Viana (angela@x.br)\",\"\"\r\n"
        "\"Raimundo\",\"\",\"Nonato\",\"\",\"Rua Grande, 430\",\"S\xE3o Lu\xEDs\",\"MA\",\"65020-250\",\"\",\"\",\"\",\"\",\"\",\"\","
        "\"rai@x.br\",\"SMTP\",\"\",\"rai2@x.br\"\r\n";
    // No charset is passed: the reader has to find out from the bytes that they are not UTF-8.
    const LeituraContatos leitura = LeCsv(arquivo);
    EXPECT_TRUE(leitura.problemas.isEmpty()) << leitura.problemas.join(" | ").toStdString();
    ASSERT_EQ(leitura.contatos.size(), 2);
    // The byte C2 followed by "n" is not valid UTF-8, so it must be read as the Windows-1252
    // letter "Â".
    EXPECT_EQ(leitura.contatos[0].nome, U("Ângela Viana"));
    // The type column ("SMTP") and the display name, which contains the address too, must not add
    // entries, nor may the empty second e-mail.
    EXPECT_EQ(leitura.contatos[0].emails, QStringList{"angela@x.br"});
    EXPECT_EQ(leitura.contatos[0].endereco, Endereco("Rua Marechal Deodoro", "18", "Apto 305", "", "Vitória", "ES", "29015-020"));
    EXPECT_EQ(leitura.contatos[1].emails, (QStringList{"rai@x.br", "rai2@x.br"}));
    // The home columns are empty in this row, so the business address is used instead of none.
    EXPECT_EQ(leitura.contatos[1].endereco, Endereco("Rua Grande", "430", "", "", "São Luís", "MA", "65020-250"));
}

TEST(LeCsv, AspasSeparadoresEPlanilhaBrasileira)
{
    // The separator is worked out from the file: comma, semicolon or tab. Doubled quotes become
    // one, and a line break inside a quoted name becomes a blank. A skipped empty row still counts
    // in the line numbers: header 1, empty row 2, a good row 3, and the row with a note alone is
    // reported as 4. An open quote is reported at the line where it opens, and the rows before it
    // are kept.
    const struct {
        const char* porque;
        std::string arquivo;
        QList<Contato> contatos;
        QStringList problemas;
    } casos[] = {
        {"semicolons (a Brazilian Outlook), quotes doubled, a line break inside quotes",
         "Nome;Sobrenome;Endere\xE7o de e-mail\n\"Ana \"\"Aninha\"\"\";\"Souza\nFilho\";ana@x.br\n",
         {Contato{U("Ana \"Aninha\" Souza Filho"), {"ana@x.br"}, {}}}, {}},
        {"a spreadsheet with Brazilian columns, tab separated",
         "Nome\tE-mail\tLogradouro\tN\xC3\xBAmero\tComplemento\tBairro\tCidade\tUF\tCEP\n"
         "Zuleica Antunes\tzu@x.br\tRua da Aurora\t12\tCasa 2\tBoa Vista\tRecife\tPE\t50050-000\n",
         {Contato{U("Zuleica Antunes"), {"zu@x.br"}, Endereco("Rua da Aurora", "12", "Casa 2", "Boa Vista", "Recife", "PE", "50050-000")}},
         {}},
        {"empty rows are skipped; a row with unknown text only is named",
         "Name,E-mail,Notes\n,,\nAna,ana@x.br,\n,,s\xC3\xB3 nota\n",
         {Contato{U("Ana"), {"ana@x.br"}, {}}}, {U("linha 4: registro sem nome, e-mail nem endereço")}},
        {"a quote that never closes", "Name,E-mail\nAna,ana@x.br\n\"Bia,bia@x.br\n", {Contato{U("Ana"), {"ana@x.br"}, {}}},
         {U("linha 3: aspas abertas que não se fecham até o fim do arquivo")}},
        {"a header that names nothing we know", "a,b,c\n1,2,3\n", {},
         {U("linha 1: o cabeçalho não tem nenhuma coluna de nome, e-mail ou endereço")}},
        {"short rows are read as far as they go", "Name,E-mail,Home City\nAna\n", {Contato{U("Ana"), {}, {}}}, {}},
    };
    for (const auto& caso : casos) {
        const LeituraContatos leitura = LeCsv(caso.arquivo);
        // Whole contacts are compared, so a field filled from the wrong column fails as well as
        // one left out.
        EXPECT_EQ(leitura.contatos, caso.contatos) << caso.porque;
        EXPECT_EQ(leitura.problemas, caso.problemas) << caso.porque << ": " << leitura.problemas.join(" | ").toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// The book

TEST(LivroContatos, OrdemDoLeitorBrasileiro)
{
    // Neither accents nor case may set a letter apart: "ébano" belongs between "Beatriz" and
    // "Éden", although by code point "é" would come after "Z".
    LivroContatos livro;
    for (const char* nome : {"Zuleica", "ébano", "Éden", "Álvaro", "ana", "Ana", "Beatriz", "Ângela", "Otávio", "Íris"})
        livro.adiciona(Contato{U(nome), {}, {}});
    QStringList nomes;
    for (const Contato& c : livro.contatos())
        nomes += c.nome;
    // "ébano" comes before "Éden" because b precedes d once the accent and the capital are set
    // aside.
    EXPECT_EQ(nomes, (QStringList{U("Álvaro"), U("ana"), U("Ana"), U("Ângela"), U("Beatriz"), U("ébano"), U("Éden"),
                                  U("Íris"), U("Otávio"), U("Zuleica")}));
}

TEST(LivroContatos, MesclaPeloEmailSemDiferencaDeCaixa)
{
    // Merging goes by e-mail, or by equal contents where there is no e-mail, and it also applies
    // between two contacts of the same import.
    LivroContatos livro;
    livro.adiciona(Contato{U("Ana Souza"), {"ana@x.br"}, {}});
    LeituraContatos leitura;
    // Matches the contact in the book through its first address in capitals; the second one is new
    // to the book.
    leitura.contatos += Contato{U("Aninha"), {"ANA@X.BR", "ana@casa.br"}, Endereco("Rua A", "1", "", "", "Natal", "RN", "")};
    leitura.contatos += Contato{U("Bia"), {"bia@x.br"}, {}};
    // Matches the contact just imported above and not one that was there before, so importa has to
    // look at the book as it grows.
    leitura.contatos += Contato{U("Beatriz"), {"Bia@X.br"}, Endereco("Rua B", "2", "", "", "Natal", "RN", "")};
    leitura.contatos += Contato{U("Só Endereço"), {}, Endereco("Rua C", "3", "", "", "Natal", "RN", "")};
    // An exact repeat without any e-mail: it must count as merged and not appear twice.
    leitura.contatos += Contato{U("Só Endereço"), {}, Endereco("Rua C", "3", "", "", "Natal", "RN", "")};
    // Reading problems travel with the contacts and must come out of the import unaltered.
    leitura.problemas += U("linha 9: x");
    const ResultadoImportacao r = livro.importa(leitura);
    // Five contacts come in: two are new (the third and the first of the pair without e-mail) and
    // the other three are merged, so the book grows from 1 to 3.
    EXPECT_EQ(r.novos, 2);
    EXPECT_EQ(r.mesclados, 3);
    EXPECT_EQ(r.problemas, QStringList{U("linha 9: x")});
    // Checked before the positions below are used as indexes.
    ASSERT_EQ(livro.tamanho(), 3);
    // The book's name stays; the new e-mail is added; the address fills the empty one.
    const Contato& ana = livro.contatos()[livro.procuraEmail("Ana@x.br")];
    EXPECT_EQ(ana.nome, U("Ana Souza"));
    // The address in capitals is not added again as a second spelling; the book's own spelling is
    // the one kept.
    EXPECT_EQ(ana.emails, (QStringList{"ana@x.br", "ana@casa.br"}));
    EXPECT_EQ(ana.endereco.logradouro, U("Rua A"));
    const Contato& bia = livro.contatos()[livro.procuraEmail("bia@x.br")];
    // The first of the two imported contacts was in the book by then, so its name wins just as an
    // older one would.
    EXPECT_EQ(bia.nome, U("Bia"));
    EXPECT_EQ(bia.emails, QStringList{"bia@x.br"});
    EXPECT_EQ(bia.endereco.logradouro, U("Rua B"));
}

TEST(LivroContatos, BuscaSemCaixaNemAcento)
{
    // The contacts hold the searched words in different places: name, e-mail and city.
    LivroContatos livro;
    livro.adiciona(Contato{U("João Conceição"), {"jc@x.br"}, Endereco("", "", "", "", "Belém", "PA", "")});
    livro.adiciona(Contato{U("Maria"), {"maria@conceicao.br"}, {}});
    livro.adiciona(Contato{U("Otávio"), {"o@x.br"}, Endereco("", "", "", "", "São Paulo", "SP", "")});
    // busca gives positions in contatos(), which are turned into names here so that a failure
    // shows who was found.
    const auto nomes = [&](const char* texto) {
        QStringList r;
        for (int p : livro.busca(U(texto)))
            r += livro.contatos()[p].nome;
        return r;
    };
    // Plain "conceicao" finds the accented name and also the e-mail domain of the second contact.
    EXPECT_EQ(nomes("conceicao"), (QStringList{U("João Conceição"), U("Maria")}));
    // Each word may match in a different field, here the first in the name and the second in the
    // city; the capitals do not matter.
    EXPECT_EQ(nomes("JOAO belem"), QStringList{U("João Conceição")});
    EXPECT_EQ(nomes("sao"), QStringList{U("Otávio")});
    // An empty text leaves nothing out, so clearing a search box shows the full list.
    EXPECT_EQ(nomes("").size(), 3);
    EXPECT_TRUE(nomes("ninguém").isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The book's file

class ArquivoDoCatalogo : public ::testing::Test {
protected:
    // Runs before each test body, after dir has been constructed, so a CatalogoContatos made
    // without a path works on contatos.vcf in this folder.
    void SetUp() override { DefinePastaPrograma(dir.path()); }
    // Each test gets a new fixture object and with it a folder of its own, with no contatos.vcf
    // left from another test.
    TempDir dir;
};

TEST_F(ArquivoDoCatalogo, GravaNaPastaDoProgramaEReabre)
{
    EXPECT_EQ(ArquivoContatos(), dir / "contatos.vcf");
    CatalogoContatos catalogo;
    // The text returned by abre is the warning for the user; empty means that there is nothing to
    // tell.
    EXPECT_EQ(catalogo.abre(), QString());   // no file yet: an empty book
    // Not in alphabetical order, which lets the checks below tell the file's order from the
    // book's.
    const QList<Contato> novos = {
        Contato{U("Íris Nóbrega"), {"iris@x.br"}, Endereco("SQS 308", "", "Bloco C", "Asa Sul", "Brasília", "DF", "70355-030")},
        Contato{U("Ana"), {"ana@x.br"}, {}},
    };
    for (const Contato& c : novos)
        catalogo.adiciona(c);
    // Counts the writes to this file name in the folder while the lambda runs. Two added contacts
    // must reach the disk in one write.
    const int escritas = writesOf(dir.path(), "contatos.vcf", [&] { catalogo.grava(); });
    EXPECT_EQ(escritas, 1);
    // The file keeps the order in which the contacts came; the book shows them in its own.
    EXPECT_EQ(readBytes(dir / "contatos.vcf"), EscreveVCard(novos));
    // "Ana" comes before "Íris" in the book, so the two entries are swapped against novos.
    EXPECT_EQ(catalogo.livro().contatos(), (QList<Contato>{novos[1], novos[0]}));

    // A second catalogue knows nothing but the file, so this shows what was really saved.
    CatalogoContatos outro;
    EXPECT_EQ(outro.abre(), QString());
    EXPECT_EQ(outro.livro().contatos(), catalogo.livro().contatos());
}

TEST_F(ArquivoDoCatalogo, ArquivoDanificadoGuardaCopiaAntesDeGravar)
{
    using namespace std::string_literals;
    // The s suffix builds the string with its full length; without it the text would end at the
    // NUL in the middle. The damage is twofold: a junk line between the cards and a last card
    // without its END.
    const std::string danificado = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana\r\nEMAIL:ana@x.br\r\nEND:VCARD\r\n"
                                   "\x00\x13\x37 lixo\r\nBEGIN:VCARD\r\nFN:Bia\r\nEMAIL:bia@x.br\r\n"s;
    // Four bytes precede "lixo": 00, 13, 37 and a blank. Finding the NUL there proves that the
    // test data was not cut short.
    ASSERT_EQ(danificado[danificado.find("lixo") - 4], '\0');
    writeBytes(dir / "contatos.vcf", danificado);
    // Takes the first name a copy would get, so the catalogue has to look for another one.
    writeBytes(dir / "contatos.vcf.danificado", "uma c\xC3\xB3pia mais antiga");

    CatalogoContatos catalogo;
    // Damage does not make abre throw: it returns a warning that names the file, and the readable
    // contacts are still loaded.
    const QString aviso = catalogo.abre();
    EXPECT_TRUE(aviso.contains(QString::fromStdString((dir / "contatos.vcf").string()))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(U("danificado"))) << aviso.toStdString();
    // The last card counts although it is cut off, so an unfinished contact is not lost.
    EXPECT_EQ(catalogo.livro().tamanho(), 2);   // what could be read is open

    catalogo.adiciona(Contato{U("Célia"), {"celia@x.br"}, {}});
    catalogo.grava();
    // The damaged bytes are kept whole under a free name; the older copy is left alone.
    ASSERT_TRUE(catalogo.copiaDanificada());
    // The suffix .2 is the next one free, as the plain name was taken above.
    EXPECT_EQ(*catalogo.copiaDanificada(), dir / "contatos.vcf.danificado.2");
    // Byte for byte, with the NUL and the junk line, since this copy is the only place where they
    // remain after the save.
    EXPECT_EQ(readBytes(dir / "contatos.vcf.danificado.2"), danificado);
    EXPECT_EQ(readBytes(dir / "contatos.vcf.danificado"), "uma c\xC3\xB3pia mais antiga");
    // The file itself is now well formed: the two contacts recovered plus the one added, without
    // the junk.
    const LeituraContatos relida = LeVCard(readBytes(dir / "contatos.vcf"));
    EXPECT_TRUE(relida.problemas.isEmpty());
    EXPECT_EQ(relida.contatos.size(), 3);

    // Kept once: the next writing does not copy again.
    catalogo.grava();
    // The file written by the first save is no longer damaged, so there is nothing more to keep.
    EXPECT_FALSE(std::filesystem::exists(dir / "contatos.vcf.danificado.3"));
}

TEST_F(ArquivoDoCatalogo, ArquivoIlegivelNuncaESubstituido)
{
    // A directory under the file's name cannot be read or replaced as a file, whatever rights the
    // user running the test has.
    std::filesystem::create_directory(dir / "contatos.vcf");   // something that is no file
    CatalogoContatos catalogo;
    // Opening only warns; the refusal to write comes later, in grava.
    EXPECT_FALSE(catalogo.abre().isEmpty());
    // Gives grava a change to save, so that it really has to face the unreadable path.
    catalogo.adiciona(Contato{U("Ana"), {"ana@x.br"}, {}});
    EXPECT_THROW(catalogo.grava(), Error);
    // The save must fail without removing or renaming what stands there.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "contatos.vcf"));
}

// A real-looking export of two phones: 2.1 with quoted-printable in UTF-8, Windows-1252 and
// ISO-8859-1, a photo, and 3.0 as Google writes it, one person in both.
TEST(ExportacaoReal, CelularesEGoogle)
{
    const LeituraContatos leitura = LeArquivoContatos(LUMIRAL_SOURCE_DIR "/tests/data/contatos/exportacao_celulares.vcf");
    EXPECT_TRUE(leitura.problemas.isEmpty()) << leitura.problemas.join(" | ").toStdString();
    // Counts cards, not people: the person found in both exports is here twice, and the import
    // below brings 16 down to 15 + 1 merged.
    EXPECT_EQ(leitura.contatos.size(), 16);
    LivroContatos livro;
    const ResultadoImportacao r = livro.importa(leitura);
    EXPECT_EQ(r.novos, 15);
    EXPECT_EQ(r.mesclados, 1);
    QStringList nomes;
    for (const Contato& c : livro.contatos())
        nomes += c.nome;
    EXPECT_EQ(nomes, (QStringList{U("Álvaro Peçanha"), U("Ana Souza"), U("Ângela Viana"), U("Beatriz Araújo"),
                                  U("Célia Magalhães"), U("Élida Gonçalves"), U("Íris Nóbrega"), U("João Conceição"),
                                  U("Luís Fernando Câmara"), U("Maria José da Silva"), U("Mônica Assunção"),
                                  U("Otávio Brandão"), U("Raimundo Nonato"), U("Ubirajara Tavares"), U("Zuleica Antunes")}));
    // The positions from here on refer to the sorted names just checked, so a change in the sample
    // file or in the sorting moves them all.
    const Contato& ana = livro.contatos()[1];
    // Both addresses survive the merge, the one read first in front.
    EXPECT_EQ(ana.emails, (QStringList{"ana.souza@exemplo.com.br", "ana@casa.exemplo"}));
    EXPECT_EQ(ana.endereco, Endereco("Rua das Flores", "123", "Apto 42", "", "São Paulo", "SP", "01310-100"));
    const Contato& maria = livro.contatos()[9];
    EXPECT_EQ(maria.endereco, Endereco("Travessa São João Batista", "s/n", "", "", "Salvador", "BA", "40020-000"));
    const Contato& joao = livro.contatos()[7];
    // What follows the comma is more than a number, so the line is kept whole and not split.
    EXPECT_EQ(joao.endereco.logradouro, U("Avenida Getúlio Vargas, 1500 - Bloco B"));   // no number after a comma
    EXPECT_EQ(joao.endereco.cep, U("30112-021"));
    EXPECT_EQ(livro.contatos()[6].endereco.complemento, U("Bloco C, Apto 101"));
    EXPECT_FALSE(livro.contatos()[5].temEndereco());
}

} // namespace

namespace {

// An imported file is read by the reader its contents call for, whatever its name.
TEST(LeArquivoContatos, EscolheOLeitorPeloConteudo)
{
    // The samples mix both formats and several encodings; first names of the lists are enough to
    // show that the right reader and charset were chosen.
    const struct {
        const char* arquivo;
        int contatos;
        const char* primeiro;
    } casos[] = {
        {"exportacao_celulares.vcf", 16, "Ana Souza"},
        {"google.csv", 2, "João Conceição"},
        {"outlook.csv", 1, "Ângela Viana"},
        {"webmail_utf16be.vcf", 2, "Łukasz Nowak"},   // UTF-16, big endian, no byte order mark
    };
    for (const auto& caso : casos) {
        const LeituraContatos leitura =
            LeArquivoContatos(std::filesystem::path(LUMIRAL_SOURCE_DIR "/tests/data/contatos") / caso.arquivo);
        EXPECT_TRUE(leitura.problemas.isEmpty()) << caso.arquivo;
        // Guards first() and shows when a file went to the wrong reader, which would find no
        // contact or a different count.
        ASSERT_EQ(leitura.contatos.size(), caso.contatos) << caso.arquivo;
        EXPECT_EQ(leitura.contatos.first().nome, U(caso.primeiro)) << caso.arquivo;
    }
    // A file that cannot be opened throws, whereas one that opens but is damaged reports its
    // faults in problemas.
    EXPECT_THROW(LeArquivoContatos(LUMIRAL_SOURCE_DIR "/tests/data/contatos/nao-existe.vcf"), Error);
    // The prefix is taken off as often as it occurs and in either case, and the blanks around the
    // value go too.
    EXPECT_EQ(Normaliza(Contato{"", {" mailto:MAILTO:a@x.br "}, {}}).emails, QStringList{"a@x.br"});
    // A stray byte order mark inside a table is no name: it would vanish from the book's own file.
    const LeituraContatos marca = LeCsv("Name,E-mail\n\xEF\xBB\xBF,\nAna\xEF\xBB\xBF,a@x.br\n");
    // Two rows but one contact: the first has nothing besides the mark and counts as empty, and
    // the second loses the mark from the end of its name.
    ASSERT_EQ(marca.contatos.size(), 1);
    EXPECT_EQ(marca.contatos.first().nome, U("Ana"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What other address books wrote: kept as it was read

namespace {

// The tests read this sample and write altered copies in their own folders, so it stays the same
// from one run to the next.
const std::filesystem::path OutrosProgramas = LUMIRAL_SOURCE_DIR "/tests/data/contatos/outros_programas.vcf";

// The text with its one 'antes' replaced by 'depois' (an empty 'antes' appends).
std::string Troca(std::string texto, const std::string& antes, const std::string& depois)
{
    if (antes.empty())
        return texto + depois;
    const std::size_t onde = texto.find(antes);
    // The text must occur exactly once. If it were missing, the expected file would equal the
    // input; if it occurred twice, the wrong contact might be the one replaced.
    EXPECT_NE(onde, std::string::npos) << antes;
    EXPECT_EQ(texto.find(antes, onde + 1), std::string::npos) << antes;
    // The checks above do not stop the function, and replace would throw for a position of npos,
    // so the text is then returned as it was.
    return onde == std::string::npos ? texto : texto.replace(onde, antes.size(), depois);
}

// The lines with their folds undone (a line folded at 75 bytes goes on after a line end and a blank).
std::string Desdobra(std::string texto)
{
    // The CRLF form goes first: "\n " is also the tail of "\r\n ", and removing it first would
    // leave a stray CR in the text.
    for (const std::string dobra : {"\r\n ", "\n "}) {
        // Searches from the start after each removal; every pass shortens the text, so the loop
        // ends.
        for (std::size_t onde; (onde = texto.find(dobra)) != std::string::npos;)
            texto.erase(onde, dobra.size());
    }
    return texto;
}

// The book is sorted, so a renamed contact can move; positions are looked up by e-mail just before
// use. The callers use the result as an index without a check, so the e-mail must be in the book.
int Posicao(const CatalogoContatos& catalogo, const char* email)
{
    return catalogo.livro().procuraEmail(QString::fromUtf8(email));
}

} // namespace

TEST_F(ArquivoDoCatalogo, OQueOLivroNaoGuardaVoltaComoFoiLido)
{
    // Three cards: versions 3.0 and 4.0 with CRLF line ends, then a 2.1 card with bare LFs. The
    // rows below rely on that order.
    const std::string original = readBytes(OutrosProgramas);
    const Contato novo{U("Zu"), {"zu@x.br"}, {}};
    const struct {
        const char* porque;
        // Gets the catalogue already opened and leaves its change unsaved; the loop calls grava.
        std::function<void(CatalogoContatos&)> muda;
        std::string antes;    // what changes in the file (empty: the file grows)
        std::string depois;
    } casos[] = {
        {"a contact added, the others untouched", [&](CatalogoContatos& c) { c.adiciona(novo); }, "",
         EscreveVCard({novo})},
        {"a name changed in a 3.0 vCard",
         [](CatalogoContatos& c) {
             // A copy is changed and handed to altera together with its position, so the book can
             // compare the old contact with the new one.
             Contato x = c.livro().contatos()[Posicao(c, "celia@estrela.com.br")];
             x.nome = U("Célia M. Magalhães");
             c.altera(Posicao(c, "celia@estrela.com.br"), x);
         },
         "\r\nFN:C\xC3\xA9lia Magalh\xC3\xA3" "es\r\n", "\r\nFN:C\xC3\xA9lia M. Magalh\xC3\xA3" "es\r\n"},
        {"an e-mail added in a 4.0 vCard: the first keeps its parameters",
         [](CatalogoContatos& c) {
             Contato x = c.livro().contatos()[Posicao(c, "otavio@exemplo.org")];
             x.emails += U("o2@x.br");
             // The position is sought by the old address, which the book still holds until altera
             // returns.
             c.altera(Posicao(c, "otavio@exemplo.org"), x);
         },
         "EMAIL;TYPE=home;PREF=1:otavio@exemplo.org\r\n",
         "EMAIL;TYPE=home;PREF=1:otavio@exemplo.org\r\nEMAIL:o2@x.br\r\n"},
        {"the city changed: the group, the parameters and the country stay",
         [](CatalogoContatos& c) {
             Contato x = c.livro().contatos()[Posicao(c, "celia@estrela.com.br")];
             x.endereco.cidade = U("Olinda");
             // The rewritten ADR grows from 7 to 18 components: the number 45 goes to the eleventh
             // and the street name to the twelfth, while the country in the seventh is left alone.
             // The two forms of the street must agree, as readers may use either.
             c.altera(Posicao(c, "celia@estrela.com.br"), x);
         },
         "item2.ADR;type=HOME;type=pref:;Apto 12;Rua do Sol\\, 45;Recife;PE;50030-230;Brasil\r\n",
         "item2.ADR;type=HOME;type=pref:;Apto 12;Rua do Sol\\, 45;Olinda;PE;50030-230;Brasil;;;;45;Rua do Sol;;;;;;\r\n"},
        {"a name changed in a 2.1 vCard with LF line ends: now in UTF-8, N untouched",
         [](CatalogoContatos& c) {
             Contato x = c.livro().contatos()[Posicao(c, "bia@exemplo.net")];
             x.nome = U("Beatriz Araújo Lima");
             // Only the changed FN line loses its charset and encoding parameters; the LF line end
             // of this card is kept.
             c.altera(Posicao(c, "bia@exemplo.net"), x);
         },
         "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Beatriz Ara=FAjo\n", "FN:Beatriz Ara\xC3\xBAjo Lima\n"},
        {"a contact removed", [](CatalogoContatos& c) { c.remove(Posicao(c, "otavio@exemplo.org")); },
         original.substr(original.find("BEGIN:VCARD\r\nVERSION:4.0"),
                         original.find("BEGIN:VCARD\nVERSION:2.1") - original.find("BEGIN:VCARD\r\nVERSION:4.0")),
         ""},
    };
    for (const auto& caso : casos) {
        // Every row starts from the full sample, since the save of the row before it has altered
        // the file.
        writeBytes(dir / "contatos.vcf", original);
        CatalogoContatos catalogo;
        ASSERT_EQ(catalogo.abre(), QString()) << caso.porque;
        caso.muda(catalogo);
        // Copied before the save, so that the comparison at the end is with what the user saw and
        // not with what grava made of it.
        const QList<Contato> esperados = catalogo.livro().contatos();
        // The returned list names conflicts with other programs; nobody else touched the file
        // here, so it must be empty.
        EXPECT_TRUE(catalogo.grava().isEmpty()) << caso.porque;
        // Both sides are unfolded because a rewritten line may be folded at other places; apart
        // from the folds the files must agree byte for byte, properties unknown to the book
        // included.
        EXPECT_EQ(Desdobra(readBytes(dir / "contatos.vcf")), Desdobra(Troca(original, caso.antes, caso.depois)))
            << caso.porque;
        // And it reads back as the book showed it.
        CatalogoContatos relido;
        EXPECT_EQ(relido.abre(), QString()) << caso.porque;
        EXPECT_EQ(relido.livro().contatos(), esperados) << caso.porque;
    }
}

// ADR with more components than the seven that every reader knows: what the book does not hold
// stays as it was, and reading, writing and reading again gives the same contact.
TEST(EscreveVCard, ComponentesAlemDosSeteVoltamIguais)
{
    // In the first row the street is in the twelfth component alone and the third is empty; the
    // reader takes it whole, so "45" stays in the street and the number is empty. In the second
    // row both forms are there, with six details that the book has no field for, among them the
    // room and the floor.
    const struct {
        const char* porque;
        std::string adr;
        EnderecoPostal lido;
        // In the first row the rewritten line also fills the third component, where readers of
        // seven components look for the street.
        std::string escritoAlterado;   // the ADR line once the city is changed to "Olinda"
    } casos[] = {
        {"the street name with its number in the street name component (found by the fuzzer)",
         "ADR:;;;Recife;PE;50000-000;;;;;;Rua B\\, 45;;;;;", Endereco("Rua B, 45", "", "", "", "Recife", "PE", "50000-000"),
         "ADR:;;Rua B\\, 45;Olinda;PE;50000-000;;;;;;Rua B\\, 45;;;;;;"},
        {"a room, a floor, a building, a landmark and the country",
         "ADR:;;Rua C\\, 7;Natal;RN;59000-000;Brasil;Sala 3;;2\xC2\xBA andar;7;Rua C;Ed. Sol;;;Centro;perto da pra\xC3\xA7" "a;",
         Endereco("Rua C", "7", "", "Centro", "Natal", "RN", "59000-000"),
         "ADR:;;Rua C\\, 7;Olinda;RN;59000-000;Brasil;Sala 3;;2\xC2\xBA andar;7;Rua C;Ed. Sol;;;Centro;perto da pra\xC3\xA7" "a;"},
    };
    for (const auto& caso : casos) {
        const std::string arquivo = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana\r\n" + caso.adr + "\r\nEND:VCARD\r\n";
        const LeituraContatos lida = LeVCard(arquivo);
        ASSERT_EQ(lida.contatos.size(), 1) << caso.porque;
        const Contato& ana = lida.contatos.front();
        EXPECT_EQ(ana.endereco, caso.lido) << caso.porque << ": " << ana.endereco.logradouro.toStdString();
        // An unchanged contact gives back its own bytes: the second row's ADR is longer than 75
        // bytes and still is not folded.
        EXPECT_EQ(EscreveVCard(lida.contatos), arquivo) << caso.porque;

        // Written as a new contact (no vCard of its own) and read again: the same contact.
        Contato semOrigem = ana;
        // Without its origem the writer has to build the card from the fields alone, so this tests
        // the fields and not the bytes kept from the reading.
        semOrigem.origem.reset();
        const LeituraContatos novo = LeVCard(EscreveVCard({semOrigem}));
        ASSERT_EQ(novo.contatos.size(), 1) << caso.porque;
        // Only the address is compared: details such as the room and the floor had their place in
        // the card that was dropped.
        EXPECT_EQ(novo.contatos.front().endereco, caso.lido) << caso.porque;

        // Changed: the components the book does not hold stay where they were.
        Contato alterado = ana;
        // This copy keeps its origem, from which the writer takes the components that have no
        // field.
        alterado.endereco.cidade = U("Olinda");
        const std::string escrito = EscreveVCard({alterado});
        // Unfolded first, because the changed ADR is written anew and in the second row it is long
        // enough to need a fold.
        EXPECT_EQ(Desdobra(escrito), "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana\r\n" + caso.escritoAlterado + "\r\nEND:VCARD\r\n")
            << caso.porque;
        const LeituraContatos relida = LeVCard(escrito);
        ASSERT_EQ(relida.contatos.size(), 1) << caso.porque;
        // The written card must also read back to the changed contact, street included, although
        // the street now stands in two places.
        EXPECT_EQ(relida.contatos.front(), alterado) << caso.porque;
    }
}

// Another program changes the file while the book is open here: its changes and ours both end up
// in the file, and what clashes is named.
TEST_F(ArquivoDoCatalogo, MudancasDeOutroProgramaSaoJuntadas)
{
    const std::string original = readBytes(OutrosProgramas);
    // Has a TEL line, which the book has no field for, so its survival can be checked in the bytes
    // at the end.
    const std::string xavier = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Xavier\r\nEMAIL:xavier@x.br\r\nTEL:123\r\nEND:VCARD\r\n";
    // Returns a copy, which the rows may change before they hand it to altera.
    const auto celia = [](CatalogoContatos& c) { return c.livro().contatos()[Posicao(c, "celia@estrela.com.br")]; };
    const struct {
        const char* porque;
        // Runs between abre and grava, when the catalogue's idea of the file is already out of
        // date.
        std::function<void(const std::filesystem::path&)> outro;   // what the other program does
        std::function<void(CatalogoContatos&)> nosso;              // what is done here
        // In file order: cards that were there keep their places, those of the other program
        // follow, and ours come last.
        QStringList nomes;                                         // the names in the file then
        int conflitos;
    } casos[] = {
        {"a contact appended there, one added here",
         [&](const std::filesystem::path& f) { writeBytes(f, original + xavier); },
         [](CatalogoContatos& c) { c.adiciona(Contato{U("Zu"), {"zu@x.br"}, {}}); },
         {U("Célia Magalhães"), U("Otávio Brandão"), U("Beatriz Araújo"), U("Xavier"), U("Zu")}, 0},
        {"the file replaced with one contact more and one less, another changed here",
         [&](const std::filesystem::path& f) {
             // Cuts off the last card, the 2.1 one, by keeping everything before its BEGIN.
             std::string semBia = original.substr(0, original.find("BEGIN:VCARD\nVERSION:2.1"));
             writeBytes(dir / "novo.vcf", semBia + xavier);
             // Renaming over the old file puts a different file under the same name, so a
             // catalogue that only watched the file it had opened would miss the change.
             std::filesystem::rename(dir / "novo.vcf", f);
         },
         [&](CatalogoContatos& c) {
             Contato x = celia(c);
             x.nome = U("Célia M.");
             c.altera(Posicao(c, "celia@estrela.com.br"), x);
         },
         {U("Célia M."), U("Otávio Brandão"), U("Xavier")}, 0},
        {"the same contact changed there and here: both kept",
         [&](const std::filesystem::path& f) {
             // The name is changed there while the row changes the e-mail here. The card in the
             // file keeps its place and our version is added at the end, so neither edit is lost
             // at the price of a duplicate.
             writeBytes(f, Troca(original, "FN:C\xC3\xA9lia Magalh\xC3\xA3" "es", "FN:C\xC3\xA9lia Souza"));
         },
         [&](CatalogoContatos& c) {
             Contato x = celia(c);
             x.emails = QStringList{U("celia@novo.br")};
             c.altera(Posicao(c, "celia@estrela.com.br"), x);
         },
         {U("Célia Souza"), U("Otávio Brandão"), U("Beatriz Araújo"), U("Célia Magalhães")}, 1},
        {"a contact changed there and removed here: not removed",
         [&](const std::filesystem::path& f) {
             writeBytes(f, Troca(original, "FN:C\xC3\xA9lia Magalh\xC3\xA3" "es", "FN:C\xC3\xA9lia Souza"));
         },
         [&](CatalogoContatos& c) { c.remove(Posicao(c, "celia@estrela.com.br")); },
         {U("Célia Souza"), U("Otávio Brandão"), U("Beatriz Araújo")}, 1},
    };
    for (const auto& caso : casos) {
        writeBytes(dir / "contatos.vcf", original);
        CatalogoContatos catalogo;
        ASSERT_EQ(catalogo.abre(), QString()) << caso.porque;
        // The order is essential: the outside change must come after abre, or the catalogue would
        // simply have read it and there would be nothing to merge.
        caso.outro(dir / "contatos.vcf");
        caso.nosso(catalogo);
        const QStringList conflitos = catalogo.grava();
        // The conflicts are returned and not thrown: the save has taken place, and the list is
        // there to be shown to the user.
        EXPECT_EQ(conflitos.size(), caso.conflitos) << caso.porque << ": " << conflitos.join(" | ").toStdString();
        for (const QString& conflito : conflitos)
            EXPECT_TRUE(conflito.contains(U("Célia"))) << conflito.toStdString();
        // Read with the plain reader straight from the file, so the catalogue cannot hide a
        // difference between its book and the disk.
        QStringList nomes;
        for (const Contato& c : LeVCard(readBytes(dir / "contatos.vcf")).contatos)
            nomes += c.nome;
        EXPECT_EQ(nomes, caso.nomes) << caso.porque << ": " << nomes.join(" | ").toStdString();
        // The book shows the file as it is now.
        QStringList mostrados;
        for (const Contato& c : catalogo.livro().contatos())
            mostrados += c.nome;
        // The file has its own order and the book is alphabetical, so both lists are sorted the
        // same way; this check is about who is there, not in which order.
        std::sort(nomes.begin(), nomes.end());
        std::sort(mostrados.begin(), mostrados.end());
        EXPECT_EQ(mostrados, nomes) << caso.porque;
    }
    // What the other program wrote keeps its bytes too.
    writeBytes(dir / "contatos.vcf", original);
    CatalogoContatos catalogo;
    catalogo.abre();
    writeBytes(dir / "contatos.vcf", original + xavier);
    catalogo.adiciona(Contato{U("Zu"), {"zu@x.br"}, {}});
    catalogo.grava();
    // Our card is simply added after the bytes of the other program, TEL line included; nothing
    // before it is written in another form.
    EXPECT_EQ(readBytes(dir / "contatos.vcf"), original + xavier + EscreveVCard({Contato{U("Zu"), {"zu@x.br"}, {}}}));
}

// A full disk: the book shows the file as it is, and the change waits with its error.
TEST(CatalogoNoDiscoCheio, MostraODiscoEGuardaAMudanca)
{
    // 64 KiB hold the sample and can be filled quickly. Without the right to mount, the test is
    // skipped and not failed.
    SmallDisk disco(64 * 1024);
    if (!disco.mounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here (needs root)";
    const std::string original = readBytes(OutrosProgramas);
    writeBytes(disco / "contatos.vcf", original);
    // This constructor takes the path directly, so the test needs no program folder.
    CatalogoContatos catalogo(disco / "contatos.vcf");
    ASSERT_EQ(catalogo.abre(), QString());
    // A copy of the state on the disk, taken before the change that will fail.
    const QList<Contato> noDisco = catalogo.livro().contatos();
    // Leaves no free byte, so that the save below runs out of room.
    disco.fillLeaving(0);

    catalogo.adiciona(Contato{U("Zu"), {"zu@x.br"}, {}});
    // The failure is thrown to the caller and is also remembered in the catalogue, as the next
    // checks show.
    EXPECT_THROW(catalogo.grava(), Error);
    EXPECT_EQ(catalogo.livro().contatos(), noDisco);   // Zu is not listed: it is not in the file
    // Checked before front() is used; the change that failed is kept exactly once.
    ASSERT_EQ(catalogo.pendentes().size(), 1);
    EXPECT_EQ(catalogo.pendentes().front().depois.nome, U("Zu"));
    EXPECT_TRUE(catalogo.erroPendente().contains(U("Unable to write to ") + QString::fromStdString((disco / "contatos.vcf").string())))
        << catalogo.erroPendente().toStdString();
    // The failed save must not have cut or emptied the old file.
    EXPECT_EQ(readBytes(disco / "contatos.vcf"), original);

    // Room again: the next change writes the waiting one too.
    std::filesystem::remove(disco / ".enchimento");
    catalogo.remove(Posicao(catalogo, "otavio@exemplo.org"));
    // One call writes both changes, and a delayed change is no conflict.
    EXPECT_TRUE(catalogo.grava().isEmpty());
    EXPECT_TRUE(catalogo.pendentes().isEmpty());
    // A successful save clears the old error too, or the user would go on seeing it.
    EXPECT_TRUE(catalogo.erroPendente().isEmpty());
    QStringList nomes;
    for (const Contato& c : LeVCard(readBytes(disco / "contatos.vcf")).contatos)
        nomes += c.nome;
    // The removed contact is gone and the one that had waited is at the end, each change applied
    // once.
    EXPECT_EQ(nomes, (QStringList{U("Célia Magalhães"), U("Beatriz Araújo"), U("Zu")}));
}

// A file that is neither UTF-8 nor says its character set: names are read as Windows-1252, but an
// e-mail address with bytes beyond ASCII is never guessed; its contact is named and left out.
TEST(Charsets, EmailNuncaEAdivinhado)
{
    // The names in this file may come out wrong, but a wrong address would send mail to somebody
    // else, so just the addresses are checked.
    const LeituraContatos csv = LeArquivoContatos(LUMIRAL_SOURCE_DIR "/tests/data/contatos/thunderbird_shift_jis.csv");
    QStringList emails;
    for (const Contato& c : csv.contatos)
        emails += c.emails;
    EXPECT_EQ(emails, (QStringList{"taro@exemplo.jp", "ana@exemplo.com.br"}));
    // One row is left out and the others are read; the complaint names the row so that the user
    // can find it.
    ASSERT_EQ(csv.problemas.size(), 1) << csv.problemas.join(" | ").toStdString();
    EXPECT_TRUE(csv.problemas.front().startsWith(U("linha 2: e-mail com letras fora do ASCII")))
        << csv.problemas.front().toStdString();

    // In the second row the address is pure ASCII in the file and only goes beyond it once decoded
    // (96 BC), so the test has to follow the decoding. The byte E9 in its NOTE is what keeps that
    // file from being UTF-8. In the third row the whole file is valid UTF-8, so the accented
    // address is taken as it stands.
    const struct {
        const char* porque;
        std::string arquivo;
        QStringList emails;
        QStringList problemas;
    } casos[] = {
        {"Shift_JIS bytes in an e-mail, no charset",
         "BEGIN:VCARD\nVERSION:2.1\nFN:A\nEMAIL:\x96\xBC\x96\xB3\x82\xB5@host.invalid\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:2.1\nFN:B\nEMAIL:b@x.jp\nEND:VCARD\n",
         {"b@x.jp"},
         {U("linha 4: e-mail com letras fora do ASCII num arquivo que não é UTF-8 e não diz seu conjunto de "
            "caracteres; o contato não foi lido")}},
        {"the same in quoted-printable",
         "BEGIN:VCARD\nVERSION:2.1\nFN:A\nEMAIL;ENCODING=QUOTED-PRINTABLE:=96=BC@host.invalid\nNOTE:\xE9\nEND:VCARD\n",
         {},
         {U("linha 4: e-mail com letras fora do ASCII num arquivo que não é UTF-8 e não diz seu conjunto de "
            "caracteres; o contato não foi lido")}},
        {"a UTF-8 file: the address is what it says", "BEGIN:VCARD\nVERSION:3.0\nFN:A\nEMAIL:jos\xC3\xA9@x.br\nEND:VCARD\n",
         {U("josé@x.br")}, {}},
    };
    for (const auto& caso : casos) {
        const LeituraContatos leitura = LeVCard(caso.arquivo);
        QStringList lidos;
        // Addresses of all contacts go into one list: a contact left out adds nothing, and the
        // good card after a bad one must still be there.
        for (const Contato& c : leitura.contatos)
            lidos += c.emails;
        EXPECT_EQ(lidos, caso.emails) << caso.porque;
        EXPECT_EQ(leitura.problemas, caso.problemas) << caso.porque << ": " << leitura.problemas.join(" | ").toStdString();
    }
}

// The CSV exports of Google, Outlook and Thunderbird in other languages: each column is known by
// its own name, and the columns beside an e-mail address (its type, its display name) are none.
TEST(LeCsv, ColunasDasExportacoesEmCadaLingua)
{
    // Expected addresses show how the street line is treated: "Hauptstraße 5" keeps its number in
    // the street field and leaves numero empty, while "Calle Mayor" has its 7 apart.
    const struct {
        const char* arquivo;
        const char* nome;
        QStringList emails;
        EnderecoPostal endereco;
    } casos[] = {
        {"thunderbird_de.csv", "Christian Baumann", {"c.baumann@unittest.de", "chris@privat.de"},
         Endereco("Hauptstraße 5", "", "Hinterhaus", "", "Berlin", "BE", "10115")},
        {"outlook2013_de.csv", "Christian Baumann", {"c.baumann@unittest.de"},
         Endereco("Mühlenweg 3", "", "", "", "Hamburg", "HH", "20095")},
        {"outlook_fr.csv", "Amélie Durand", {"amelie@exemple.fr", "a.durand@travail.fr"},
         Endereco("12 rue des Lilas", "", "Bâtiment B", "", "Villeurbanne", "69", "69100")},
        {"outlook_es.csv", "Lucía García López", {"lucia@ejemplo.es"},
         Endereco("Calle Mayor", "7", "", "", "Madrid", "Madrid", "28013")},
        {"google_es.csv", "Pablo Ruiz", {"pablo@ejemplo.es", "pruiz@trabajo.es"},
         Endereco("Calle Sol", "3", "", "", "Sevilla", "Andalucía", "41001")},
        {"thunderbird_pt.csv", "Ana Souza", {"ana@exemplo.com.br"},
         Endereco("Rua das Flores", "123", "Apto 42", "", "São Paulo", "SP", "01310-100")},
        {"thunderbird_fr.csv", "Jean Martin", {"jean.martin@exemple.fr", "jm@autre.fr"},
         Endereco("5 rue Victor Hugo", "", "", "", "Paris", "IDF", "75001")},
    };
    for (const auto& caso : casos) {
        const LeituraContatos leitura =
            LeArquivoContatos(std::filesystem::path(LUMIRAL_SOURCE_DIR "/tests/data/contatos/csv") / caso.arquivo);
        EXPECT_TRUE(leitura.problemas.isEmpty()) << caso.arquivo << ": " << leitura.problemas.join(" | ").toStdString();
        // Each sample holds one contact; a header taken for data would make two, and front() needs
        // at least one.
        ASSERT_EQ(leitura.contatos.size(), 1) << caso.arquivo;
        const Contato& c = leitura.contatos.front();
        EXPECT_EQ(c.nome, U(caso.nome)) << caso.arquivo;
        // A type or display-name column mistaken for an address would appear here as an extra
        // entry.
        EXPECT_EQ(c.emails, caso.emails) << caso.arquivo << ": " << c.emails.join(" | ").toStdString();
        // The city is printed too, because in a foreign header a neighbouring column is easily
        // taken for it.
        EXPECT_EQ(c.endereco, caso.endereco) << caso.arquivo << ": " << c.endereco.logradouro.toStdString() << " | "
                                             << c.endereco.complemento.toStdString() << " | "
                                             << c.endereco.cidade.toStdString();
    }
}
