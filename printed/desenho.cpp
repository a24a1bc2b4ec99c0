#include "printed/desenho.h"

#include "platform/base/cp1252.h"
#include "platform/pictures/picture.h"
#include "platform/storage/files.h"
#include "platform/storage/inifile.h"
#include "printed/fotocapa.h"
#include "printed/paginas.h"

#include <QString>
#include <algorithm>

// The factors of the layout are the same numbers in both precisions.
static_assert(static_cast<double>(0.8L) == 0.8);
static_assert(static_cast<double>(0.2L) == 0.2);
static_assert(static_cast<double>(1.1L) == 1.1);

// ---------------------------------------------------------------------------------------------
// [SECTION] Pictures

PosicaoBorda LePosicaoBorda(const IniFile& bordas, std::string_view nomeBorda)
{
    const IniFile::Snapshot leitura(bordas);
    PosicaoBorda posicao;
    posicao.abaixoDireita = bordas.readBool(nomeBorda, "AbaixoDireita", false);
    posicao.escala = bordas.readInteger(nomeBorda, "Escala", 100);
    return posicao;
}

std::string NomeFigura(std::string_view caminho)
{
    const std::size_t barra = caminho.find_last_of("\\/:");
    std::string_view nome = barra == std::string_view::npos ? caminho : caminho.substr(barra + 1);
    nome.remove_suffix(std::min<std::size_t>(4, nome.size()));
    return std::string(nome);
}

bool SemFigura(std::string_view nome)
{
    return nome.empty() || nome == "Nenhuma";
}

std::filesystem::path ArquivoDaFigura(const std::filesystem::path& caminhoFigura)
{
    return resolveRelative(caminhoFigura.parent_path(), caminhoFigura.filename().string());
}

PosicaoBorda PosicaoDaBorda(const IniFile& bordas, const std::string& nome)
{
    return LePosicaoBorda(bordas, toCp1252(QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size()))));
}

Rect RetanguloFiguraPreview(int largura, int altura, int pagina, const std::string& nome, const IniFile& bordas)
{
    if (!PaginaComBorda(pagina))
        return RetanguloCapa(largura, altura);
    return RetanguloBorda(largura, altura, PosicaoDaBorda(bordas, nome));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Text

std::string LinhaMaisLonga(const std::vector<std::string>& linhas)
{
    const std::string* maisLonga = nullptr;
    for (const std::string& linha : linhas) {
        if (!maisLonga || linha.size() > maisLonga->size())
            maisLonga = &linha;
    }
    return maisLonga ? *maisLonga : std::string();
}

template <typename Real>
AjusteTexto AjustaTexto(Canvas& canvas, const std::string& maisLonga, int numeroLinhas, int tamanhoInicial,
                        const LimitesTexto& limites)
{
    if (tamanhoInicial < TamanhoMinimo)
        return {};
    // Each size measured costs a font of its own (on a printer a fraction of a millisecond, more
    // than the whole drawing once multiplied by the sizes tried). Neither the height of a line
    // nor the width of a text ever shrinks as the size grows, so the sizes that fit are all those
    // up to one: first the largest whose block height fits is looked for, then below it the
    // largest whose width fits too. That is the size the plain scan from 'tamanhoInicial' down
    // takes, with a few fonts instead of one per size.
    const auto mede = [&](int tamanho) {
        canvas.setFontSize(tamanho);
        AjusteTexto ajuste;
        ajuste.tamanho = tamanho;
        ajuste.passo = PassoLinha<Real>(canvas.textHeight("H"));
        ajuste.altura = Satura(static_cast<long long>(numeroLinhas) * ajuste.passo);
        return ajuste;
    };
    // The largest size from 3 to 'alto' for which 'cabe' holds; 3 when none does. Measures grow
    // about in proportion to the size, so the answer is looked for first around 'palpite', in
    // steps that double, then by halving what is left.
    const auto maior = [](int alto, long long palpite, const auto& cabe) {
        if (alto <= TamanhoMinimo || cabe(alto))
            return alto;
        int baixo = TamanhoMinimo;   // [baixo, alto): cabe(alto) is false, cabe(baixo) true or baixo = 3
        const int perto = static_cast<int>(std::clamp<long long>(palpite, TamanhoMinimo, alto - 1));
        if (perto > TamanhoMinimo && cabe(perto)) {
            baixo = perto;
            for (int passo = 1; baixo + passo < alto; passo *= 2) {
                if (!cabe(baixo + passo)) {
                    alto = baixo + passo;
                    break;
                }
                baixo += passo;
            }
        } else if (perto > TamanhoMinimo) {
            alto = perto;
            for (int passo = 1; alto - passo > TamanhoMinimo; passo *= 2) {
                if (cabe(alto - passo)) {
                    baixo = alto - passo;
                    break;
                }
                alto -= passo;
            }
        }
        while (alto - baixo > 1) {
            const int meio = baixo + (alto - baixo) / 2;
            (cabe(meio) ? baixo : alto) = meio;
        }
        return baixo;
    };
    // The first guesses, from the measures at the first size.
    const AjusteTexto topo = mede(tamanhoInicial);
    const int larguraTopo = canvas.textWidth(maisLonga);
    const long long palpiteAltura =
        topo.altura > 0 ? static_cast<long long>(tamanhoInicial) * limites.altura / topo.altura : tamanhoInicial;
    const int pelaAltura = maior(tamanhoInicial, palpiteAltura, [&](int t) { return mede(t).altura <= limites.altura; });
    const long long palpiteLargura =
        larguraTopo > 0 ? static_cast<long long>(tamanhoInicial) * limites.largura / larguraTopo : pelaAltura;
    // Below 'pelaAltura' every block height fits: only the width is left to measure.
    const int tamanho = maior(pelaAltura, palpiteLargura, [&](int t) {
        canvas.setFontSize(t);
        return canvas.textWidth(maisLonga) <= limites.largura;
    });
    AjusteTexto ajuste = mede(tamanho);
    ajuste.largura = canvas.textWidth(maisLonga);
    return ajuste;
}

template AjusteTexto AjustaTexto<long double>(Canvas&, const std::string&, int, int, const LimitesTexto&);
template AjusteTexto AjustaTexto<double>(Canvas&, const std::string&, int, int, const LimitesTexto&);

std::optional<int> XLinha(int x0, int larguraBloco, int larguraLinha, int alinhamento)
{
    switch (alinhamento) {
    case 0: return x0;
    case 1: return Satura(static_cast<long long>(x0) + larguraBloco - larguraLinha);
    case 2: return Satura(x0 + (static_cast<long long>(larguraBloco) - larguraLinha) / 2);
    default: return std::nullopt;
    }
}

void DesenhaLinhas(Canvas& canvas, const std::vector<std::string>& linhas, Ponto origem, const AjusteTexto& ajuste,
                   int alinhamento)
{
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const int y = Satura(origem.y + static_cast<long long>(i) * ajuste.passo);
        // An alignment outside the list draws nothing; the line is not even measured.
        if (alinhamento < 0 || alinhamento > 2)
            continue;
        if (const auto x = XLinha(origem.x, ajuste.largura, canvas.textWidth(linhas[i]), alinhamento))
            canvas.textOut(*x, y, linhas[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The preview

void DesenhaPreview(Canvas& canvas, int largura, int altura, int pagina, const ConfigPagina& config,
                    const std::filesystem::path& caminhoFigura, const IniFile& bordas, Picture& figura,
                    const QImage* foto)
{
    canvas.setBrushColor(0xFFFFFF);
    canvas.fillRect({0, 0, largura, altura});

    const std::string nome = NomeFigura(caminhoFigura.string());
    if (!PaginaComBorda(pagina) && !config.foto.empty()) {
        if (foto)
            DesenhaFoto(canvas, RetanguloCapa(largura, altura), *foto, config.fotoAjuste);
    } else if (!SemFigura(nome)) {
        // The name comes from the list entry as the path spells it; only the file is found
        // regardless of letter case.
        figura.loadFromFile(ArquivoDaFigura(caminhoFigura));
        canvas.stretchDraw(RetanguloFiguraPreview(largura, altura, pagina, nome, bordas), figura);
    }

    canvas.setBrushClear();
    canvas.setFontName(config.fonte);
    const int numeroLinhas = static_cast<int>(config.linhas.size());
    const std::string maisLonga = LinhaMaisLonga(config.linhas);
    const LimitesTexto limites = PaginaComBorda(pagina) ? LimitesBorda(largura, altura, config.tamanhoTexto)
                                                        : LimitesCapa(largura, altura, config.tamanhoTexto);
    const AjusteTexto ajuste = AjustaTexto(canvas, maisLonga, numeroLinhas, TamanhoInicialPreview, limites);
    canvas.setFontColor(config.corTexto);
    const Ponto origem = PaginaComBorda(pagina)
                             ? OrigemBorda(largura, altura, config.posicaoHorizontal, config.posicaoVertical, ajuste)
                             : OrigemCapa(largura, altura, ajuste);
    DesenhaLinhas(canvas, config.linhas, origem, ajuste, config.alinhamento);
}
