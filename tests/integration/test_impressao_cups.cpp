#include "common/uteis.h"
#include "platform/ui/dialogs.h"
#include "platform/drawing/printer.h"
#include "contacts/catalogo.h"
#include "printed/cprint.h"
#include "printed/dialogoenvelopes.h"
#include "printed/impressao.h"
#include "tests/support/folhavirada.h"
#include "tests/support/pdfpaginas.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Printing a card from the editor through a real CUPS scheduler: the test runs its own cupsd,
// listening only on a Unix socket in a folder of its own, with one raw queue whose backend (a
// small shell script) writes each job it receives into a file, with the job's title beside it.
namespace {

constexpr const char* Fila = "lumiral-teste";

// A connection to the scheduler's Unix socket, or -1 when nothing listens there.
int conectaSocket(const std::string& socket)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    std::snprintf(endereco.sun_path, sizeof endereco.sun_path, "%s", socket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool conecta(const std::string& socket)
{
    const int fd = conectaSocket(socket);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

class Cupsd {
public:
    // Starts the scheduler; an empty string when it runs, else why it does not. 'opcoes' are the
    // queue's default options ("Option sides two-sided-long-edge"), one a line; 'ppd' describes
    // the printer (Qt learns from it what the printer offers), or none.
    std::string inicia(const std::string& opcoes = {}, const std::string& ppd = {})
    {
        const char* cupsd = "/usr/sbin/cupsd";
        if (::access(cupsd, X_OK) != 0)
            return "cupsd is not installed (Debian package cups-daemon)";
        const std::filesystem::path d = pasta.path();
        for (const char* sub : {"bin/backend", "spool", "tmp", "cache", "state", "log", "saida", "ppd"})
            std::filesystem::create_directories(d / sub);
        if (!ppd.empty())
            writeBytes(d / "ppd" / (std::string(Fila) + ".ppd"), ppd);
        for (const char* sub : {"daemon", "notifier", "filter", "cgi-bin"})
            if (std::filesystem::exists(std::filesystem::path("/usr/lib/cups") / sub))
                std::filesystem::create_directory_symlink(std::filesystem::path("/usr/lib/cups") / sub, d / "bin" / sub);
        writeBytes(d / "bin/backend/lumiralpdf",
                   "#!/bin/sh\n"
                   "# Without arguments: the device it offers. Else: job user title copies options [file].\n"
                   "if [ $# -eq 0 ]; then echo 'file lumiralpdf \"Lumiral\" \"Lumiral test queue\"'; exit 0; fi\n"
                   "dir=\"${DEVICE_URI#lumiralpdf:}\"\n"
                   "if [ -n \"$6\" ]; then cat \"$6\" > \"$dir/job-$1.tmp\"; else cat > \"$dir/job-$1.tmp\"; fi\n"
                   "printf '%s' \"$3\" > \"$dir/job-$1.title\"\n"
                   "printf '%s' \"$5\" > \"$dir/job-$1.options\"\n"
                   "mv \"$dir/job-$1.tmp\" \"$dir/job-$1.pdf\"\n");
        // Owned by whoever runs cupsd and readable by it alone, so that the scheduler runs it
        // with its own rights (as root when it is root) and it can write into the test's folder.
        ::chmod((d / "bin/backend/lumiralpdf").c_str(), 0700);
        socket = (d / "cups.sock").string();

        // A scheduler run by root must hand filters to an unprivileged account.
        std::string usuario = "nobody";
        std::string grupo = "nogroup";
        if (::getuid() != 0) {
            if (const passwd* pw = ::getpwuid(::getuid()))
                usuario = pw->pw_name;
            if (const group* gr = ::getgrgid(::getgid()))
                grupo = gr->gr_name;
        }
        const std::string ds = d.string();
        writeBytes(d / "cupsd.conf", "Listen " + socket + "\n"
                                     "LogLevel debug\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        writeBytes(d / "cups-files.conf", "ServerRoot " + ds + "\nServerBin " + ds + "/bin\nDataDir /usr/share/cups\n"
                                          "RequestRoot " + ds + "/spool\nTempDir " + ds + "/tmp\n"
                                          "CacheDir " + ds + "/cache\nStateDir " + ds + "/state\n"
                                          "AccessLog " + ds + "/log/access_log\nErrorLog " + ds + "/log/error_log\n"
                                          "PageLog " + ds + "/log/page_log\nPrintcap " + ds + "/printcap\n"
                                          "User " + usuario + "\nGroup " + grupo + "\nSystemGroup root\n");
        writeBytes(d / "printers.conf", std::string("<DefaultPrinter ") + Fila + ">\n"
                                        "PrinterId 1\nInfo Lumiral\nDeviceURI lumiralpdf:" + ds + "/saida\n"
                                        "State Idle\nAccepting Yes\nShared No\n" + opcoes +
                                        "</DefaultPrinter>\n");

        processo.setProgram(QString::fromUtf8(cupsd));
        processo.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), QString::fromStdString(ds + "/cupsd.conf"),
                               QStringLiteral("-s"), QString::fromStdString(ds + "/cups-files.conf")});
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start();
        if (!processo.waitForStarted(10000))
            return "cupsd did not start: " + processo.errorString().toStdString();
        for (int i = 0; i < 200; ++i) {
            if (conecta(socket))
                return {};
            if (processo.state() == QProcess::NotRunning)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "cupsd did not come up: " + QString::fromUtf8(processo.readAll()).toStdString() + " / " +
               readBytes(d / "log" / "error_log");
    }

    ~Cupsd()
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.terminate();
            if (!processo.waitForFinished(10000))
                processo.kill();
            processo.waitForFinished(5000);
        }
    }

    std::filesystem::path saida() const { return pasta.path() / "saida"; }
    std::string log() const { return readBytes(pasta.path() / "log" / "error_log"); }

    TempDir pasta;
    QProcess processo;
    std::string socket;
};

std::vector<std::filesystem::path> jobs(const std::filesystem::path& pasta)
{
    std::vector<std::filesystem::path> pdfs;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        if (e.path().extension() == ".pdf")
            pdfs.push_back(e.path());
    std::sort(pdfs.begin(), pdfs.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.stem().string().substr(4)) < std::stoi(b.stem().string().substr(4));
    });
    return pdfs;
}

// Deletes a queue as lpadmin -x does: an IPP CUPS-Delete-Printer request to the scheduler's socket.
// True when the scheduler says it is done.
bool apagaFila(const std::string& socket, const std::string& fila)
{
    std::string ipp;
    const auto u8 = [&](int v) { ipp.push_back(static_cast<char>(v)); };
    const auto u16 = [&](std::size_t v) {
        u8(static_cast<int>(v >> 8));
        u8(static_cast<int>(v & 0xFF));
    };
    const auto atributo = [&](int tag, const std::string& nome, const std::string& valor) {
        u8(tag);
        u16(nome.size());
        ipp += nome;
        u16(valor.size());
        ipp += valor;
    };
    u8(2), u8(0), u16(0x4004), u8(0), u8(0), u8(0), u8(1);   // IPP 2.0, CUPS-Delete-Printer, request 1
    u8(0x01);                                                // operation attributes
    atributo(0x47, "attributes-charset", "utf-8");
    atributo(0x48, "attributes-natural-language", "en");
    atributo(0x45, "printer-uri", "ipp://localhost/printers/" + fila);
    u8(0x03);
    const std::string pedido = "POST /admin/ HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/ipp\r\n"
                               "Content-Length: " + std::to_string(ipp.size()) + "\r\nConnection: close\r\n\r\n" + ipp;

    const int fd = conectaSocket(socket);
    if (fd < 0)
        return false;
    std::string resposta;
    if (::write(fd, pedido.data(), pedido.size()) == static_cast<ssize_t>(pedido.size())) {
        char bloco[4096];
        for (ssize_t n; (n = ::read(fd, bloco, sizeof bloco)) > 0;)
            resposta.append(bloco, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const std::size_t corpo = resposta.find("\r\n\r\n");
    if (resposta.rfind("HTTP/1.1 200", 0) != 0 || corpo == std::string::npos || resposta.size() < corpo + 8)
        return false;
    const int estado = (static_cast<unsigned char>(resposta[corpo + 6]) << 8) | static_cast<unsigned char>(resposta[corpo + 7]);
    return estado < 0x0100;   // successful-ok and its kin
}

// Waits (the scheduler works on its own) until the queue has delivered 'n' jobs.
std::vector<std::filesystem::path> esperaJobs(const std::filesystem::path& pasta, std::size_t n)
{
    for (int i = 0; i < 300 && jobs(pasta).size() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return jobs(pasta);
}

// What the backend wrote beside a job: its title (".title") or its options (".options").
std::string aoLadoDoJob(std::filesystem::path pdf, const char* extensao)
{
    return readBytes(pdf.replace_extension(extensao));
}

// Every test gets a scheduler of its own with the queue, up and known to Qt before the test runs
// (skipped where there is no cupsd), and an empty program folder. Qt's print support reads the
// scheduler's address once a process, when it first asks for printers: ctest runs each test on
// its own.
class ImpressaoCups : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string falha = cupsd.inicia(opcoesDaFila, ppdDaFila);
        if (!falha.empty())
            GTEST_SKIP() << falha;
        ::setenv("CUPS_SERVER", cupsd.socket.c_str(), 1);
        ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(QString::fromUtf8(Fila)))
            << QPrinterInfo::availablePrinterNames().join(',').toStdString() << "\n" << cupsd.log();
    }

    // The program folder with a blue clip-art (Anjo.wmf) and, with a card (written as
    // cartao.pcd), borders 1 (green) and 2 (red) for it.
    void preparaPrograma(const std::string& cartao = {})
    {
        std::filesystem::create_directories(programa / "cliparts");
        std::filesystem::create_directories(programa / "bordas");
        writeBytes(programa / "cliparts" / "Anjo.wmf", metafileSolido(0x0000FF));
        if (!cartao.empty()) {
            writeBytes(programa / "bordas" / "B1.wmf", metafileSolido(0x00FF00));
            writeBytes(programa / "bordas" / "B2.wmf", metafileSolido(0xFF0000));
            writeBytes(programa / "cartao.pcd", cartao);
        }
        DefinePastaPrograma(programa.path());
    }

    // The editor prints: it opens the card (the file dialog answering cartao.pcd) when 'abreCartao',
    // then its print button is clicked. True when the editor is ready again afterwards.
    bool imprimeDoEditor(bool abreCartao)
    {
        const FileDialogHandler arquivoAnterior = setFileDialogHandler([&](QWidget*, const FileDialogSettings&) {
            return std::optional<QString>(QString::fromStdString((programa / "cartao.pcd").string()));
        });
        TformImpresso form;
        form.show();
        if (abreCartao)
            form.buttonAbrir->click();
        form.buttonImprime->click();
        const bool pronto = form.isEnabled() && form.buttonImprime->isEnabled();
        setFileDialogHandler(arquivoAnterior);
        return pronto;
    }

    // The jobs delivered once 'n' have come and a moment more has passed, so that a job too many
    // is among them.
    std::vector<std::filesystem::path> jobsEntregues(std::size_t n)
    {
        esperaJobs(cupsd.saida(), n);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return jobs(cupsd.saida());
    }

    // The queue's default options, one a line, and its printer description (PPD), for a test
    // whose queue differs.
    std::string opcoesDaFila;
    std::string ppdDaFila;
    Cupsd cupsd;
    TempDir programa;
};

// A queue that prints both sides of the sheet, by default about the long edge, and takes PDF as
// it is.
class ImpressaoCupsFrenteVerso : public ImpressaoCups {
protected:
    ImpressaoCupsFrenteVerso()
    {
        opcoesDaFila = "Option sides two-sided-long-edge\n";
        ppdDaFila = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"LUMIRAL.PPD\"\n"
                    "*Manufacturer: \"Lumiral\"\n*Product: \"(Lumiral)\"\n*ModelName: \"Lumiral\"\n"
                    "*ShortNickName: \"Lumiral\"\n*NickName: \"Lumiral\"\n*PSVersion: \"(3010.000) 0\"\n"
                    "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n"
                    "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                    "*cupsFilter: \"application/pdf 0 -\"\n"
                    "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
                    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                    "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 18 577 824\"\n"
                    "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
                    "*OpenUI *Duplex/2-Sided Printing: PickOne\n*DefaultDuplex: DuplexNoTumble\n"
                    "*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
                    "*Duplex DuplexNoTumble/Long Edge: \"<</Duplex true/Tumble false>>setpagedevice\"\n"
                    "*Duplex DuplexTumble/Short Edge: \"<</Duplex true/Tumble true>>setpagedevice\"\n"
                    "*CloseUI: *Duplex\n";
    }
};

} // namespace

TEST_F(ImpressaoCups, TwoOnePageJobsThroughARealQueue)
{
    // The card: a red cover, a blue text page, a green back cover.
    preparaPrograma("[0]\r\nImagem=1\r\nTexto=Natal\r\n"
                    "[1]\r\nBorda=2\r\nTexto=Dentro\r\nPosicaoVertical=100\r\n"
                    "[2]\r\nBorda=1\r\nTexto=Fora\r\nPosicaoVertical=100\r\n");

    DeviceMeasures medidas;
    const PrintDialogHandler dialogoAnterior = setPrintDialogHandler([&](QWidget*, QPrinter& printer) {
        printer.setPrinterName(QString::fromUtf8(Fila));
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        medidas = measuresOf(printer);
        return true;
    });

    MessageRecorder mensagens;
    std::size_t jobsNaMensagem = 0;
    bool cursorNormalNaMensagem = false;
    mensagens.onMessage = [&](const MessageRecorder::Message&) {
        cursorNormalNaMensagem = QGuiApplication::overrideCursor() == nullptr;
        // The first job has been handed over; the second one waits for OK.
        jobsNaMensagem = esperaJobs(cupsd.saida(), 1).size();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        jobsNaMensagem = jobs(cupsd.saida()).size();
    };

    imprimeDoEditor(true);
    setPrintDialogHandler(dialogoAnterior);

    ASSERT_EQ(mensagens.messages.size(), 1u);
    const auto& m = mensagens.messages[0];
    EXPECT_EQ(m.text, QString::fromUtf8("Insira novamente a folha para impressão do verso do cartão"));
    EXPECT_EQ(m.caption, QString::fromUtf8("Imprimindo cartão"));
    EXPECT_EQ(m.icon, MessageIcon::Information);
    EXPECT_EQ(m.detail, OrientacaoSegundaPassada(false));
    EXPECT_EQ(jobsNaMensagem, 1u);
    EXPECT_TRUE(cursorNormalNaMensagem);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const auto pdfs = jobsEntregues(2);
    ASSERT_EQ(pdfs.size(), 2u) << "two jobs, and no third\n" << cupsd.log();

    constexpr int dpi = 75;
    const AreaImpressao area = CalculaArea(medidas);
    const Moldura mol = CalculaMoldura(area, AspectoPreview);
    const auto ponto = [&](int x, int y) {
        return QPoint((medidas.offsetX + x) * dpi / medidas.dpi, (medidas.offsetY + y) * dpi / medidas.dpi);
    };
    // A queue that says nothing of colour gets grey pages from Qt: the pictures are told apart by
    // their grey levels (red 87, green 127, blue 39, white 255), which colour pages have as well.
    const auto cinza = [&](const QImage& img, int x, int y) { return qGray(img.pixel(ponto(x, y))); };
    const int esquerda = mol.dobra - mol.largura / 2;
    const int direita = mol.dobra + mol.largura / 2;
    const int y = mol.topo + mol.altura / 3;
    std::vector<QImage> lados;
    for (const auto& pdf : pdfs) {
        EXPECT_EQ(QString::fromStdString(aoLadoDoJob(pdf, ".title")), QString::fromUtf8("Cartão de Natal")) << pdf;
        const auto paginas = paginasPdf(pdf, dpi);
        ASSERT_EQ(paginas.size(), 1u) << pdf;
        lados.push_back(paginas[0]);
    }
    EXPECT_NEAR(cinza(lados[0], direita, y), qGray(0xFFFF0000), 2) << "side 1: the cover on the right panel";
    EXPECT_EQ(cinza(lados[0], esquerda, y), 255) << "side 1: the left panel blank";
    EXPECT_NEAR(cinza(lados[1], esquerda, y), qGray(0xFF00FF00), 2) << "side 2: the back cover on the left panel";
    EXPECT_NEAR(cinza(lados[1], direita, y), qGray(0xFF0000FF), 2) << "side 2: the text page on the right panel";
    // The ten marks on both sides, each dark at its middle.
    for (std::size_t lado = 0; lado < lados.size(); ++lado) {
        int marca = 0;
        for (const Traco& t : MarcasDeCorte(mol, area)) {
            ++marca;
            const QPoint meio = ponto((t.de.x + t.ate.x) / 2, (t.de.y + t.ate.y) / 2);
            EXPECT_LT(maisEscuro(lados[lado], meio.x(), meio.y()), 128) << "side " << lado + 1 << ", mark " << marca;
        }
    }
}

// The queue deleted while the box between the two sides is up: OK starts no second job, and the
// editor says that side 2 was not printed, then comes back as after any printing.
TEST_F(ImpressaoCups, AQueueDeletedBetweenTheSidesIsReported)
{
    preparaPrograma();
    const PrintDialogHandler dialogoAnterior = setPrintDialogHandler([&](QWidget*, QPrinter& printer) {
        printer.setPrinterName(QString::fromUtf8(Fila));
        printer.setResolution(150);
        return true;
    });

    MessageRecorder mensagens;
    bool apagada = false;
    mensagens.onMessage = [&](const MessageRecorder::Message&) {
        if (mensagens.messages.size() == 1) {
            esperaJobs(cupsd.saida(), 1);
            apagada = apagaFila(cupsd.socket, Fila);
        }
    };
    const bool habilitado = imprimeDoEditor(false);
    setPrintDialogHandler(dialogoAnterior);

    ASSERT_TRUE(apagada) << cupsd.log();
    ASSERT_EQ(mensagens.messages.size(), 2u);
    EXPECT_EQ(mensagens.messages[0].text, QString::fromUtf8("Insira novamente a folha para impressão do verso do cartão"));
    const QString aviso = mensagens.messages[1].text;
    EXPECT_TRUE(aviso.startsWith(QString::fromUtf8("O lado 2 do cartão (a contracapa e a página de texto) não foi impresso")))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QString::fromUtf8(Fila))) << aviso.toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(habilitado);
    EXPECT_EQ(jobsEntregues(1).size(), 1u) << "only side 1 was printed";
}

// A queue that prints both sides of the sheet, turning it about the long edge: the card goes as
// one job of two pages, with no box between them, and once the sheet is turned the cover is backed
// by the back cover and the blank panel by the text page.
TEST_F(ImpressaoCupsFrenteVerso, OneTwoPageJobOnATwoSidedQueue)
{
    preparaPrograma("[0]\r\nImagem=1\r\nTexto=\r\n[1]\r\nBorda=2\r\nTexto=\r\n[2]\r\nBorda=1\r\nTexto=\r\n");

    // The dialog as the user leaves it: the queue chosen, its own setting of both sides kept.
    QPrinter::DuplexMode lados = QPrinter::DuplexNone;
    const PrintDialogHandler dialogoAnterior = setPrintDialogHandler([&](QWidget*, QPrinter& printer) {
        printer.setPrinterName(QString::fromUtf8(Fila));
        printer.setResolution(150);
        printer.setPageSize(QPageSize(QPageSize::A4));
        lados = printer.duplex();
        return true;
    });
    MessageRecorder mensagens;
    imprimeDoEditor(true);
    setPrintDialogHandler(dialogoAnterior);

    EXPECT_EQ(lados, QPrinter::DuplexLongSide) << "the queue's sides reach the printer";
    EXPECT_TRUE(mensagens.messages.empty()) << "no box between the sides";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const auto pdfs = jobsEntregues(1);
    ASSERT_EQ(pdfs.size(), 1u) << "one job\n" << cupsd.log();
    EXPECT_EQ(QString::fromStdString(aoLadoDoJob(pdfs[0], ".title")), QString::fromUtf8("Cartão de Natal"));
    const std::string opcoes = aoLadoDoJob(pdfs[0], ".options");
    EXPECT_NE(opcoes.find("sides=two-sided-long-edge"), std::string::npos) << opcoes;

    const auto paginas = paginasPdf(pdfs[0], 50);
    ASSERT_EQ(paginas.size(), 2u);
    // The printer says it prints colour, so the pictures keep theirs.
    const QImage virado = viraFolha(paginas[1], Virada::BordaLonga);
    const auto regiao = [](const QImage& img, QRgb cor) { return regiaoDaCor(img, cor); };
    const QRect capa = regiao(paginas[0], 0xFF0000);
    const QRect contracapa = regiao(virado, 0x00FF00);
    const QRect texto = regiao(virado, 0x0000FF);
    ASSERT_FALSE(capa.isEmpty());
    ASSERT_FALSE(contracapa.isEmpty());
    ASSERT_FALSE(texto.isEmpty());
    EXPECT_NEAR(capa.left(), contracapa.left(), 1);
    EXPECT_NEAR(capa.right(), contracapa.right(), 1);
    EXPECT_NEAR(capa.top(), contracapa.top(), 1);
    EXPECT_LT(texto.right(), contracapa.left()) << "the text page behind the blank panel";
    EXPECT_NEAR(texto.width(), contracapa.width(), 1);
}

// Envelopes from the printed editor through the same queue: one job of one page an envelope, the
// envelope's size across, the address where the envelope's layout puts it.
TEST_F(ImpressaoCups, EnvelopesAreOneJobThroughARealQueue)
{
    DefinePastaPrograma(programa.path());

    QList<Contato> contatos;
    for (const char* nome : {"Ana Souza", "Bruno Lima"}) {
        Contato c;
        c.nome = QString::fromUtf8(nome);
        c.endereco = {QStringLiteral("Rua das Flores"), QStringLiteral("12"), {}, QStringLiteral("Centro"),
                      QStringLiteral("Santos"), QStringLiteral("SP"), QStringLiteral("11000-000")};
        contatos << c;
    }
    const auto escolhaAnterior = setEscolhaContatosHandler(
        [&](QWidget*, Escolha, const QList<Contato>&) { return std::optional<QList<Contato>>(contatos); });
    const auto remetenteAnterior = setRemetenteHandler([&](QWidget*, const Contato&) { return std::optional(contatos[0]); });
    const auto pedidoAnterior = setPedidoEnvelopesHandler([](DialogoEnvelopes& d) { return std::optional(d.pedido()); });
    const PrintDialogHandler dialogoAnterior = setPrintDialogHandler([&](QWidget*, QPrinter& printer) {
        printer.setPrinterName(QString::fromUtf8(Fila));
        printer.setResolution(300);
        return true;
    });
    MessageRecorder mensagens;
    ImprimeEnvelopesDoEditor(nullptr);
    setEscolhaContatosHandler(escolhaAnterior);
    setRemetenteHandler(remetenteAnterior);
    setPedidoEnvelopesHandler(pedidoAnterior);
    setPrintDialogHandler(dialogoAnterior);
    EXPECT_TRUE(mensagens.messages.empty());

    const auto pdfs = jobsEntregues(1);
    ASSERT_EQ(pdfs.size(), 1u) << "one job for all the envelopes\n" << cupsd.log();
    EXPECT_EQ(QString::fromStdString(aoLadoDoJob(pdfs[0], ".title")), QStringLiteral("Envelopes"));
    constexpr int dpi = 100;
    const auto paginas = paginasPdf(pdfs[0], dpi);
    ASSERT_EQ(paginas.size(), 2u);
    for (const QImage& p : paginas) {
        EXPECT_NEAR(p.width(), 220 * dpi / 25.4, 2);
        EXPECT_NEAR(p.height(), 110 * dpi / 25.4, 2);
        const QRectF a = AreaDestinatario(FormatoEnvelope::DL);
        bool tinta = false;
        for (int y = int(a.top() * dpi / 25.4); y < int(a.bottom() * dpi / 25.4) && !tinta; ++y)
            for (int x = int(a.left() * dpi / 25.4); x < int(a.right() * dpi / 25.4) && !tinta; ++x)
                tinta = qGray(p.pixel(x, y)) < 128;
        EXPECT_TRUE(tinta) << "the recipient's block";
    }
}
