#include "common/uteis.h"
#include "platform/files.h"
#include "platform/imagecanvas.h"
#include "platform/inifile.h"
#include "platform/picture.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/paginas.h"
#include "tests/bench/bench_support.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

// One preview redraw as the editor makes it: the page is stored into the working file, then drawn
// into the 265 × 334 preview image (background, picture, text fitted from 100 points down).
namespace {

void redesenha(benchmark::State& state, int pagina, const ConfigPagina& config)
{
    garanteAplicacao();
    DefinePastaPrograma(LUMIRAL_ASSETS);
    char pattern[] = "/tmp/lumiral-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    IniFile trabalho(dir / "TEMP.TMP");
    const IniFile bordas(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    const QStringList entradas = EntradasFiguras(listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf"));
    if (config.figura < 0 || config.figura >= entradas.size()) {
        state.SkipWithError("the shipped pictures are missing");
        return;
    }
    const auto caminho =
        ArquivoPrograma(std::string(PastaFiguras(pagina)) + "\\" + entradas[config.figura].toStdString() + ".wmf");
    QImage imagem(LarguraPreview, AlturaPreview, QImage::Format_RGB32);
    Picture figura;
    for (auto _ : state) {
        GravaPagina(trabalho, pagina, config);
        ImageCanvas canvas(imagem);
        DesenhaPreview(canvas, imagem.width(), imagem.height(), pagina, config, caminho, bordas, figura);
    }
    std::filesystem::remove_all(dir);
}

void BM_PreviewCapaPadrao(benchmark::State& state)
{
    redesenha(state, Capa, PadraoPagina(Capa, Leitor::Editor));   // clip-art 19, "Feliz Natal!"
}

void BM_PreviewPaginaTextoPadrao(benchmark::State& state)
{
    redesenha(state, PaginaTexto, PadraoPagina(PaginaTexto, Leitor::Editor));   // border 6, three lines
}

void BM_PreviewTextoSoNoTamanho3(benchmark::State& state)
{
    // At 10 % of the page (26 pixels wide) this line fits only at 3 points: every size from 100
    // down is measured.
    ConfigPagina config = PadraoPagina(PaginaTexto, Leitor::Editor);
    config.tamanhoTexto = 10;
    config.linhas = {"Feliz Natal, Ana"};
    redesenha(state, PaginaTexto, config);
}

void BM_PreviewLinhaEnorme(benchmark::State& state)
{
    // The worst case: a 300-character line, measured whole at each of the 98 sizes.
    ConfigPagina config = PadraoPagina(PaginaTexto, Leitor::Editor);
    config.tamanhoTexto = 10;
    config.linhas = {std::string(300, 'M'), "Feliz Natal!"};
    redesenha(state, PaginaTexto, config);
}

} // namespace

BENCHMARK(BM_PreviewCapaPadrao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPaginaTextoPadrao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewTextoSoNoTamanho3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLinhaEnorme)->Unit(benchmark::kMillisecond);
