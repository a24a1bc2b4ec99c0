/*
 * Keeps an address book in step with a vCard file that other programs may also write. abre() reads
 * the file, and MostraDisco() stores its bytes and contacts and builds the book from them. Each
 * edit changes the book at once and is also appended to m_alteracoes. grava() reads the file
 * again, replays those changes on the contacts found there through Aplica(), writes the result and
 * shows it as the new book. Call abre() before editing, since it discards the book and any waiting
 * changes.
 */
#include "contacts/arquivocontatos.h"

#include "common/plural.h"
#include "common/uteis.h"
#include "contacts/csv.h"
#include "contacts/vcard.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"

#include <algorithm>

std::filesystem::path ArquivoContatos()
{
    return ArquivoPrograma("contatos.vcf");
}

LeituraContatos LeContatos(std::string_view bytes)
{
    // The content decides the format, not the file's name.
    return PareceVCard(bytes) ? LeVCard(bytes) : LeCsv(bytes);
}

LeituraContatos LeArquivoContatos(const std::filesystem::path& arquivo)
{
    return LeContatos(readFile(arquivo));
}

CatalogoContatos::CatalogoContatos(std::filesystem::path arquivo) : m_arquivo(std::move(arquivo)) {}

// Rebuilds the book from the file's contacts alone and leaves m_alteracoes untouched, so changes
// still waiting are not visible in the book afterwards.
void CatalogoContatos::MostraDisco(QList<Contato> noDisco, std::optional<std::string> bytes)
{
    m_noDisco = std::move(noDisco);
    m_lidos = std::move(bytes);
    m_livro = LivroContatos();
    for (const Contato& c : m_noDisco)
        m_livro.adiciona(c);
}

QString CatalogoContatos::abre()
{
    m_livro = LivroContatos();
    m_noDisco.clear();
    m_lidos.reset();
    m_alteracoes.clear();
    m_erro.clear();
    m_danificado.reset();
    m_copia.reset();
    m_ilegivel = false;
    const QString nome = QString::fromStdString(m_arquivo.string());
    std::optional<std::string> bytes;
    try {
        bytes = readFileIfExists(m_arquivo);
    } catch (const Error&) {
        // From here on grava() refuses to write, until a later abre() manages to read the file.
        m_ilegivel = true;
        return QStringLiteral("Não foi possível ler o catálogo de endereços %1. Ele não será alterado.").arg(nome);
    }
    if (!bytes)
        return {};
    const LeituraContatos leitura = LeVCard(*bytes);
    // 'bytes' is copied here because a damaged file still needs it for m_danificado below.
    MostraDisco(leitura.contatos, bytes);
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

int CatalogoContatos::adiciona(Contato contato)
{
    const int posicao = m_livro.adiciona(contato);
    // The change records the contact as the book now holds it, not as it was passed in.
    m_alteracoes += {AlteracaoContato::Tipo::Adiciona, {}, m_livro.contatos()[posicao]};
    return posicao;
}

int CatalogoContatos::altera(int posicao, Contato contato)
{
    if (posicao < 0 || posicao >= m_livro.tamanho())
        return -1;
    // A copy, because the book changes in the next line. The contact may also land at another
    // position, which is why the new one is returned.
    const Contato antes = m_livro.contatos()[posicao];
    const int nova = m_livro.altera(posicao, std::move(contato));
    m_alteracoes += {AlteracaoContato::Tipo::Altera, antes, m_livro.contatos()[nova]};
    return nova;
}

void CatalogoContatos::remove(int posicao)
{
    if (posicao < 0 || posicao >= m_livro.tamanho())
        return;
    // Recorded before the removal, while 'posicao' still points to this contact.
    m_alteracoes += {AlteracaoContato::Tipo::Remove, m_livro.contatos()[posicao], {}};
    m_livro.remove(posicao);
}

ResultadoImportacao CatalogoContatos::importa(const LeituraContatos& leitura)
{
    ResultadoImportacao resultado;
    for (const Contato& bruto : leitura.contatos) {
        const Contato contato = Normaliza(bruto);
        int achado = -1;
        // The first address already in the book decides which contact to merge with. The book
        // grows during the loop, so two imported contacts sharing a new address give one 'novos'
        // and one 'mesclados'.
        for (const QString& email : contato.emails)
            if ((achado = m_livro.procuraEmail(email)) >= 0)
                break;
        if (achado >= 0) {
            const Contato antes = m_livro.contatos()[achado];
            m_livro.mescla(contato);
            // Looked up again by the old main address, since merging may move the contact. If
            // merging added nothing, no change is recorded, though it still counts as merged.
            const Contato& depois = m_livro.contatos()[m_livro.procuraEmail(antes.emailPrincipal())];
            if (!(depois == antes))
                m_alteracoes += {AlteracaoContato::Tipo::Altera, antes, depois};
            ++resultado.mesclados;
        } else if (m_livro.mescla(contato)) {
            ++resultado.mesclados;   // the very same contact, without e-mail
        } else {
            m_alteracoes += {AlteracaoContato::Tipo::Adiciona, {}, contato};
            ++resultado.novos;
        }
    }
    resultado.problemas = leitura.problemas;
    return resultado;
}

namespace {

// The same contact as the book read it: the same fields, from the same vCard (or both from none).
bool MesmoContato(const Contato& a, const Contato& b)
{
    if (!(a == b) || bool(a.origem) != bool(b.origem))
        return false;
    // Reading the file again makes new 'origem' objects, so equal bytes count as the same vCard
    // too.
    return !a.origem || a.origem == b.origem || a.origem->bytes == b.origem->bytes;
}

// Makes the changes on the contacts of the file as it is now; returns the clashes.
QStringList Aplica(QList<Contato>& contatos, const QList<AlteracaoContato>& alteracoes)
{
    QStringList conflitos;
    const auto procura = [&](const Contato& c) {
        return std::find_if(contatos.begin(), contatos.end(), [&](const Contato& x) { return MesmoContato(x, c); });
    };
    // Finds a contact that shares an address, or a name that is not empty; without that last test,
    // two nameless contacts would look alike.
    const auto parecido = [&](const Contato& c) {
        return std::any_of(contatos.begin(), contatos.end(), [&](const Contato& x) {
            return std::any_of(c.emails.begin(), c.emails.end(), [&](const QString& e) {
                return x.emails.contains(e, Qt::CaseInsensitive);
            }) || (!x.nome.isEmpty() && x.nome == c.nome);
        });
    };
    // The order matters: after adding A and altering it to B, the second change finds its 'antes'
    // only because the first has already put A in the list.
    for (const AlteracaoContato& a : alteracoes) {
        switch (a.tipo) {
        case AlteracaoContato::Tipo::Adiciona:
            // Compares without 'origem', so a contact that the other program has added as well is
            // not doubled.
            if (std::none_of(contatos.begin(), contatos.end(), [&](const Contato& x) { return x == a.depois; }))
                contatos += a.depois;
            break;
        case AlteracaoContato::Tipo::Altera: {
            const auto onde = procura(a.antes);
            if (onde != contatos.end()) {
                Contato depois = a.depois;
                // The new fields keep the link to the vCard that stands in the file now.
                depois.origem = onde->origem;
                *onde = std::move(depois);
            } else {
                conflitos += QStringLiteral("“%1” foi alterado ou removido pelo outro programa; a alteração feita aqui "
                                            "foi gravada como outro contato.")
                                 .arg(a.depois.nomeMostrado());
                contatos += a.depois;
            }
            break;
        }
        case AlteracaoContato::Tipo::Remove: {
            const auto onde = procura(a.antes);
            if (onde != contatos.end())
                contatos.erase(onde);
            else if (parecido(a.antes))
                conflitos += QStringLiteral("“%1” foi alterado pelo outro programa e não foi removido.")
                                 .arg(a.antes.nomeMostrado());
            break;
        }
        }
    }
    return conflitos;
}

} // namespace

QStringList CatalogoContatos::grava()
{
    const std::string nome = std::filesystem::absolute(m_arquivo).string();
    if (m_ilegivel)
        throw Error(formatMessage("O catálogo de endereços %s não pôde ser lido e não será substituído", nome));
    // The file as it is now: another program may have changed it since it was read.
    std::optional<std::string> agora;
    try {
        agora = readFileIfExists(m_arquivo);
    } catch (const Error&) {
        // The changes stay in m_alteracoes and m_ilegivel stays false, so the next grava() tries
        // again.
        m_erro = QString::fromStdString(formatMessage("Cannot open file %s", nome));
        throw Error(formatMessage("O catálogo de endereços %s não pôde ser lido e não será substituído", nome));
    }
    // Starts from the file's contacts, not from the book, which already contains the changes.
    QList<Contato> contatos = m_noDisco;
    // Also true when the file has appeared or vanished since the last reading; a vanished one
    // counts as having no contacts.
    if (agora != m_lidos) {
        const LeituraContatos leitura = agora ? LeVCard(*agora) : LeituraContatos();
        contatos = leitura.contatos;
        if (!leitura.problemas.isEmpty())
            m_danificado = agora;
    }
    // Kept from before Aplica(), for the book to show if the writing fails.
    const QList<Contato> noDisco = contatos;
    const QStringList conflitos = Aplica(contatos, m_alteracoes);
    const std::string bytes = EscreveVCard(contatos);
    try {
        if (m_danificado) {
            std::filesystem::path copia = m_arquivo;
            copia += ".danificado";
            // symlink_status() does not follow links, so a link to nowhere also counts as a name
            // in use. The names tried are ".danificado", ".danificado.2", ".danificado.3" and so
            // on.
            for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(copia)); ++n) {
                copia = m_arquivo;
                copia += ".danificado." + std::to_string(n);
            }
            // The copy goes first: if it fails, the exception leaves the original file in place.
            writeFileAtomically(copia, *m_danificado, LinkHandling::Replace);
            m_copia = copia;
            // Cleared at once, so that a retry after a failure of the next write makes no second
            // copy.
            m_danificado.reset();
        }
        writeFileAtomically(m_arquivo, bytes);
    } catch (const Error& e) {
        // The book shows what the file holds; the changes wait for the next writing.
        m_erro = QString::fromStdString(e.what());
        MostraDisco(noDisco, std::move(agora));
        throw;
    }
    m_alteracoes.clear();
    m_erro.clear();
    // Reading back the bytes just written ties each contact to its new vCard, which MesmoContato()
    // compares at the next grava().
    MostraDisco(LeVCard(bytes).contatos, bytes);
    return conflitos;
}
