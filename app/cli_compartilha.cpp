// lumiral-cli share: a card as a picture or a video for messaging apps (compartilhar/compartilha.h).

#include "common/modelos.h"
#include "compartilhar/compartilha.h"
#include "internet/listas.h"
#include "platform/base/errors.h"
#include "platform/storage/inifile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Minusculas(std::string texto)
{
    // The lambda takes unsigned char because std::tolower is undefined for a negative value, which
    // a byte of a non-ASCII name can be where char is signed.
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texto;
}

// The text must be a number to its last character: "60s" fails because strtod stops at the "s".
// NaN fails both comparisons. valor is overwritten even on failure, so it counts only when the
// result is true.
bool Numero(const std::string& texto, double minimo, double maximo, double& valor)
{
    char* fim = nullptr;
    valor = std::strtod(texto.c_str(), &fim);
    return !texto.empty() && *fim == '\0' && valor >= minimo && valor <= maximo;
}

} // namespace

// share CARD.ICD|CARD.PCD|MODEL OUT.jpg|OUT.png|OUT.mp4 [--size N] [--seconds S] [--open]
int ComandoCompartilha(const std::vector<std::string>& argumentos)
{
    std::vector<std::string> args;
    // Zero in tamanho and segundos means "not given"; the lowest accepted values are 240 and 10,
    // so no option can produce it.
    double tamanho = 0;
    double segundos = 0;
    bool aberto = false;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (a == "--open") {
            aberto = true;
        } else if (a == "--size" || a == "--seconds") {
            if (i + 1 >= argumentos.size())
                return 2;
            const std::string& valor = argumentos[++i];
            // The range is tested before the cast, so the cast always fits an int. For example,
            // 500.5 is in range but differs from 500 and is refused, while "1e3" passes as 1000.
            const bool ok = a == "--size" ? Numero(valor, 240, 4096, tamanho) && tamanho == static_cast<int>(tamanho)
                                          : Numero(valor, 10, 60, segundos);
            if (!ok) {
                std::fprintf(stderr, "lumiral-cli share: %s\n",
                             a == "--size" ? "--size takes a whole number of pixels from 240 to 4096 (a video: 1080 at most)"
                                           : "--seconds takes a length from 10 to 60 seconds");
                return 2;
            }
        } else {
            // An unknown option lands here too; beside the two names it makes three, and the count
            // below answers with the usage.
            args.push_back(a);
        }
    }
    if (args.size() != 2)
        return 2;

    // The card's kind: a file's extension, else the models' names.
    std::error_code ec;
    const std::string extCartao = Minusculas(std::filesystem::path(args[0]).extension().string());
    bool internet = extCartao == ".icd";
    std::filesystem::path cartao = args[0];
    // An existing path wins over a model of the same name. For a name found in both kinds, the
    // internet model is taken, since the printed lookup is only the fallback.
    if (!std::filesystem::exists(cartao, ec)) {
        if (ProcuraModelo(TipoModelo::Internet, args[0])) {
            internet = true;
            cartao = CartaoOuModelo(TipoModelo::Internet, args[0]);
        } else {
            cartao = CartaoOuModelo(TipoModelo::Impresso, args[0]);
        }
    }
    // This also catches a folder, which passes the existence test above.
    if (!std::filesystem::is_regular_file(cartao, ec))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(cartao).string()));

    const std::filesystem::path saida = args[1];
    const std::string ext = Minusculas(saida.extension().string());
    const bool video = ext == ".mp4";
    if (!video && ext != ".jpg" && ext != ".jpeg" && ext != ".png")
        throw Error("The output's extension chooses the file: .jpg, .png or .mp4, not '" + saida.extension().string() + "'");
    if (video && !internet)
        throw Error("Only an internet card makes a video; a printed card makes a .jpg or .png picture");
    if (aberto && internet)
        throw Error("--open is for printed cards (the card opened)");
    // The option combinations are refused before the card is read or anything is written.
    if (segundos != 0 && !video)
        throw Error("--seconds is for a video (.mp4)");

    if (!internet) {
        GravaImagemCompartilhada(ImagemCartaoImpresso(IniFile(cartao), aberto, tamanho ? static_cast<int>(tamanho) : 1080),
                                 saida);
        return 0;
    }
    CartaoNet cartaoNet = LeCartaoNet(cartao);
    LocalizaArquivos(cartaoNet, ListaImagens(), ListaMusicas());
    if (video) {
        OpcoesVideo opcoes;
        opcoes.largura = tamanho ? static_cast<int>(tamanho) : 1080;
        opcoes.segundos = segundos;
        // The parser lets --size go up to 4096 for pictures, so 2000 gets this far and is refused
        // only for a video.
        if (opcoes.largura > 1080)
            throw Error("A video is at most 1080 pixels wide (--size)");
        GravaVideoCartaoNet(cartaoNet, saida, opcoes);
        return 0;
    }
    GravaImagemCompartilhada(DesenhoCartaoNet(cartaoNet, tamanho ? static_cast<int>(tamanho) : 1080).imagem(), saida);
    return 0;
}
