#include "internet/enviovarios.h"

#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"

#include <QCryptographicHash>
#include <QStringList>
#include <fstream>
#include <sstream>

namespace {

std::string chave(const QString& email) { return email.trimmed().toLower().toStdString(); }

bool identidadeValida(std::string_view id)
{
    return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Who already got a card

RegistroEnvios::RegistroEnvios(std::filesystem::path arquivo, std::string cartao)
    : m_arquivo(std::move(arquivo)), m_cartao(std::move(cartao))
{
    std::ifstream in(m_arquivo, std::ios::binary);
    std::string linha;
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        const auto espaco = linha.find(' ');
        if (espaco == std::string::npos || !identidadeValida(std::string_view(linha).substr(0, espaco)))
            continue;
        m_linhas.push_back(linha);
        if (linha.compare(0, espaco, m_cartao) == 0)
            m_enviados.insert(linha.substr(espaco + 1));
    }
}

bool RegistroEnvios::jaRecebeu(const QString& email) const { return m_enviados.count(chave(email)) > 0; }

void RegistroEnvios::anota(const QString& email)
{
    const std::string endereco = chave(email);
    if (!m_enviados.insert(endereco).second)
        return;
    m_linhas.push_back(m_cartao + " " + endereco);
    std::string texto;
    for (const std::string& l : m_linhas)
        texto += l + "\n";
    writeFileAtomically(m_arquivo, texto);
}

std::string IdentidadeCartao(const CartaoNet& cartao)
{
    // Each field with its length before it, so that no two cards give the same bytes.
    std::string dados;
    auto campo = [&](const std::string& valor) { dados += std::to_string(valor.size()) + ":" + valor + ";"; };
    campo(std::to_string(cartao.texto.size()));
    for (const std::string& linha : cartao.texto)
        campo(linha);
    campo(std::to_string(cartao.corTexto));
    campo(std::to_string(cartao.musica));
    campo(std::to_string(cartao.imagem));
    campo(cartao.nome);
    campo(cartao.remetente);
    return QCryptographicHash::hash(QByteArray::fromStdString(dados), QCryptographicHash::Sha256).toHex().toStdString();
}

std::filesystem::path ArquivoRegistroEnvios(const std::filesystem::path& cartao)
{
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

std::vector<Destinatario> ResumoEnvio::pendentes() const
{
    std::vector<Destinatario> lista;
    for (const ResultadoEnvio& r : resultados)
        if (r.situacao == SituacaoEnvio::Falhou || r.situacao == SituacaoEnvio::NaoTentado)
            lista.push_back(r.destinatario);
    return lista;
}

ResumoEnvio EnviaParaDestinatarios(SmtpClient& smtp, const ConfiguracaoEnvio& config, const MailMessage& modelo,
                                   const std::vector<Destinatario>& destinatarios, RegistroEnvios* registro,
                                   const AcompanhamentoEnvio& acompanha)
{
    ResumoEnvio resumo;
    for (const Destinatario& d : destinatarios)
        resumo.resultados.push_back({d, SituacaoEnvio::NaoTentado, QString::fromUtf8(MensagemEnvioCancelado), {}});
    const int total = static_cast<int>(destinatarios.size());
    std::set<std::string> nestaLista;   // the same address twice in the list gets one mail
    bool usada = false;                 // the connection has carried a transaction
    bool parou = false;

    smtp.onConnect = acompanha.conectado;
    smtp.onSendStart = nullptr;

    // Connects; on failure every recipient from 'desde' on that is still untried gets the
    // step's message, and the sending stops.
    auto conecta = [&](std::size_t desde) {
        try {
            const SmtpServer servidor = parseSmtpServer(config.servidor, PortaPadrao(config.seguranca));
            smtp.host = servidor.host;
            smtp.port = servidor.port;
            smtp.connect();
            usada = false;
            return true;
        } catch (const std::exception& e) {
            const auto* erro = dynamic_cast<const SmtpError*>(&e);
            const bool cancelado = (erro && erro->fault() == SmtpFault::Cancelled) ||
                                   (acompanha.cancelar && acompanha.cancelar());
            resumo.cancelado = resumo.cancelado || cancelado;
            const QString mensagem = AvisoDaFalha(e, true, config.servidor).texto;
            for (std::size_t k = desde; k < resumo.resultados.size(); ++k) {
                ResultadoEnvio& r = resumo.resultados[k];
                if (r.situacao != SituacaoEnvio::NaoTentado)
                    continue;
                if (!cancelado) {
                    r.situacao = SituacaoEnvio::Falhou;
                    r.mensagem = mensagem;
                    r.motivo = e.what();
                }
            }
            parou = true;
            return false;
        }
    };

    for (std::size_t i = 0; i < destinatarios.size() && !parou; ++i) {
        if (acompanha.cancelar && acompanha.cancelar()) {
            resumo.cancelado = true;
            break;
        }
        const Destinatario& d = destinatarios[i];
        ResultadoEnvio& resultado = resumo.resultados[i];
        const std::string endereco = chave(d.email);
        if ((registro && registro->jaRecebeu(d.email)) || nestaLista.count(endereco)) {
            resultado.situacao = SituacaoEnvio::JaRecebido;
            resultado.mensagem.clear();
        } else if (!EnderecoValido(d.email)) {
            resultado.situacao = SituacaoEnvio::Falhou;
            resultado.mensagem = QString::fromUtf8(MensagemCartaoNaoEnviado);
            resultado.motivo = "Not an e-mail address: " + d.email.toStdString();
        } else {
            if (acompanha.enviando)
                acompanha.enviando(static_cast<int>(i) + 1, total, d);
            smtp.postMessage = modelo;
            smtp.postMessage.toAddress = {CampoDestinatario(d)};
            for (int tentativa = 0; tentativa < 2; ++tentativa) {
                if (usada && smtp.connected()) {
                    try {
                        smtp.reset();
                    } catch (const std::exception&) {
                        // The connection is dropped; it is opened again below.
                    }
                }
                if (!smtp.connected() && !conecta(i))
                    break;
                usada = true;
                try {
                    smtp.sendMail();
                    resultado.situacao = SituacaoEnvio::Enviado;
                    resultado.mensagem.clear();
                    resultado.motivo.clear();
                    nestaLista.insert(endereco);
                    if (registro) {
                        try {
                            registro->anota(d.email);
                        } catch (const std::exception& e) {
                            resultado.motivo = e.what();
                        }
                    }
                    break;
                } catch (const std::exception& e) {
                    const auto* erro = dynamic_cast<const SmtpError*>(&e);
                    if (erro && erro->fault() == SmtpFault::Cancelled) {
                        resumo.cancelado = true;
                        parou = true;
                        resultado.situacao = SituacaoEnvio::Falhou;
                        resultado.mensagem = QString::fromUtf8(MensagemCartaoNaoEnviado);
                        resultado.motivo = e.what();
                        break;
                    }
                    resultado.situacao = SituacaoEnvio::Falhou;
                    resultado.mensagem = AvisoDaFalha(e, false, config.servidor).texto;
                    resultado.motivo = e.what();
                    // A refusal keeps the connection: this recipient is done. A lost connection
                    // may have cut the mail off: once more on a new one.
                    if (smtp.connected())
                        break;
                }
            }
        }
        if (acompanha.concluido)
            acompanha.concluido(resultado);
    }
    if (smtp.connected()) {
        try {
            smtp.disconnect();
        } catch (const std::exception&) {
            // Every mail the server took is sent; a failed leave-taking changes nothing.
        }
    }
    smtp.abort();   // nothing left open, whatever happened above
    smtp.clearPassword();
    return resumo;
}

// ---------------------------------------------------------------------------------------------
// Texts

QString TextoProgresso(int atual, int total, const QString& nome)
{
    return QStringLiteral("Enviando %1 de %2: ").arg(atual).arg(total) + nome;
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

    QStringList ja, falhas, naoTentados, receberam;
    for (const ResultadoEnvio& r : resumo.resultados) {
        const QString nome = NomeParaMostrar(r.destinatario);
        switch (r.situacao) {
        case SituacaoEnvio::Enviado: receberam << nome; break;
        case SituacaoEnvio::JaRecebido: ja << nome; break;
        case SituacaoEnvio::Falhou: falhas << QStringLiteral("• %1: %2").arg(nome, r.mensagem); break;
        case SituacaoEnvio::NaoTentado: naoTentados << nome; break;
        }
    }
    if (!ja.isEmpty())
        partes << QStringLiteral("Já tinham recebido este cartão, e não o receberam de novo: %1.").arg(ja.join(QStringLiteral(", ")));
    if (!falhas.isEmpty())
        partes << QStringLiteral("Não foi enviado a:\n") + falhas.join(u'\n');
    if (resumo.cancelado) {
        partes << (receberam.isEmpty() ? QStringLiteral("Envio cancelado: ninguém recebeu o cartão.")
                                       : QStringLiteral("Envio cancelado. Receberam o cartão: %1.")
                                             .arg(receberam.join(QStringLiteral(", "))));
    }
    if (!naoTentados.isEmpty())
        partes << QStringLiteral("Ficaram sem o cartão: %1.").arg(naoTentados.join(QStringLiteral(", ")));
    return partes.join(QStringLiteral("\n\n"));
}
