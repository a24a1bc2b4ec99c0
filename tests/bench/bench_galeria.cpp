// The gallery of ready-made cards: opening it with every shipped model (the window shows at once,
// thumbnails follow in idle time), and drawing one thumbnail of each kind.
#include "common/galeria.h"
#include "common/modelos.h"
#include "common/uteis.h"
#include "internet/listas.h"
#include "internet/modelosnet.h"
#include "platform/drawing/fonts.h"
#include "printed/escolhas.h"
#include "printed/modelosimpressos.h"
#include "tests/bench/bench_support.h"

#include <QCoreApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// Every benchmark here holds the folder of the shipped models while it runs.
struct Preparo {
    Preparo() { garanteAplicacao(); }
    PastaDoPrograma pasta{LUMIRAL_ASSETS};
};

// From the button's click to the window shown with every model listed and the first events
// handled: what the user waits for (must stay well under 300 ms).
void BM_AbreGaleria(benchmark::State& state)
{
    const Preparo preparo;
    const bool impresso = state.range(0) == 0;
    const TipoModelo tipo = impresso ? TipoModelo::Impresso : TipoModelo::Internet;
    const QStringList fontes = ListaFontes(screenFontNames());
    const auto imagens = ListaImagens();
    DesenhaMiniatura desenha;
    if (impresso)
        desenha = [fontes](const Modelo& m, qreal razao) { return MiniaturaImpressa(m.arquivo, fontes, razao); };
    else
        desenha = [imagens](const Modelo& m, qreal razao) { return MiniaturaNet(m.arquivo, imagens, razao); };
    const QSize tamanho = impresso ? TamanhoMiniaturaImpressa() : TamanhoMiniaturaNet();
    std::size_t modelos = 0;
    for (auto _ : state) {
        JanelaModelos janela(nullptr, tipo, ListaModelos(tipo), desenha, tamanho);
        janela.show();
        QCoreApplication::processEvents();
        modelos = janela.Modelos().size();
        benchmark::DoNotOptimize(modelos);
    }
    state.counters["modelos"] = static_cast<double>(modelos);
}
BENCHMARK(BM_AbreGaleria)->Arg(0)->Arg(1)->ArgNames({"internet"})->Unit(benchmark::kMillisecond);

// Every thumbnail of the gallery drawn: the time until the whole grid is filled in.
void BM_TodasAsMiniaturas(benchmark::State& state)
{
    const Preparo preparo;
    const bool impresso = state.range(0) == 0;
    const QStringList fontes = ListaFontes(screenFontNames());
    const auto imagens = ListaImagens();
    const auto modelos = ListaModelos(impresso ? TipoModelo::Impresso : TipoModelo::Internet);
    for (auto _ : state) {
        for (const Modelo& m : modelos) {
            QImage imagem = impresso ? MiniaturaImpressa(m.arquivo, fontes) : MiniaturaNet(m.arquivo, imagens);
            benchmark::DoNotOptimize(imagem);
        }
    }
    state.counters["modelos"] = static_cast<double>(modelos.size());
}
BENCHMARK(BM_TodasAsMiniaturas)->Arg(0)->Arg(1)->ArgNames({"internet"})->Unit(benchmark::kMillisecond);

} // namespace
