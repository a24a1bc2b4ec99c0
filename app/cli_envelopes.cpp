// lumiral-cli envelopes: the envelopes or a sheet of address labels for the contacts of a vCard or
// CSV file, drawn by the same code as the printed editor's "Imprimir envelopes…", into a PDF.

#include "app/cli_saida.h"
#include "common/uteis.h"
#include "contacts/arquivocontatos.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "platform/drawing/printer.h"
#include "printed/envelopes.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// envelopes CONTACTS OUT.pdf [--envelope DL|C5|C6 | --labels a4-3x7|letter-3x10] [--start N]
//           [--sender SENDER.vcf] [--dpi N]
// The formats in any letter case.
// 0 done, 1 failure (thrown, or no contact with a postal address), 2 usage.
int ComandoEnvelopes(const std::vector<std::string>& args)
{
    std::vector<std::string> arquivos;
    PedidoEnvelopes pedido;
    // Only one format may be given. After the first, another --envelope or --labels fails its
    // condition and falls to the branch for leading dashes, which returns the usage.
    bool formatoDado = false;
    std::optional<int> inicio;
    int dpi = 300;
    std::string remetenteArquivo;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option in last place has no value, so it too falls through to the usage instead of
        // reading past the end.
        const bool temValor = i + 1 < args.size();
        if (a == "--envelope" && temValor && !formatoDado) {
            const std::string& v = args[++i];
            if (IgualSemCaixa(v, "DL"))
                pedido.envelope = FormatoEnvelope::DL;
            else if (IgualSemCaixa(v, "C5"))
                pedido.envelope = FormatoEnvelope::C5;
            else if (IgualSemCaixa(v, "C6"))
                pedido.envelope = FormatoEnvelope::C6;
            else
                return 2;
            formatoDado = true;
        } else if (a == "--labels" && temValor && !formatoDado) {
            const std::string& v = args[++i];
            // An empty envelope is what marks a job as labels: the --start check, the title and
            // the messages below all test it.
            pedido.envelope.reset();
            if (IgualSemCaixa(v, "a4-3x7"))
                pedido.etiquetas = FolhaEtiquetas::A4_3x7;
            else if (IgualSemCaixa(v, "letter-3x10"))
                pedido.etiquetas = FolhaEtiquetas::Carta_3x10;
            else
                return 2;
            formatoDado = true;
        } else if (a == "--start" && temValor) {
            const std::string& v = args[++i];
            // Digits alone rule out a sign, and three of them at most keep std::stoi from
            // overflowing. "007" gives 7; "000" passes here and is refused by the range check
            // after the loop.
            if (v.empty() || v.size() > 3 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return 2;
            inicio = std::stoi(v);
        } else if (a == "--sender" && temValor) {
            remetenteArquivo = args[++i];
        } else if (a == "--dpi" && temValor) {
            const std::string& v = args[++i];
            if (v.empty() || v.size() > 4 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return 2;
            dpi = std::stoi(v);
            // Four digits allow 0 to 9999, so the range still needs its own test.
            if (dpi < 72 || dpi > 2400)
                return 2;
        } else if (!a.empty() && a[0] == '-') {
            return 2;
        } else {
            arquivos.push_back(a);
        }
    }
    if (arquivos.size() != 2)
        return 2;
    // Checked after the loop because --start may come before --labels, and its upper limit depends
    // on the sheet chosen.
    if (inicio) {
        // The start label belongs to a sheet of labels, and must be on it.
        if (pedido.envelope || *inicio < 1 || *inicio > Geometria(pedido.etiquetas).porFolha())
            return 2;
        pedido.etiquetaInicial = *inicio;
    }
    const std::filesystem::path entrada = arquivos[0];
    const std::filesystem::path saida = arquivos[1];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(entrada, ec))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(entrada).string()));
    // The same check runs again just before the write, as the disk may change while the pages are
    // drawn.
    VerificaSaida(saida, entrada);

    LeituraContatos leitura = LeArquivoContatos(entrada);
    // Problems in the file are only reported; the contacts that were read still go on.
    for (const QString& problema : leitura.problemas)
        std::fprintf(stderr, "lumiral-cli envelopes: %s: %s\n", entrada.string().c_str(), problema.toUtf8().constData());
    // The book's order, whatever the file's.
    std::stable_sort(leitura.contatos.begin(), leitura.contatos.end(),
                     [](const Contato& a, const Contato& b) { return ComparaContatos(a, b) < 0; });

    std::optional<Contato> remetente;
    if (!remetenteArquivo.empty()) {
        const LeituraContatos r = LeArquivoContatos(remetenteArquivo);
        // Only the first contact of the sender's file is used. A file without contacts leaves the
        // sender empty; it does not fall back to LeRemetente.
        if (!r.contatos.isEmpty())
            remetente = r.contatos.first();
    } else {
        remetente = LeRemetente();
    }

    // The PDF is first made in a temporary folder, so a failure while drawing leaves an existing
    // output file as it was. The folder is deleted when pasta goes out of scope, also when an
    // exception is thrown.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw Error("Cannot create a temporary folder");
    const QString temporario = pasta.filePath(QStringLiteral("saida.pdf"));
    QPrinter qprinter(QPrinter::HighResolution);
    // HighResolution sets a resolution of its own, so the chosen one has to follow the
    // constructor, and it must be set before painting begins.
    qprinter.setResolution(dpi);
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setOutputFileName(temporario);
    PreparaPapel(qprinter, pedido);
    Printer impressora(qprinter);
    impressora.setTitle(QString::fromUtf8(pedido.envelope ? "Envelopes" : "Etiquetas"));
    const ResultadoEnvelopes resultado = ImprimeEnvelopes(impressora, leitura.contatos, remetente, pedido);
    // Skipped contacts and shortened addresses are warnings: they go to stderr and do not change
    // the exit status.
    for (const QString& nome : resultado.semEndereco)
        std::fprintf(stderr, "lumiral-cli envelopes: %s has no postal address: skipped\n", nome.toUtf8().constData());
    for (const QString& nome : resultado.cortados)
        std::fprintf(stderr, "lumiral-cli envelopes: the address of %s does not fit on the %s even at %g points: cut short with \"…\"\n",
                     nome.toUtf8().constData(), pedido.envelope ? "envelope" : "label", MenorTamanhoEndereco);
    // Thrown before the output is written, so a run that printed nothing does not replace an
    // earlier PDF. The names skipped have already been listed by then.
    if (resultado.impressos == 0)
        throw Error(formatMessage("%s has no contact with a postal address", std::filesystem::absolute(entrada).string()));
    VerificaSaida(saida, entrada);
    // The finished PDF is read whole into memory, then written to its final place in one step.
    writeFileAtomically(saida, readFile(std::filesystem::path(temporario.toStdString())));
    std::printf("%d %s, %d %s\n", resultado.impressos, pedido.envelope ? "envelopes" : "labels", resultado.paginas,
                resultado.paginas == 1 ? "page" : "pages");
    return 0;
}
