// lumiral-cli print-pdf: a printed card's two sides as a two-page PDF, drawn by the program's own
// printing code, for people without a printer at hand and for scripts.

#include "app/cli_saida.h"
#include "common/modelos.h"
#include "common/uteis.h"
#include "platform/base/cp1252.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "platform/drawing/fonts.h"
#include "platform/storage/inifile.h"
#include "platform/drawing/printer.h"
#include "printed/escolhas.h"
#include "printed/fotocapa.h"
#include "printed/impressao.h"
#include "printed/paginas.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Papel {
    const char* nome;
    QPageSize::PageSizeId id;
};
constexpr Papel Papeis[] = {
    {"A4", QPageSize::A4},
    {"A5", QPageSize::A5},
    {"Letter", QPageSize::Letter},
    {"Legal", QPageSize::Legal},
};

// A card file is an INI text file with at least one of the page sections "0", "1" and "2".
void VerificaCartao(const std::filesystem::path& arquivo)
{
    std::error_code ec;
    std::ifstream in(arquivo, std::ios::binary);
    if (!std::filesystem::is_regular_file(arquivo, ec) || !in)
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(arquivo).string()));
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find('\0') != std::string::npos)
        throw Error(formatMessage("%s is not a printed card: it is not a text file",
                                  std::filesystem::absolute(arquivo).string()));
    const IniFile cartao(arquivo);
    bool algumaPagina = false;
    for (int pagina = 0; pagina < NumeroPaginas; ++pagina)
        algumaPagina = algumaPagina || !cartao.readSectionValues(SecaoPagina(pagina)).empty();
    if (!algumaPagina)
        throw Error(formatMessage("%s is not a printed card: it has none of the page sections 0, 1 and 2",
                                  std::filesystem::absolute(arquivo).string()));
}

} // namespace

// print-pdf CARD.PCD OUT.pdf [--paper A4|A5|Letter|Legal] [--landscape] [--dpi N] [--duplex long|short]
// With --duplex the second page is what a printer that turns the sheet about that edge is given.
// 0 done, 1 failure (thrown), 2 usage.
int ComandoImprimePdf(const std::vector<std::string>& args)
{
    std::vector<std::string> arquivos;
    QPageSize::PageSizeId papel = QPageSize::A4;
    bool paisagem = false;
    int dpi = 300;
    PrintSides lados = PrintSides::OneSided;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--landscape") {
            paisagem = true;
        } else if (a == "--duplex") {
            if (i + 1 >= args.size())
                return 2;
            const std::string& valor = args[++i];
            if (IgualSemCaixa(valor, "long"))
                lados = PrintSides::LongEdge;
            else if (IgualSemCaixa(valor, "short"))
                lados = PrintSides::ShortEdge;
            else
                throw Error(formatMessage("Unknown duplex mode %s: choose long or short", valor));
        } else if (a == "--paper" || a == "--dpi") {
            if (i + 1 >= args.size())
                return 2;
            const std::string& valor = args[++i];
            if (a == "--paper") {
                const Papel* achado = nullptr;
                for (const Papel& p : Papeis)
                    if (IgualSemCaixa(valor, p.nome))
                        achado = &p;
                if (!achado)
                    throw Error(formatMessage("Unknown paper %s: choose A4, A5, Letter or Legal", valor));
                papel = achado->id;
            } else {
                std::size_t fim = 0;
                long n = -1;
                try {
                    n = std::stol(valor, &fim);
                } catch (const std::exception&) {
                    fim = 0;
                }
                if (fim != valor.size() || valor.empty() || n < 72 || n > 2400)
                    throw Error(formatMessage("Resolution %s out of range: give 72 to 2400 dots per inch", valor));
                dpi = static_cast<int>(n);
            }
        } else if (a.rfind("--", 0) == 0) {
            return 2;
        } else {
            arquivos.push_back(a);
        }
    }
    if (arquivos.size() != 2)
        return 2;
    const std::filesystem::path cartao = CartaoOuModelo(TipoModelo::Impresso, arquivos[0]);
    const std::filesystem::path saida = std::filesystem::absolute(arquivos[1]);
    VerificaCartao(cartao);
    VerificaSaida(saida, cartao);

    // The card goes into a working copy of its own, as the editor opens a card: the page sections
    // copied, then the cover stored as the editor stores it after opening (its defaults, its
    // ranges, a font of the font list). The copy stays in memory: a batch that is never committed
    // (the printing reads through it), so nothing is written but the PDF.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw Error("Cannot create a temporary folder");
    IniFile trabalho(std::filesystem::path(pasta.filePath(QStringLiteral("TEMP.TMP")).toStdString()));
    IniFile::Batch copia(trabalho);
    CopiaPaginas(IniFile(cartao), trabalho);
    const std::vector<std::string> arquivosCapa = listFiles(ArquivoPrograma(PastaFiguras(Capa)), "*.wmf");
    const QStringList entradas = EntradasFiguras(arquivosCapa);
    ConfigPagina capa = AjustaParaEditor(LePagina(trabalho, Capa, Leitor::Editor, arquivosCapa), static_cast<int>(entradas.size()));
    const QStringList fontes = ListaFontes(screenFontNames());
    const int fonte = IndiceFonte(fontes, fromCp1252(capa.fonte));
    capa.fonte = fonte < 0 ? std::string() : toCp1252(fontes[fonte]);
    GravaPagina(trabalho, Capa, capa);
    // The editor tells about a cover photo that has gone and prints the cover without it; a
    // script is told here, and gets no PDF that lacks the photo.
    if (!capa.foto.empty()) {
        const std::filesystem::path foto = ArquivoDaFoto(capa.foto);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(foto, ec))
            throw Error(formatMessage("The cover photo %s is not there", std::filesystem::absolute(foto).string()));
    }
    const IniFile bordas(ArquivoPrograma("BORDAS\\BORDAS.INI"));

    // The PDF is made in memory and then put in place as a card file is saved: at once, through a
    // link to its target, keeping an existing file's mode and owner, a new one getting the umask's;
    // a failure leaves no file and the old one untouched.
    QBuffer memoria;
    memoria.open(QIODevice::WriteOnly);
    // The PDF writer the print dialog's "print to file" uses, without the print system around it
    // (the same pages, the same 10-point margins).
    QPdfWriter pdf(&memoria);
    pdf.setResolution(dpi);
    pdf.setPageSize(QPageSize(papel));
    pdf.setPageOrientation(paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    Printer impressora(pdf, memoria, QString::fromStdString(saida.string()));
    impressora.setSides(lados);
    ImprimeDoisLadosNumDocumento(impressora, trabalho, bordas);
    // Checked again: the printing takes a while, and the names may have changed meanwhile.
    VerificaSaida(saida, cartao);
    const QByteArray& bytes = memoria.data();
    writeFileAtomically(saida, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return 0;
}
