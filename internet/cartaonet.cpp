#include "internet/cartaonet.h"

#include "common/texto.h"
#include "platform/base/cp1252.h"
#include "platform/storage/inifile.h"

#include <QString>
#include <climits>

CartaoNet PadraoCartaoNet()
{
    CartaoNet cartao;
    cartao.texto = {"A Editora Vandrel lhe deseja um Feliz Natal"};
    cartao.corTexto = 0;
    cartao.musica = 5;
    cartao.imagem = 0;
    cartao.nome = "Seu Nome";
    cartao.remetente = "Seu e-mail";
    cartao.destinatario = "E-mail de quem vai receber o cart\xE3o";
    return cartao;
}

void GravaCartaoNet(const std::filesystem::path& arquivo, const CartaoNet& cartao)
{
    IniFile ini(arquivo);
    // The seven keys reach the file together, in one replacement: a full disk or a refused value
    // leaves the card as it was, never half old and half new.
    IniFile::Batch lote(ini);
    ini.writeInteger(SecaoCartaoNet, "CorTexto", cartao.corTexto);
    ini.writeString(SecaoCartaoNet, "Texto", JuntaTexto(cartao.texto));
    ini.writeInteger(SecaoCartaoNet, "Musica", cartao.musica);
    ini.writeInteger(SecaoCartaoNet, "Imagem", cartao.imagem);
    ini.writeString(SecaoCartaoNet, "Nome", cartao.nome);
    ini.writeString(SecaoCartaoNet, "Remetente", cartao.remetente);
    ini.writeString(SecaoCartaoNet, "Destinatario", cartao.destinatario);
    ini.writeString(SecaoCartaoNet, "ImagemArquivo", cartao.arquivoImagem);
    ini.writeString(SecaoCartaoNet, "MusicaArquivo", cartao.arquivoMusica);
    lote.commit();
}

CartaoNet LeCartaoNet(const std::filesystem::path& arquivo)
{
    const CartaoNet padrao = PadraoCartaoNet();
    const IniFile ini(arquivo);
    const IniFile::Snapshot leitura(ini);   // the file read once for the seven keys
    CartaoNet cartao;
    // The editor only ever writes 0..16777215. A value with a fourth byte (a file made by hand, or
    // by a program that stores system or palette colours that way) keeps its three colour bytes:
    // that is the colour the page shows anyway, and it never reaches a colour widget as something
    // other than an RGB value. -1 thus reads as white, 0x010000FF as pure red.
    cartao.corTexto = ini.readInteger(SecaoCartaoNet, "CorTexto", padrao.corTexto) & 0xFFFFFF;
    cartao.texto = SeparaTexto(ini.readString(SecaoCartaoNet, "Texto", JuntaTexto(padrao.texto)));
    cartao.musica = ini.readInteger(SecaoCartaoNet, "Musica", padrao.musica);
    cartao.imagem = ini.readInteger(SecaoCartaoNet, "Imagem", padrao.imagem);
    cartao.nome = ini.readString(SecaoCartaoNet, "Nome", padrao.nome);
    cartao.remetente = ini.readString(SecaoCartaoNet, "Remetente", padrao.remetente);
    cartao.destinatario = ini.readString(SecaoCartaoNet, "Destinatario", padrao.destinatario);
    cartao.arquivoImagem = ini.readString(SecaoCartaoNet, "ImagemArquivo", "");
    cartao.arquivoMusica = ini.readString(SecaoCartaoNet, "MusicaArquivo", "");
    return cartao;
}

namespace {

constexpr const char* ExtensaoImagem = ".jpg";
constexpr const char* ExtensaoMusica = ".mid";

std::string nomeDaPosicao(int posicao, const std::vector<std::string>& lista, std::size_t primeira, const char* extensao)
{
    if (posicao < 0 || static_cast<std::size_t>(posicao) < primeira || static_cast<std::size_t>(posicao) >= lista.size())
        return {};
    return lista[static_cast<std::size_t>(posicao)] + extensao;
}

bool mesmoNomeSemCaixa(std::string_view a, std::string_view b)
{
    return fromCp1252(a).compare(fromCp1252(b), Qt::CaseInsensitive) == 0;
}

int posicaoDoNome(std::string_view nome, const std::vector<std::string>& lista, std::size_t primeira, const char* extensao)
{
    if (nome.empty() || lista.size() > static_cast<std::size_t>(INT_MAX))
        return -1;
    int semCaixa = -1;
    for (std::size_t i = primeira; i < lista.size(); ++i) {
        const std::string arquivo = lista[i] + extensao;
        if (arquivo == nome)
            return static_cast<int>(i);
        if (semCaixa < 0 && mesmoNomeSemCaixa(arquivo, nome))
            semCaixa = static_cast<int>(i);
    }
    return semCaixa;
}

} // namespace

void NomeiaArquivos(CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                    const std::vector<std::string>& listaMusicas)
{
    cartao.arquivoImagem = nomeDaPosicao(cartao.imagem, listaImagens, 0, ExtensaoImagem);
    cartao.arquivoMusica = nomeDaPosicao(cartao.musica, listaMusicas, 1, ExtensaoMusica);   // 0 is "Nenhuma"
}

void LocalizaArquivos(CartaoNet& cartao, const std::vector<std::string>& listaImagens,
                      const std::vector<std::string>& listaMusicas)
{
    if (const int imagem = posicaoDoNome(cartao.arquivoImagem, listaImagens, 0, ExtensaoImagem); imagem >= 0)
        cartao.imagem = imagem;
    if (const int musica = posicaoDoNome(cartao.arquivoMusica, listaMusicas, 1, ExtensaoMusica); musica >= 0)
        cartao.musica = musica;
    NomeiaArquivos(cartao, listaImagens, listaMusicas);
}
