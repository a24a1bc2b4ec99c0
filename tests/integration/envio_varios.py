#!/usr/bin/python3
"""One card to a dozen people: lumiral-cli send CARD.ICD --to ... against aiosmtpd on 127.0.0.1.

    envio_varios.py LUMIRAL-CLI ASSETS-DIR [KEEP-DIR]

- one address refused by the server at RCPT, one refused after DATA: the others are delivered,
  the two get their step's message, the exit status is 1, one stdout line per recipient;
- each message has To: its own recipient (the name as display name, RFC 2047 when it has
  accents) and holds no other recipient's address anywhere; each envelope has one recipient;
- the server closes the connection after the whole of a message (before its reply) and again
  between two messages: the client connects again; the first mail's fate is unknown, so it is
  "talvez enviado" and never sent again on its own; the one cut off before its end goes once;
- the address refused at RCPT shows that the server refused it, in the server's own words;
- sending again after the server stops refusing reaches only those two (the record beside the
  card), exit 1 while one mail is "talvez enviado"; --resend-maybe sends that one as the same
  message (the same Message-ID), exit 0; a third time sends nothing; an edited card goes to
  everyone again;
- today's command line without --to still sends to the card's own recipient;
- the card's picture is found by its stored name (ImagemArquivo): after a picture is added to the
  folder the list mails the same picture, and the record still knows who got the card;
- an address book in which no contact has an e-mail (whatever its file name) says so, exit 1;
- control characters in an address are echoed escaped, never as a line of their own.
With KEEP-DIR, the messages of the first sending are written there as N.eml.
"""
import email
import email.policy
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smtp_fixture import Servidor, check, porta_livre, resultado  # noqa: E402

CLI, ASSETS = sys.argv[1], sys.argv[2]
KEEP = sys.argv[3] if len(sys.argv) > 3 else None
ENVIADO = "Cartão enviado."
NAO_ENVIADO = "Cartão não enviado. Verifique os dados preenchidos e tente novamente."

PESSOAS = [("Ana Souza", "ana@example.com"), ("Bruno Lima", "bruno@example.com"),
           ("Cecília Araújo", "cecilia@example.com"), ("Davi", "davi@example.com"),
           ("Elisa Gonçalves", "elisa@example.com"), ("Fábio", "fabio@example.com"),
           ("Gabriela", "gabriela@example.com"), ("Heitor Müller", "heitor@example.com"),
           ("Íris", "iris@example.com"), ("José Ñandú", "jose@example.com"),
           ("", "karla@example.com"), ("Luís \"Lula\" Prado", "luis@example.com")]
RECUSADO_RCPT = "davi@example.com"
RECUSADO_DATA = "gabriela@example.com"


class Recusas:
    """A handler that refuses some addresses and, when told, drops the connection in the middle
    of the Nth message (nothing stored) or right after taking the Mth."""

    def __init__(self, recusa_rcpt=(), recusa_data=(), cai_no_data=None, cai_depois=None):
        self.recusa_rcpt, self.recusa_data = set(recusa_rcpt), set(recusa_data)
        self.cai_no_data, self.cai_depois = cai_no_data, cai_depois
        self.envelopes, self.saudacoes, self.datas, self.ids = [], 0, 0, {}
        self.cai_no_proximo = False

    async def handle_HELO(self, server, session, envelope, hostname):
        self.saudacoes += 1
        session.host_name = hostname
        return "250 teste.invalid"

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.saudacoes += 1
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.recusa_rcpt:
            return "550 5.1.1 caixa inexistente"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.datas += 1
        msg = email.message_from_bytes(envelope.original_content)
        self.ids.setdefault(envelope.rcpt_tos[0], []).append(msg["Message-ID"])
        if self.datas == self.cai_no_data:
            server.transport.close()
            return "421 fechando"
        if set(envelope.rcpt_tos) & self.recusa_data:
            return "554 5.7.1 mensagem recusada"
        self.envelopes.append(envelope)
        if len(self.envelopes) == self.cai_depois:
            # Dropped when the next mail starts, whatever the client's speed.
            self.cai_no_proximo = True
        return "250 OK"

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.cai_no_proximo:
            self.cai_no_proximo = False
            server.transport.abort()
            return None
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"


def servidor_com_recusas(recusa_rcpt=(), recusa_data=(), cai_no_data=None, cai_depois=None):
    """aiosmtpd on 127.0.0.1 with the handler above."""
    return Servidor(Recusas(recusa_rcpt, recusa_data, cai_no_data, cai_depois))


def cartao(pasta, texto="Feliz Natal!"):
    path = os.path.join(pasta, "card.icd")
    with open(path, "wb") as f:
        f.write(b"[NETCARD]\r\nCorTexto=255\r\nTexto=" + texto.encode("cp1252") + b"\r\nMusica=0\r\nImagem=0\r\n" +
                "Nome=João\r\nRemetente=joao@example.com\r\nDestinatario=maria@example.com\r\n".encode("cp1252"))
    return path


def envia(pasta, servidor, destinos, mais=(), card="card.icd"):
    args = [CLI, "--folder", pasta, "send", os.path.join(pasta, card), "--server", "127.0.0.1:%d" % servidor.porta]
    args += list(mais)
    for nome, endereco in destinos:
        args += ["--to", ("%s <%s>" % (nome, endereco)) if nome else endereco]
    return subprocess.run(args, capture_output=True, text=True, timeout=180)


def linhas(r):
    return dict(l.split(": ", 1) for l in r.stdout.splitlines())


def recebidos(servidor):
    return [e.rcpt_tos[0] for e in servidor.envelopes]


def main():
    base = tempfile.mkdtemp(prefix="lumiral-varios-")
    try:
        pasta = os.path.join(base, "programa")
        os.makedirs(pasta)
        for sub in ("netimg", "netmidi"):
            shutil.copytree(os.path.join(ASSETS, sub), os.path.join(pasta, sub))
        cartao(pasta)
        todos = [e for _, e in PESSOAS]
        aceitos = [e for e in todos if e not in (RECUSADO_RCPT, RECUSADO_DATA)]

        # 1. A dozen, two refused, the connection cut after the whole 3rd message (before its
        # reply) and when the mail after the 7th taken begins.
        talvez = todos[2]
        with servidor_com_recusas([RECUSADO_RCPT], [RECUSADO_DATA], cai_no_data=3, cai_depois=7) as s:
            r = envia(pasta, s, PESSOAS)
        print(r.stdout, r.stderr, sep="\n")
        check(r.returncode == 1, "exit 1 with two refused, not %d" % r.returncode)
        check(len(r.stdout.splitlines()) == 12, "one line per recipient: %r" % r.stdout)
        check([l.split(": ")[0] for l in r.stdout.splitlines()] == todos, "the lines in the list's order")
        res = linhas(r)
        check(all(res[e] == ENVIADO for e in aceitos if e != talvez), "the others were sent: %r" % res)
        check(res[talvez].startswith("talvez enviado: ") and "--resend-maybe" in r.stderr,
              "the mail cut off after its end is 'talvez enviado': %r" % res[talvez])
        check(len(s.handler.ids.get(talvez, [])) == 1, "and it was not sent again: %r" % s.handler.ids.get(talvez))
        primeiro_id = s.handler.ids.get(talvez, [None])[0]
        check("recusou o endereço \"%s\"" % RECUSADO_RCPT in res[RECUSADO_RCPT] and
              "550 5.1.1 caixa inexistente" in res[RECUSADO_RCPT],
              "the address refused at RCPT, in the server's own words: %r" % res[RECUSADO_RCPT])
        check(res[RECUSADO_DATA] == NAO_ENVIADO, "the message refused gets the step's message: %r" % res)
        aceitos = [e for e in aceitos if e != talvez]
        check(sorted(recebidos(s)) == sorted(aceitos), "delivered once each: %r" % recebidos(s))
        check(s.handler.saudacoes == 3, "one connection, opened again twice (not %d greetings)" % s.handler.saudacoes)
        nomes = dict((e, n) for n, e in PESSOAS)
        for i, env in enumerate(s.envelopes):
            check(len(env.rcpt_tos) == 1, "one envelope recipient: %r" % env.rcpt_tos)
            destino = env.rcpt_tos[0]
            raw = env.original_content
            if KEEP:
                os.makedirs(KEEP, exist_ok=True)
                with open(os.path.join(KEEP, "%02d.eml" % i), "wb") as f:
                    f.write(raw)
            msg = email.message_from_bytes(raw, policy=email.policy.default)
            to = msg["To"].addresses
            check(len(to) == 1 and to[0].addr_spec == destino and to[0].display_name == nomes[destino],
                  "To: of %s is %r" % (destino, msg["To"]))
            outros = [e for e in todos if e != destino and e.encode() in raw]
            check(not outros, "the message to %s names %r" % (destino, outros))
            if nomes[destino] and not nomes[destino].isascii():
                cabecalho = raw.split(b"\r\n\r\n", 1)[0]
                check(b"=?UTF-8?" in cabecalho and nomes[destino].encode() not in cabecalho,
                      "the name of %s is encoded in the header" % destino)
        registro = os.path.join(pasta, "card.icd.enviados")
        check(os.path.isfile(registro), "the record beside the card")

        # 2. Again, the server refusing nobody: only the two who did not get it; the one whose mail
        # may have arrived is left alone until the user asks.
        with servidor_com_recusas() as s:
            r = envia(pasta, s, PESSOAS)
        check(r.returncode == 1, "exit 1 while a mail is 'talvez enviado': %s" % r.stdout)
        check(sorted(recebidos(s)) == sorted([RECUSADO_RCPT, RECUSADO_DATA]), "only the failed: %r" % recebidos(s))
        check(sum(1 for v in linhas(r).values() if v.startswith("já recebeu")) == 9, "nine already had it")
        check(linhas(r)[talvez].startswith("talvez enviado: "), "still 'talvez enviado': %r" % linhas(r)[talvez])

        # 2b. Asked to: that one goes again, as the same message.
        with servidor_com_recusas() as s:
            r = envia(pasta, s, PESSOAS, ["--resend-maybe"])
        check(r.returncode == 0, "exit 0 once everyone has it: %s" % r.stdout)
        check(recebidos(s) == [talvez], "only the 'talvez enviado': %r" % recebidos(s))
        check(s.handler.ids.get(talvez) == [primeiro_id], "with the same Message-ID: %r, %r" % (s.handler.ids.get(talvez), primeiro_id))

        # 3. A third time, and the same address twice in one list: nobody gets it again.
        with servidor_com_recusas() as s:
            r = envia(pasta, s, PESSOAS + [("Ana de novo", "ANA@example.com")])
        check(r.returncode == 0 and recebidos(s) == [], "never twice: %r" % recebidos(s))

        # 4. An edited card is a new card.
        cartao(pasta, "Feliz Ano Novo!")
        with servidor_com_recusas() as s:
            r = envia(pasta, s, PESSOAS[:3] + [("Ana outra vez", "ana@example.com")])
        check(r.returncode == 0 and recebidos(s) == todos[:3], "the edited card goes again, once each: %r" % recebidos(s))

        # 5. No server: everyone gets the connect step's message, exit 1.
        class Nenhum:
            porta = porta_livre()
        r = envia(pasta, Nenhum, PESSOAS[3:5])
        check(r.returncode == 1 and len(r.stdout.splitlines()) == 2 and
              all(l.endswith("Conecte-se à Internet e tente novamente.") for l in r.stdout.splitlines()),
              "no server: %r" % r.stdout)

        # 6. Today's command line, without --to, still mails the card's own recipient.
        with servidor_com_recusas() as s:
            r = subprocess.run([CLI, "--folder", pasta, "send", os.path.join(pasta, "card.icd"), "--server",
                                "127.0.0.1:%d" % s.porta], capture_output=True, text=True, timeout=120)
        check(r.returncode == 0 and r.stdout.splitlines() == ["Conectando ao servidor...", "Conectado.",
                                                              "Enviando mensagem...", ENVIADO] and
              recebidos(s) == ["maria@example.com"], "one recipient as before: %r" % r.stdout)

        # 7. An address book as --to: each contact with an e-mail gets the card under its name; one
        # without e-mail is named on stderr.
        cartao(pasta, "Boas festas!")
        livro = os.path.join(base, "contatos.vcf")
        with open(livro, "w", encoding="utf-8") as f:
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Olívia Reis\r\nEMAIL:olivia@example.com\r\nEND:VCARD\r\n"
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Paulo Sem Email\r\nADR:;;Rua A, 1;Natal;RN;59000-000;\r\nEND:VCARD\r\n"
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Quitéria Luz\r\nEMAIL:quiteria@example.com\r\nEND:VCARD\r\n")
        with servidor_com_recusas() as s:
            r = subprocess.run([CLI, "--folder", pasta, "send", os.path.join(pasta, "card.icd"), "--server",
                                "127.0.0.1:%d" % s.porta, "--to", livro], capture_output=True, text=True, timeout=120)
        check(r.returncode == 0 and sorted(recebidos(s)) == ["olivia@example.com", "quiteria@example.com"] and
              "Paulo Sem Email não tem endereço de e-mail" in r.stderr,
              "an address book as --to: %r %r %r" % (recebidos(s), r.stdout, r.stderr))
        para = [m.get("To", "") for m in (email.message_from_bytes(e.original_content) for e in s.envelopes)]
        check(any("olivia@example.com" in t and "=?" in t for t in para), "the contact's name in To: %r" % para)

        # 8. A book in which nobody has an e-mail, under a name that is not .vcf: read as a book,
        # and said so (exit 1, not the usage line's 2).
        sem = os.path.join(base, "lista.vcard")
        with open(sem, "w", encoding="utf-8") as f:
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Paulo Sem Email\r\nTEL:+55 84 1234-5678\r\nEND:VCARD\r\n")
        with servidor_com_recusas() as s:
            r = envia(pasta, s, [], ["--to", sem])
        check(r.returncode == 1 and "Nenhum contato do arquivo" in r.stderr and sem in r.stderr and recebidos(s) == [],
              "a book without e-mail: %d %r" % (r.returncode, r.stderr))

        # 9. A line break in an address is echoed escaped: one line per recipient, whatever it holds.
        with servidor_com_recusas() as s:
            r = envia(pasta, s, [("", "eva@example.com\nforjada@example.com: " + ENVIADO)])
        check(r.returncode == 1 and len(r.stdout.splitlines()) == 1 and "\\x0a" in r.stdout and recebidos(s) == [],
              "an address with a line break: %r" % r.stdout)

        # 10. The picture by its stored name: a card showing "Sinos de Natal.jpg"; then a picture
        # that sorts first is added, and the list gets the same picture, and the record still knows
        # who got the card.
        nomes_img = sorted(os.listdir(os.path.join(pasta, "netimg")))
        sinos = "Sinos de Natal.jpg"
        with open(os.path.join(pasta, "sinos.icd"), "wb") as f:
            f.write(("[NETCARD]\r\nCorTexto=255\r\nTexto=Paz!\r\nMusica=0\r\nImagem=%d\r\nNome=João\r\n"
                     "Remetente=joao@example.com\r\nDestinatario=maria@example.com\r\nImagemArquivo=%s\r\n"
                     % (nomes_img.index(sinos), sinos)).encode("cp1252"))
        with open(os.path.join(pasta, "netimg", sinos), "rb") as f:
            sinos_bytes = f.read()

        def imagem_do_email(env):
            msg = email.message_from_bytes(env.original_content, policy=email.policy.default)
            partes = [p for p in msg.walk() if p.get_content_maintype() == "image"]
            return partes[0].get_payload(decode=True) if partes else b""

        def mesma_imagem(a, b):
            # The picture's coded data (from its start of scan on), whatever metadata went before.
            return a[a.find(b"\xff\xda"):] == b[b.find(b"\xff\xda"):] and b"\xff\xda" in a

        with servidor_com_recusas() as s:
            r = envia(pasta, s, PESSOAS[:1], card="sinos.icd")
        check(r.returncode == 0 and len(s.envelopes) == 1 and mesma_imagem(imagem_do_email(s.envelopes[0]), sinos_bytes),
              "the named picture goes: %r" % r.stdout)
        shutil.copy(os.path.join(pasta, "netimg", "Presentes.jpg"), os.path.join(pasta, "netimg", "000 Nova.jpg"))
        with servidor_com_recusas() as s:
            r = envia(pasta, s, PESSOAS[:2], card="sinos.icd")
        check(r.returncode == 0 and recebidos(s) == [todos[1]], "after a picture was added, only the new one: %r" % recebidos(s))
        check(len(s.envelopes) == 1 and mesma_imagem(imagem_do_email(s.envelopes[0]), sinos_bytes),
              "the same picture after a picture was added")
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return resultado()


if __name__ == "__main__":
    sys.exit(main())
