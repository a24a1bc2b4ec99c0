#include "internet/cartaonet.h"

#include "common/texto.h"
#include "platform/storage/inifile.h"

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
    return cartao;
}
