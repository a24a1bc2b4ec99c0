/*
 * Turns a card file into its gallery thumbnail: the cover is checked first, then PreviewDaPagina
 * draws it.
 */
#include "printed/modelosimpressos.h"

#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"
#include "platform/storage/inifile.h"
#include "printed/desenho.h"
#include "printed/paginas.h"
#include "printed/previa.h"

QImage MiniaturaImpressa(const std::filesystem::path& arquivo, const QStringList& fontes, qreal razao)
{
    const IniFile cartao(arquivo);
    const IniFile::Snapshot leitura(cartao);   // the file read once
    // Without this test a missing section would be read as the default cover and drawn as though
    // it were the card's own.
    if (!cartao.sectionExists(SecaoPagina(Capa)))
        throw Error(formatMessage("O cartão %s não tem capa", arquivo.string()));
    // Checked here because the preview turns a number outside the list into "no selection" (-1)
    // instead of throwing.
    const int figura = LePagina(cartao, Capa, Leitor::Editor).figura;
    const auto cliparts = listFiles(ArquivoPrograma(PastaFiguras(Capa)), "*.wmf");
    // 0 is "Nenhuma"; k is file k - 1 of the folder.
    if (figura < 0 || static_cast<std::size_t>(figura) > cliparts.size())
        throw Error(formatMessage("A imagem da capa de %s não existe", arquivo.string()));
    return PreviewDaPagina(cartao, Capa, fontes, razao);
}

QSize TamanhoMiniaturaImpressa()
{
    return {LarguraPreview / 2, AlturaPreview / 2};
}
