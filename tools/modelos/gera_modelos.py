#!/usr/bin/env python3
"""Writes the ready-made cards of assets/modelos/: printed cards (.PCD) and internet cards (.ICD).

Each model is an ordinary card file, as the editors write it: INI sections in Windows-1252, CR LF
line ends, the keys in the editors' order. Card files name their pictures and melodies by their
position in the editors' lists, so the models below name them by file and this script turns the
names into positions, sorting the shipped folders the way the program lists them (alphabetically,
accents and letter case set aside first). The file name of a model is the name the gallery shows.

    tools/modelos/gera_modelos.py [ASSETS_DIR]      (default: assets/ beside tools/)
"""

import os
import sys
import unicodedata

RAIZ = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def chave(nome):
    """The program's listing order: letters without accents and case first, then case, then bytes."""
    base = "".join(c for c in unicodedata.normalize("NFD", nome) if not unicodedata.combining(c))
    return (base.casefold(), base.swapcase(), nome.encode("utf-8"))


ARQUIVOS = {}   # (folder, entry) -> the file's own name, as the cards keep it beside the position


def lista(pasta, extensao):
    nomes = []
    for n in os.listdir(pasta):
        if n.lower().endswith(extensao):
            nomes.append(n[: -len(extensao)])
            ARQUIVOS[(pasta, nomes[-1])] = n
    return sorted(nomes, key=chave)


def arquivo(pasta, entrada):
    """The file name that a card keeps for an entry ("" for "Nenhuma"), so that a file added later
    to the folder does not change what the model shows."""
    return ARQUIVOS.get((pasta, entrada), "")


def cor(hexa):
    """"#RRGGBB" as the cards store a colour: red + 256 × green + 65536 × blue."""
    r, g, b = int(hexa[1:3], 16), int(hexa[3:5], 16), int(hexa[5:7], 16)
    return r + 256 * g + 65536 * b


def texto(linhas):
    return "\xfe".join(linhas)


# ---------------------------------------------------------------------------------------------
# Printed cards: the cover (clip-art, one or two lines under it), the text page and the back cover
# (border, text placed by the two positions, TamanhoTexto the largest share of the page it takes).

CAPA, TEXTO, CONTRA = 0, 1, 2

IMPRESSOS = {
    "Sagrada Família": [
        dict(fonte="Times New Roman", tamanho=90, alinha=2, figura="Presépio", cor="#1F2F6B",
             texto=["Feliz e Santo Natal"]),
        dict(fonte="Times New Roman", tamanho=64, alinha=2, h=50, v=50, figura="Moldura Dourada", cor="#1F2F6B",
             texto=["Hoje nasceu para vós", "o Salvador, que é o", "Cristo Senhor.", "(Lucas 2,11)", "",
                    "Que a paz do Menino Jesus", "esteja em seu lar."]),
        dict(fonte="Times New Roman", tamanho=40, alinha=2, h=70, v=80, figura="Canto de Estrelas", cor="#7A5A12",
             texto=["Com a bênção", "de Deus"]),
    ],
    "Natal em família": [
        dict(fonte="Dancing Script", tamanho=80, alinha=2, figura="Árvore de Natal", cor="#B3141E",
             texto=["Feliz Natal!"]),
        dict(fonte="Dancing Script", tamanho=64, alinha=2, h=50, v=50, figura="Moldura de Azevinho", cor="#1E5B2E",
             texto=["Que a alegria do Natal", "reúna toda a família", "em volta da mesa", "e do amor.", "",
                    "Boas Festas!"]),
        dict(fonte="Dancing Script", tamanho=45, alinha=2, h=75, v=80, figura="Canto de Azevinho", cor="#B3141E",
             texto=["Com carinho,", "a família"]),
    ],
    "Para as crianças": [
        dict(fonte="Leckerli One", tamanho=80, alinha=2, figura="Boneco de Neve", cor="#C2261F",
             texto=["Oba, é Natal!"]),
        dict(fonte="Comfortaa", tamanho=64, alinha=0, h=50, v=50, figura="Moldura de Bengalas", cor="#1B4F9C",
             texto=["O Papai Noel", "já vem chegando", "com o trenó cheio", "de presentes!", "",
                    "Um Natal muito feliz", "para você!"]),
        dict(fonte="Leckerli One", tamanho=45, alinha=0, h=20, v=20, figura="Canto de Laço", cor="#C2261F",
             texto=["Ho, ho, ho!"]),
    ],
    "Amigos distantes": [
        dict(fonte="Kaushan Script", tamanho=80, alinha=2, figura="Lanterna", cor="#7A3B12",
             texto=["Saudades de você"]),
        dict(fonte="Liberation Serif", tamanho=72, alinha=2, h=50, v=50, figura="Moldura Estrelada", cor="#22335E",
             texto=["A distância não apaga", "uma amizade verdadeira.", "", "Neste Natal, receba", "um abraço apertado,",
                    "de longe, mas de coração."]),
        dict(fonte="Kaushan Script", tamanho=45, alinha=0, h=20, v=20, figura="Canto de Pinheiro", cor="#7A3B12",
             texto=["Até breve!"]),
    ],
    "Empresa aos clientes": [
        dict(fonte="Arial", tamanho=80, alinha=2, figura="Guirlanda", cor="#14365E",
             texto=["Boas Festas"]),
        dict(fonte="Arial", tamanho=64, alinha=0, h=50, v=50, figura="Moldura de Fita", cor="#14365E",
             texto=["Prezado cliente,", "", "agradecemos a confiança", "que nos dedicou este ano",
                    "e desejamos a você e aos", "seus um Feliz Natal e um", "Ano-Novo de prosperidade."]),
        dict(fonte="Arial", tamanho=70, alinha=2, h=50, v=85, figura="Nenhuma", cor="#14365E",
             texto=["Nome da Empresa", "www.suaempresa.com.br"]),
    ],
    "Simples e elegante": [
        dict(fonte="Times New Roman", tamanho=70, alinha=2, figura="Estrela Guia", cor="#333333",
             texto=["Feliz Natal"]),
        dict(fonte="Times New Roman", tamanho=60, alinha=1, h=85, v=80, figura="Canto de Estrelas", cor="#333333",
             texto=["Paz, luz e serenidade", "neste Natal", "e em todo o Ano-Novo."]),
        dict(fonte="Times New Roman", tamanho=70, alinha=2, h=50, v=50, figura="Nenhuma", cor="#333333",
             texto=[]),
    ],
    "Alegria de Natal": [
        dict(fonte="Lobster Two", tamanho=85, alinha=2, figura="Presentes", cor="#C2261F",
             texto=["Ho, ho, ho! Feliz Natal!"]),
        dict(fonte="Lobster Two", tamanho=62, alinha=2, h=50, v=50, figura="Moldura de Luzes", cor="#1E6B34",
             texto=["Luzes, risadas,", "rabanada e abraços:", "que o seu Natal", "seja uma grande festa!"]),
        dict(fonte="Lobster Two", tamanho=45, alinha=0, h=20, v=20, figura="Canto de Sinos", cor="#C2261F",
             texto=["Tim-tim", "e boas festas!"]),
    ],
    "Ano-Novo": [
        dict(fonte="Comfortaa", tamanho=85, alinha=2, figura="Cartão Estrelado", cor="#1B3F7A",
             texto=["Feliz Ano-Novo!"]),
        dict(fonte="Comfortaa", tamanho=62, alinha=2, h=50, v=50, figura="Moldura de Flocos", cor="#1B3F7A",
             texto=["Que o ano que chega", "traga saúde, paz", "e muitas realizações", "para você e os seus."]),
        dict(fonte="Comfortaa", tamanho=55, alinha=1, h=80, v=80, figura="Canto de Estrelas", cor="#1B3F7A",
             texto=["Boas entradas!"]),
    ],
    "Em memória": [
        dict(fonte="Times New Roman", tamanho=70, alinha=2, figura="Velas", cor="#3A3F55",
             texto=["Saudade"]),
        dict(fonte="Times New Roman", tamanho=68, alinha=2, h=50, v=50, figura="Moldura de Pinheiro", cor="#3A3F55",
             texto=["Neste Natal sentimos", "a falta de quem partiu.", "", "Sua lembrança ilumina",
                    "a nossa mesa", "e o nosso coração."]),
        dict(fonte="Times New Roman", tamanho=60, alinha=2, h=50, v=85, figura="Nenhuma", cor="#3A3F55",
             texto=["Com amor e gratidão"]),
    ],
    "Para o meu amor": [
        dict(fonte="Dancing Script", tamanho=80, alinha=2, figura="Flor de Natal", cor="#A3122A",
             texto=["Nosso Natal"]),
        dict(fonte="Dancing Script", tamanho=55, alinha=0, h=20, v=25, figura="Canto de Laço", cor="#A3122A",
             texto=["Meu amor,", "o melhor presente", "é ter você", "ao meu lado.", "Feliz Natal!"]),
        dict(fonte="Dancing Script", tamanho=60, alinha=2, h=50, v=85, figura="Nenhuma", cor="#A3122A",
             texto=["Com todo o meu amor"]),
    ],
}

# ---------------------------------------------------------------------------------------------
# Internet cards: picture, melody, text colour (the page shows the text on a light background
# under the picture) and text. The sender's and recipient's fields keep the editor's placeholders,
# so that sending asks for them.

INTERNET = {
    "Noite Santa": dict(imagem="Presépio", musica="Noite Feliz", cor="#1F2F6B",
                        texto=["Glória a Deus nas alturas", "e paz na terra aos homens!", "Feliz e Santo Natal."]),
    "Família reunida": dict(imagem="Árvore Iluminada", musica="O Pinheirinho", cor="#1E5B2E",
                            texto=["Da nossa família para a sua:", "um Natal cheio de amor,",
                                   "mesa farta e casa cheia!"]),
    "Criançada": dict(imagem="Trenó do Papai Noel", musica="Bate o Sino", cor="#C2261F",
                      texto=["Olha o Papai Noel no céu!", "Feliz Natal para a criançada",
                             "mais querida do mundo!"]),
    "Amigo distante": dict(imagem="Vila de Inverno", musica="The First Noel", cor="#4A2C6B",
                           texto=["Mesmo longe, você está", "sempre perto do coração.", "Um abraço de Natal!"]),
    "Empresa aos clientes": dict(imagem="Enfeites Coloridos", musica="Adeste Fideles", cor="#14365E",
                                 texto=["Obrigado pela confiança", "neste ano. Boas Festas e um",
                                        "próspero Ano-Novo!", "Equipe Nome da Empresa"]),
    "Simples e elegante": dict(imagem="Estrela de Belém", musica="Nenhuma", cor="#6B4E12",
                               texto=["Paz e luz no seu Natal."]),
    "Alegria de Natal": dict(imagem="Presentes", musica="Deck the Halls", cor="#C2261F",
                             texto=["Fa-la-la-la-lá!", "Que o seu Natal seja", "pura alegria!"]),
    "Feliz Ano-Novo": dict(imagem="Sinos de Natal", musica="We Wish You a Merry Christmas", cor="#1E5B2E",
                           texto=["Feliz Ano-Novo!", "Que o ano que chega traga", "saúde, paz e alegria."]),
    "Em memória": dict(imagem="Velas Acesas", musica="What Child Is This", cor="#3A3F55",
                       texto=["Neste Natal acendemos", "uma vela por quem", "nos faz tanta falta.",
                              "Saudade e gratidão."]),
    "Para o meu amor": dict(imagem="Flor de Natal", musica="Joy to the World", cor="#A3122A",
                            texto=["Meu amor,", "você é o meu melhor", "presente de Natal."]),
}


def linha(chave_, valor):
    return f"{chave_}={valor}\r\n".encode("cp1252")


def impresso(paginas, cliparts, bordas, pastas):
    saida = b""
    for numero, p in enumerate(paginas):
        nomes = cliparts if numero == CAPA else bordas
        pasta = pastas[0] if numero == CAPA else pastas[1]
        figura = 0 if p["figura"] == "Nenhuma" else nomes.index(p["figura"]) + 1
        saida += f"[{numero}]\r\n".encode("cp1252")
        saida += linha("Fonte", p["fonte"]) + linha("TamanhoTexto", p["tamanho"]) + linha("Alinhamento", p["alinha"])
        if numero != CAPA:
            saida += linha("PosicaoHorizontal", p["h"]) + linha("PosicaoVertical", p["v"])
        saida += linha("Imagem" if numero == CAPA else "Borda", figura)
        saida += linha("CorTexto", cor(p["cor"])) + linha("Texto", texto(p["texto"]))
        saida += linha("ImagemArquivo" if numero == CAPA else "BordaArquivo", arquivo(pasta, p["figura"]))
    return saida


def internet(m, imagens, musicas, pastas):
    return (b"[NETCARD]\r\n" + linha("CorTexto", cor(m["cor"])) + linha("Texto", texto(m["texto"]))
            + linha("Musica", musicas.index(m["musica"])) + linha("Imagem", imagens.index(m["imagem"]))
            + linha("Nome", "Seu Nome") + linha("Remetente", "Seu e-mail")
            + linha("Destinatario", "E-mail de quem vai receber o cartão")
            + linha("ImagemArquivo", arquivo(pastas[0], m["imagem"])) + linha("MusicaArquivo", arquivo(pastas[1], m["musica"])))


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(RAIZ, "assets")
    cliparts = lista(os.path.join(assets, "cliparts"), ".wmf")
    bordas = lista(os.path.join(assets, "bordas"), ".wmf")
    imagens = lista(os.path.join(assets, "netimg"), ".jpg")
    musicas = ["Nenhuma"] + lista(os.path.join(assets, "netmidi"), ".mid")
    destino = os.path.join(assets, "modelos")
    os.makedirs(destino, exist_ok=True)
    for nome in os.listdir(destino):
        if nome.upper().endswith((".PCD", ".ICD")):
            os.remove(os.path.join(destino, nome))
    for nome, paginas in IMPRESSOS.items():
        with open(os.path.join(destino, nome + ".PCD"), "wb") as f:
            f.write(impresso(paginas, cliparts, bordas,
                             (os.path.join(assets, "cliparts"), os.path.join(assets, "bordas"))))
    for nome, m in INTERNET.items():
        with open(os.path.join(destino, nome + ".ICD"), "wb") as f:
            f.write(internet(m, imagens, musicas, (os.path.join(assets, "netimg"), os.path.join(assets, "netmidi"))))


if __name__ == "__main__":
    main()
