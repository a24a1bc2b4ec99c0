/*
 * Sends one card to a list of recipients, a mail each over a shared connection, and keeps a
 * journal of the addresses it has reached. The sending loop asks the record whether an address is
 * served or doubtful, sends, and appends the outcome before it turns to the next recipient. The
 * record loads its file on construction, appends through one descriptor and lets a second thread
 * flush it; counters under m_trava hold the sender back until the disk has caught up. Hashes of a
 * card's contents key the journal's lines. The rest turns progress and the returned summary into
 * Portuguese texts.
 */
#include "internet/enviovarios.h"

#include "common/uteis.h"
#include "platform/mail/mailmessage.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"

#include <QCryptographicHash>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

std::string chave(const QString& email) { return email.trimmed().toLower().toStdString(); }

bool identidadeValida(std::string_view id)
{
    // 64 lower-case digits are what identidade() produces from SHA-256 with toHex(); upper-case
    // digits are rejected.
    return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Who already got a card

RegistroEnvios::RegistroEnvios(std::filesystem::path arquivo, std::string cartao, std::vector<std::string> antigas)
    : m_arquivo(std::move(arquivo)), m_cartao(std::move(cartao))
{
    // With the current identity added to the older ones, one search below decides whether a line
    // belongs to this card.
    antigas.push_back(m_cartao);
    const std::string texto = readFileIfExists(m_arquivo).value_or(std::string());
    std::size_t inicio = 0;
    bool compactar = false;
    // this card's addresses in the order of their last line
    std::vector<std::string> ordem;
    while (inicio < texto.size()) {
        const std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) {
            compactar = true;   // a line torn off by a crash while it was written: never whole
            break;
        }
        std::string linha = texto.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        const auto espaco = linha.find(' ');
        // A line without a space, or with something other than an identity before it, is left out
        // of memory and so disappears at the compaction.
        if (espaco == std::string::npos || !identidadeValida(std::string_view(linha).substr(0, espaco))) {
            compactar = true;
            continue;
        }
        const std::string id = linha.substr(0, espaco);
        // Other cards share the file, so their lines are kept as text for compacta() to write
        // back; dropping them here would erase those cards' records.
        if (std::find(antigas.begin(), antigas.end(), id) == antigas.end()) {
            m_outras.push_back(linha);
            continue;
        }
        std::istringstream campos(linha.substr(espaco + 1));
        std::string endereco, marca, mid;
        campos >> endereco >> marca >> mid;
        // Two shapes pass: an address alone, or address, "talvez" and a Message-ID. A "talvez"
        // without its id is dropped, because a resending needs that id to go out as the same
        // message.
        if (endereco.empty() || (!marca.empty() && (marca != "talvez" || mid.empty()))) {
            compactar = true;
            continue;
        }
        if (id != m_cartao || m_enviados.count(endereco) || m_talvez.count(endereco))
            compactar = true;   // an older identity, or an address that a later line settles
        // A sent line beats a doubtful one in either order: it removes an earlier "talvez", and a
        // later "talvez" for a sent address is ignored. Between two doubtful lines the later id
        // stays.
        if (marca.empty()) {
            m_enviados.insert(endereco);
            m_talvez.erase(endereco);
        } else if (!m_enviados.count(endereco)) {
            m_talvez[endereco] = mid;
        }
        ordem.push_back(endereco);
    }
    for (const std::string& endereco : ordem)
        poeNaOrdem(endereco);
    if (compactar) {
        try {
            // Failure to rewrite is tolerated here, since the record in memory is already
            // complete; a read-only folder still lets the list be checked.
            compacta();
        } catch (const std::exception&) {
            // Read as it is; the next write appends after a line break of its own.
            m_quebraAntes = !texto.empty() && texto.back() != '\n';
        }
    }
}

// The thread syncs through m_diario, so it is joined before the descriptor is closed. Joining also
// lets it flush the lines still waiting.
RegistroEnvios::~RegistroEnvios()
{
    paraSincronizador();
    if (m_diario >= 0)
        ::close(m_diario);
}

bool RegistroEnvios::jaRecebeu(const QString& email) const { return m_enviados.count(chave(email)) > 0; }

std::string RegistroEnvios::talvez(const QString& email) const
{
    const auto i = m_talvez.find(chave(email));
    return i == m_talvez.end() ? std::string() : i->second;
}

// The set is updated before the file, so an address noted twice adds one line, and a failed append
// still keeps the address from being mailed again through this object.
void RegistroEnvios::anota(const QString& email)
{
    const std::string endereco = chave(email);
    if (!m_enviados.insert(endereco).second)
        return;
    m_talvez.erase(endereco);
    poeNaOrdem(endereco);
    acrescenta(m_cartao + " " + endereco);
}

// An address already sent is never downgraded. An id with white space is refused because the
// constructor splits a line at white space and would read back just a part of it. A new id
// replaces the one held before.
void RegistroEnvios::anotaTalvez(const QString& email, const std::string& messageId)
{
    const std::string endereco = chave(email);
    if (m_enviados.count(endereco) || messageId.empty() || messageId.find_first_of(" \t\r\n") != std::string::npos)
        return;
    m_talvez[endereco] = messageId;
    poeNaOrdem(endereco);
    acrescenta(m_cartao + " " + endereco + " talvez " + messageId);
}

// The set guards the vector against duplicates: an address noted again keeps its first place, and
// compacta() writes it once.
void RegistroEnvios::poeNaOrdem(const std::string& endereco)
{
    if (m_naOrdem.insert(endereco).second)
        m_ordem.push_back(endereco);
}

// Runs on the first append, and on the first one after compacta(), so a record that is just
// consulted opens no descriptor here. No syncing thread exists at this point, which is why the
// counters and flags can be reset without the lock.
void RegistroEnvios::abreDiario()
{
    m_diario = ::open(m_arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_diario < 0)
        throw Error(formatMessage("Unable to write to %s", std::filesystem::absolute(m_arquivo).string()));
    m_escritas = m_sincronizadas = 0;
    m_falhou = m_parar = false;
    // The previous thread must have been joined by paraSincronizador(): assigning over a joinable
    // std::thread ends the program.
    m_sincronizador = std::thread([this] {
        std::unique_lock trava(m_trava);
        for (;;) {
            // Wakes for work or for a stop. With both pending, the work comes first: the thread
            // leaves through the return below only when the counters are equal.
            m_aviso.wait(trava, [this] { return m_parar || m_escritas > m_sincronizadas; });
            if (m_escritas == m_sincronizadas)
                return;   // stopped, with every line on the disk
            // One flush for every line appended so far.
            const std::uint64_t alvo = m_escritas;
            // The lock is released during the slow flush so that appends can go on. The target was
            // taken before it: with 5 lines written, a sixth arriving meanwhile leaves
            // m_sincronizadas at 5 and causes another round.
            trava.unlock();
            const bool ok = ::fdatasync(m_diario) == 0;
            trava.lock();
            // A failed flush is final for this thread: m_falhou stays set, and it releases the
            // waits in acrescenta() and sincroniza(), which then throw instead of blocking for
            // ever.
            if (ok)
                m_sincronizadas = alvo;
            else
                m_falhou = true;
            m_aviso.notify_all();
            if (!ok)
                return;
        }
    });
}

// Does nothing when no thread runs, so it may be called repeatedly. The flag is set under the
// lock; otherwise the thread could test it, miss the notification and sleep on while join() waits.
void RegistroEnvios::paraSincronizador()
{
    if (!m_sincronizador.joinable())
        return;
    {
        std::lock_guard trava(m_trava);
        m_parar = true;
    }
    m_aviso.notify_all();
    m_sincronizador.join();
}

void RegistroEnvios::acrescenta(const std::string& linha)
{
    const auto falha = [&] {
        return Error(formatMessage("Unable to write to %s", std::filesystem::absolute(m_arquivo).string()));
    };
    if (m_diario < 0)
        abreDiario();
    // After a torn last line the record starts with a line break of its own, so that the new entry
    // is not glued to the fragment.
    const std::string bytes = (m_quebraAntes ? "\n" : "") + linha + "\n";
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        // write() may take just part of the bytes, so the loop continues from 'feito'. An
        // interrupted call is repeated; another error, or no progress, throws.
        const ssize_t n = ::write(m_diario, bytes.data() + feito, bytes.size() - feito);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw falha();
        feito += static_cast<std::size_t>(n);
    }
    m_quebraAntes = false;
    // The sending goes on while the line is synced, never too far ahead of the disk.
    std::unique_lock trava(m_trava);
    // Counted after the bytes are written, so a flush whose target includes this line really
    // covers it.
    ++m_escritas;
    m_aviso.notify_all();
    // With a limit of 0 this waits for the line itself: 3 written and 2 synced differ by 1, and
    // the wait ends when the thread reaches 3. The unsigned difference cannot wrap, because
    // m_sincronizadas takes earlier values of m_escritas.
    m_aviso.wait(trava, [this] { return m_falhou || m_escritas - m_sincronizadas <= MaximoSemSincronizar; });
    if (m_falhou)
        throw falha();
}

// Without a thread there is nothing waiting: either no line was appended since opening, or
// paraSincronizador() has already joined it.
void RegistroEnvios::sincroniza()
{
    if (!m_sincronizador.joinable())
        return;
    std::unique_lock trava(m_trava);
    m_aviso.wait(trava, [this] { return m_falhou || m_sincronizadas == m_escritas; });
    if (m_falhou)
        throw Error(formatMessage("Unable to write to %s", std::filesystem::absolute(m_arquivo).string()));
}

// Builds the file from memory: other cards' lines first, then this card's addresses under the
// current identity. That is how lines with an older identity are carried over.
void RegistroEnvios::compacta()
{
    std::string texto;
    for (const std::string& l : m_outras)
        texto += l + "\n";
    for (const std::string& endereco : m_ordem) {
        if (m_enviados.count(endereco))
            texto += m_cartao + " " + endereco + "\n";
        else if (const auto t = m_talvez.find(endereco); t != m_talvez.end())
            texto += m_cartao + " " + endereco + " talvez " + t->second + "\n";
    }
    // The journal is closed before the file is replaced, and -1 makes the next append open the
    // file then found at the path. A descriptor kept open could go on writing to the replaced one.
    if (m_diario >= 0) {
        paraSincronizador();
        ::close(m_diario);
        m_diario = -1;
    }
    writeFileAtomically(m_arquivo, texto);
    m_quebraAntes = false;
}

namespace {

// Each field with its length before it, so that no two cards give the same bytes.
std::string identidade(const CartaoNet& cartao, const std::string& imagem, const std::string& musica)
{
    std::string dados;
    // "ab" becomes "2:ab;", so the fields "ab", "c" and "a", "bc" give different bytes although
    // their joined text is equal.
    auto campo = [&](const std::string& valor) { dados += std::to_string(valor.size()) + ":" + valor + ";"; };
    // The number of text lines goes first, so a line of text cannot pass for one of the fields
    // after it. The order and form of the fields are part of the stored identity: a change here
    // makes existing records stop matching.
    campo(std::to_string(cartao.texto.size()));
    for (const std::string& linha : cartao.texto)
        campo(linha);
    campo(std::to_string(cartao.corTexto));
    campo(musica);
    campo(imagem);
    campo(cartao.nome);
    campo(cartao.remetente);
    return QCryptographicHash::hash(QByteArray::fromStdString(dados), QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

std::string IdentidadeCartao(const CartaoNet& cartao)
{
    // A name cannot be taken for a position: names hold a dot and an extension.
    const std::string imagem = cartao.arquivoImagem.empty() ? "#" + std::to_string(cartao.imagem) : cartao.arquivoImagem;
    // The "name:" prefix keeps these identities apart from those of IdentidadePorPosicoes:
    // position 3 without a name is hashed as "name:#3" here and as "3" there.
    const std::string musica = cartao.arquivoMusica.empty() ? "#" + std::to_string(cartao.musica) : cartao.arquivoMusica;
    return identidade(cartao, "name:" + imagem, "name:" + musica);
}

// Its result is compared with lines already on disk, so the bare numbers must stay exactly as they
// are.
std::string IdentidadePorPosicoes(const CartaoNet& cartao)
{
    return identidade(cartao, std::to_string(cartao.imagem), std::to_string(cartao.musica));
}

std::filesystem::path ArquivoRegistroEnvios(const std::filesystem::path& cartao)
{
    // The operator += extends the file name itself, while /= would make the suffix an entry inside
    // a folder named after the card.
    std::filesystem::path registro = cartao;
    registro += ".enviados";
    return registro;
}

std::filesystem::path ArquivoRegistroEditor() { return std::filesystem::path(PastaPrograma()) / "enviados.txt"; }

// ---------------------------------------------------------------------------------------------
// The sending

int ResumoEnvio::enviados() const
{
    int n = 0;
    for (const ResultadoEnvio& r : resultados)
        n += r.situacao == SituacaoEnvio::Enviado;
    return n;
}

std::vector<Destinatario> ResumoEnvio::talvez() const
{
    std::vector<Destinatario> lista;
    for (const ResultadoEnvio& r : resultados)
        if (r.situacao == SituacaoEnvio::TalvezEnviado)
            lista.push_back(r.destinatario);
    return lista;
}

// TalvezEnviado is left out on purpose: a retry built from this list must not repeat a mail that
// may have arrived. No recipient is in both this list and talvez().
std::vector<Destinatario> ResumoEnvio::pendentes() const
{
    std::vector<Destinatario> lista;
    for (const ResultadoEnvio& r : resultados)
        if (r.situacao == SituacaoEnvio::Falhou || r.situacao == SituacaoEnvio::NaoTentado)
            lista.push_back(r.destinatario);
    return lista;
}

// Walks the list once, with up to two tries per recipient. Errors from connecting and sending
// become results in the summary, while an error from loadParts() reaches the caller before a
// connection is opened.
ResumoEnvio EnviaParaDestinatarios(SmtpClient& smtp, const ConfiguracaoEnvio& config, const MailMessage& modelo,
                                   const std::vector<Destinatario>& destinatarios, RegistroEnvios* registro,
                                   const AcompanhamentoEnvio& acompanha)
{
    ResumoEnvio resumo;
    // Each result starts as not tried, with the cancel message, so leaving the loop early needs no
    // clean-up of the remaining entries.
    for (const Destinatario& d : destinatarios)
        resumo.resultados.push_back({d, SituacaoEnvio::NaoTentado, QString::fromUtf8(MensagemEnvioCancelado), {}});
    const int total = static_cast<int>(destinatarios.size());
    std::set<std::string> nestaLista;   // the same address twice in the list gets one mail
    bool aberta = false;                // a failed mail may have left a transaction open
    int naConexao = 0;                  // mails tried over the connection
    bool algumTentado = false;          // a mail of the list has been tried: the next one pauses
    bool parou = false;
    // The page and the picture are read and encoded once for the whole list.
    MailMessage base = modelo;
    loadParts(base);
    // Once true it stays true: the answer is kept in resumo.cancelado, even if the callback later
    // says false.
    auto cancelado = [&] {
        if (acompanha.cancelar && acompanha.cancelar())
            resumo.cancelado = true;
        return resumo.cancelado;
    };

    smtp.onConnect = acompanha.conectado;
    smtp.onSendStart = nullptr;
    // One greeting for the whole connection: EHLO when any address of the list needs SMTPUTF8.
    smtp.extensionsNeeded = static_cast<bool>(firstNonAsciiAddress(modelo));
    for (const Destinatario& d : destinatarios)
        for (const QChar c : d.email)
            smtp.extensionsNeeded = smtp.extensionsNeeded || c.unicode() >= 0x80;

    // Connects; on failure every recipient from 'desde' on that is still untried gets the
    // step's message, and the sending stops.
    auto conecta = [&](std::size_t desde) {
        try {
            const SmtpServer servidor = parseSmtpServer(config.servidor, PortaPadrao(config.seguranca));
            smtp.host = servidor.host;
            smtp.port = servidor.port;
            smtp.connect();
            aberta = false;
            naConexao = 0;
            return true;
        } catch (const std::exception& e) {
            const auto* erro = dynamic_cast<const SmtpError*>(&e);
            const bool cancelou = (erro && erro->fault() == SmtpFault::Cancelled) || cancelado();
            resumo.cancelado = resumo.cancelado || cancelou;
            const QString mensagem = AvisoDaFalha(e, true, config.servidor).texto;
            for (std::size_t k = desde; k < resumo.resultados.size(); ++k) {
                ResultadoEnvio& r = resumo.resultados[k];
                // Outcomes already decided stay. On a second try the current recipient is already
                // Falhou and keeps the message of its first failure; the untried ones after it get
                // the connection's message.
                if (r.situacao != SituacaoEnvio::NaoTentado)
                    continue;
                if (!cancelou) {
                    r.situacao = SituacaoEnvio::Falhou;
                    r.mensagem = mensagem;
                    r.motivo = e.what();
                }
            }
            // Ends the outer loop once the current recipient is reported. The later ones get no
            // concluido call; their results are found in the returned summary.
            parou = true;
            return false;
        }
    };
    // A record that cannot be written changes the reason alone: the mail has gone, so its
    // situation stays as it was set.
    auto anota = [&](ResultadoEnvio& resultado, const std::function<void()>& escreve) {
        if (!registro)
            return;
        try {
            escreve();
        } catch (const std::exception& e) {
            resultado.motivo = e.what();
        }
    };

    for (std::size_t i = 0; i < destinatarios.size() && !parou; ++i) {
        if (cancelado())
            break;
        const Destinatario& d = destinatarios[i];
        ResultadoEnvio& resultado = resumo.resultados[i];
        const std::string endereco = chave(d.email);
        const std::string idAnterior = registro ? registro->talvez(d.email) : std::string();
        // The served check precedes the doubtful one. nestaLista works without a record too, and
        // holds addresses sent or perhaps sent in this run, so a repeated entry gets no second
        // mail even with reenviarTalvez. A refused address is not in it and is tried again if
        // repeated.
        if ((registro && registro->jaRecebeu(d.email)) || nestaLista.count(endereco)) {
            resultado.situacao = SituacaoEnvio::JaRecebido;
            resultado.mensagem.clear();
        } else if (!idAnterior.empty() && !acompanha.reenviarTalvez) {
            resultado.situacao = SituacaoEnvio::TalvezEnviado;
            resultado.mensagem = QString::fromUtf8(MensagemJaTalvez);
        } else if (!EnderecoValido(d.email)) {
            resultado.situacao = SituacaoEnvio::Falhou;
            resultado.mensagem = QString::fromUtf8(MensagemEnderecoInvalido).arg(d.email.trimmed());
            resultado.motivo = "Not an e-mail address";
        } else {
            // Skipped and invalid recipients cost no pause, since algumTentado is set just before
            // a real try.
            if (algumTentado && config.pausaEntreMensagens > 0) {
                try {
                    smtp.pause(config.pausaEntreMensagens);
                } catch (const std::exception&) {
                    resumo.cancelado = true;   // only an abort ends a pause
                }
                if (cancelado())
                    break;
            }
            algumTentado = true;
            if (acompanha.enviando)
                acompanha.enviando(static_cast<int>(i) + 1, total, d);
            // With a limit of 2, the third mail finds naConexao at 2 and takes leave; conecta()
            // then resets the count. Failed tries count as well, and 0 turns the limit off.
            if (config.mensagensPorConexao > 0 && naConexao >= config.mensagensPorConexao && smtp.connected()) {
                try {
                    smtp.disconnect();   // the server's limit: leave, and go on over a new connection
                } catch (const std::exception&) {
                    smtp.abort();
                }
            }
            // A fresh copy of the loaded message for each recipient, so that To: holds this
            // address alone.
            smtp.postMessage = base;
            smtp.postMessage.toAddress = {CampoDestinatario(d)};
            // A resending of a mail that may have arrived goes as the same message.
            smtp.messageId = idAnterior;
            // The second round is reached in one case: the connection was lost during sendMail()
            // without a cancel and without the chance that the mail arrived. The other paths break
            // out.
            for (int tentativa = 0; tentativa < 2; ++tentativa) {
                if (cancelado()) {
                    parou = true;
                    break;
                }
                // A failed mail on a live connection may have left its sender and recipients at
                // the server; RSET clears them before the next mail.
                if (aberta && smtp.connected()) {
                    try {
                        smtp.reset();
                    } catch (const std::exception&) {
                        // The connection is dropped; it is opened again below.
                    }
                }
                aberta = false;
                if (cancelado()) {
                    parou = true;
                    break;
                }
                // Connecting happens here, on demand: for the first mail, after the limit and
                // after a loss. A list in which everyone is skipped opens no connection.
                if (!smtp.connected() && !conecta(i))
                    break;
                // Set before sending, so that an exception leaves it true and the next try knows
                // that it must reset.
                aberta = true;
                ++naConexao;
                try {
                    smtp.sendMail();
                    aberta = false;
                    resultado.situacao = SituacaoEnvio::Enviado;
                    resultado.mensagem.clear();
                    resultado.motivo.clear();
                    nestaLista.insert(endereco);
                    anota(resultado, [&] { registro->anota(d.email); });
                    break;
                } catch (const std::exception& e) {
                    const auto* erro = dynamic_cast<const SmtpError*>(&e);
                    // Tested before the cancel: a mail aborted after its whole text had gone may
                    // still arrive, and calling it NaoTentado would offer it for an ordinary
                    // retry.
                    if (erro && erro->maybeDelivered) {
                        // The server may have it: never again on its own.
                        resultado.situacao = SituacaoEnvio::TalvezEnviado;
                        resultado.mensagem = AvisoDaFalha(e, false, config.servidor).texto;
                        resultado.motivo = e.what();
                        nestaLista.insert(endereco);
                        anota(resultado, [&] { registro->anotaTalvez(d.email, smtp.lastMessageId()); });
                        if (erro->fault() == SmtpFault::Cancelled)
                            resumo.cancelado = true;
                        break;
                    }
                    if ((erro && erro->fault() == SmtpFault::Cancelled) || cancelado()) {
                        resumo.cancelado = true;
                        parou = true;
                        // The first try may have left Falhou with its message, so a cancel during
                        // the second one puts the untried state back.
                        resultado.situacao = SituacaoEnvio::NaoTentado;
                        resultado.mensagem = QString::fromUtf8(MensagemEnvioCancelado);
                        resultado.motivo.clear();
                        break;
                    }
                    // Provisional on the first try: if the connection was lost, a successful
                    // second try overwrites the situation and clears both texts.
                    resultado.situacao = SituacaoEnvio::Falhou;
                    resultado.mensagem = AvisoDaFalha(e, false, config.servidor).texto;
                    resultado.motivo = e.what();
                    // A refusal keeps the connection: this recipient is done. A lost connection
                    // cut the mail off before its end: once more on a new one.
                    if (smtp.connected())
                        break;
                }
            }
            // Cleared so that the next recipient's mail does not inherit this Message-ID.
            smtp.messageId.clear();
        }
        if (acompanha.concluido)
            acompanha.concluido(resultado);
    }
    // After a cancel the polite goodbye is skipped, as it would mean waiting for the server once
    // more.
    if (smtp.connected() && !resumo.cancelado) {
        try {
            smtp.disconnect();
        } catch (const std::exception&) {
            // Every mail the server took is sent; a failed leave-taking changes nothing.
        }
    }
    smtp.abort();   // nothing left open, whatever happened above
    // The client does not keep the password between lists, so a retry that needs a login has to
    // set it again first.
    smtp.clearPassword();
    smtp.extensionsNeeded = false;
    return resumo;
}

// ---------------------------------------------------------------------------------------------
// Texts

QString TextoProgresso(int atual, int total, const QString& nome)
{
    // The name is appended after the arg() calls, so a "%1" inside it is not taken for a
    // placeholder.
    return QStringLiteral("Enviando %1 de %2: ").arg(atual).arg(total) + nome;
}

QString TextoTempoRestante(qint64 ms)
{
    if (ms < 0)
        return QStringLiteral("Calculando o tempo restante...");
    if (ms < 10000)
        return QStringLiteral("Faltam alguns segundos");
    // 12000 ms gives 16999 / 5000 = 3, so 15 seconds; 10000 ms stays at 10. Above 55000 ms the
    // result is 60 and the text changes to minutes.
    const qint64 segundos = (ms + 4999) / 5000 * 5;   // up, in fives
    if (segundos < 60)
        return QStringLiteral("Faltam cerca de %1 segundos").arg(segundos);
    // Rounded to the nearest minute: 89999 ms is 1 and 90000 ms is 2.
    const qint64 minutos = std::max<qint64>(1, (ms + 30000) / 60000);
    if (minutos == 1)
        return QStringLiteral("Falta cerca de 1 minuto");
    if (minutos < 90)
        return QStringLiteral("Faltam cerca de %1 minutos").arg(minutos);
    // The minutes are padded to two digits: 125 minutes read "2 h 05 min".
    return QStringLiteral("Faltam cerca de %1 h %2 min").arg(minutos / 60).arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString TextoResumo(const ResumoEnvio& resumo)
{
    const int total = static_cast<int>(resumo.resultados.size());
    const int enviados = resumo.enviados();
    QStringList partes;
    if (total == 1 && enviados == 1)
        partes << QStringLiteral("Cartão enviado.");
    else
        partes << QStringLiteral("Cartão enviado a %1 de %2 destinatários.").arg(enviados).arg(total);

    QStringList ja, falhas, naoTentados, receberam, talvez;
    for (const ResultadoEnvio& r : resumo.resultados) {
        const QString nome = NomeParaMostrar(r.destinatario);
        switch (r.situacao) {
        case SituacaoEnvio::Enviado: receberam << nome; break;
        case SituacaoEnvio::JaRecebido: ja << nome; break;
        // The two-argument arg() fills both places in one pass, so a "%2" in a name is left as it
        // is.
        case SituacaoEnvio::TalvezEnviado: talvez << QStringLiteral("• %1: %2").arg(nome, r.mensagem); break;
        case SituacaoEnvio::Falhou: falhas << QStringLiteral("• %1: %2").arg(nome, r.mensagem); break;
        case SituacaoEnvio::NaoTentado: naoTentados << nome; break;
        }
    }
    if (!ja.isEmpty())
        partes << QStringLiteral("Já tinham recebido este cartão, e não o receberam de novo: %1.").arg(ja.join(QStringLiteral(", ")));
    if (!talvez.isEmpty())
        partes << QStringLiteral("Talvez enviado (sem confirmação do servidor; não foi enviado de novo):\n") +
                      talvez.join(u'\n');
    if (!falhas.isEmpty())
        partes << QStringLiteral("Não foi enviado a:\n") + falhas.join(u'\n');
    // Names those who received the card in this run; people who had it before are listed in their
    // own paragraph above.
    if (resumo.cancelado) {
        partes << (receberam.isEmpty() ? QStringLiteral("Envio cancelado: ninguém recebeu o cartão.")
                                       : QStringLiteral("Envio cancelado. Receberam o cartão: %1.")
                                             .arg(receberam.join(QStringLiteral(", "))));
    }
    if (!naoTentados.isEmpty())
        partes << QStringLiteral("Ficaram sem o cartão: %1.").arg(naoTentados.join(QStringLiteral(", ")));
    // Sections without entries were not added, so the blank lines separate just the paragraphs
    // that exist.
    return partes.join(QStringLiteral("\n\n"));
}
