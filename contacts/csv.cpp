#include "contacts/csv.h"

#include "contacts/leitura.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int MaximoProblemas = 200;

struct Registro {
    QStringList campos;
    int linha = 0;
};

// The records of the table. A quoted field that never closes ends the reading; it is named in
// 'problemas'.
std::vector<Registro> Registros(const QString& texto, QChar separador, QStringList& problemas)
{
    std::vector<Registro> registros;
    Registro atual;
    QString campo;
    int linha = 1;
    atual.linha = 1;
    bool aspas = false;
    bool comecoDoCampo = true;
    bool vazio = true;   // the record has no character yet
    const auto fechaCampo = [&] {
        atual.campos += campo;
        campo.clear();
        comecoDoCampo = true;
    };
    const auto fechaRegistro = [&] {
        fechaCampo();
        if (!vazio)
            registros.push_back(std::move(atual));
        atual = Registro();
        vazio = true;
    };
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                if (c == QLatin1Char('\r') && i + 1 < n && texto[i + 1] == QLatin1Char('\n'))
                    ++i;
                campo += QLatin1Char('\n');
                ++linha;
            } else {
                campo += c;
            }
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && texto[i + 1] == QLatin1Char('\n'))
                ++i;
            fechaRegistro();
            ++linha;
            atual.linha = linha;
            continue;
        }
        vazio = false;
        if (c == separador) {
            fechaCampo();
        } else if (c == QLatin1Char('"') && comecoDoCampo) {
            aspas = true;
            comecoDoCampo = false;
        } else {
            campo += c;
            comecoDoCampo = false;
        }
    }
    if (aspas)
        problemas += QStringLiteral("linha %1: aspas abertas que não se fecham até o fim do arquivo").arg(atual.linha);
    else
        fechaRegistro();
    return registros;
}

// The separator of the table: the one of comma, semicolon and tab that the header line holds most
// often outside quotes (a comma when it holds none).
QChar Separador(const QString& texto)
{
    int virgulas = 0, pontoEVirgulas = 0, tabs = 0;
    bool aspas = false;
    for (const QChar c : texto) {
        if (c == QLatin1Char('"'))
            aspas = !aspas;
        else if (!aspas && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!aspas && c == QLatin1Char(','))
            ++virgulas;
        else if (!aspas && c == QLatin1Char(';'))
            ++pontoEVirgulas;
        else if (!aspas && c == QLatin1Char('\t'))
            ++tabs;
    }
    if (pontoEVirgulas > virgulas && pontoEVirgulas >= tabs)
        return QLatin1Char(';');
    if (tabs > virgulas && tabs > pontoEVirgulas)
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

enum class Parte { Nada, Completo, Primeiro, Meio, Ultimo, Organizacao, Email,
                   Rua, Rua2, Numero, Complemento, Bairro, Cidade, Estado, Cep, CaixaPostal };

struct Coluna {
    Parte parte = Parte::Nada;
    int grupo = 0;   // which address: the lower, the more wanted
};

bool Tem(const QString& h, const char* palavra)
{
    return h.contains(QLatin1String(palavra));
}

// What a column holds, from its header (folded: no case, no accents).
Coluna Classifica(const QString& h)
{
    // Exact names first: Google, Outlook, and a Brazilian spreadsheet.
    static const std::map<QString, Parte> nomes = {
        {QStringLiteral("name"), Parte::Completo},            {QStringLiteral("display name"), Parte::Completo},
        {QStringLiteral("full name"), Parte::Completo},       {QStringLiteral("nome completo"), Parte::Completo},
        {QStringLiteral("first name"), Parte::Primeiro},      {QStringLiteral("given name"), Parte::Primeiro},
        {QStringLiteral("primeiro nome"), Parte::Primeiro},   {QStringLiteral("middle name"), Parte::Meio},
        {QStringLiteral("additional name"), Parte::Meio},     {QStringLiteral("segundo nome"), Parte::Meio},
        {QStringLiteral("last name"), Parte::Ultimo},         {QStringLiteral("family name"), Parte::Ultimo},
        {QStringLiteral("sobrenome"), Parte::Ultimo},         {QStringLiteral("organization name"), Parte::Organizacao},
        {QStringLiteral("organization 1 - name"), Parte::Organizacao}, {QStringLiteral("company"), Parte::Organizacao},
        {QStringLiteral("empresa"), Parte::Organizacao},      {QStringLiteral("e-mail"), Parte::Email},
        {QStringLiteral("email"), Parte::Email},              {QStringLiteral("nome"), Parte::Completo},
        {QStringLiteral("logradouro"), Parte::Rua},           {QStringLiteral("endereco"), Parte::Rua},
        {QStringLiteral("rua"), Parte::Rua},                  {QStringLiteral("numero"), Parte::Numero},
        {QStringLiteral("complemento"), Parte::Complemento},  {QStringLiteral("bairro"), Parte::Bairro},
        {QStringLiteral("cidade"), Parte::Cidade},            {QStringLiteral("estado"), Parte::Estado},
        {QStringLiteral("uf"), Parte::Estado},                {QStringLiteral("cep"), Parte::Cep},
    };
    if (const auto it = nomes.find(h); it != nomes.end())
        return {it->second, 0};

    if ((Tem(h, "e-mail") || Tem(h, "email")) && !Tem(h, "display") && !Tem(h, "exibicao") && !Tem(h, "type") &&
        !Tem(h, "label") && !Tem(h, "tipo") && !Tem(h, "rotulo"))
        return {Parte::Email, 0};

    // Which address the column belongs to: Google numbers them ("Address 2 - City"), Outlook names
    // them ("Home City", "Business City", "Other City").
    int grupo = -1;
    if (h.startsWith(QLatin1String("address "))) {
        bool ok = false;
        const int numero = h.mid(8).section(QLatin1Char(' '), 0, 0).toInt(&ok);
        grupo = ok ? 10 + std::clamp(numero, 0, 1000) : 10;
    } else if (h.startsWith(QLatin1String("home ")) || Tem(h, "residencial")) {
        grupo = 1;
    } else if (h.startsWith(QLatin1String("business ")) || Tem(h, "comercial")) {
        grupo = 2000;
    } else if (h.startsWith(QLatin1String("other ")) || Tem(h, "outro")) {
        grupo = 3000;
    }
    if (grupo < 0 || Tem(h, "country") || Tem(h, "pais") || Tem(h, "formatted") || Tem(h, "type") || Tem(h, "label") || Tem(h, "phone") ||
        Tem(h, "fax") || Tem(h, "telefone"))
        return {};
    Parte parte = Parte::Nada;
    if (Tem(h, "street 2") || Tem(h, "street 3"))
        parte = Parte::Rua2;
    else if (Tem(h, "street number") || Tem(h, "numero"))
        parte = Parte::Numero;
    else if (Tem(h, "street") || Tem(h, "rua"))
        parte = Parte::Rua;
    else if (Tem(h, "extended") || Tem(h, "complemento"))
        parte = Parte::Complemento;
    else if (Tem(h, "neighborhood") || Tem(h, "bairro"))
        parte = Parte::Bairro;
    else if (Tem(h, "city") || Tem(h, "cidade"))
        parte = Parte::Cidade;
    else if (Tem(h, "region") || Tem(h, "state") || Tem(h, "estado"))
        parte = Parte::Estado;
    else if (Tem(h, "postal code") || Tem(h, "zip") || Tem(h, "cep"))
        parte = Parte::Cep;
    else if (Tem(h, "po box") || Tem(h, "caixa postal"))
        parte = Parte::CaixaPostal;
    return {parte, grupo};
}

QString Junta(QStringList partes, QLatin1String separador)
{
    for (QString& p : partes)
        p = p.simplified();
    partes.removeAll(QString());
    return partes.join(separador);
}

} // namespace

LeituraContatos LeCsv(std::string_view bytes)
{
    LeituraContatos leitura;
    const std::string utf8 = SemMarcaDeOrdem(bytes);
    const QString texto = DecodificaTexto(utf8);
    const bool arquivoUtf8 = Utf8Valido(utf8);
    std::vector<Registro> registros = Registros(texto, Separador(texto), leitura.problemas);
    if (registros.empty())
        return leitura;

    std::vector<Coluna> colunas;
    bool util = false;
    for (const QString& cabecalho : registros.front().campos) {
        colunas.push_back(Classifica(DobraParaBusca(cabecalho).simplified()));
        util = util || colunas.back().parte != Parte::Nada;
    }
    if (!util) {
        leitura.problemas += QStringLiteral("linha %1: o cabeçalho não tem nenhuma coluna de nome, e-mail ou endereço")
                                 .arg(registros.front().linha);
        return leitura;
    }

    int excedentes = 0;
    for (std::size_t r = 1; r < registros.size(); ++r) {
        const Registro& registro = registros[r];
        QString completo, primeiro, meio, ultimo, organizacao;
        QStringList emails;
        std::map<int, EnderecoPostal> enderecos;
        std::map<int, QString> ruas, ruas2, caixas;
        for (qsizetype i = 0; i < registro.campos.size() && i < static_cast<qsizetype>(colunas.size()); ++i) {
            const QString& valor = registro.campos[i];
            if (valor.trimmed().isEmpty())
                continue;
            const Coluna coluna = colunas[static_cast<std::size_t>(i)];
            EnderecoPostal& e = enderecos[coluna.grupo];
            switch (coluna.parte) {
            case Parte::Nada: break;
            case Parte::Completo: completo = valor; break;
            case Parte::Primeiro: primeiro = valor; break;
            case Parte::Meio: meio = valor; break;
            case Parte::Ultimo: ultimo = valor; break;
            case Parte::Organizacao: organizacao = valor; break;
            case Parte::Email:
                for (const QString& email : valor.split(QLatin1String(":::")))
                    emails += email.trimmed();
                break;
            case Parte::Rua: ruas[coluna.grupo] = valor; break;
            case Parte::Rua2: ruas2[coluna.grupo] = Junta({ruas2[coluna.grupo], valor}, QLatin1String(", ")); break;
            case Parte::Numero: e.numero = valor; break;
            case Parte::Complemento: e.complemento = valor; break;
            case Parte::Bairro: e.bairro = valor; break;
            case Parte::Cidade: e.cidade = valor; break;
            case Parte::Estado: e.estado = valor; break;
            case Parte::Cep: e.cep = valor; break;
            case Parte::CaixaPostal: caixas[coluna.grupo] = valor; break;
            }
        }
        Contato contato;
        contato.nome = completo.simplified();
        // A Brazilian Outlook calls the first name "Nome", beside "Sobrenome".
        if (!contato.nome.isEmpty() && !ultimo.trimmed().isEmpty() && !contato.nome.contains(ultimo.trimmed()))
            contato.nome = Junta({contato.nome, meio, ultimo}, QLatin1String(" "));
        if (contato.nome.isEmpty())
            contato.nome = Junta({primeiro, meio, ultimo}, QLatin1String(" "));
        if (contato.nome.isEmpty())
            contato.nome = organizacao.simplified();
        contato.emails = emails;
        for (auto& [grupo, e] : enderecos) {
            const QString rua = ruas[grupo];
            if (!e.numero.isEmpty())
                e.logradouro = rua.simplified();   // the number has a column of its own
            else
                PreencheRua(e, rua);
            e.complemento = Junta({e.complemento, ruas2[grupo]}, QLatin1String(", "));
            if (!caixas[grupo].isEmpty())
                e.complemento = Junta({e.complemento, QStringLiteral("Caixa Postal ") + caixas[grupo]}, QLatin1String(", "));
            if (!e.vazio()) {
                contato.endereco = e;
                break;
            }
        }
        contato = Normaliza(std::move(contato));
        // An address is never guessed: letters beyond ASCII in a file that is not UTF-8 (read as
        // Windows-1252) may be any set's, and a wrong guess would be mailed to.
        if (!arquivoUtf8 && std::any_of(contato.emails.begin(), contato.emails.end(), [](const QString& e) {
                return std::any_of(e.begin(), e.end(), [](QChar c) { return c.unicode() > 0x7F; });
            })) {
            if (leitura.problemas.size() < MaximoProblemas)
                leitura.problemas += QStringLiteral("linha %1: e-mail com letras fora do ASCII num arquivo que não é "
                                                    "UTF-8 e não diz seu conjunto de caracteres; o contato não foi lido")
                                         .arg(registro.linha);
            else
                ++excedentes;
            continue;
        }
        if (contato.nome.isEmpty() && contato.emails.isEmpty() && contato.endereco.vazio()) {
            // A row of empty fields is no contact and no fault; a row with text but nothing
            // we know is named.
            const bool temTexto = std::any_of(registro.campos.begin(), registro.campos.end(),
                                              [](const QString& c) { return !c.trimmed().isEmpty(); });
            if (temTexto) {
                if (leitura.problemas.size() < MaximoProblemas)
                    leitura.problemas += QStringLiteral("linha %1: registro sem nome, e-mail nem endereço").arg(registro.linha);
                else
                    ++excedentes;
            }
            continue;
        }
        leitura.contatos += std::move(contato);
    }
    if (excedentes > 0)
        leitura.problemas += QStringLiteral("e mais %1 linhas").arg(excedentes);
    return leitura;
}
