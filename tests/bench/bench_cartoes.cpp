#include "internet/cartaonet.h"
#include "platform/storage/inifile.h"
#include "printed/paginas.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Opening a card file of 10 MB, as the two editors do it. The card's own keys come first; the
// rest of the file is either many short lines in another section (a file that grew by other
// programs' keys) or one long line (a text far beyond what the editor writes).
namespace {

constexpr std::size_t kTamanho = 10 * 1024 * 1024;

struct Pasta {
    std::filesystem::path caminho;
    Pasta()
    {
        char pattern[] = "/tmp/lumiral-bench-XXXXXX";
        caminho = ::mkdtemp(pattern);
    }
    ~Pasta() { std::filesystem::remove_all(caminho); }
};

std::string enchimento(bool muitasLinhas)
{
    std::string bytes = "[Outros]\r\n";
    if (!muitasLinhas)
        return bytes + "Longa=" + std::string(kTamanho, 'x') + "\r\n";
    for (int i = 0; bytes.size() < kTamanho; ++i)
        bytes += "Chave" + std::to_string(i) + "=um valor qualquer de um outro programa\r\n";
    return bytes;
}

void escreve(const std::filesystem::path& arquivo, const std::string& bytes)
{
    std::ofstream(arquivo, std::ios::binary) << bytes;
}

// The internet editor's "Abrir outro cartão": the seven keys of the card.
void BM_AbreCartaoNet(benchmark::State& state)
{
    Pasta pasta;
    const auto arquivo = pasta.caminho / "grande.icd";
    escreve(arquivo, "[NETCARD]\r\nCorTexto=255\r\nTexto=Feliz Natal\xFE"
                     "Boas Festas\r\nMusica=2\r\nImagem=1\r\nNome=Ana\r\nRemetente=a@b.c\r\nDestinatario=d@e.f\r\n" +
                         enchimento(state.range(0) != 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(LeCartaoNet(arquivo));
}

// The printed editor's "Abrir outro cartão": the three pages copied into the working file, then
// the cover loaded from it.
void BM_AbreCartaoImpresso(benchmark::State& state)
{
    Pasta pasta;
    const auto arquivo = pasta.caminho / "grande.pcd";
    std::string bytes;
    for (int p = 0; p < NumeroPaginas; ++p) {
        const ConfigPagina config = PadraoPagina(p, Leitor::Editor);
        bytes += "[" + std::to_string(p) + "]\r\nFonte=" + config.fonte + "\r\nTamanhoTexto=50\r\nTexto=Oi\r\n";
    }
    escreve(arquivo, bytes + enchimento(state.range(0) != 0));
    const IniFile cartao(arquivo);
    IniFile trabalho(pasta.caminho / "TEMP.TMP");
    for (auto _ : state) {
        CopiaPaginas(cartao, trabalho);
        benchmark::DoNotOptimize(LePagina(trabalho, Capa, Leitor::Editor));
    }
}

} // namespace

// Argument: 1 many short lines, 0 one long line.
BENCHMARK(BM_AbreCartaoNet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbreCartaoImpresso)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
