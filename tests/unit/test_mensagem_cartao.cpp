// What leaves the machine with a card: the mail's parts, the pictures without what their files
// tell about the sender, and how a spam filter rates the mail.
#include "common/uteis.h"
#include "internet/configuracao.h"
#include "internet/envio.h"
#include "internet/exportasite.h"
#include "internet/listas.h"
#include "internet/paginacartao.h"
#include "internet/paginacompleta.h"
#include "platform/mail/mailmessage.h"
#include "platform/pictures/jpeg.h"
#include "tests/support/fotos.h"
#include "tests/support/testutil.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

bool contem(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

std::string segmento(unsigned char marca, const std::string& dados)
{
    const std::size_t n = dados.size() + 2;
    return std::string{'\xFF', static_cast<char>(marca), static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} + dados;
}

// What a camera and a photo program leave in a file, each with a word that must not travel.
const std::string kXmp = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta>LocalSecreto</x:xmpmeta>";
const std::string kIcc = std::string("ICC_PROFILE\0\x01\x01", 14) + "perfil-de-cor-do-monitor";
const std::string kAdobe = std::string("Adobe\0\x64\0\0\0\0\x01", 12);
const std::string kIptc = std::string("Photoshop 3.0\0", 14) + "8BIM LegendaSecreta";

// A photo as it comes from a phone: EXIF with the maker, the orientation and a GPS position, XMP,
// IPTC, a comment, a colour profile, Adobe's colour segment, and a record after the image's end.
std::string fotoDeCelular(int orientacao)
{
    const std::string jpeg = codifica(quadrantes(64, 48, Qt::yellow), "JPG");
    return jpeg.substr(0, 2) + segmento(0xE1, exifComLocal(orientacao)) + segmento(0xE1, kXmp) +
           segmento(0xE2, kIcc) + segmento(0xED, kIptc) + segmento(0xFE, "ComentarioSecreto") +
           segmento(0xEE, kAdobe) + jpeg.substr(2) + "TrailerSecreto";
}

const char* const kSegredos[] = {"FabricanteSecreto", "LocalSecreto", "LegendaSecreta", "ComentarioSecreto",
                                 "TrailerSecreto"};

void semSegredos(std::string_view bytes)
{
    for (const char* s : kSegredos)
        EXPECT_FALSE(contem(bytes, s)) << s;
    // The GPS position is binary: its rationals 23/1 32/1 51/1 little-endian.
    EXPECT_FALSE(contem(bytes, std::string("\x17\0\0\0\x01\0\0\0\x20\0\0\0", 12)));
}

// The EXIF payloads (APP1 "Exif") of a JPEG, in order.
std::vector<std::string> exifs(std::string_view jpeg)
{
    std::vector<std::string> r;
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[pos]) == 0xFF) {
        const unsigned marca = static_cast<unsigned char>(jpeg[pos + 1]);
        if (marca == 0xDA)
            break;
        const std::size_t n = (std::size_t(static_cast<unsigned char>(jpeg[pos + 2])) << 8) |
                              static_cast<unsigned char>(jpeg[pos + 3]);
        if (marca == 0xE1 && jpeg.substr(pos + 4, 6) == std::string_view("Exif\0\0", 6))
            r.emplace_back(jpeg.substr(pos + 4, n - 2));
        pos += 2 + n;
    }
    return r;
}

TEST(ImagemSemMetadados, AJpegKeepsItsPictureColourAndOrientationOnly)
{
    for (const int orientacao : {1, 6, 8}) {
        SCOPED_TRACE(orientacao);
        const std::string foto = fotoDeCelular(orientacao);
        const std::string limpa = ImagemSemMetadados(foto);
        semSegredos(limpa);
        EXPECT_TRUE(contem(limpa, segmento(0xE2, kIcc))) << "the colour profile";
        EXPECT_TRUE(contem(limpa, segmento(0xEE, kAdobe))) << "Adobe's colour segment";
        EXPECT_TRUE(contem(limpa, std::string("JFIF\0", 5)));
        const std::vector<std::string> exif = exifs(limpa);
        if (orientacao == 1) {
            EXPECT_TRUE(exif.empty());
        } else {
            ASSERT_EQ(exif.size(), 1u);
            EXPECT_EQ(exifOrientation(exif.front()), orientacao);
        }
        // The same picture, standing the same way, and it ends where the image ends.
        const JpegImage antes = decodeJpeg(foto, QSize(), "foto");
        const JpegImage depois = decodeJpeg(limpa, QSize(), "limpa");
        EXPECT_FALSE(depois.damaged);
        EXPECT_EQ(depois.image, antes.image);
        EXPECT_EQ(limpa.substr(limpa.size() - 2), "\xFF\xD9");
    }
}

TEST(ImagemSemMetadados, WhatHasNothingToLoseStaysAsItIs)
{
    const std::string plana = codifica(quadrantes(64, 48, Qt::yellow), "JPG");
    EXPECT_EQ(ImagemSemMetadados(plana), plana);
    const std::string enviada = readBytes(std::filesystem::path(LUMIRAL_ASSETS) / "netimg" / "Presentes.jpg");
    EXPECT_TRUE(ImagemSemMetadados(enviada) == enviada);
    EXPECT_EQ(ImagemSemMetadados("fundo"), "fundo");
}

// A PNG: its texts and times go, its colour profile and its orientation stay, and every chunk it
// keeps or writes has a checksum that readers accept.
TEST(ImagemSemMetadados, APngKeepsItsPictureColourAndOrientationOnly)
{
    QImage imagem = quadrantes(40, 30, Qt::yellow);
    imagem.setColorSpace(QColorSpace::SRgbLinear);
    imagem.setText("Author", "AutorSecreto");
    imagem.setText("Comment", "LocalSecreto");
    const std::string png = codifica(imagem, "PNG");
    ASSERT_TRUE(contem(png, "AutorSecreto"));
    ASSERT_TRUE(contem(png, "iCCP"));
    // An eXIf chunk with the GPS position, before the image data.
    const std::string tiff = exifComLocal(6).substr(6);
    std::string exif = "eXIf" + tiff;
    const auto crc = [](std::string_view b) {
        quint32 c = 0xFFFFFFFFu;
        for (const char ch : b) {
            c ^= static_cast<unsigned char>(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    const auto be32 = [](quint32 v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const std::size_t idat = png.find("IDAT") - 4;
    const std::string comExif =
        png.substr(0, idat) + be32(static_cast<quint32>(tiff.size())) + exif + be32(crc(exif)) + png.substr(idat);

    const std::string limpa = ImagemSemMetadados(comExif);
    semSegredos(limpa);
    EXPECT_FALSE(contem(limpa, "AutorSecreto"));
    EXPECT_TRUE(contem(limpa, "iCCP"));
    const auto onde = limpa.find("eXIf");
    ASSERT_NE(onde, std::string::npos);
    EXPECT_EQ(exifOrientation("Exif" + std::string(2, '\0') + limpa.substr(onde + 4)), 6);

    // Qt checks every chunk's CRC: a wrong one would make the picture unreadable.
    QImage lida;
    ASSERT_TRUE(lida.loadFromData(QByteArray::fromStdString(limpa), "PNG"));
    EXPECT_EQ(lida.convertToFormat(QImage::Format_RGB32).pixel(5, 5), imagem.convertToFormat(QImage::Format_RGB32).pixel(5, 5));
    EXPECT_TRUE(lida.colorSpace().isValid());
    const std::size_t onde2 = limpa.find("eXIf");
    const quint32 n = (quint32(static_cast<unsigned char>(limpa[onde2 - 4])) << 24) |
                      (quint32(static_cast<unsigned char>(limpa[onde2 - 3])) << 16) |
                      (quint32(static_cast<unsigned char>(limpa[onde2 - 2])) << 8) | static_cast<unsigned char>(limpa[onde2 - 1]);
    EXPECT_EQ(limpa.substr(onde2 + 4 + n, 4), be32(crc(limpa.substr(onde2, 4 + n))));
}

// ---------------------------------------------------------------------------------------------
// The card's mail

// Quoted-printable back to bytes (soft line breaks dropped, line ends kept as CR LF).
std::string decodificaQP(std::string_view qp)
{
    std::string r;
    for (std::size_t i = 0; i < qp.size(); ++i) {
        if (qp[i] != '=') {
            r += qp[i];
        } else if (qp.substr(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            r += static_cast<char>(std::stoi(std::string(qp.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        }
    }
    return r;
}

// The body of the first part whose headers hold 'cabecalho', and those headers.
std::pair<std::string, std::string> parte(const std::string& mensagem, const std::string& cabecalho)
{
    const auto onde = mensagem.find(cabecalho);
    if (onde == std::string::npos)
        return {};
    const auto inicioCabecalhos = mensagem.rfind("\r\n--", onde);
    const auto corpo = mensagem.find("\r\n\r\n", onde) + 4;
    const auto fim = mensagem.find("\r\n--", corpo);
    // The line break before the boundary belongs to the boundary.
    return {mensagem.substr(inicioCabecalhos, corpo - inicioCabecalhos), mensagem.substr(corpo, fim - corpo)};
}

std::string decodifica(const std::pair<std::string, std::string>& p)
{
    if (contem(p.first, "Content-Transfer-Encoding: base64"))
        return QByteArray::fromBase64(QByteArray::fromStdString(p.second)).toStdString();
    if (contem(p.first, "Content-Transfer-Encoding: quoted-printable"))
        return decodificaQP(p.second);
    return p.second;
}

// A program folder with the shipped pictures, melodies and background, and a photo that the
// sender copied into "netimg" by hand.
class MensagemCartao : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyAssets(dir.path(), "netimg");
        copyAssets(dir.path(), "netmidi");
        copyAssets(dir.path(), "site");
        writeBytes(dir / "netimg" / "Minha Foto.jpg", fotoDeCelular(6));
        DefinePastaPrograma(dir.path());
        config = PadraoConfiguracaoInternet();
    }

    CartaoNet cartao(const std::string& imagem) const
    {
        CartaoNet c = PadraoCartaoNet();
        c.texto = {"A Editora Vandrel lhe deseja um Feliz Natal!"};
        c.nome = "Ana Concei\xE7\xE3o";
        c.remetente = "ana.conceicao@exemplo.com.br";
        c.destinatario = "Jo\xE3o Batista <joao.batista@exemplo.com.br>";
        const std::vector<std::string> lista = ListaImagens();
        c.imagem = static_cast<int>(std::find(lista.begin(), lista.end(), imagem) - lista.begin());
        return c;
    }

    // The mail as it goes to the server, with the page written as the sending writes it.
    std::string mensagem(const CartaoNet& c)
    {
        GravaPaginaCartao(pagina, PaginaParaEnvio(c, ListaImagens(), ListaMusicas(), config));
        return composeMessage(MensagemDoCartao(c, config, pagina, ListaImagens()));
    }

    TempDir dir;
    ConfiguracaoInternet config;
    std::filesystem::path pagina = dir / "cartao.htm";
};

TEST_F(MensagemCartao, ThePageGoesAsHtmlWithItsCharsetAndTheHtmlPartSaysWhoAndWhat)
{
    for (const bool completa : {false, true}) {
        SCOPED_TRACE(completa ? "self-contained page" : "default page");
        config.paginaCompleta = completa;
        const std::string m = mensagem(cartao("Presentes"));
        const auto anexo = parte(m, "name=\"cartao.htm\"");
        ASSERT_FALSE(anexo.first.empty()) << m.substr(0, 3000);
        EXPECT_TRUE(contem(anexo.first, "Content-Type: text/html; charset=windows-1252; name=\"cartao.htm\"\r\n"))
            << anexo.first;
        EXPECT_TRUE(contem(anexo.first, "Content-Disposition: attachment; filename=\"cartao.htm\""));
        const std::string decodificado = decodifica(anexo);
        EXPECT_TRUE(decodificado == readBytes(pagina))
            << "the page, byte for byte: " << decodificado.size() << " bytes for " << readBytes(pagina).size() << "\n"
            << decodificado.substr(0, 300);
        EXPECT_FALSE(contem(m, "application/octet-stream"));

        const std::string html = decodifica(parte(m, "Content-Type: text/html; charset=UTF-8"));
        EXPECT_TRUE(contem(html, "A Editora Vandrel lhe deseja um Feliz Natal!")) << html;
        EXPECT_TRUE(contem(html, "Enviado por Ana Conceição")) << html;
        EXPECT_TRUE(contem(html, "cartao.htm")) << html;
    }
}

TEST_F(MensagemCartao, TheSenderIsNamedByAddressWhenTheNameIsEmptyAndEscaped)
{
    CartaoNet c = cartao("Presentes");
    c.nome = "";
    EXPECT_TRUE(contem(MensagemDoCartao(c, config, pagina, ListaImagens()).html, "Enviado por ana.conceicao@exemplo.com.br"));
    c.nome = "<b>Ana</b> & Cia";
    EXPECT_TRUE(contem(MensagemDoCartao(c, config, pagina, ListaImagens()).html, "Enviado por &lt;b&gt;Ana&lt;/b&gt; &amp; Cia"));
}

// A photo copied into "netimg" by hand leaves in the mail's picture, the self-contained page and
// the site without its maker, position, comments and records, still standing as it should.
TEST_F(MensagemCartao, APhotoLeavesWithoutItsMetadata)
{
    const std::string original = readBytes(dir / "netimg" / "Minha Foto.jpg");
    ASSERT_TRUE(contem(original, "FabricanteSecreto"));

    const std::string m = mensagem(cartao("Minha Foto"));
    const std::string inline_ = decodifica(parte(m, "Content-ID: <"));
    ASSERT_TRUE(looksLikeJpeg(inline_));
    semSegredos(inline_);
    ASSERT_EQ(exifs(inline_).size(), 1u);
    EXPECT_EQ(exifOrientation(exifs(inline_).front()), 6);

    config.paginaCompleta = true;
    const std::string texto = TextoPaginaCartao(PaginaParaEnvio(cartao("Minha Foto"), ListaImagens(), ListaMusicas(), config));
    const auto de = texto.find("<img src=\"data:image/jpeg;base64,");
    ASSERT_NE(de, std::string::npos);
    const auto b64 = de + std::string_view("<img src=\"data:image/jpeg;base64,").size();
    const std::string naPagina =
        QByteArray::fromBase64(QByteArray::fromStdString(texto.substr(b64, texto.find('"', b64) - b64))).toStdString();
    EXPECT_TRUE(naPagina == inline_);

    std::filesystem::remove_all(dir / "netmidi");   // the site's melodies are not what is looked at here
    std::filesystem::create_directories(dir / "netmidi");
    ExportaSite(dir / "www");
    const std::string noSite = readBytes(dir / "www" / CaminhoImagensSite / (NomeWeb("Minha Foto") + ".jpg"));
    EXPECT_TRUE(noSite == inline_);
    semSegredos(noSite);
    // The file in "netimg" stays as the sender put it.
    EXPECT_TRUE(readBytes(dir / "netimg" / "Minha Foto.jpg") == original);
}

// ---------------------------------------------------------------------------------------------
// SpamAssassin, with its local rules only (no network test), as a receiving server runs it.

struct Nota {
    double pontos = 0;
    std::string regras;
};

std::optional<Nota> notaSpamAssassin(const std::string& mensagem, const std::filesystem::path& pasta)
{
    QProcess sa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(pasta.string()));   // no user's rules or learning
    sa.setProcessEnvironment(env);
    sa.start("spamassassin", {"-L", "-t", "--cf=use_bayes 0", "--cf=use_auto_whitelist 0"});
    if (!sa.waitForStarted())
        return std::nullopt;
    sa.write(QByteArray::fromStdString(mensagem));
    sa.closeWriteChannel();
    sa.waitForFinished(180000);
    const QString saida = QString::fromUtf8(sa.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("X-Spam-Status: \\w+, score=(-?[0-9.]+) required=[0-9.]+\\s+tests=([^\\n]*(\\n\\s+[^\\n]*)*)"))
            .match(saida);
    if (!m.hasMatch())
        return Nota{1000, saida.left(2000).toStdString()};
    return Nota{m.captured(1).toDouble(), m.captured(2).simplified().toStdString()};
}

TEST_F(MensagemCartao, SpamAssassinRatesTheCardsAsMail)
{
    if (QStandardPaths::findExecutable(QStringLiteral("spamassassin")).isEmpty())
        GTEST_SKIP() << "spamassassin is not installed (tools/setup-deps.sh --tests installs it)";
    // The default page travels byte for byte as it always did: a picture with a few words, which
    // costs it HTML_IMAGE_ONLY_12 (1.4) whatever the mail around it says. Nothing else may add.
    const struct {
        const char* nome;
        const char* imagem;
        bool completa;
        double limite;
    } casos[] = {
        {"the default card", "Presentes", false, 1.5},
        {"a card with the sender's photo", "Minha Foto", false, 1.5},
        {"the self-contained page", "Velas Acesas", true, 1.0},
    };
    for (const auto& c : casos) {
        config.paginaCompleta = c.completa;
        const std::optional<Nota> nota = notaSpamAssassin(mensagem(cartao(c.imagem)), dir.path());
        ASSERT_TRUE(nota) << "spamassassin did not start";
        std::printf("SpamAssassin, %s: %.1f (%s)\n", c.nome, nota->pontos, nota->regras.c_str());
        EXPECT_LE(nota->pontos, c.limite) << c.nome << ": " << nota->regras;
    }
}

} // namespace
