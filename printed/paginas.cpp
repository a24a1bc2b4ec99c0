/*
 * Holds the settings of a printed card's pages in INI sections: it supplies defaults, writes and
 * reads single pages, and clears or copies whole cards. Writing and reading take their key names
 * from the same helpers, which choose by PaginaComBorda, so both sides agree on them. A picture is
 * stored as a number and as a file name, and the listing of the page's folder translates between
 * the two. Reading leaves numbers as they stand; AjustaParaEditor is a separate step for callers
 * that need them within the controls' ranges. Changes are grouped in an IniFile::Batch and end
 * with its commit.
 */
#include "printed/paginas.h"

#include "platform/base/cp1252.h"
#include "platform/storage/inifile.h"

#include <QString>

#include <algorithm>
#include <climits>

std::string SecaoPagina(int pagina)
{
    return std::to_string(pagina);
}

// Any number other than Capa counts as an inner page, so the key and folder helpers below give the
// border names for it.
bool PaginaComBorda(int pagina)
{
    return pagina != Capa;
}

const char* ChaveFigura(int pagina)
{
    return PaginaComBorda(pagina) ? "Borda" : "Imagem";
}

const char* ChaveArquivoFigura(int pagina)
{
    return PaginaComBorda(pagina) ? "BordaArquivo" : "ImagemArquivo";
}

const char* PastaFiguras(int pagina)
{
    return PaginaComBorda(pagina) ? "bordas" : "cliparts";
}

const char* NomePagina(int pagina)
{
    switch (pagina) {
    case Capa: return "Capa";
    case PaginaTexto: return "Página de Texto";
    default: return "Contra-Capa";
    }
}

ConfigPagina PadraoPagina(int pagina, Leitor leitor)
{
    ConfigPagina config;
    config.fonte = "Times New Roman";
    config.alinhamento = 2;
    config.corTexto = 0;
    switch (pagina) {
    case Capa:
        config.tamanhoTexto = 100;
        // A cover without the Imagem key therefore reads as picture 19 in the editor and as
        // picture 3 in printing.
        config.figura = leitor == Leitor::Editor ? 19 : 3;
        config.linhas = {"Feliz Natal!"};
        break;
    case PaginaTexto:
        config.tamanhoTexto = 70;
        config.posicaoHorizontal = 50;
        config.posicaoVertical = 50;
        config.figura = 6;
        // \xEA is "ê" as the single Windows-1252 byte that page texts use; typed directly in this
        // UTF-8 source it would become two bytes.
        config.linhas = {"A Editora Vandrel", "deseja a voc\xEA", "um Feliz Natal!"};
        break;
    // The back cover starts with no lines of text and with picture 0, "Nenhuma".
    default:
        config.tamanhoTexto = 70;
        config.posicaoHorizontal = 50;
        config.posicaoVertical = 50;
        config.figura = 0;
        break;
    }
    return config;
}

void LimpaCartao(IniFile& trabalho)
{
    IniFile::Batch lote(trabalho);
    for (int pagina = 0; pagina < NumeroPaginas; ++pagina)
        trabalho.eraseSection(SecaoPagina(pagina));
    lote.commit();
}

void GravaPagina(IniFile& trabalho, int pagina, const ConfigPagina& config)
{
    const std::string secao = SecaoPagina(pagina);
    IniFile::Batch lote(trabalho);
    // Erasing first removes keys that this call may not write again, such as the Foto of a photo
    // since taken off the cover, and lets the keys below stand in their fixed order.
    trabalho.eraseSection(secao);
    trabalho.writeString(secao, "Fonte", config.fonte);
    trabalho.writeInteger(secao, "TamanhoTexto", config.tamanhoTexto);
    trabalho.writeInteger(secao, "Alinhamento", config.alinhamento);
    if (PaginaComBorda(pagina)) {
        trabalho.writeInteger(secao, "PosicaoHorizontal", config.posicaoHorizontal);
        trabalho.writeInteger(secao, "PosicaoVertical", config.posicaoVertical);
    }
    trabalho.writeInteger(secao, ChaveFigura(pagina), config.figura);
    trabalho.writeInteger(secao, "CorTexto", config.corTexto);
    trabalho.writeString(secao, "Texto", JuntaTexto(config.linhas));
    // Written last: a reader that knows only the keys above finds them where it always did.
    trabalho.writeString(secao, ChaveArquivoFigura(pagina), config.arquivoFigura);
    // The photo takes the clip-art's place only for readers that know it: Imagem stays a clip-art
    // number for the others.
    if (!PaginaComBorda(pagina) && !config.foto.empty()) {
        trabalho.writeString(secao, "Foto", config.foto);
        // Stored only along with a photo: a fotoAjuste of 1 without one is not kept and reads back
        // as 0.
        trabalho.writeInteger(secao, "FotoAjuste", config.fotoAjuste);
    }
    lote.commit();
}

ConfigPagina LePagina(const IniFile& arquivo, int pagina, Leitor leitor)
{
    const IniFile::Snapshot leitura(arquivo);   // the file read once for the nine keys
    const ConfigPagina padrao = PadraoPagina(pagina, leitor);
    const std::string secao = SecaoPagina(pagina);
    // Starting from the defaults gives a value to the fields that are not read for this page, such
    // as the positions on the cover.
    ConfigPagina config = padrao;
    config.fonte = arquivo.readString(secao, "Fonte", padrao.fonte);
    config.tamanhoTexto = arquivo.readInteger(secao, "TamanhoTexto", padrao.tamanhoTexto);
    config.alinhamento = arquivo.readInteger(secao, "Alinhamento", padrao.alinhamento);
    if (PaginaComBorda(pagina)) {
        config.posicaoHorizontal = arquivo.readInteger(secao, "PosicaoHorizontal", padrao.posicaoHorizontal);
        config.posicaoVertical = arquivo.readInteger(secao, "PosicaoVertical", padrao.posicaoVertical);
    }
    config.figura = arquivo.readInteger(secao, ChaveFigura(pagina), padrao.figura);
    config.corTexto = arquivo.readInteger(secao, "CorTexto", padrao.corTexto);
    // The default lines are joined into one string to serve as the fallback, then split by the
    // same path as a stored text.
    config.linhas = SeparaTexto(arquivo.readString(secao, "Texto", JuntaTexto(padrao.linhas)));
    config.arquivoFigura = arquivo.readString(secao, ChaveArquivoFigura(pagina), "");
    if (!PaginaComBorda(pagina)) {
        config.foto = arquivo.readString(secao, "Foto", "");
        // Any stored value other than 1 counts as 0, so a 7 in the file gives 0.
        config.fotoAjuste = arquivo.readInteger(secao, "FotoAjuste", 0) == 1 ? 1 : 0;
    }
    return config;
}

ConfigPagina LePagina(const IniFile& arquivo, int pagina, Leitor leitor, const std::vector<std::string>& arquivos)
{
    ConfigPagina config = LePagina(arquivo, pagina, leitor);
    // With the stored number 3, the stored name "b.wmf" and the listing {"a.wmf", "b.wmf"}, the
    // result is 2. A name not found gives -1, which must not replace the stored number.
    if (const int porNome = FiguraDoArquivo(config.arquivoFigura, arquivos); porNome >= 1)
        config.figura = porNome;
    // Derived again so that name and number agree: a stored 5 with a listing of two files stays 5,
    // and its name becomes empty.
    config.arquivoFigura = ArquivoDaFigura(config.figura, arquivos);
    return config;
}

std::string ArquivoDaFigura(int figura, const std::vector<std::string>& arquivos)
{
    // The test for values below 1 comes first, so a negative number never reaches the unsigned
    // conversion. Picture 1 is index 0.
    if (figura < 1 || static_cast<std::size_t>(figura) > arquivos.size())
        return {};
    const std::string& nome = arquivos[static_cast<std::size_t>(figura - 1)];
    return toCp1252(QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size())));
}

int FiguraDoArquivo(std::string_view nome, const std::vector<std::string>& arquivos)
{
    // The result is an index plus one held in an int, so a listing too long for that is refused as
    // "not found".
    if (nome.empty() || arquivos.size() >= static_cast<std::size_t>(INT_MAX))
        return -1;
    const QString procurado = fromCp1252(nome);
    // Remembers the first match that differs only in case while the search goes on for an exact
    // one: "Sino.wmf" in {"SINO.wmf", "Sino.wmf"} gives 2, not 1.
    int semCaixa = -1;
    for (std::size_t i = 0; i < arquivos.size(); ++i) {
        const QString arquivo = QString::fromUtf8(arquivos[i].data(), static_cast<qsizetype>(arquivos[i].size()));
        if (arquivo == procurado)
            return static_cast<int>(i) + 1;
        if (semCaixa < 0 && arquivo.compare(procurado, Qt::CaseInsensitive) == 0)
            semCaixa = static_cast<int>(i) + 1;
    }
    return semCaixa;
}

ConfigPagina AjustaParaEditor(ConfigPagina config, int entradasFiguras)
{
    config.tamanhoTexto = std::clamp(config.tamanhoTexto, 10, 100);
    config.posicaoHorizontal = std::clamp(config.posicaoHorizontal, 0, 100);
    config.posicaoVertical = std::clamp(config.posicaoVertical, 0, 100);
    if (config.alinhamento < 0 || config.alinhamento > 2)
        config.alinhamento = -1;
    // entradasFiguras counts the "Nenhuma" entry too: with 20 files it is 21, so 20 is the last
    // number kept and 21 becomes -1.
    if (config.figura < 0 || config.figura >= entradasFiguras)
        config.figura = -1;
    return config;
}

void CopiaPaginas(const IniFile& origem, IniFile& destino)
{
    const IniFile::Snapshot leitura(origem);
    IniFile::Batch lote(destino);
    for (int pagina = 0; pagina < NumeroPaginas; ++pagina) {
        const std::string secao = SecaoPagina(pagina);
        const auto pares = origem.readSectionValues(secao);
        // Done even when the source has no such section, so that a page of the card held before
        // does not remain in the target.
        destino.eraseSection(secao);
        // A key that stands twice keeps its first value, the one every reader takes: written
        // in turn, the later one would replace it in the copy.
        std::vector<std::string> copiadas;
        for (const auto& [chave, valor] : pares) {
            const auto mesma = [&chave = chave](const std::string& outra) { return sameIniName(outra, chave); };
            if (std::any_of(copiadas.begin(), copiadas.end(), mesma))
                continue;
            // The list starts empty for each section, so the same key in another page is still
            // copied.
            copiadas.push_back(chave);
            destino.writeString(secao, chave, valor);
        }
    }
    lote.commit();
}
