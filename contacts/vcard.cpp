#include "contacts/vcard.h"

#include "contacts/leitura.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace {

// At most this many unreadable lines are named one by one; the rest are counted.
constexpr int MaximoProblemas = 200;
// Why a contact whose e-mail has bytes beyond ASCII in a vCard that is neither UTF-8 nor says its
// character set is left out.
constexpr const char* EmailIlegivel =
    "e-mail com letras fora do ASCII num arquivo que não é UTF-8 e não diz seu conjunto de caracteres; "
    "o contato não foi lido";
// A property's name and parameters end within this many bytes, or the line is no property.
constexpr std::size_t MaximoCabecalho = 4096;

bool IguaisSemCaixa(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string Maiusculas(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string_view Apara(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Where the name and parameters end: the first colon outside double quotes, looked for within
// MaximoCabecalho bytes.
std::size_t FimDoCabecalho(std::string_view linha)
{
    bool aspas = false;
    const std::size_t limite = std::min(linha.size(), MaximoCabecalho);
    for (std::size_t i = 0; i < limite; ++i) {
        if (linha[i] == '"')
            aspas = !aspas;
        else if (linha[i] == ':' && !aspas)
            return i;
    }
    return std::string_view::npos;
}

struct Propriedade {
    std::string nome;           // upper case, group removed
    std::string codificacao;    // upper case: QUOTED-PRINTABLE, BASE64, B, 8BIT...
    QString charset;
    bool preferido = false;
    bool residencial = false;
    std::string_view valor;     // raw, as in the file
};

std::vector<std::string_view> DivideParametros(std::string_view cabecalho)
{
    std::vector<std::string_view> partes;
    bool aspas = false;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < cabecalho.size(); ++i) {
        if (cabecalho[i] == '"')
            aspas = !aspas;
        else if (cabecalho[i] == ';' && !aspas) {
            partes.push_back(cabecalho.substr(inicio, i - inicio));
            inicio = i + 1;
        }
    }
    partes.push_back(cabecalho.substr(inicio));
    return partes;
}

void LeValoresDeTipo(Propriedade& p, std::string_view valores)
{
    std::size_t inicio = 0;
    while (inicio <= valores.size()) {
        std::size_t fim = valores.find(',', inicio);
        if (fim == std::string_view::npos)
            fim = valores.size();
        std::string_view tipo = Apara(valores.substr(inicio, fim - inicio));
        if (tipo.size() >= 2 && tipo.front() == '"' && tipo.back() == '"')
            tipo = tipo.substr(1, tipo.size() - 2);
        if (IguaisSemCaixa(tipo, "PREF"))
            p.preferido = true;
        else if (IguaisSemCaixa(tipo, "HOME"))
            p.residencial = true;
        inicio = fim + 1;
    }
}

Propriedade LePropriedade(std::string_view linha, std::size_t fimCabecalho)
{
    Propriedade p;
    p.valor = linha.substr(fimCabecalho + 1);
    const std::vector<std::string_view> partes = DivideParametros(linha.substr(0, fimCabecalho));
    std::string_view nome = Apara(partes.front());
    if (const std::size_t ponto = nome.rfind('.'); ponto != std::string_view::npos)
        nome = nome.substr(ponto + 1);
    p.nome = Maiusculas(nome);
    for (std::size_t i = 1; i < partes.size(); ++i) {
        const std::string_view parte = Apara(partes[i]);
        const std::size_t igual = parte.find('=');
        if (igual == std::string_view::npos) {
            // vCard 2.1 writes bare values: "EMAIL;INTERNET;PREF", "FN;QUOTED-PRINTABLE".
            if (IguaisSemCaixa(parte, "QUOTED-PRINTABLE") || IguaisSemCaixa(parte, "BASE64"))
                p.codificacao = Maiusculas(parte);
            else
                LeValoresDeTipo(p, parte);
            continue;
        }
        const std::string chave = Maiusculas(Apara(parte.substr(0, igual)));
        std::string_view valor = Apara(parte.substr(igual + 1));
        if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"')
            valor = valor.substr(1, valor.size() - 2);
        if (chave == "ENCODING")
            p.codificacao = Maiusculas(valor);
        else if (chave == "CHARSET")
            p.charset = QString::fromLatin1(valor.data(), static_cast<qsizetype>(valor.size()));
        else if (chave == "TYPE")
            LeValoresDeTipo(p, valor);
        else if (chave == "PREF")
            p.preferido = true;
    }
    return p;
}

int Hexa(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Soft line breaks are already gone (the lines were joined); an "=" that starts no escape stays.
std::string DecodificaQuotedPrintable(std::string_view s)
{
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '=' && i + 2 < s.size()) {
            const int a = Hexa(s[i + 1]);
            const int b = Hexa(s[i + 2]);
            if (a >= 0 && b >= 0) {
                r += static_cast<char>(a * 16 + b);
                i += 2;
                continue;
            }
        }
        r += s[i];
    }
    return r;
}

QString ValorTexto(const Propriedade& p)
{
    if (p.codificacao == "QUOTED-PRINTABLE")
        return DecodificaTexto(DecodificaQuotedPrintable(p.valor), p.charset);
    return DecodificaTexto(p.valor, p.charset);
}

QString TiraEscapes(QStringView s)
{
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s[++i];
            r += (c == QLatin1Char('n') || c == QLatin1Char('N')) ? QChar(u'\n') : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

// The components of a structured value (N, ADR, ORG), split at each unescaped ";".
QStringList Componentes(const QString& valor)
{
    QStringList partes;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < valor.size(); ++i) {
        if (valor[i] == QLatin1Char('\\'))
            ++i;
        else if (valor[i] == QLatin1Char(';')) {
            partes += TiraEscapes(QStringView(valor).mid(inicio, i - inicio));
            inicio = i + 1;
        }
    }
    partes += TiraEscapes(QStringView(valor).mid(std::min(inicio, valor.size())));
    return partes;
}

QString Junta(const QStringList& partes, QLatin1String separador)
{
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty())
            cheias += p.trimmed();
    return cheias.join(separador);
}

EnderecoPostal EnderecoDeAdr(QStringList c)
{
    // A zero-width no-break space is no part of an address, and no field keeps one: taken out
    // before the street line is split, or "Rua A,<U+FEFF>10" would stay whole here and be split
    // once written and read again.
    for (QString& parte : c)
        parte.remove(QChar(0xFEFF));
    EnderecoPostal e;
    e.complemento = c.value(1).simplified();
    if (const QString caixa = c.value(0).simplified(); !caixa.isEmpty())
        e.complemento = Junta({e.complemento, QStringLiteral("Caixa Postal ") + caixa}, QLatin1String(", "));
    const QString numero = c.value(10).simplified();
    const QString logradouro = c.value(11).simplified();
    if (!numero.isEmpty() || !logradouro.isEmpty()) {
        e.numero = numero;
        e.logradouro = logradouro;
        // A street number without a street name: the street is what the street line holds
        // besides that number (nothing, when the line is the number alone).
        const QString linha = c.value(2).section(QLatin1Char('\n'), 0, 0).simplified();
        if (e.logradouro.isEmpty() && linha != numero) {
            EnderecoPostal rua;
            PreencheRua(rua, linha);
            e.logradouro = rua.numero == numero ? rua.logradouro : linha;
        }
    } else {
        PreencheRua(e, c.value(2));
    }
    e.cidade = c.value(3);
    e.estado = c.value(4);
    e.cep = c.value(5);
    e.bairro = c.value(15);
    return e;
}

class LeitorVCard {
public:
    explicit LeitorVCard(std::string_view bytes) : texto(SemMarcaDeOrdem(bytes)) {}

    LeituraContatos le()
    {
        const std::string_view todo = texto;
        std::size_t pos = 0;
        int numero = 0;
        std::string atual;
        int numeroAtual = 0;
        std::size_t inicioAtual = 0;
        bool fimVazio = true;
        while (pos < todo.size()) {
            const std::size_t fim = todo.find_first_of("\r\n", pos);
            const std::string_view fisica = todo.substr(pos, fim == std::string_view::npos ? fim : fim - pos);
            std::size_t proxima = todo.size();
            if (fim != std::string_view::npos) {
                const bool crlf = todo[fim] == '\r' && fim + 1 < todo.size() && todo[fim + 1] == '\n';
                proxima = fim + (crlf ? 2 : 1);
            }
            ++numero;
            if (!atual.empty() && atual.back() == '=' && QuotedPrintable(atual)) {
                atual.pop_back();   // soft line break
                atual.append(fisica);
                pos = proxima;
                continue;
            }
            if (!atual.empty() && !fisica.empty() && (fisica.front() == ' ' || fisica.front() == '\t')) {
                // A folded line: 2.1 keeps the blank that the folding put before a word, later
                // versions take it away.
                atual.append(versao21 ? fisica : fisica.substr(1));
                pos = proxima;
                continue;
            }
            if (!fimVazio)
                linha(atual, numeroAtual, inicioAtual, pos);
            atual.assign(fisica);
            numeroAtual = numero;
            inicioAtual = pos;
            fimVazio = false;
            pos = proxima;
        }
        if (!fimVazio)
            linha(atual, numeroAtual, inicioAtual, todo.size());
        if (dentro) {
            problema(inicioCartao, "o vCard que começa aqui não termina (falta END:VCARD)");
            fechaCartao();
        }
        if (excedentes > 0)
            leitura.problemas += QStringLiteral("e mais %1 linhas").arg(excedentes);
        return std::move(leitura);
    }

private:
    static bool QuotedPrintable(std::string_view linha)
    {
        const std::size_t fim = FimDoCabecalho(linha);
        if (fim == std::string_view::npos)
            return false;
        std::string cabecalho = Maiusculas(linha.substr(0, fim));
        return cabecalho.find("QUOTED-PRINTABLE") != std::string::npos;
    }

    void problema(int numeroLinha, const char* porque)
    {
        cartaoComProblema = true;
        if (leitura.problemas.size() >= MaximoProblemas) {
            ++excedentes;
            return;
        }
        leitura.problemas += QStringLiteral("linha %1: %2").arg(numeroLinha).arg(QString::fromUtf8(porque));
    }

    void abreCartao(int numeroLinha)
    {
        dentro = true;
        inicioCartao = numeroLinha;
        versao21 = false;
        base64 = false;
        fn.clear();
        n.clear();
        org.clear();
        emails.clear();
        preferidos = 0;
        endereco.reset();
        enderecoPreferido = false;
        cartaoComProblema = false;
        emailIlegivel = 0;
        emailNaoUtf8 = false;
        origem = std::make_shared<OrigemVCard>();
    }

    // Closes the vCard; 'fimDoCartao' is where its END:VCARD line ends (none when it has none).
    void fechaCartao(std::optional<std::size_t> fimDoCartao = std::nullopt)
    {
        dentro = false;
        versao21 = false;
        Contato c;
        c.nome = fn.simplified();
        if (c.nome.isEmpty() && !n.isEmpty())
            c.nome = Junta({n.value(3), n.value(1), n.value(2), n.value(0), n.value(4)}, QLatin1String(" "));
        if (c.nome.isEmpty())
            c.nome = org.simplified();
        c.emails = emails;
        if (endereco)
            c.endereco = *endereco;
        c = Normaliza(std::move(c));
        // An address is never guessed: bytes beyond ASCII without a character set of their own,
        // in a vCard that is not UTF-8 (or bytes that are not UTF-8 themselves), leave the contact
        // out. The vCard is judged on its own, so that it reads the same in any file.
        if (emailIlegivel > 0 &&
            (emailNaoUtf8 || !Utf8Valido(std::string_view(texto).substr(inicioBytes, fimDoUltimo - inicioBytes)))) {
            problema(emailIlegivel, EmailIlegivel);
            return;
        }
        if (c.nome.isEmpty() && c.emails.isEmpty() && c.endereco.vazio()) {
            problema(inicioCartao, "vCard sem nome, e-mail nem endereço");
            return;
        }
        if (fimDoCartao && !cartaoComProblema) {
            origem->bytes = texto.substr(inicioBytes, *fimDoCartao - inicioBytes);
            origem->fimDeLinha = FimDeLinha(origem->bytes);
            if (!origem->bytes.empty() && origem->bytes.back() != '\n' && origem->bytes.back() != '\r') {
                origem->bytes += origem->fimDeLinha;
                origem->linhas.back().second += origem->fimDeLinha.size();
            }
            origem->lido = c;
            c.origem = std::move(origem);
        }
        origem.reset();
        leitura.contatos += std::move(c);
    }

    static std::string FimDeLinha(std::string_view bytes)
    {
        const std::size_t fim = bytes.find_first_of("\r\n");
        if (fim == std::string_view::npos)
            return "\r\n";
        if (bytes[fim] == '\n')
            return "\n";
        return fim + 1 < bytes.size() && bytes[fim + 1] == '\n' ? "\r\n" : "\r";
    }

    // One logical line, which the file holds from byte 'inicio' to 'fim' (its line end included).
    void linha(std::string_view l, int numeroLinha, std::size_t inicio, std::size_t fim)
    {
        const int indice = dentro ? static_cast<int>(origem->linhas.size()) : -1;
        if (dentro)
            origem->linhas.emplace_back(inicio - inicioBytes, fim - inicio);
        fimDoUltimo = fim;
        linhaLogica(l, numeroLinha, inicio, fim, indice);
    }

    void linhaLogica(std::string_view l, int numeroLinha, std::size_t inicio, std::size_t fimBytes, int indice)
    {
        if (Apara(l).empty())
            return;
        const std::size_t fim = FimDoCabecalho(l);
        if (fim == std::string_view::npos) {
            // The lines of a picture in base64 that an old exporter did not indent.
            if (!(dentro && base64))
                problema(numeroLinha, dentro ? "linha sem \":\"" : "texto fora de um vCard");
            return;
        }
        const Propriedade p = LePropriedade(l, fim);
        if (p.nome == "BEGIN") {
            if (IguaisSemCaixa(Apara(p.valor), "VCARD")) {
                if (dentro) {
                    problema(inicioCartao, "o vCard que começa aqui não termina (falta END:VCARD)");
                    fechaCartao();
                }
                abreCartao(numeroLinha);
                inicioBytes = inicio;
                origem->linhas.emplace_back(0, fimBytes - inicio);
            } else if (!dentro) {
                problema(numeroLinha, "texto fora de um vCard");
            }
            return;
        }
        if (!dentro) {
            problema(numeroLinha, "texto fora de um vCard");
            return;
        }
        base64 = p.codificacao == "BASE64" || p.codificacao == "B";
        if (base64)
            return;
        if (p.nome == "END") {
            if (IguaisSemCaixa(Apara(p.valor), "VCARD")) {
                origem->linhaFim = indice;
                fechaCartao(fimBytes);
            }
        } else if (p.nome == "VERSION") {
            versao21 = Apara(p.valor).substr(0, 2) == "2.";
            origem->versao = std::string(Apara(p.valor));
        } else if (p.nome == "FN") {
            fn = TiraEscapes(ValorTexto(p));
            origem->linhaFn = indice;
        } else if (p.nome == "N") {
            n = Componentes(ValorTexto(p));
        } else if (p.nome == "ORG") {
            org = Componentes(ValorTexto(p)).value(0);
        } else if (p.nome == "EMAIL") {
            if (p.charset.isEmpty()) {
                const std::string bytes =
                    p.codificacao == "QUOTED-PRINTABLE" ? DecodificaQuotedPrintable(p.valor) : std::string(p.valor);
                if (std::any_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) != 0; })) {
                    if (emailIlegivel == 0)
                        emailIlegivel = numeroLinha;
                    emailNaoUtf8 = emailNaoUtf8 || !Utf8Valido(bytes);
                }
            }
            const QString email = TiraEscapes(ValorTexto(p)).trimmed();
            origem->linhasEmail.push_back(indice);
            if (!email.isEmpty()) {
                if (p.preferido)
                    emails.insert(preferidos++, email);
                else
                    emails += email;
            }
        } else if (p.nome == "ADR") {
            const bool melhor = p.preferido || p.residencial;
            if (!endereco || (melhor && !enderecoPreferido)) {
                QStringList componentes = Componentes(ValorTexto(p));
                EnderecoPostal e = EnderecoDeAdr(componentes);
                if (!e.vazio() || !endereco) {
                    endereco = std::move(e);
                    enderecoPreferido = melhor;
                    origem->linhaAdr = indice;
                    origem->componentesAdr = std::move(componentes);
                }
            }
        }
    }

    std::string texto;
    LeituraContatos leitura;
    int excedentes = 0;

    // The vCard being read.
    bool dentro = false;
    int inicioCartao = 0;
    bool versao21 = false;
    bool base64 = false;
    QString fn;
    QStringList n;
    QString org;
    QStringList emails;
    qsizetype preferidos = 0;
    std::optional<EnderecoPostal> endereco;
    bool enderecoPreferido = false;
    bool cartaoComProblema = false;
    int emailIlegivel = 0;                    // the line of an e-mail with bytes beyond ASCII
    bool emailNaoUtf8 = false;                // such an e-mail's bytes are not UTF-8
    std::size_t fimDoUltimo = 0;              // where the vCard's last line read so far ends
    std::size_t inicioBytes = 0;              // where its BEGIN:VCARD line starts in 'texto'
    std::shared_ptr<OrigemVCard> origem;      // what is kept of it for writing it back
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Writing

std::string Escapa(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';'))
            r += QLatin1Char('\\');
        if (c == QLatin1Char('\n')) {
            r += QLatin1String("\\n");
            continue;
        }
        if (c == QLatin1Char('\r'))
            continue;
        r += c;
    }
    return r.toStdString();
}

// Folds a line at 75 bytes, never inside a UTF-8 sequence, and ends it with 'fim'.
void Escreve(std::string& saida, const std::string& linha, std::string_view fim)
{
    std::size_t inicio = 0;
    std::size_t limite = 75;
    while (linha.size() - inicio > limite) {
        std::size_t corte = inicio + limite;
        while (corte > inicio + 1 && (static_cast<unsigned char>(linha[corte]) & 0xC0) == 0x80)
            --corte;
        saida.append(linha, inicio, corte - inicio);
        saida += fim;
        saida += ' ';
        inicio = corte;
        limite = 74;   // the blank that starts the continuation counts
    }
    saida.append(linha, inicio, std::string::npos);
    saida += fim;
}

void Escreve(std::string& saida, const std::string& linha)
{
    Escreve(saida, linha, "\r\n");
}

// The components of ADR for this address. 'originais' are the ones it was read with: those the
// book does not hold (the country, a room, a building...) stay as they were.
std::string ComponentesAdr(const EnderecoPostal& e, QStringList originais = {})
{
    QString rua = e.logradouro;
    if (!e.numero.isEmpty())
        rua = Junta({e.logradouro, e.numero}, QLatin1String(", "));
    // The street line alone gives street and number back only when splitting it finds them again.
    EnderecoPostal relida;
    PreencheRua(relida, rua);
    const bool separados = !e.numero.isEmpty() || !e.bairro.isEmpty() || relida.logradouro != e.logradouro ||
                           relida.numero != e.numero || originais.size() > 7;
    QStringList c = originais;
    while (c.size() < (separados ? 18 : 7))
        c += QString();
    c[0].clear();   // a PO box was read into the complement
    c[1] = e.complemento;
    c[2] = rua;
    c[3] = e.cidade;
    c[4] = e.estado;
    c[5] = e.cep;
    if (separados) {
        c[10] = e.numero;
        c[11] = e.logradouro;
        c[15] = e.bairro;
    }
    std::string valor;
    for (qsizetype i = 0; i < c.size(); ++i) {
        if (i > 0)
            valor += ';';
        valor += Escapa(c[i]);
    }
    return valor;
}

void EscreveNovo(std::string& saida, const Contato& c)
{
    Escreve(saida, "BEGIN:VCARD");
    Escreve(saida, "VERSION:4.0");
    Escreve(saida, "FN:" + Escapa(c.nome));
    for (qsizetype i = 0; i < c.emails.size(); ++i)
        Escreve(saida, (i == 0 ? "EMAIL;PREF=1:" : "EMAIL:") + Escapa(c.emails[i]));
    if (!c.endereco.vazio())
        Escreve(saida, "ADR:" + ComponentesAdr(c.endereco));
    Escreve(saida, "END:VCARD");
}

// A line's name and parameters as written for a new value in UTF-8: the group, the name and the
// parameters are kept, but for the encoding and character set of the old value and, when 'semPref',
// the marks of a preferred value.
std::string CabecalhoRefeito(std::string_view logica, bool semPref)
{
    const std::size_t fim = FimDoCabecalho(logica);
    const std::vector<std::string_view> partes =
        DivideParametros(logica.substr(0, fim == std::string_view::npos ? logica.size() : fim));
    std::string cabecalho(Apara(partes.front()));
    for (std::size_t i = 1; i < partes.size(); ++i) {
        const std::string_view parte = Apara(partes[i]);
        const std::size_t igual = parte.find('=');
        if (igual == std::string_view::npos) {
            if (IguaisSemCaixa(parte, "QUOTED-PRINTABLE") || IguaisSemCaixa(parte, "BASE64") ||
                IguaisSemCaixa(parte, "8BIT") || (semPref && IguaisSemCaixa(parte, "PREF")))
                continue;
            cabecalho += ';';
            cabecalho += parte;
            continue;
        }
        const std::string chave = Maiusculas(Apara(parte.substr(0, igual)));
        if (chave == "ENCODING" || chave == "CHARSET" || (semPref && chave == "PREF"))
            continue;
        if (chave == "TYPE" && semPref) {
            std::string_view valores = Apara(parte.substr(igual + 1));
            std::string tipos;
            std::size_t inicio = 0;
            while (inicio <= valores.size()) {
                std::size_t virgula = valores.find(',', inicio);
                if (virgula == std::string_view::npos)
                    virgula = valores.size();
                std::string_view tipo = Apara(valores.substr(inicio, virgula - inicio));
                std::string_view semAspas = tipo;
                if (semAspas.size() >= 2 && semAspas.front() == '"' && semAspas.back() == '"')
                    semAspas = semAspas.substr(1, semAspas.size() - 2);
                if (!IguaisSemCaixa(semAspas, "PREF") && !tipo.empty())
                    tipos += (tipos.empty() ? "" : ",") + std::string(tipo);
                inicio = virgula + 1;
            }
            if (tipos.empty())
                continue;
            cabecalho += ";" + std::string(Apara(parte.substr(0, igual))) + "=" + tipos;
            continue;
        }
        cabecalho += ';';
        cabecalho += parte;
    }
    return cabecalho;
}

// The logical line 'i' of a vCard as read, its folds undone (enough to find its name and
// parameters).
std::string LinhaDesdobrada(const OrigemVCard& o, int i)
{
    const auto [inicio, tamanho] = o.linhas[static_cast<std::size_t>(i)];
    const std::string_view bruta = std::string_view(o.bytes).substr(inicio, tamanho);
    std::string l;
    for (std::size_t k = 0; k < bruta.size(); ++k) {
        if (bruta[k] == '\r' || bruta[k] == '\n') {
            while (k + 1 < bruta.size() && (bruta[k + 1] == '\r' || bruta[k + 1] == '\n'))
                ++k;
            if (k + 1 < bruta.size() && (bruta[k + 1] == ' ' || bruta[k + 1] == '\t'))
                ++k;
            continue;
        }
        l += bruta[k];
    }
    return l;
}

// A contact read from a vCard and changed since: its vCard with the lines of what changed
// written anew. False (nothing written) when the result would not read back as this contact.
bool EscreveAlterado(std::string& saida, const Contato& c)
{
    const OrigemVCard& o = *c.origem;
    const Contato& lido = o.lido;
    const bool nome = c.nome != lido.nome;
    const bool emails = c.emails != lido.emails;
    const bool endereco = c.endereco != lido.endereco;
    const std::string_view fim = o.fimDeLinha;
    const std::string marcaPref = o.versao.rfind("2.", 0) == 0 ? ";PREF"
                                  : o.versao.rfind("3.", 0) == 0 ? ";TYPE=PREF"
                                                                 : ";PREF=1";
    const int primeiroEmail = o.linhasEmail.empty() ? -1 : o.linhasEmail.front();

    const auto escreveNome = [&](std::string& s, int linha) {
        if (c.nome.isEmpty())
            return;
        const std::string cabecalho = linha >= 0 ? CabecalhoRefeito(LinhaDesdobrada(o, linha), false) : "FN";
        Escreve(s, cabecalho + ":" + Escapa(c.nome), fim);
    };
    const auto escreveEmails = [&](std::string& s) {
        for (qsizetype k = 0; k < c.emails.size(); ++k) {
            std::string cabecalho = "EMAIL";
            // An address that was there keeps its line's group and parameters (its type...).
            for (const int linha : o.linhasEmail) {
                const std::string l = LinhaDesdobrada(o, linha);
                const std::size_t dois = FimDoCabecalho(l);
                Propriedade p = LePropriedade(l, dois);
                const QString valor = TiraEscapes(ValorTexto(p)).trimmed();
                QString limpo = valor;
                while (limpo.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
                    limpo = limpo.mid(7).trimmed();
                if (limpo.compare(c.emails[k], Qt::CaseInsensitive) == 0) {
                    cabecalho = CabecalhoRefeito(l, true);
                    break;
                }
            }
            if (k == 0)
                cabecalho += marcaPref;
            Escreve(s, cabecalho + ":" + Escapa(c.emails[k]), fim);
        }
    };
    const auto escreveEndereco = [&](std::string& s, int linha) {
        if (c.endereco.vazio())
            return;
        const std::string cabecalho = linha >= 0 ? CabecalhoRefeito(LinhaDesdobrada(o, linha), false) : "ADR";
        Escreve(s, cabecalho + ":" + ComponentesAdr(c.endereco, linha >= 0 ? o.componentesAdr : QStringList()), fim);
    };

    std::string cartao;
    for (int i = 0; i < static_cast<int>(o.linhas.size()); ++i) {
        if (i == o.linhaFim) {
            if (nome && o.linhaFn < 0)
                escreveNome(cartao, -1);
            if (emails && primeiroEmail < 0)
                escreveEmails(cartao);
            if (endereco && o.linhaAdr < 0)
                escreveEndereco(cartao, -1);
        }
        if (nome && i == o.linhaFn) {
            escreveNome(cartao, i);
            continue;
        }
        if (emails && std::find(o.linhasEmail.begin(), o.linhasEmail.end(), i) != o.linhasEmail.end()) {
            if (i == primeiroEmail)
                escreveEmails(cartao);
            continue;
        }
        if (endereco && i == o.linhaAdr) {
            escreveEndereco(cartao, i);
            continue;
        }
        const auto [inicio, tamanho] = o.linhas[static_cast<std::size_t>(i)];
        cartao.append(o.bytes, inicio, tamanho);
    }
    const LeituraContatos relido = LeVCard(cartao);
    if (!relido.problemas.isEmpty() || relido.contatos.size() != 1 || !(relido.contatos.front() == Normaliza(c)))
        return false;
    saida += cartao;
    return true;
}

} // namespace

LeituraContatos LeVCard(std::string_view bytes)
{
    return LeitorVCard(bytes).le();
}

bool PareceVCard(std::string_view bytes)
{
    const std::string texto = Maiusculas(SemMarcaDeOrdem(bytes.substr(0, 65536)));
    return texto.find("BEGIN:VCARD") != std::string::npos;
}

std::string EscreveVCard(const QList<Contato>& contatos)
{
    std::string saida;
    for (const Contato& c : contatos) {
        if (c.origem && c == c.origem->lido)
            saida += c.origem->bytes;
        else if (!c.origem || !EscreveAlterado(saida, c))
            EscreveNovo(saida, c);
    }
    return saida;
}
