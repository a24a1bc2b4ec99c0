/*
 * Turns a table of contacts into Contato records. The bytes are decoded to text, the separator is
 * picked from the header line, and a character-by-character scan cuts the text into records that
 * remember the line they start on. The first record is the header: its fields are classified into
 * a part of a contact and an address group, and later records are read by position against that
 * list. Values of a row are gathered per group, then joined into one name, a list of e-mails and
 * the first address that is not empty. Rows that give no contact are reported in 'problemas', up
 * to a limit, and counted after it.
 */
#include "contacts/csv.h"

#include "contacts/leitura.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

namespace {

// Once the list holds this many entries, further bad rows only raise a counter, which LeCsv turns
// into one closing entry. With 230 bad rows and no other problem, 200 are named and the last entry
// speaks of 30 more.
constexpr int MaximoProblemas = 200;

// One record of the table. 'linha' is the line of the file where it starts, which differs from its
// position in the table when quoted fields span lines or blank lines are skipped.
struct Registro {
    QStringList campos;
    int linha = 0;
};

// The records of the table. A quoted field that never closes ends the reading; it is named in
// 'problemas'.
std::vector<Registro> Registros(const QString& texto, QChar separador, QStringList& problemas)
{
    // A state machine with two modes: inside quotes, separators and line breaks are plain text;
    // outside, they close fields and records. 'linha' counts lines in both modes, so that messages
    // still point at the right line after a multi-line field.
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
    // Closes the last field too, since no separator follows it. A blank line has only that one
    // empty field and 'vazio' still set, so it is dropped; the same test keeps a final line break
    // from adding an empty record.
    const auto fechaRegistro = [&] {
        fechaCampo();
        if (!vazio)
            registros.push_back(std::move(atual));
        // The record may just have been moved from, so it is replaced by a fresh one. Its 'linha'
        // is then 0 until the caller sets it, after counting the line break.
        atual = Registro();
        vazio = true;
    };
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (aspas) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one quote and the second is skipped: "a ""b"" c" in
                // quotes gives a "b" c. A single one ends the quoted part.
                if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // CR LF counts as one line break, and whichever form the file uses, the field
                // receives a single line feed.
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
        // Set before looking at the character, so separators or an empty pair of quotes are enough
        // to make a record: the line ;; gives three empty fields when the separator is a
        // semicolon.
        vazio = false;
        if (c == separador) {
            fechaCampo();
        } else if (c == QLatin1Char('"') && comecoDoCampo) {
            // Only a quote at the very start of a field opens quoted text; in 5" the quote is kept
            // as a character. Text after a closing quote joins the same field, as 'comecoDoCampo'
            // is already false: "a"b gives ab.
            aspas = true;
            comecoDoCampo = false;
        } else {
            campo += c;
            comecoDoCampo = false;
        }
    }
    // The unfinished record is left out, since its open field has swallowed the rest of the text;
    // the records before it are still returned. The line named is where that record starts, not
    // where the text ends.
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
        // A doubled quote flips the state twice and so leaves it as it was. A line break inside
        // quotes does not end the header.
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
    // Ties are settled by the comparisons: a semicolon needs more than the commas but wins over an
    // equal number of tabs. Two semicolons against two commas give a comma; three semicolons, one
    // comma and three tabs give a semicolon.
    if (pontoEVirgulas > virgulas && pontoEVirgulas >= tabs)
        return QLatin1Char(';');
    if (tabs > virgulas && tabs > pontoEVirgulas)
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

// What a column can supply. Nada marks a column to ignore. Rua2 and CaixaPostal have no field of
// their own in the address: LeCsv adds both to the complement.
enum class Parte { Nada, Completo, Primeiro, Meio, Ultimo, Organizacao, Email,
                   Rua, Rua2, Numero, Complemento, Bairro, Cidade, Estado, Cep, CaixaPostal };

// The groups in use are 0 for columns known by their whole name, 1 for home, 10 to 1010 for
// numbered addresses, 2000 for work and 3000 for other. LeCsv relies on this order to choose the
// address.
struct Coluna {
    Parte parte = Parte::Nada;
    int grupo = 0;   // which address: the lower, the more wanted
};

// The header's words: letters and digits, everything else a separator ("Address 1 - City" →
// address, 1, city; "E-Mail 2: Adresse" → e, mail, 2, adresse).
QStringList Palavras(const QString& h)
{
    QStringList palavras;
    QString atual;
    for (const QChar c : h) {
        if (c.isLetterOrNumber()) {
            atual += c;
        } else if (!atual.isEmpty()) {
            palavras += atual;
            atual.clear();
        }
    }
    // The last word has no separator after it to close it.
    if (!atual.isEmpty())
        palavras += atual;
    return palavras;
}

// Whether the words hold this phrase (words separated by blanks) in a row.
bool Tem(const QStringList& palavras, const char* frase)
{
    // Compares whole words, so "ort" does not match "ortsteil". A phrase longer than the header's
    // word list makes the loop run zero times and gives false.
    const QStringList procurada = QString::fromUtf8(frase).split(QLatin1Char(' '));
    for (qsizetype i = 0; i + procurada.size() <= palavras.size(); ++i) {
        if (std::equal(procurada.begin(), procurada.end(), palavras.begin() + i))
            return true;
    }
    return false;
}

bool TemAlguma(const QStringList& palavras, std::initializer_list<const char*> frases)
{
    return std::any_of(frases.begin(), frases.end(), [&](const char* f) { return Tem(palavras, f); });
}

// What a column holds, from its header (folded: no case, no accents). Only its own name counts:
// the column names of the address books' exports (Google, Outlook, Thunderbird) in Portuguese,
// English, Spanish, German and French, and of a Brazilian spreadsheet.
Coluna Classifica(const QString& h)
{
    // Whole names, numbers written "#" ("E-mail 2 Address" → "e-mail # address").
    QString semNumeros;
    // A run of digits becomes a single "#", so "e-mail 12 address" and "e-mail 2 address" meet the
    // same key.
    for (qsizetype i = 0; i < h.size(); ++i) {
        if (h[i].isDigit()) {
            semNumeros += QLatin1Char('#');
            while (i + 1 < h.size() && h[i + 1].isDigit())
                ++i;
        } else {
            semNumeros += h[i];
        }
    }
    // Built once, on first use. Keys must be written as the folded header arrives, without
    // capitals or accents, or they will not be found; a name listed under two parts would keep the
    // later one.
    static const std::map<QString, Parte> nomes = [] {
        std::map<QString, Parte> m;
        const auto poe = [&m](Parte parte, std::initializer_list<const char*> lista) {
            for (const char* nome : lista)
                m[QString::fromUtf8(nome)] = parte;
        };
        poe(Parte::Completo, {"name", "display name", "full name", "nome completo", "nome", "nome de exibicao",
                              "nome para exibicao", "nombre completo", "nombre para mostrar", "anzeigename",
                              "vollstandiger name", "nom complet", "nom a afficher", "nom affiche", "nombre"});
        poe(Parte::Primeiro, {"first name", "given name", "primeiro nome", "nome proprio", "vorname",
                              "prenom", "nombre de pila"});
        poe(Parte::Meio, {"middle name", "additional name", "segundo nome", "nome do meio", "segundo nombre",
                          "weitere vornamen", "zweiter vorname", "deuxieme prenom", "autre prenom"});
        poe(Parte::Ultimo, {"last name", "family name", "sobrenome", "apellidos", "apellido", "nachname",
                            "nom", "nom de famille"});
        poe(Parte::Organizacao, {"organization name", "organization # - name", "organization", "company", "empresa",
                                 "organizacao", "organizacion", "compania", "firma", "organisation", "societe",
                                 "entreprise"});
        poe(Parte::Email,
            {// English: Google, Outlook, Thunderbird
             "e-mail", "email", "e-mail address", "email address", "e-mail # address", "e-mail # - value",
             "primary email", "secondary email",
             // Portuguese
             "e-mail principal", "email principal", "e-mail secundario", "email secundario", "endereco de email",
             "endereco de e-mail", "endereco de email #", "endereco de e-mail #", "e-mail # - valor",
             "endereco de correio eletronico", "endereco de correio electronico", "endereco de correio eletronico #",
             "endereco de correio electronico #",
             // Spanish
             "correo electronico", "direccion de correo electronico", "direccion de correo electronico #",
             "correo electronico principal", "correo electronico secundario", "correo electronico # - valor",
             "e-mail # - valor",
             // German
             "e-mail-adresse", "e-mail # - wert", "e-mail #: adresse", "primare e-mail-adresse",
             "sekundare e-mail-adresse",
             // French
             "adresse de messagerie", "adresse de messagerie #", "adresse electronique",
             "adresse electronique principale", "adresse electronique secondaire", "premiere adresse electronique",
             "deuxieme adresse electronique", "courriel", "adresse e-mail", "adresse e-mail # - valeur",
             "e-mail # - valeur"});
        // These bare names belong to group 0, so an address built from them comes before one from
        // home, numbered or work columns.
        poe(Parte::Rua, {"logradouro", "endereco", "rua"});
        poe(Parte::Numero, {"numero"});
        poe(Parte::Complemento, {"complemento"});
        poe(Parte::Bairro, {"bairro"});
        poe(Parte::Cidade, {"cidade"});
        poe(Parte::Estado, {"estado", "uf"});
        poe(Parte::Cep, {"cep"});
        return m;
    }();
    // Whole names go first, so that "endereco de email" is taken as an e-mail before its word
    // "endereco" can be read as a street.
    if (const auto it = nomes.find(semNumeros); it != nomes.end())
        return {it->second, 0};

    // The columns of an address, by their words: which address (Google numbers them, "Address 2 -
    // City"; Outlook and Thunderbird name them, "Home City", "Ort privat", "Ville (bureau)") and
    // which part of it.
    QStringList w = Palavras(h);
    // -1 means that no address was recognised; such a column is ignored further down.
    int grupo = -1;
    // "address 2 - city" gives the words address, 2, city, hence group 12 and the remaining word
    // city. The clamp keeps the groups between 10 and 1010, after home and before work; a second
    // word that does not convert to a number, such as "2b", gives 10.
    if (!w.isEmpty() && (w.front() == QLatin1String("address") || w.front() == QLatin1String("endereco") ||
                         w.front() == QLatin1String("direccion") || w.front() == QLatin1String("adresse")) &&
        w.size() >= 3 && w[1].front().isDigit()) {
        bool ok = false;
        const int numero = w[1].toInt(&ok);
        grupo = ok ? 10 + std::clamp(numero, 0, 1000) : 10;
        // The leading word has to go: "address" is also a street word, and streets are tested
        // before cities, so "address 2 - city" would otherwise be read as a street.
        w = w.mid(2);   // the part's words follow
    } else if (TemAlguma(w, {"home", "residencial", "residencia", "casa", "privat", "domicile", "domicilio",
                             "particular", "personnelle"})) {
        grupo = 1;
    } else if (TemAlguma(w, {"business", "work", "comercial", "trabalho", "geschaftlich", "dienstlich", "bureau",
                             "professionnelle", "trabajo", "oficina", "empresa"})) {
        grupo = 2000;
    } else if (TemAlguma(w, {"other", "outro", "weitere", "andere", "autre", "otra", "otro"})) {
        grupo = 3000;
    }
    // Tested before the parts because these headers share words with them: "home country/region"
    // would otherwise match "region" and fill the state. It also drops the phones and web pages of
    // a home or work group.
    if (grupo < 0 || TemAlguma(w, {"country", "region country", "pais", "land", "pays", "formatted", "type", "label",
                                   "phone", "fax", "telefone", "telefono", "telefon", "telephone", "email", "mail",
                                   "web", "page", "site", "url"}))
        return {};
    Parte parte = Parte::Nada;
    // "home street 2" and "home street 3" are further lines of the same address, so they must not
    // replace the value of "home street".
    const bool linha2 = w.size() >= 2 && (w.back() == QLatin1String("2") || w.back() == QLatin1String("3"));
    // The order of the tests matters: "street number" has to be tried before "street", which it
    // contains. A header that matches no test keeps Nada and is ignored.
    if (TemAlguma(w, {"street number", "numero", "hausnummer"}))
        parte = Parte::Numero;
    else if (TemAlguma(w, {"street", "rua", "logradouro", "address", "endereco", "strasse", "straße", "adresse", "rue",
                           "calle", "direccion"}))
        parte = linha2 ? Parte::Rua2 : Parte::Rua;
    else if (TemAlguma(w, {"extended", "complemento"}))
        parte = Parte::Complemento;
    else if (TemAlguma(w, {"neighborhood", "bairro", "ortsteil", "quartier", "barrio"}))
        parte = Parte::Bairro;
    else if (TemAlguma(w, {"city", "cidade", "ort", "stadt", "ville", "ciudad", "localidad", "poblacion"}))
        parte = Parte::Cidade;
    else if (TemAlguma(w, {"region", "state", "estado", "bundesland", "kanton", "province", "provincia", "etat",
                           "dep"}))
        parte = Parte::Estado;
    else if (TemAlguma(w, {"postal code", "zip", "zipcode", "cep", "postleitzahl", "plz", "code postal",
                           "codigo postal"}))
        parte = Parte::Cep;
    else if (TemAlguma(w, {"po box", "caixa postal", "postfach", "boite postale", "apartado postal", "apartado"}))
        parte = Parte::CaixaPostal;
    return {parte, grupo};
}

// Works on its own copy of the list. Blanks are tidied before empty parts are removed, so a part
// made of blanks leaves no stray separator: "Ana", " " and "Lima" joined by a blank give "Ana
// Lima".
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
    // UTF-16 input is already UTF-8 after this step, so 'arquivoUtf8' is false only for bytes that
    // DecodificaTexto had to read as Windows-1252. The e-mail check below depends on that.
    const std::string utf8 = SemMarcaDeOrdem(bytes);
    const QString texto = DecodificaTexto(utf8);
    const bool arquivoUtf8 = Utf8Valido(utf8);
    std::vector<Registro> registros = Registros(texto, Separador(texto), leitura.problemas);
    // An empty result can still carry a problem, when the quotes opened in the header are not
    // closed.
    if (registros.empty())
        return leitura;

    // Holds one entry per header field in the same order, so that a value's index in a row finds
    // its column.
    std::vector<Coluna> colunas;
    bool util = false;
    for (const QString& cabecalho : registros.front().campos) {
        colunas.push_back(Classifica(DobraParaBusca(cabecalho).simplified()));
        util = util || colunas.back().parte != Parte::Nada;
    }
    // With no known column no row could give a contact, so one message about the header replaces
    // one for every row.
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
        // The map sorts by group, which makes the loop below meet the most wanted address first.
        std::map<int, EnderecoPostal> enderecos;
        std::map<int, QString> ruas, ruas2, caixas;
        // Stops at the shorter of the two lists: a short row leaves its missing fields empty, and
        // values beyond the header have no column and are ignored.
        for (qsizetype i = 0; i < registro.campos.size() && i < static_cast<qsizetype>(colunas.size()); ++i) {
            const QString& valor = registro.campos[i];
            // Skipping blanks keeps an empty column from erasing what an earlier column of the
            // same part gave. When both have text, the later one wins, except for e-mails and
            // Rua2, which accumulate.
            if (valor.trimmed().isEmpty())
                continue;
            const Coluna coluna = colunas[static_cast<std::size_t>(i)];
            // Creates the group's entry even if only a street or PO box is found; those wait in
            // their own maps, and the loop over 'enderecos' would miss a group without an entry.
            EnderecoPostal& e = enderecos[coluna.grupo];
            switch (coluna.parte) {
            case Parte::Nada: break;
            case Parte::Completo: completo = valor; break;
            case Parte::Primeiro: primeiro = valor; break;
            case Parte::Meio: meio = valor; break;
            case Parte::Ultimo: ultimo = valor; break;
            case Parte::Organizacao: organizacao = valor; break;
            case Parte::Email:
                // One field may hold several addresses joined by ":::".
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
        // The surname is added only if the full name does not hold it yet: "Ana" with "Lima"
        // becomes "Ana Lima", while "Ana Lima" with "Lima" stays. Without a full name the separate
        // parts are joined, and the organization serves as the last resort.
        contato.nome = completo.simplified();
        // A Brazilian Outlook calls the first name "Nome", beside "Sobrenome" (a Spanish one
        // "Nombre", beside "Apellidos").
        if (!contato.nome.isEmpty() && !ultimo.trimmed().isEmpty() && !contato.nome.contains(ultimo.trimmed()))
            contato.nome = Junta({contato.nome, meio, ultimo}, QLatin1String(" "));
        if (contato.nome.isEmpty())
            contato.nome = Junta({primeiro, meio, ultimo}, QLatin1String(" "));
        if (contato.nome.isEmpty())
            contato.nome = organizacao.simplified();
        contato.emails = emails;
        // Streets are settled here, not while reading the fields, because the number's column may
        // come after the street's. Without such a column, PreencheRua works from the street line.
        for (auto& [grupo, e] : enderecos) {
            const QString rua = ruas[grupo];
            if (!e.numero.isEmpty())
                e.logradouro = rua.simplified();   // the number has a column of its own
            else
                PreencheRua(e, rua);
            // The complement gathers its pieces in a fixed order: "Apto 5", a second street line
            // "Fundos" and box 12 give "Apto 5, Fundos, Caixa Postal 12".
            e.complemento = Junta({e.complemento, ruas2[grupo]}, QLatin1String(", "));
            if (!caixas[grupo].isEmpty())
                e.complemento = Junta({e.complemento, QStringLiteral("Caixa Postal ") + caixas[grupo]}, QLatin1String(", "));
            // A contact has one address, so the first group with content is taken and later ones
            // are dropped. Entries created by name or e-mail columns alone are passed over here.
            if (!e.vazio()) {
                contato.endereco = e;
                break;
            }
        }
        // Done before the checks below, so that they judge the contact as it would be stored.
        contato = Normaliza(std::move(contato));
        // An address is never guessed: letters beyond ASCII in a file that is not UTF-8 (read as
        // Windows-1252) may be any set's, and a wrong guess would be mailed to.
        if (!arquivoUtf8 && std::any_of(contato.emails.begin(), contato.emails.end(), [](const QString& e) {
                return std::any_of(e.begin(), e.end(), [](QChar c) { return c.unicode() > 0x7F; });
            })) {
            // The whole contact is left out, not just the e-mail, and the row is either named or
            // counted.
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
    // Added outside the limit, so the list can end with one entry more than MaximoProblemas.
    if (excedentes > 0)
        leitura.problemas += QStringLiteral("e mais %1 linhas").arg(excedentes);
    return leitura;
}
