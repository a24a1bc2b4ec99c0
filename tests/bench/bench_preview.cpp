#include "common/uteis.h"
#include "platform/storage/files.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "platform/pictures/picture.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/paginas.h"
#include "printed/preparofiguras.h"
#include "tests/bench/bench_support.h"

#include <QCoreApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

// The preview as the editor holds it: the working file (in a folder of its own), the border
// catalogue, the page's picture list and the 265 × 334 preview image, drawn at the pixel ratio
// of the screen ('razao' device pixels per logical pixel each way).
struct Previa {
    explicit Previa(int pagina_, qreal razao_ = 1)
        : pasta(LUMIRAL_ASSETS),
          pagina(pagina_),
          razao(razao_),
          dir(criaPasta()),
          trabalho(dir / "TEMP.TMP"),
          bordas(ArquivoPrograma("BORDAS\\BORDAS.INI")),
          entradas(EntradasFiguras(listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf"))),
          imagem(devicePixelSize(QSize(LarguraPreview, AlturaPreview), razao), QImage::Format_RGB32)
    {
        imagem.setDevicePixelRatio(razao);
    }
    ~Previa() { std::filesystem::remove_all(dir); }

    static std::filesystem::path criaPasta()
    {
        garanteAplicacao();
        char pattern[] = "/tmp/lumiral-bench-XXXXXX";
        return ::mkdtemp(pattern);
    }
    bool temFigura(int i) const { return i >= 0 && i < entradas.size(); }
    // One redraw: the page is stored into the working file, then drawn into the preview
    // (background, picture, text fitted from 100 points down).
    void redesenha(const ConfigPagina& config)
    {
        GravaPagina(trabalho, pagina, config);
        desenha(config);
    }
    // The drawing alone, without the store into the working file.
    void desenha(const ConfigPagina& config)
    {
        ImageCanvas canvas(imagem);
        DesenhaPreview(canvas, LarguraPreview, AlturaPreview, pagina, config,
                       CaminhoDaEntrada(pagina, entradas[config.figura]), bordas, figura);
    }

    PastaDoPrograma pasta;   // the shipped pictures, while the preview lives
    const int pagina;
    const qreal razao;
    const std::filesystem::path dir;
    IniFile trabalho;
    const IniFile bordas;
    const QStringList entradas;
    QImage imagem;
    Picture figura;
};

// The same redraw again and again, as while the user types.
void redesenha(benchmark::State& state, int pagina, const ConfigPagina& config, qreal razao = 1)
{
    Previa previa(pagina, razao);
    if (!previa.temFigura(config.figura)) {
        state.SkipWithError("the shipped pictures are missing");
        return;
    }
    for (auto _ : state)
        previa.redesenha(config);
}

void BM_PreviewCapaPadrao(benchmark::State& state)
{
    redesenha(state, Capa, PadraoPagina(Capa, Leitor::Editor));   // clip-art 19, "Feliz Natal!"
}

void BM_PreviewPaginaTextoPadrao(benchmark::State& state)
{
    redesenha(state, PaginaTexto, PadraoPagina(PaginaTexto, Leitor::Editor));   // border 6, three lines
}

// The same two pages on a screen at 200 % and at 150 %: the same layout, four (or 2.25) times
// the pixels. The picture is prepared at the first redraw and copied at every one after.
void BM_PreviewCapaPadraoRazao(benchmark::State& state)
{
    redesenha(state, Capa, PadraoPagina(Capa, Leitor::Editor), state.range(0) / 100.0);
}

void BM_PreviewPaginaTextoPadraoRazao(benchmark::State& state)
{
    redesenha(state, PaginaTexto, PadraoPagina(PaginaTexto, Leitor::Editor), state.range(0) / 100.0);
}

// The drawing alone (no store into the working file), at ratios 1, 1.5 and 2: what the finer
// pixels add.
void BM_PreviewDesenhoRazao(benchmark::State& state)
{
    const int pagina = state.range(0);
    const ConfigPagina config = PadraoPagina(pagina, Leitor::Editor);
    Previa previa(pagina, state.range(1) / 100.0);
    if (!previa.temFigura(config.figura)) {
        state.SkipWithError("the shipped pictures are missing");
        return;
    }
    for (auto _ : state)
        previa.desenha(config);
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

// Gets the pictures ready as the editor does in idle time once it is shown.
void preparaTudo(PreparoFiguras& preparo, const Previa& previa)
{
    preparo.Inicia(QSize(LarguraPreview, AlturaPreview), previa.razao, previa.imagem.format(), previa.bordas);
    while (!preparo.Concluido())
        QCoreApplication::processEvents();
}

// The redraw right after the user chooses another picture in the list, the pictures made ready
// as the editor makes them: the preview showed the page's default picture (or, for the default
// itself, the first picture of the list), then draws with 'escolhida'. Only that redraw is timed.
void escolhe(benchmark::State& state, int pagina, int escolhida, qreal razao)
{
    Previa previa(pagina, razao);
    ConfigPagina antes = PadraoPagina(pagina, Leitor::Editor);
    if (antes.figura == escolhida)
        antes.figura = 1;   // after "Nenhuma"
    ConfigPagina depois = PadraoPagina(pagina, Leitor::Editor);
    depois.figura = escolhida;
    PreparoFiguras preparo;
    preparaTudo(preparo, previa);
    for (auto _ : state) {
        state.PauseTiming();
        previa.redesenha(antes);
        state.ResumeTiming();
        previa.redesenha(depois);
    }
}

// All the work done in idle time after the editor is shown, from nothing ready.
void BM_PreparoFiguras(benchmark::State& state)
{
    Previa previa(Capa, state.range(0) / 100.0);
    PreparoFiguras preparo;
    for (auto _ : state) {
        preparaTudo(preparo, previa);
        preparo.Para();
    }
}

const bool registrados = [] {
    for (const int pagina : {Capa, PaginaTexto}) {
        const std::filesystem::path pasta = std::filesystem::path(LUMIRAL_ASSETS) / PastaFiguras(pagina);
        const QStringList entradas = EntradasFiguras(listFiles(pasta, "*.wmf"));
        for (int i = 0; i < entradas.size(); ++i) {
            if (SemFigura(entradas[i].toStdString()))
                continue;
            const std::string nome =
                std::string("BM_PreviewEscolhe/") + (pagina == Capa ? "Capa/" : "Borda/") + entradas[i].toStdString();
            benchmark::RegisterBenchmark(nome.c_str(), escolhe, pagina, i, 1.0)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((nome + "/razao:2").c_str(), escolhe, pagina, i, 2.0)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace

BENCHMARK(BM_PreparoFiguras)->ArgName("razao%")->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewCapaPadrao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPaginaTextoPadrao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewCapaPadraoRazao)->ArgName("razao%")->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPaginaTextoPadraoRazao)->ArgName("razao%")->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewDesenhoRazao)
    ->ArgNames({"pagina", "razao%"})
    ->ArgsProduct({{Capa, PaginaTexto}, {100, 150, 200}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewTextoSoNoTamanho3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLinhaEnorme)->Unit(benchmark::kMillisecond);
