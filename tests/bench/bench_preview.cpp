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

// The redraw right after the user chooses another picture in the list: the preview showed the
// page's default picture (or, for the default itself, the first picture of the list), then draws
// with 'escolhida'.
// Only that redraw is timed.
void escolhe(benchmark::State& state, int pagina, int escolhida)
{
    garanteAplicacao();
    DefinePastaPrograma(LUMIRAL_ASSETS);
    char pattern[] = "/tmp/lumiral-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    IniFile trabalho(dir / "TEMP.TMP");
    const IniFile bordas(ArquivoPrograma("BORDAS\\BORDAS.INI"));
    const QStringList entradas = EntradasFiguras(listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf"));
    const auto caminho = [&](int i) {
        return ArquivoPrograma(std::string(PastaFiguras(pagina)) + "\\" + entradas[i].toStdString() + ".wmf");
    };
    ConfigPagina antes = PadraoPagina(pagina, Leitor::Editor);
    if (antes.figura == escolhida)
        antes.figura = 1;   // after "Nenhuma"
    ConfigPagina depois = PadraoPagina(pagina, Leitor::Editor);
    depois.figura = escolhida;
    QImage imagem(LarguraPreview, AlturaPreview, QImage::Format_RGB32);
    Picture figura;
    for (auto _ : state) {
        state.PauseTiming();
        {
            GravaPagina(trabalho, pagina, antes);
            ImageCanvas canvas(imagem);
            DesenhaPreview(canvas, imagem.width(), imagem.height(), pagina, antes, caminho(antes.figura), bordas, figura);
        }
        state.ResumeTiming();
        GravaPagina(trabalho, pagina, depois);
        ImageCanvas canvas(imagem);
        DesenhaPreview(canvas, imagem.width(), imagem.height(), pagina, depois, caminho(escolhida), bordas, figura);
    }
    std::filesystem::remove_all(dir);
}

const bool registrados = [] {
    for (const int pagina : {Capa, PaginaTexto}) {
        const std::filesystem::path pasta = std::filesystem::path(LUMIRAL_ASSETS) / PastaFiguras(pagina);
        const QStringList entradas = EntradasFiguras(listFiles(pasta, "*.wmf"));
        for (int i = 0; i < entradas.size(); ++i) {
            if (SemFigura(entradas[i].toStdString()))
                continue;
            const std::string nome = std::string("BM_PreviewEscolhe/") + (pagina == Capa ? "Capa/" : "Borda/") + entradas[i].toStdString();
            benchmark::RegisterBenchmark(nome.c_str(), escolhe, pagina, i)->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace

BENCHMARK(BM_PreviewCapaPadrao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPaginaTextoPadrao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewTextoSoNoTamanho3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLinhaEnorme)->Unit(benchmark::kMillisecond);
