#include "contacts/arquivocontatos.h"

#include "common/plural.h"
#include "common/uteis.h"
#include "contacts/csv.h"
#include "contacts/vcard.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"

std::filesystem::path ArquivoContatos()
{
    return ArquivoPrograma("contatos.vcf");
}

LeituraContatos LeContatos(std::string_view bytes)
{
    return PareceVCard(bytes) ? LeVCard(bytes) : LeCsv(bytes);
}

LeituraContatos LeArquivoContatos(const std::filesystem::path& arquivo)
{
    return LeContatos(readFile(arquivo));
}

CatalogoContatos::CatalogoContatos(std::filesystem::path arquivo) : m_arquivo(std::move(arquivo)) {}

QString CatalogoContatos::abre()
{
    m_livro = LivroContatos();
    m_danificado.reset();
    m_copia.reset();
    m_ilegivel = false;
    const QString nome = QString::fromStdString(m_arquivo.string());
    std::optional<std::string> bytes;
    try {
        bytes = readFileIfExists(m_arquivo);
    } catch (const Error&) {
        m_ilegivel = true;
        return QStringLiteral("Não foi possível ler o catálogo de endereços %1. Ele não será alterado.").arg(nome);
    }
    if (!bytes)
        return {};
    const LeituraContatos leitura = LeVCard(*bytes);
    for (const Contato& c : leitura.contatos)
        m_livro.mescla(c);
    if (leitura.problemas.isEmpty())
        return {};
    m_danificado = std::move(bytes);
    return QStringLiteral("O catálogo de endereços %1 está danificado: %2, mas parte do arquivo "
                          "não pôde ser lida (%3). Antes de gravar qualquer mudança, o arquivo original será guardado "
                          "em %1.danificado.")
        .arg(nome)
        .arg(Contagem(m_livro.tamanho(), "contato foi lido", "contatos foram lidos"))
        .arg(leitura.problemas.first());
}

void CatalogoContatos::grava()
{
    if (m_ilegivel)
        throw Error(formatMessage("O catálogo de endereços %s não pôde ser lido e não será substituído",
                                  std::filesystem::absolute(m_arquivo).string()));
    if (m_danificado) {
        std::filesystem::path copia = m_arquivo;
        copia += ".danificado";
        for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(copia)); ++n) {
            copia = m_arquivo;
            copia += ".danificado." + std::to_string(n);
        }
        writeFileAtomically(copia, *m_danificado, LinkHandling::Replace);
        m_copia = copia;
        m_danificado.reset();
    }
    writeFileAtomically(m_arquivo, EscreveVCard(m_livro.contatos()));
}
