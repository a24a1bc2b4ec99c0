// One card to a list of recipients: the record, the texts, the sending engine against aiosmtpd on
// 127.0.0.1 (tests/integration/smtp_lista.py), and the editor's sending with its status window and
// summary box.
#include "common/uteis.h"
#include "contacts/contatos.h"
#include "internet/cnet.h"
#include "internet/enviolista.h"
#include "internet/enviovarios.h"
#include "internet/smtpstatus.h"
#include "platform/mail/smtp.h"
#include "platform/sound/midiplayer.h"
#include "tests/support/partesenvio.h"
#include "tests/support/smtplista.h"
#include "tests/support/testutil.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::vector<Destinatario> Doze()
{
    return {{u"Ana Souza"_qs, u"ana@example.com"_qs},       {u"Bruno"_qs, u"bruno@example.com"_qs},
            {u"Cecília"_qs, u"cecilia@example.com"_qs},     {u"Davi"_qs, u"davi@example.com"_qs},
            {u"Elisa"_qs, u"elisa@example.com"_qs},         {u"Fábio"_qs, u"fabio@example.com"_qs},
            {u"Gabriela"_qs, u"gabriela@example.com"_qs},   {u"Heitor"_qs, u"heitor@example.com"_qs},
            {u"Íris"_qs, u"iris@example.com"_qs},           {u"José Ñandú"_qs, u"jose@example.com"_qs},
            {QString(), u"karla@example.com"_qs},           {u"Luís"_qs, u"luis@example.com"_qs}};
}

// ---------------------------------------------------------------------------------------------
// Addresses and texts

TEST(Destinatarios, ToFieldAddressCheckAndTypedText)
{
    const struct {
        Destinatario d;
        const char* campo;
        const char* motivo;
    } campos[] = {
        {{u"Ana"_qs, u"ana@x.org"_qs}, "Ana <ana@x.org>", "name and address"},
        {{QString(), u" ana@x.org "_qs}, "ana@x.org", "no name: the bare address"},
        {{u"Eva <eva@evil.org>, Bob"_qs, u"ana@x.org"_qs}, "Eva eva@evil.org , Bob <ana@x.org>",
         "brackets in a name never name a second address"},
        {{u"Ana\r\nBcc: x@y.org"_qs, u"ana@x.org"_qs}, "Ana Bcc: x@y.org <ana@x.org>", "no line break in a header"},
    };
    for (const auto& c : campos)
        EXPECT_EQ(CampoDestinatario(c.d), c.campo) << c.motivo;

    for (const char* bom : {"ana@x.org", "a.b+c@sub.x.org", "jo\xc3\xa3o@x.org"})
        EXPECT_TRUE(EnderecoValido(QString::fromUtf8(bom))) << bom;
    for (const char* mau : {"", "ana", "@x.org", "ana@", "ana @x.org", "a@x.org,b@y.org", "<a@x.org>", "a@x.org\r\nRCPT TO:<b@y.org>"})
        EXPECT_FALSE(EnderecoValido(QString::fromUtf8(mau))) << mau;

    EXPECT_EQ(DestinatarioDoTexto(u"\"Ana Souza\" <ana@x.org>"_qs), (Destinatario{u"Ana Souza"_qs, u"ana@x.org"_qs}));
    EXPECT_EQ(DestinatarioDoTexto(u" ana@x.org "_qs), (Destinatario{QString(), u"ana@x.org"_qs}));
    EXPECT_EQ(NomeParaMostrar({QString(), u"ana@x.org"_qs}), u"ana@x.org"_qs);
}

TEST(TextoResumo, CountsFailuresWithTheirStepAndWhoGotItAfterACancel)
{
    ResumoEnvio r;
    r.resultados = {{{u"Ana"_qs, u"a@x"_qs}, SituacaoEnvio::Enviado, {}, {}},
                    {{u"Bia"_qs, u"b@x"_qs}, SituacaoEnvio::Falhou, u"Cartão não enviado. Verifique"_qs, "550"},
                    {{u"Caio"_qs, u"c@x"_qs}, SituacaoEnvio::JaRecebido, {}, {}},
                    {{QString(), u"d@x"_qs}, SituacaoEnvio::NaoTentado, u"x"_qs, {}}};
    EXPECT_EQ(TextoResumo(r), u"Cartão enviado a 1 de 4 destinatários.\n\n"
                              "Já tinham recebido este cartão, e não o receberam de novo: Caio.\n\n"
                              "Não foi enviado a:\n• Bia: Cartão não enviado. Verifique\n\n"
                              "Ficaram sem o cartão: d@x."_qs);
    r.cancelado = true;
    EXPECT_NE(TextoResumo(r).indexOf(u"Envio cancelado. Receberam o cartão: Ana."_qs), -1);
    EXPECT_EQ(r.pendentes(), (std::vector<Destinatario>{{u"Bia"_qs, u"b@x"_qs}, {QString(), u"d@x"_qs}}));
    EXPECT_EQ(TextoProgresso(3, 12, u"Ana"_qs), u"Enviando 3 de 12: Ana"_qs);
}

// ---------------------------------------------------------------------------------------------
// The record

TEST(RegistroEnvios, KeepsOtherCardsLinesIgnoresDamageAndSurvivesAReopen)
{
    TempDir pasta;
    const std::filesystem::path arquivo = pasta.path() / "c.icd.enviados";
    CartaoNet cartao;
    cartao.texto = {"Feliz Natal"};
    const std::string id = IdentidadeCartao(cartao);
    const std::string outro = std::string(64, 'a');
    {
        std::ofstream f(arquivo, std::ios::binary);
        f << outro << " bia@x.org\n" << "lixo sem identidade\n" << id.substr(0, 60) << " curta@x.org\n";
    }
    {
        RegistroEnvios r(arquivo, id);
        EXPECT_FALSE(r.jaRecebeu(u"bia@x.org"_qs)) << "another card's line";
        EXPECT_FALSE(r.jaRecebeu(u"curta@x.org"_qs)) << "a damaged line";
        r.anota(u" Ana@X.org "_qs);
        EXPECT_TRUE(r.jaRecebeu(u"ana@x.org"_qs));
    }
    RegistroEnvios r(arquivo, id);
    EXPECT_TRUE(r.jaRecebeu(u"ANA@x.org"_qs));
    EXPECT_NE(readBytes(arquivo).find(outro + " bia@x.org\n"), std::string::npos) << "the other card's line stays";

    CartaoNet outroDestinatario = cartao;
    outroDestinatario.destinatario = "z@x.org";
    EXPECT_EQ(IdentidadeCartao(outroDestinatario), id) << "the recipient field is not the card";
    for (auto muda : std::vector<std::function<void(CartaoNet&)>>{
             [](CartaoNet& c) { c.texto = {"Feliz", "Natal"}; }, [](CartaoNet& c) { c.texto = {"Feliz Natal", ""}; },
             [](CartaoNet& c) { c.corTexto = 1; }, [](CartaoNet& c) { c.imagem = 2; },
             [](CartaoNet& c) { c.musica = 2; }, [](CartaoNet& c) { c.nome = "x"; },
             [](CartaoNet& c) { c.remetente = "y@x.org"; }, [](CartaoNet& c) { c.arquivoImagem = "Sinos.jpg"; },
             [](CartaoNet& c) { c.arquivoMusica = "Noite.mid"; }}) {
        CartaoNet editado = cartao;
        muda(editado);
        EXPECT_NE(IdentidadeCartao(editado), id);
    }
}

// A card is what it shows: a picture added to the folder moves the positions of the others, and
// the same card (the same names) stays the same card, so nobody gets it twice. A record written
// when the identity followed the positions still counts.
TEST(RegistroEnvios, TheCardIsKnownByTheNamesOfItsPictureAndMelodyNotTheirPositions)
{
    CartaoNet cartao;
    cartao.texto = {"Feliz Natal"};
    cartao.imagem = 3;
    cartao.musica = 2;
    cartao.arquivoImagem = "Sinos de Natal.jpg";
    cartao.arquivoMusica = "Noite Feliz.mid";
    CartaoNet depoisDeUmaFoto = cartao;
    depoisDeUmaFoto.imagem = 4;
    EXPECT_EQ(IdentidadeCartao(depoisDeUmaFoto), IdentidadeCartao(cartao));
    CartaoNet outraImagem = cartao;
    outraImagem.arquivoImagem = "Presentes.jpg";
    EXPECT_NE(IdentidadeCartao(outraImagem), IdentidadeCartao(cartao));
    CartaoNet semNome = cartao;
    semNome.arquivoImagem.clear();
    EXPECT_NE(IdentidadeCartao(semNome), IdentidadeCartao(cartao));

    TempDir pasta;
    const std::filesystem::path arquivo = pasta.path() / "c.icd.enviados";
    writeBytes(arquivo, IdentidadePorPosicoes(cartao) + " bia@x.org\n");
    EXPECT_FALSE(RegistroEnvios(arquivo, IdentidadeCartao(cartao)).jaRecebeu(u"bia@x.org"_qs));
    EXPECT_TRUE(RegistroEnvios(arquivo, IdentidadeCartao(cartao), {IdentidadePorPosicoes(cartao)}).jaRecebeu(u"bia@x.org"_qs));
    // Reopened, the record has taken the line over under the card's identity of today.
    EXPECT_EQ(readBytes(arquivo), IdentidadeCartao(cartao) + " bia@x.org\n");
    EXPECT_TRUE(RegistroEnvios(arquivo, IdentidadeCartao(cartao)).jaRecebeu(u"bia@x.org"_qs));
}

// The record is a journal: each outcome is one line appended at once; a crash in the middle of a
// line leaves a torn last line, which is never taken for an address and is dropped when the record
// is reopened (compacted: one line per address, other cards' lines kept).
TEST(RegistroEnvios, AJournalATornLastLineIsIgnoredAndAReopenCompacts)
{
    TempDir pasta;
    const std::filesystem::path arquivo = pasta.path() / "c.icd.enviados";
    const std::string id = std::string(64, 'c');
    const std::string outro = std::string(64, 'a');
    {
        RegistroEnvios r(arquivo, id);
        r.anota(u"ana@x.org"_qs);
        r.anotaTalvez(u"bia@x.org"_qs, "1.2@x.org");
        EXPECT_EQ(readBytes(arquivo), id + " ana@x.org\n" + id + " bia@x.org talvez 1.2@x.org\n");
        r.anota(u"bia@x.org"_qs);   // confirmed later: a line more, nothing rewritten
        EXPECT_EQ(readBytes(arquivo),
                  id + " ana@x.org\n" + id + " bia@x.org talvez 1.2@x.org\n" + id + " bia@x.org\n");
    }
    // A crash while the next line was written, another card's line before it.
    {
        std::ofstream f(arquivo, std::ios::binary | std::ios::app);
        f << outro << " eva@x.org\n" << id << " caio@x.or";
    }
    {
        RegistroEnvios r(arquivo, id);
        EXPECT_TRUE(r.jaRecebeu(u"ana@x.org"_qs));
        EXPECT_TRUE(r.jaRecebeu(u"bia@x.org"_qs));
        EXPECT_TRUE(r.talvez(u"bia@x.org"_qs).empty());
        EXPECT_FALSE(r.jaRecebeu(u"caio@x.or"_qs)) << "the torn line";
        EXPECT_FALSE(r.jaRecebeu(u"caio@x.org"_qs));
        EXPECT_EQ(readBytes(arquivo), outro + " eva@x.org\n" + id + " ana@x.org\n" + id + " bia@x.org\n")
            << "compacted on reopening";
        r.anota(u"caio@x.org"_qs);
        r.anotaTalvez(u"davi@x.org"_qs, "3.4@x.org");
    }
    RegistroEnvios r(arquivo, id);
    EXPECT_TRUE(r.jaRecebeu(u"caio@x.org"_qs));
    EXPECT_EQ(r.talvez(u"davi@x.org"_qs), "3.4@x.org");
    r.compacta();
    EXPECT_EQ(readBytes(arquivo), outro + " eva@x.org\n" + id + " ana@x.org\n" + id + " bia@x.org\n" + id +
                                      " caio@x.org\n" + id + " davi@x.org talvez 3.4@x.org\n");
}

// ---------------------------------------------------------------------------------------------
// The engine and the editor's sending

class EnvioLista : public ::testing::Test, protected PartesDoEnvio {
protected:
    void SetUp() override
    {
        DefinePastaPrograma(pasta.path());
        ImagemArvore(pasta.path());
        smtp.replyTimeOut = 5000;
        antes = DefineRespostaResumo([this](const QString& texto, bool podeTentar, bool podeReenviar) {
            resumos.push_back({texto, podeTentar});
            reenvios.push_back(podeReenviar);
            if (respostas.empty())
                return EscolhaResumo::Ok;
            const EscolhaResumo escolha = respostas.front();
            respostas.erase(respostas.begin());
            return escolha;
        });
    }
    void TearDown() override { DefineRespostaResumo(antes); }

    ConfiguracaoEnvio config(const SmtpLista& s) const { return ConfiguracaoEnvio{s.endereco(), {}, {}, {}}; }
    MailMessage modelo()
    {
        const std::filesystem::path pagina = pasta.path() / "cartao.htm";
        std::ofstream(pagina) << "<html></html>";
        return MensagemDoCartao(card, PadraoConfiguracaoInternet(), pagina, {"Arvore"});
    }

    TempDir pasta;
    RespostaResumo antes;
    std::vector<std::pair<QString, bool>> resumos;
    std::vector<bool> reenvios;                // whether each summary offered the resending
    std::vector<EscolhaResumo> respostas;      // the answers to the summaries, in turn (then OK)
};

// "Cancelar" ends the sending where it is: the command under way is aborted, nothing is connected
// or sent after it, and the summary says exactly who has the card. Pressed between two mails, the
// next one never starts; pressed while the server sits on a whole mail, that mail's fate is
// unknown ("talvez enviado") and it is not sent again.
TEST_F(EnvioLista, CancelEndsTheSendingWhereItIs)
{
    const struct {
        bool aoFimDaMensagem;   // else as the 4th mail begins
        const char* porque;
    } casos[] = {{false, "between two mails"}, {true, "while the server has the 4th mail and says nothing"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porque);
        SmtpLista servidor({}, {}, {"davi@example.com"});
        bool cancelar = false;
        auto cancela = [&] {
            cancelar = true;
            smtp.abort();
        };
        AcompanhamentoEnvio acompanha;
        acompanha.enviando = [&](int atual, int, const Destinatario&) {
            if (atual == 4 && !caso.aoFimDaMensagem)
                cancela();
        };
        acompanha.cancelar = [&] { return cancelar; };
        QTimer espera;
        QObject::connect(&espera, &QTimer::timeout, [&] {
            if (caso.aoFimDaMensagem && !cancelar && !servidor.linhas("MAIL davi").empty())
                cancela();
        });
        espera.start(20);
        ConfiguraCliente(smtp, config(servidor));
        smtp.replyTimeOut = 30000;   // only the cancel ends the wait
        const ResumoEnvio r = EnviaParaDestinatarios(smtp, config(servidor), modelo(), Doze(), nullptr, acompanha);
        EXPECT_TRUE(r.cancelado);
        EXPECT_EQ(r.enviados(), 3);
        EXPECT_EQ(r.resultados[3].situacao, caso.aoFimDaMensagem ? SituacaoEnvio::TalvezEnviado : SituacaoEnvio::NaoTentado);
        EXPECT_EQ(r.pendentes().size(), caso.aoFimDaMensagem ? 8u : 9u);
        EXPECT_EQ(servidor.linhas("HELO").size(), 1u) << "never connected again after the cancel";
        EXPECT_EQ(servidor.linhas("RCPT").size(), caso.aoFimDaMensagem ? 4u : 3u) << "nothing more was sent";
        const QString texto = TextoResumo(r);
        EXPECT_NE(texto.indexOf(u"Envio cancelado. Receberam o cartão: Ana Souza, Bruno, Cecília."_qs), -1)
            << texto.toStdString();
        EXPECT_EQ(texto.indexOf(u"Talvez enviado"_qs) != -1, caso.aoFimDaMensagem) << texto.toStdString();
        EXPECT_FALSE(smtp.connected());
    }
}

// The server drops the connection after the final "." of Cecília's mail, before its reply: the
// mail may have arrived, so it is never sent again on its own, neither on a new connection nor in
// the next sending of the list; the record says "talvez". Only when the user asks does it go
// again, as the same message (the same Message-ID).
TEST_F(EnvioLista, AMailOfUnknownFateIsNeverSentTwiceOnItsOwn)
{
    SmtpLista servidor({}, {"cecilia@example.com"});
    const std::filesystem::path arquivo = pasta.path() / "enviados.txt";
    const std::string id = IdentidadeCartao(card);
    auto envia = [&](bool reenviarTalvez) {
        RegistroEnvios registro(arquivo, id);
        AcompanhamentoEnvio acompanha;
        acompanha.reenviarTalvez = reenviarTalvez;
        ConfiguraCliente(smtp, config(servidor));
        smtp.replyTimeOut = 5000;
        return EnviaParaDestinatarios(smtp, config(servidor), modelo(), Doze(), &registro, acompanha);
    };
    ResumoEnvio r = envia(false);
    EXPECT_EQ(r.enviados(), 11);
    EXPECT_EQ(r.resultados[2].situacao, SituacaoEnvio::TalvezEnviado);
    EXPECT_EQ(r.resultados[2].mensagem, QString::fromUtf8(MensagemTalvezEnviado).arg(QString::fromStdString(servidor.endereco())));
    EXPECT_TRUE(r.pendentes().empty()) << "\"Tentar de novo\" would not send it";
    EXPECT_EQ(r.talvez(), (std::vector<Destinatario>{Doze()[2]}));
    EXPECT_EQ(servidor.linhas("MAIL cecilia").size(), 1u);
    EXPECT_EQ(servidor.linhas("HELO").size(), 2u) << "the others went on a new connection";
    const std::vector<std::string> ids = servidor.linhas("ID cecilia@example.com ");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(readBytes(arquivo).find("cecilia@example.com talvez "), std::string::npos) << readBytes(arquivo);
    EXPECT_NE(TextoResumo(r).indexOf(u"Talvez enviado"_qs), -1);

    r = envia(false);
    EXPECT_EQ(r.enviados(), 0);
    EXPECT_EQ(r.resultados[2].situacao, SituacaoEnvio::TalvezEnviado);
    EXPECT_EQ(servidor.linhas("MAIL cecilia").size(), 1u) << "not in the next sending of the list either";

    r = envia(true);   // the user asked
    EXPECT_EQ(r.enviados(), 1);
    EXPECT_EQ(r.resultados[2].situacao, SituacaoEnvio::Enviado);
    const std::vector<std::string> depois = servidor.linhas("ID cecilia@example.com ");
    ASSERT_EQ(depois.size(), 2u);
    EXPECT_EQ(depois[1], ids[0]) << "the same Message-ID";
    EXPECT_EQ(servidor.linhas("MAIL").size(), 13u);

    r = envia(true);
    EXPECT_EQ(r.enviados(), 0) << "confirmed now: never again";
}

// A transaction that ended well leaves nothing to reset: RSET goes only before the mail that
// follows a refusal. With MensagensPorConexao the client takes leave after that many mails and
// goes on over a new connection, every mail delivered once.
TEST_F(EnvioLista, ResetOnlyAfterARefusalAndAtMostNMailsPerConnection)
{
    const struct {
        int porConexao;
        std::size_t conexoes;
        std::size_t despedidas;
    } casos[] = {{0, 1, 1}, {5, 3, 3}, {1, 12, 12}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.porConexao);
        SmtpLista servidor({"davi@example.com"});
        ConfiguracaoEnvio envio = config(servidor);
        envio.mensagensPorConexao = caso.porConexao;
        ConfiguraCliente(smtp, envio);
        const ResumoEnvio r = EnviaParaDestinatarios(smtp, envio, modelo(), Doze(), nullptr);
        EXPECT_EQ(r.enviados(), 11) << TextoResumo(r).toStdString();
        EXPECT_EQ(r.resultados[3].situacao, SituacaoEnvio::Falhou);
        EXPECT_EQ(servidor.linhas("HELO").size(), caso.conexoes);
        EXPECT_EQ(servidor.linhas("QUIT").size(), caso.despedidas);
        EXPECT_EQ(servidor.linhas("RCPT").size(), 12u);
        // Davi's refusal is the 4th mail: with one mail a connection there is nothing to reset.
        EXPECT_EQ(servidor.linhas("RSET").size(), caso.porConexao == 1 ? 0u : 1u);
        // No connection carried more mails than allowed: a greeting, then its mails.
        std::size_t naConexao = 0, maximo = 0;
        for (const std::string& l : servidor.linhas()) {
            if (l == "HELO")
                naConexao = 0;
            else if (l.rfind("RCPT ", 0) == 0)
                maximo = std::max(maximo, ++naConexao);
        }
        EXPECT_LE(maximo, caso.porConexao ? std::size_t(caso.porConexao) : 12u);
    }
}

// PausaEntreMensagens: the event loop runs between two mails (the window keeps repainting), a
// timer due well before the pause ends fires before the next mail begins, and there is no pause
// before the first mail. A cancel during the pause ends it: no mail after it.
TEST_F(EnvioLista, APauseBetweenMailsThatACancelEnds)
{
    SmtpLista servidor;
    ConfiguracaoEnvio envio = config(servidor);
    envio.pausaEntreMensagens = 1000;
    ConfiguraCliente(smtp, envio);
    std::vector<std::string> ordem;
    QTimer relogio;
    relogio.setSingleShot(true);
    QObject::connect(&relogio, &QTimer::timeout, [&] { ordem.push_back("relógio"); });
    bool cancelar = false;
    AcompanhamentoEnvio acompanha;
    acompanha.enviando = [&](int atual, int, const Destinatario&) { ordem.push_back("mail " + std::to_string(atual)); };
    acompanha.concluido = [&](const ResultadoEnvio&) {
        if (ordem.size() == 1)
            relogio.start(200);   // due long before the pause ends
        else {
            // The third mail's pause: "Cancelar" while the program waits.
            QTimer::singleShot(100, [&] {
                cancelar = true;
                smtp.abort();
            });
        }
    };
    acompanha.cancelar = [&] { return cancelar; };
    const std::vector<Destinatario> doze = Doze();
    const std::vector<Destinatario> lista(doze.begin(), doze.begin() + 4);
    const ResumoEnvio r = EnviaParaDestinatarios(smtp, envio, modelo(), lista, nullptr, acompanha);
    EXPECT_EQ(ordem, (std::vector<std::string>{"mail 1", "relógio", "mail 2"}));
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(r.enviados(), 2);
    EXPECT_EQ(servidor.linhas("MAIL").size(), 2u);
    EXPECT_EQ(r.resultados[2].situacao, SituacaoEnvio::NaoTentado);
    EXPECT_FALSE(smtp.connected());
}

// One greeting serves the whole list: an address with an accent after ASCII ones goes through a
// server that takes SMTPUTF8.
TEST_F(EnvioLista, AnAccentedAddressLaterInTheListIsTaken)
{
    SmtpLista servidor;
    std::vector<Destinatario> lista = Doze();
    lista.insert(lista.begin() + 2, {u"João"_qs, u"joão@example.com"_qs});
    ConfiguraCliente(smtp, config(servidor));
    const ResumoEnvio r = EnviaParaDestinatarios(smtp, config(servidor), modelo(), lista, nullptr);
    EXPECT_EQ(r.enviados(), 13) << TextoResumo(r).toStdString();
    EXPECT_EQ(servidor.linhas("EHLO").size(), 1u);
    EXPECT_EQ(servidor.linhas("MAIL joão@example.com").size(), 1u);
}

TEST_F(EnvioLista, TheEditorsListOneRefusedSummaryAndRetryOnlyTheFailed)
{
    SmtpLista servidor({"davi@example.com"});
    respostas = {EscolhaResumo::TentarDeNovo};   // in the first summary, OK in the second
    const std::filesystem::path registro = pasta.path() / "enviados.txt";
    EnviaCartaoParaLista(&editor, status, smtp, card, Doze(), {"Arvore"}, {"Nenhuma"}, PadraoConfiguracaoInternet(),
                         config(servidor), registro);

    ASSERT_EQ(resumos.size(), 2u);
    // The refusal says that the server refused that address, in the server's own words.
    EXPECT_TRUE(resumos[0].first.startsWith(u"Cartão enviado a 11 de 12 destinatários.\n\nNão foi enviado a:\n• Davi: "_qs +
                                            QString::fromUtf8(MensagemDestinatarioRecusado)
                                                .arg(QString::fromStdString(servidor.endereco()),
                                                     u"davi@example.com"_qs, u"550 5.1.1 caixa inexistente"_qs)))
        << resumos[0].first.toStdString();
    EXPECT_TRUE(resumos[0].second);
    EXPECT_TRUE(resumos[1].first.startsWith(u"Cartão enviado a 0 de 1 destinatários."_qs)) << "only Davi again";
    // Each address reached once; Davi asked twice; one connection per round.
    const std::vector<std::string> rcpt = servidor.linhas("RCPT");
    EXPECT_EQ(rcpt.size(), 13u);
    EXPECT_EQ(std::count(rcpt.begin(), rcpt.end(), "RCPT davi@example.com"), 2);
    EXPECT_EQ(servidor.linhas("HELO").size(), 2u);
    const std::vector<std::string> mails = servidor.linhas("MAIL");
    ASSERT_EQ(mails.size(), 11u);
    EXPECT_EQ(mails[0], "MAIL ana@example.com\tAna Souza <ana@example.com>");
    EXPECT_EQ(mails[8], "MAIL jose@example.com\tJosé Ñandú <jose@example.com>");
    EXPECT_EQ(mails[9], "MAIL karla@example.com\tkarla@example.com");
    // The status window showed the progress (last of the second round) and is the one-recipient
    // window again.
    EXPECT_EQ(status.labelStatus->text(), u"Enviando 1 de 1: Davi"_qs);
    EXPECT_EQ(status.barraProgresso->maximum(), 1);
    EXPECT_FALSE(status.barraProgresso->isVisible());
    EXPECT_EQ(status.size(), QSize(266, 56));
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_FALSE(smtp.connected());

    // Sending the same card to the same list again mails nobody.
    resumos.clear();
    EnviaCartaoParaLista(&editor, status, smtp, card, Doze(), {"Arvore"}, {"Nenhuma"}, PadraoConfiguracaoInternet(),
                         config(servidor), registro);
    EXPECT_EQ(servidor.linhas("MAIL").size(), 11u);
    ASSERT_EQ(resumos.size(), 1u);
    EXPECT_NE(resumos[0].first.indexOf(u"Já tinham recebido este cartão"_qs), -1);
}

// "Cancelar" in the editor's sending: the status window stays (greyed, "Cancelando o envio...")
// and the editor disabled until the sending has really ended; a second sending asked for while one
// runs does nothing at all.
TEST_F(EnvioLista, TheEditorComesBackOnlyWhenTheCancelledSendingHasEnded)
{
    SmtpLista servidor({}, {}, {"davi@example.com"});
    smtp.replyTimeOut = 30000;   // only the cancel ends the wait on Davi's mail
    const std::filesystem::path registro = pasta.path() / "enviados.txt";
    bool cancelado = false;
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        if (cancelado || servidor.linhas("MAIL davi").empty())
            return;
        cancelado = true;
        EXPECT_TRUE(status.isVisible());
        EXPECT_FALSE(editor.isEnabled());
        // "Enviar o cartão" again, by whatever way it could be reached: nothing starts.
        EnviaCartaoParaLista(&editor, status, smtp, card, Doze(), {"Arvore"}, {"Nenhuma"}, PadraoConfiguracaoInternet(),
                             config(servidor), registro);
        EnviaCartao(&editor, status, smtp, card, {"Arvore"}, {"Nenhuma"}, PadraoConfiguracaoInternet(), config(servidor),
                    envioFalhou, conectado);
        EXPECT_TRUE(resumos.empty());
        QTest::mouseClick(status.Button1, Qt::LeftButton);
        // The sending is still inside the client's wait here.
        EXPECT_TRUE(status.isVisible());
        EXPECT_EQ(status.labelStatus->text(), QString::fromUtf8(StatusCancelando));
        EXPECT_FALSE(status.Button1->isEnabled());
        EXPECT_FALSE(editor.isEnabled());
    });
    espera.start(20);
    MessageRecorder mensagens;
    EnviaCartaoParaLista(&editor, status, smtp, card, Doze(), {"Arvore"}, {"Nenhuma"}, PadraoConfiguracaoInternet(),
                         config(servidor), registro);
    espera.stop();
    EXPECT_TRUE(cancelado);
    EXPECT_TRUE(mensagens.messages.empty()) << "the single sending asked for during the list said nothing";
    EXPECT_FALSE(status.isVisible());
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_TRUE(status.Button1->isEnabled());
    EXPECT_EQ(servidor.linhas("HELO").size(), 1u) << "one connection: no second sending, no reconnect";
    EXPECT_EQ(servidor.linhas("RCPT").size(), 4u);
    ASSERT_EQ(resumos.size(), 1u);
    EXPECT_NE(resumos[0].first.indexOf(u"Envio cancelado. Receberam o cartão: Ana Souza, Bruno, Cecília."_qs), -1)
        << resumos[0].first.toStdString();
    EXPECT_NE(resumos[0].first.indexOf(u"Talvez enviado"_qs), -1) << resumos[0].first.toStdString();
    EXPECT_TRUE(reenvios[0]);
    EXPECT_NE(readBytes(registro).find("davi@example.com talvez "), std::string::npos);
}

TEST_F(EnvioLista, TheProgressLineFitsItsLabel)
{
    status.show();
    status.MostraProgresso(3, 12, QString(200, u'M'));
    EXPECT_TRUE(status.labelStatus->text().startsWith(u"Enviando 3 de 12: M"_qs));
    EXPECT_TRUE(status.labelStatus->text().endsWith(u"…"_qs));
    EXPECT_LE(status.labelStatus->fontMetrics().horizontalAdvance(status.labelStatus->text()), status.labelStatus->width());
    EXPECT_EQ(status.barraProgresso->value(), 2);
    EXPECT_TRUE(status.barraProgresso->isVisible());
    EXPECT_GE(status.labelRestante->y(), status.barraProgresso->geometry().bottom());
    EXPECT_GE(status.Button1->y(), status.labelRestante->geometry().bottom());
    EXPECT_LE(status.Button1->geometry().bottom(), status.height());
    status.ModoUmDestinatario();
    EXPECT_EQ(status.size(), QSize(266, 56));
    EXPECT_EQ(status.Button1->geometry(), QRect(80, 27, 105, 25));
    EXPECT_FALSE(status.labelRestante->isVisible());
}

TEST(TextoTempoRestante, RoundedAsTheStatusWindowSaysIt)
{
    const struct {
        qint64 ms;
        const char* texto;
    } casos[] = {
        {-1, "Calculando o tempo restante..."},
        {0, "Faltam alguns segundos"},
        {9999, "Faltam alguns segundos"},
        {10000, "Faltam cerca de 10 segundos"},
        {10001, "Faltam cerca de 15 segundos"},
        {54000, "Faltam cerca de 55 segundos"},
        {55001, "Falta cerca de 1 minuto"},
        {89999, "Falta cerca de 1 minuto"},
        {90000, "Faltam cerca de 2 minutos"},
        {89 * 60000, "Faltam cerca de 89 minutos"},
        {125 * 60000, "Faltam cerca de 2 h 05 min"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TextoTempoRestante(caso.ms), QString::fromUtf8(caso.texto)) << caso.ms;
}

// The bar counts the mails done ("2 de 12"), and the time left follows the pace of the mails so
// far, counted from the list's first mail; a new list (after the summary) counts afresh.
TEST_F(EnvioLista, TheBarCountsAndTheTimeLeftFollowsThePaceSoFar)
{
    qint64 agora = 5000000;
    status.relogio = [&] { return agora; };
    status.show();
    const struct {
        qint64 depois;   // ms since the first mail began
        int atual;
        const char* barra;
        const char* restante;
    } passos[] = {
        {0, 1, "0 de 12", "Calculando o tempo restante..."},
        {10000, 3, "2 de 12", "Faltam cerca de 50 segundos"},     // 5 s a mail, 10 to go
        {60000, 7, "6 de 12", "Falta cerca de 1 minuto"},          // 10 s a mail, 6 to go
        {61000, 12, "11 de 12", "Faltam alguns segundos"},
    };
    const qint64 inicio = agora;
    for (const auto& passo : passos) {
        agora = inicio + passo.depois;
        status.MostraProgresso(passo.atual, 12, u"Ana"_qs);
        EXPECT_EQ(status.barraProgresso->text(), QString::fromUtf8(passo.barra));
        EXPECT_EQ(status.labelRestante->text(), QString::fromUtf8(passo.restante)) << passo.atual;
        EXPECT_TRUE(status.labelRestante->isVisible());
    }
    status.ModoUmDestinatario();
    agora += 3600000;
    status.MostraProgresso(1, 3, u"Bruno"_qs);
    EXPECT_EQ(status.barraProgresso->text(), u"0 de 3"_qs);
    EXPECT_EQ(status.labelRestante->text(), u"Calculando o tempo restante..."_qs);
    agora += 20 * 60000;
    status.MostraProgresso(2, 3, u"Caio"_qs);
    EXPECT_EQ(status.labelRestante->text(), u"Faltam cerca de 40 minutos"_qs) << "the hour before the list does not count";
}

} // namespace

// The editor's "Enviar o cartão" with several contacts ticked in "Destinatários…": one mail each,
// through the server that the settings file names, then the summary; one contact ticked is the
// card's own recipient, sent as before.
TEST_F(EnvioLista, TheEditorSendsToEveryTickedContact)
{
    SmtpLista servidor;
    MessageRecorder mensagens;
    std::filesystem::create_directories(pasta.path() / "netmidi");
    writeBytes(pasta.path() / "lumiral.ini", "[Internet]\r\nServidorSMTP=" + servidor.endereco() + "\r\n");
    TformInet form(nullptr, {"lumiral"}, [] { return MidiPlayer::inMemory(); });
    form.show();
    form.editNome->setText(u"Família Lima"_qs);
    form.editRemetente->setText(u"lima@example.com"_qs);
    QList<Contato> contatos;
    for (const Destinatario& d : Doze()) {
        if (contatos.size() == 3)
            break;
        Contato c;
        c.nome = d.nome;
        c.emails = {d.email};
        contatos << c;
    }
    form.DefineDestinatarios(contatos);
    form.buttonEnvia->click();
    ASSERT_EQ(resumos.size(), 1u);
    EXPECT_FALSE(resumos[0].second) << resumos[0].first.toStdString();
    const auto mails = servidor.linhas("MAIL ");
    ASSERT_EQ(mails.size(), 3u);
    for (std::size_t i = 0; i < mails.size(); ++i)
        EXPECT_NE(mails[i].find(contatos[static_cast<qsizetype>(i)].emailPrincipal().toStdString()), std::string::npos)
            << mails[i];

    // One contact: the field holds its address, and the single sending goes as before, no summary.
    EXPECT_TRUE(mensagens.messages.empty());
    form.DefineDestinatarios({contatos[0]});
    form.buttonEnvia->click();
    EXPECT_EQ(resumos.size(), 1u);
    EXPECT_EQ(servidor.linhas("MAIL ").size(), 4u);
    ASSERT_EQ(mensagens.messages.size(), 1u);   // today's box after one recipient
    EXPECT_EQ(mensagens.messages[0].text, QString::fromUtf8(MensagemCartaoEnviado));
}
