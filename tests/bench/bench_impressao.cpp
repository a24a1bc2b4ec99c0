#include "common/uteis.h"
#include "platform/storage/inifile.h"
#include "platform/drawing/printer.h"
#include "printed/impressao.h"
#include "printed/paginas.h"
#include "tests/bench/bench_support.h"

#include <QPrinter>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

// The whole print of a new card into a PDF file: device measures, layout, both sides drawn (the
// shipped clip-art and border, the texts fitted from 200 points down) and the PDF written, at
// the resolution given as the argument. The counter pdf_bytes is the size of the file.
namespace {

void BM_ImprimeCartaoPadraoEmPdf(benchmark::State& state)
{
    garanteAplicacao();
    const PastaDoPrograma pasta(LUMIRAL_ASSETS);
    char pattern[] = "/tmp/lumiral-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    // A new card as the editor leaves it: the cover stored, the inner pages with their defaults.
    IniFile trabalho(dir / "TEMP.TMP");
    GravaPagina(trabalho, Capa, PadraoPagina(Capa, Leitor::Editor));
    const IniFile bordas(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    const QString pdf = QString::fromStdString((dir / "cartao.pdf").string());
    for (auto _ : state) {
        QPrinter qprinter(QPrinter::HighResolution);
        qprinter.setResolution(static_cast<int>(state.range(0)));
        qprinter.setOutputFormat(QPrinter::PdfFormat);
        qprinter.setOutputFileName(pdf);
        qprinter.setPageSize(QPageSize(QPageSize::A4));
        Printer impressora(qprinter);
        ImprimeDoisLadosNumDocumento(impressora, trabalho, bordas);
    }
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(dir / "cartao.pdf"));
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_ImprimeCartaoPadraoEmPdf)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
