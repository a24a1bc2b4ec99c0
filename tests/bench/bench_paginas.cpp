#include "platform/storage/inifile.h"
#include "printed/paginas.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

// Every preview redraw stores its page into the working file: the section erased and its eight
// keys written in one batch, which replaces the file once.
static void BM_GravaPagina(benchmark::State& state)
{
    char pattern[] = "/tmp/lumiral-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    IniFile trabalho(dir / "TEMP.TMP");
    for (int p = 0; p < NumeroPaginas; ++p)
        GravaPagina(trabalho, p, PadraoPagina(p, Leitor::Editor));
    const ConfigPagina pagina = PadraoPagina(PaginaTexto, Leitor::Editor);
    for (auto _ : state)
        GravaPagina(trabalho, PaginaTexto, pagina);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GravaPagina)->Unit(benchmark::kMicrosecond);
