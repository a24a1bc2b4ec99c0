/*
 * Keeps the address book in memory as one sorted list of cleaned contacts and searches, merges and
 * changes it. New and changed contacts enter through adiciona, which cleans them with Normaliza
 * and inserts them where ComparaContatos puts them; altera and mescla end there too. Positions are
 * plain indexes, so a change can make those held by a caller stale. Searching compares folded
 * text, and PreencheRua splits a free street line into address parts.
 */
#include "contacts/contatos.h"

#include "platform/storage/files.h"

#include <algorithm>

bool EnderecoPostal::vazio() const
{
    return logradouro.isEmpty() && numero.isEmpty() && complemento.isEmpty() && bairro.isEmpty() &&
           cidade.isEmpty() && estado.isEmpty() && cep.isEmpty();
}

QString Contato::nomeMostrado() const
{
    return nome.isEmpty() ? emailPrincipal() : nome;
}

int ComparaContatos(const Contato& a, const Contato& b)
{
    // A contact without a name is sorted by its e-mail, among the names. The e-mail below only
    // decides between equal names.
    const int nomes = compareFileNames(a.nomeMostrado().toStdString(), b.nomeMostrado().toStdString());
    if (nomes != 0)
        return nomes;
    return compareFileNames(a.emailPrincipal().toStdString(), b.emailPrincipal().toStdString());
}

QString DobraParaBusca(const QString& texto)
{
    // Decomposition splits an accented letter into its base and combining marks, which the loop
    // then drops: "São" becomes "Sa", a tilde and "o", and ends as "sao".
    const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
    QString dobrado;
    dobrado.reserve(decomposto.size());
    for (const QChar c : decomposto) {
        const auto categoria = c.category();
        if (categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_SpacingCombining ||
            categoria == QChar::Mark_Enclosing)
            continue;
        dobrado += c;
    }
    return dobrado.toCaseFolded();
}

namespace {

// A zero-width no-break space (a byte order mark out of place) is invisible and would be taken
// for a mark again at the start of a value: no field keeps one.
QString SemInvisiveis(QString texto)
{
    return texto.remove(QChar(0xFEFF));
}

QString LimpaEmail(QString email)
{
    email = SemInvisiveis(std::move(email)).trimmed();
    while (email.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        email = email.mid(7).trimmed();
    return email;
}

EnderecoPostal Apara(EnderecoPostal e)
{
    for (QString* parte : {&e.logradouro, &e.numero, &e.complemento, &e.bairro, &e.cidade, &e.estado, &e.cep})
        *parte = SemInvisiveis(*parte).simplified();
    return e;
}

bool MesmoEmail(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Contato Normaliza(Contato contato)
{
    contato.nome = SemInvisiveis(contato.nome).simplified();
    QStringList emails;
    for (const QString& bruto : contato.emails) {
        const QString email = LimpaEmail(bruto);
        if (email.isEmpty())
            continue;
        if (std::none_of(emails.begin(), emails.end(), [&](const QString& e) { return MesmoEmail(e, email); }))
            emails += email;
    }
    contato.emails = emails;
    contato.endereco = Apara(contato.endereco);
    return contato;
}

int LivroContatos::adiciona(Contato contato)
{
    // Cleaning comes before the search for the place, because a leading blank in the name could
    // otherwise lead to the wrong one.
    contato = Normaliza(std::move(contato));
    // The binary search relies on the list being sorted already. It returns the place after all
    // equal contacts, so a newcomer goes behind them.
    const auto lugar = std::upper_bound(m_contatos.begin(), m_contatos.end(), contato,
                                        [](const Contato& a, const Contato& b) { return ComparaContatos(a, b) < 0; });
    // Taken as an index before the insertion, which invalidates the iterator.
    const auto posicao = lugar - m_contatos.begin();
    m_contatos.insert(posicao, std::move(contato));
    return static_cast<int>(posicao);
}

int LivroContatos::altera(int posicao, Contato contato)
{
    // An edited contact keeps the vCard it came from: what it holds besides is written back.
    if (!contato.origem && posicao >= 0 && posicao < m_contatos.size())
        contato.origem = m_contatos[posicao].origem;
    // Removing and adding again restores the order when the name changed. A position out of range
    // removes nothing, so the contact is simply added.
    remove(posicao);
    return adiciona(std::move(contato));
}

void LivroContatos::remove(int posicao)
{
    if (posicao >= 0 && posicao < m_contatos.size())
        m_contatos.removeAt(posicao);
}

int LivroContatos::procuraEmail(const QString& email) const
{
    const QString procurado = LimpaEmail(email);
    for (qsizetype i = 0; i < m_contatos.size(); ++i)
        for (const QString& e : m_contatos[i].emails)
            if (MesmoEmail(e, procurado))
                return static_cast<int>(i);
    return -1;
}

bool LivroContatos::mescla(Contato contato)
{
    contato = Normaliza(std::move(contato));
    int achado = -1;
    // The contact's e-mails are tried in order and the first one found decides. Only that one
    // contact of the book is completed, even if a later e-mail belongs to another.
    for (const QString& email : contato.emails) {
        achado = procuraEmail(email);
        if (achado >= 0)
            break;
    }
    if (achado < 0 && contato.emails.isEmpty()) {
        // Both sides are cleaned, so equal data compare equal. The book already has everything, so
        // it stays unchanged and the contact counts as merged.
        const auto igual = std::find(m_contatos.begin(), m_contatos.end(), contato);
        if (igual != m_contatos.end())
            return true;
    }
    if (achado < 0) {
        adiciona(std::move(contato));
        return false;
    }
    // Works on a copy and goes through altera, because a name gained here can move the contact to
    // another position.
    Contato junto = m_contatos[achado];
    if (junto.nome.isEmpty())
        junto.nome = contato.nome;
    junto.emails += contato.emails;   // Normaliza drops the ones it has
    if (junto.endereco.vazio())
        junto.endereco = contato.endereco;
    altera(achado, std::move(junto));
    return true;
}

ResultadoImportacao LivroContatos::importa(const LeituraContatos& leitura)
{
    ResultadoImportacao resultado;
    // Each contact is merged into the book as it stands by then, so two entries of one file with
    // the same new e-mail count as one new and one merged.
    for (const Contato& contato : leitura.contatos) {
        if (mescla(contato))
            ++resultado.mesclados;
        else
            ++resultado.novos;
    }
    resultado.problemas = leitura.problemas;
    return resultado;
}

QList<int> LivroContatos::busca(const QString& texto) const
{
    const QStringList palavras = DobraParaBusca(texto).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> posicoes;
    for (qsizetype i = 0; i < m_contatos.size(); ++i) {
        const Contato& c = m_contatos[i];
        // The blanks between the fields stop a word from matching across two of them. Each word
        // may match anywhere inside: "conc" finds "Conceição". Without words all_of is true, and
        // every position is returned.
        const QString onde = DobraParaBusca(c.nome + QLatin1Char(' ') + c.emails.join(QLatin1Char(' ')) +
                                            QLatin1Char(' ') + c.endereco.cidade);
        if (std::all_of(palavras.begin(), palavras.end(), [&](const QString& p) { return onde.contains(p); }))
            posicoes += static_cast<int>(i);
    }
    return posicoes;
}

void PreencheRua(EnderecoPostal& endereco, const QString& rua)
{
    QStringList linhas = rua.split(QLatin1Char('\n'));
    for (QString& l : linhas)
        l = l.simplified();
    linhas.removeAll(QString());
    if (linhas.isEmpty())
        return;
    QString primeira = linhas.takeFirst();
    // The last comma counts, so "Rua 7, Bloco B, 45" gives the number "45" and the street "Rua 7,
    // Bloco B". A comma at the very start is left alone, as the street would end up empty.
    const qsizetype virgula = primeira.lastIndexOf(QLatin1Char(','));
    if (virgula > 0) {
        const QString resto = primeira.mid(virgula + 1).trimmed();
        // A text such as "Centro" after the comma fails these tests and stays part of the street,
        // while "123 B" passes.
        const bool numero = (!resto.isEmpty() && resto.size() <= 12 && resto.at(0).isDigit()) ||
                            resto.compare(QLatin1String("s/n"), Qt::CaseInsensitive) == 0 ||
                            resto.compare(QLatin1String("sn"), Qt::CaseInsensitive) == 0;
        if (numero) {
            endereco.numero = resto;
            primeira = primeira.left(virgula).trimmed();
        }
    }
    endereco.logradouro = primeira;
    if (!linhas.isEmpty()) {
        // A complement already there stays in front: "Fundos" with a further line "Apto 42"
        // becomes "Fundos, Apto 42".
        if (!endereco.complemento.isEmpty())
            linhas.prepend(endereco.complemento);
        endereco.complemento = linhas.join(QLatin1String(", "));
    }
}
