#!/usr/bin/python3
"""lumiral-cli send against real SMTP servers on 127.0.0.1 (aiosmtpd), each started and stopped here.

    envio_smtp.py LUMIRAL-CLI ASSETS-DIR

Every delivered message is read back with Python's own MIME parser. Covers plain SMTP, a second
sending, the faults that a script meets (no server, a name that does not resolve, a placeholder),
STARTTLS and TLS with a certificate made here by openssl, AUTH over TLS with the password from the
environment, and the certificates that must be refused (unknown authority, wrong name), each
failure with its own message and one line of reason after it; a sender's address with accents
(SMTPUTF8), a very long sender's name, a card larger than the server takes, and the tests' own
server (smtp_falso.py) for peers that misbehave.
"""
import email
import email.header
import email.policy
import os
import re
import shutil
import ssl
import subprocess
import sys
import tempfile

from aiosmtpd.smtp import AuthResult, LoginPassword

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smtp_fixture import Servidor, check, porta_livre, resultado  # noqa: E402

CLI = ASSETS = None   # from the command line, in main()
SENHA = "s3nh@ certa é"
NAO_LOCALIZADO = ("Servidor não localizado. Para enviar o cartão é necessário estar conectado à internet. "
                  "Conecte-se à Internet e tente novamente.")
NAO_ENVIADO = "Cartão não enviado. Verifique os dados preenchidos e tente novamente."
SENHA_RECUSADA = "O servidor %s recusou o nome de usuário ou a senha. Confira-os e tente novamente."
CERTIFICADO = "Não foi possível verificar o certificado de segurança do servidor %s:"
SEM_CRIPTOGRAFIA = "O servidor %s não oferece conexão criptografada (STARTTLS). O cartão não foi enviado."
TEMPORARIA = "O servidor %s não pôde atender agora. Tente enviar o cartão novamente mais tarde."
ACENTUADO = "O servidor %s não aceita endereços de e-mail com letras acentuadas, como \"%s\"."
GRANDE = "O cartão é grande demais para o servidor %s: a mensagem tem "


def autentica(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.password == b"temporaria":
        return AuthResult(success=False, handled=False, message="454 4.7.0 Temporary authentication failure")
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == b"ana" and \
        auth_data.password == SENHA.encode()
    return AuthResult(success=ok, handled=False)


def pasta_programa(base, ini=""):
    pasta = tempfile.mkdtemp(dir=base)
    for sub in ("netimg", "netmidi", "site"):
        shutil.copytree(os.path.join(ASSETS, sub), os.path.join(pasta, sub))
    if ini:
        with open(os.path.join(pasta, "lumiral.ini"), "w", encoding="cp1252", newline="\r\n") as f:
            f.write(ini)
    return pasta


def cartao(pasta, nome="João da Conceição", remetente="joao@example.com", destinatario="maria@example.com"):
    path = os.path.join(pasta, "card.icd")
    with open(path, "wb") as f:
        f.write(b"[NETCARD]\r\nCorTexto=255\r\nTexto=" + "Feliz Natal,".encode("cp1252") + b"\xfe\xfe" +
                "de coração!".encode("cp1252") + b"\r\nMusica=2\r\nImagem=0\r\n")
        f.write(("Nome=%s\r\nRemetente=%s\r\nDestinatario=%s\r\n" % (nome, remetente, destinatario)).encode("cp1252"))
    return path


def envia(pasta, servidor=None, senha=None):
    args = [CLI, "--folder", pasta, "send", os.path.join(pasta, "card.icd")]
    if servidor:
        args += ["--server", servidor]
    env = dict(os.environ)
    env.pop("LUMIRAL_SMTP_SENHA", None)
    if senha is not None:
        env["LUMIRAL_SMTP_SENHA"] = senha
    r = subprocess.run(args, capture_output=True, text=True, env=env, timeout=120)
    check(SENHA not in r.stdout and SENHA not in r.stderr, "the password was printed")
    return r


def confere_mensagem(envelope, pasta, destino, nome):
    msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
    check(msg["Subject"] == "Você recebeu um cartão de natal", "subject: %r" % msg["Subject"])
    check(msg["From"].addresses[0].display_name == nome, "display name: %r" % msg["From"])
    check(msg["From"].addresses[0].addr_spec == "joao@example.com", "sender: %r" % msg["From"])
    check(msg["Reply-To"] == "joao@example.com", "reply-to: %r" % msg["Reply-To"])
    check(msg["X-Mailer"] == "Lumiral", "mailer: %r" % msg["X-Mailer"])
    check(msg["Date"] is not None and msg["Message-ID"] is not None, "date and message-id")
    check(msg.get_content_type() == "multipart/mixed", "multipart/mixed")
    corpo = msg.get_body(preferencelist=("plain",)).get_content().splitlines()
    check(len(corpo) == 15 and corpo[0] == "Você recebeu um cartão de natal personalizado." and
          corpo[10] == "Boas Festas!" and corpo[5] == "Editora Vandrel" and
          corpo[11:] == ["", "Feliz Natal,", "", "de coração!"],
          "the eleven lines, then the card's: %r" % corpo)
    anexos = list(msg.iter_attachments())
    check(len(anexos) == 1, "one attachment, not %d" % len(anexos))
    if anexos:
        a = anexos[0]
        check(a.get_filename() == "cartao.htm", "attachment name %r" % a.get_filename())
        check(a.get_content_type() == "text/html" and a.get_content_charset() == "windows-1252",
              "attachment type %r, charset %r" % (a.get_content_type(), a.get_content_charset()))
        # A text part: its line ends are the mail's, the rest byte for byte the page file.
        with open(os.path.join(pasta, "cartao.htm"), "rb") as f:
            pagina = f.read().replace(b"\r\n", b"\n")
        check(a.get_payload(decode=True).replace(b"\r\n", b"\n") == pagina,
              "the attachment's bytes are the page file")
    check(envelope.rcpt_tos == [destino], "one recipient: %r" % envelope.rcpt_tos)
    check(envelope.mail_from == "joao@example.com", "envelope sender %r" % envelope.mail_from)


def falha(r, mensagem):
    """A failure as a script sees it: exit 1, nothing on stdout but the status steps, and on
    stderr exactly the message (which starts with 'mensagem') and one line of reason after it."""
    linhas = r.stderr.splitlines()
    return (r.returncode == 1 and "Cartão enviado." not in r.stdout and len(linhas) == 2 and
            linhas[0].startswith(mensagem) and re.fullmatch(r"  \(.*\S.*\)", linhas[1]) is not None)


class Falso:
    """The tests' own SMTP server (smtp_falso.py) in one of its scenarios."""

    def __init__(self, cenario, base):
        self.log_path = os.path.join(tempfile.mkdtemp(dir=base), "log")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "smtp_falso.py")
        self.p = subprocess.Popen(["/usr/bin/python3", script, cenario, self.log_path], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.endereco = "127.0.0.1:%d" % int(self.p.stdout.readline())

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.p.stdin.close()
        self.p.wait(10)

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return ""


def linhas_do_cabecalho(envelope):
    return envelope.original_content.split(b"\r\n\r\n", 1)[0].split(b"\r\n")


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def certificados(base):
    """A test authority, a server certificate it signs for 127.0.0.1, one for another name, and
    a self-signed one that no authority vouches for."""
    c = {k: os.path.join(base, k) for k in ("ca.key", "ca.pem", "srv.key", "srv.pem", "outro.pem", "auto.key",
                                            "auto.pem", "ext", "ext2", "csr", "csr2")}
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", c["ca.key"], "-out", c["ca.pem"],
            "-days", "2", "-subj", "/CN=Autoridade de teste do Lumiral")
    with open(c["ext"], "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    with open(c["ext2"], "w") as f:
        f.write("subjectAltName=DNS:outro.invalid\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", c["srv.key"], "-out", c["csr"],
            "-subj", "/CN=127.0.0.1")
    openssl("x509", "-req", "-in", c["csr"], "-CA", c["ca.pem"], "-CAkey", c["ca.key"], "-CAcreateserial",
            "-out", c["srv.pem"], "-days", "2", "-extfile", c["ext"])
    openssl("req", "-new", "-key", c["srv.key"], "-out", c["csr2"], "-subj", "/CN=outro.invalid")
    openssl("x509", "-req", "-in", c["csr2"], "-CA", c["ca.pem"], "-CAkey", c["ca.key"], "-CAcreateserial",
            "-out", c["outro.pem"], "-days", "2", "-extfile", c["ext2"])
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", c["auto.key"], "-out", c["auto.pem"],
            "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1")
    return c


def contexto(cert, key):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    return ctx


def servidor_no_modo(modo="plano", cert=None, key=None, **extra):
    """aiosmtpd on 127.0.0.1: plain, STARTTLS required, or TLS from the first byte."""
    kw = dict(extra)
    if modo == "starttls":
        kw.update(tls_context=contexto(cert, key), require_starttls=True, authenticator=autentica,
                  auth_require_tls=True)
    elif modo == "tls":
        kw.update(ssl_context=contexto(cert, key), authenticator=autentica, auth_require_tls=False)
    return Servidor(**kw)


def main():
    global CLI, ASSETS
    CLI, ASSETS = sys.argv[1], sys.argv[2]
    base = tempfile.mkdtemp(prefix="lumiral-envio-")
    try:
        # Plain SMTP: two sendings, an accented name, a recipient with a display name.
        with servidor_no_modo() as s:
            pasta = pasta_programa(base)
            cartao(pasta)
            r = envia(pasta, s.endereco)
            check(r.returncode == 0, "plain sending: %d %s" % (r.returncode, r.stderr))
            check(r.stdout.splitlines() == ["Conectando ao servidor...", "Conectado.", "Enviando mensagem...",
                                             "Cartão enviado."], "status lines: %r" % r.stdout)
            cartao(pasta, destinatario="Maria Souza <maria.souza@example.com>")
            r = envia(pasta, s.endereco)
            check(r.returncode == 0, "second sending: %s" % r.stderr)
            check(len(s.envelopes) == 2, "two messages delivered")
            if len(s.envelopes) == 2:
                confere_mensagem(s.envelopes[0], pasta, "maria@example.com", "João da Conceição")
                confere_mensagem(s.envelopes[1], pasta, "maria.souza@example.com", "João da Conceição")

        # The server from lumiral.ini when no --server is given.
        with servidor_no_modo() as s:
            pasta = pasta_programa(base, "[Internet]\nServidorSMTP=%s\n" % s.endereco)
            cartao(pasta, nome="Seu Nome")
            r = envia(pasta)
            check(r.returncode == 0 and len(s.envelopes) == 1, "server from lumiral.ini: %s" % r.stderr)
            if s.envelopes:
                confere_mensagem(s.envelopes[0], pasta, "maria@example.com", "Seu Nome")

        # With PaginaCompleta=1 the mail carries the self-contained page: pictures and melody inside it.
        with servidor_no_modo() as s:
            pasta = pasta_programa(base, "[Internet]\nPaginaCompleta=1\n")
            cartao(pasta)
            r = envia(pasta, s.endereco)
            check(r.returncode == 0 and len(s.envelopes) == 1, "self-contained page sent: %s" % r.stderr)
            if s.envelopes:
                confere_mensagem(s.envelopes[0], pasta, "maria@example.com", "João da Conceição")
                with open(os.path.join(pasta, "cartao.htm"), "rb") as f:
                    pagina = f.read()
                check(pagina.count(b"data:image/jpeg;base64,") == 2 and b"<audio controls loop src=\"data:audio/" in pagina
                      and b"editoravandrel.com.br/cartoes" not in pagina, "the sent page is the self-contained one")

        # Faults a script meets.
        pasta = pasta_programa(base)
        cartao(pasta)
        for servidor in ("127.0.0.1:%d" % porta_livre(), "nao-existe.invalid"):
            r = envia(pasta, servidor)
            check(r.returncode == 1 and NAO_LOCALIZADO in r.stderr and "Cartão enviado." not in r.stdout,
                  "no server at %s: %d %r" % (servidor, r.returncode, r.stderr))
            check(os.path.exists(os.path.join(pasta, "cartao.htm")), "the page stays after a failure")
        pasta = pasta_programa(base)
        cartao(pasta, remetente="Seu e-mail")
        r = envia(pasta, "127.0.0.1:%d" % porta_livre())
        check(r.returncode == 1 and "Preencha o campo \"Remetente\"" in r.stderr, "placeholder: %r" % r.stderr)
        check(not os.path.exists(os.path.join(pasta, "cartao.htm")), "nothing written after a placeholder")

        # STARTTLS and TLS, with a login.
        c = certificados(base)
        for modo in ("starttls", "tls"):
            ini = "[Envio]\nSeguranca=%s\nUsuario=ana\nAutoridades=%s\n" % (modo, c["ca.pem"])
            with servidor_no_modo(modo, c["srv.pem"], c["srv.key"]) as s:
                pasta = pasta_programa(base, ini)
                cartao(pasta)
                r = envia(pasta, s.endereco, SENHA)
                check(r.returncode == 0 and len(s.envelopes) == 1, "%s with login: %r" % (modo, r.stderr))
                if s.envelopes:
                    confere_mensagem(s.envelopes[0], pasta, "maria@example.com", "João da Conceição")
                r = envia(pasta, s.endereco, "senha errada")
                check(falha(r, SENHA_RECUSADA % s.endereco), "%s with a wrong password: %r" % (modo, r.stderr))
                r = envia(pasta, s.endereco, "temporaria")
                check(falha(r, TEMPORARIA % s.endereco), "%s, login refused for now: %r" % (modo, r.stderr))
                r = envia(pasta, s.endereco, None)
                check(r.returncode == 1 and "LUMIRAL_SMTP_SENHA" in r.stderr, "%s without a password" % modo)
                # Without the test authority, only the system's store counts: refused.
                pasta2 = pasta_programa(base, "[Envio]\nSeguranca=%s\nUsuario=ana\n" % modo)
                cartao(pasta2)
                r = envia(pasta2, s.endereco, SENHA)
                check(falha(r, CERTIFICADO % s.endereco), "%s, authority not trusted: %r" % (modo, r.stderr))
                check(len(s.envelopes) == 1, "%s: nothing more delivered" % modo)

        # Certificates that must be refused even with the authority trusted.
        for cert, key, porque in ((c["outro.pem"], c["srv.key"], "made for another name"),
                                  (c["auto.pem"], c["auto.key"], "self-signed")):
            with servidor_no_modo("starttls", cert, key) as s:
                pasta = pasta_programa(base, "[Envio]\nSeguranca=starttls\nUsuario=ana\nAutoridades=%s\n" % c["ca.pem"])
                cartao(pasta)
                r = envia(pasta, s.endereco, SENHA)
                check(falha(r, CERTIFICADO % s.endereco) and not s.envelopes,
                      "a certificate %s is refused: %r" % (porque, r.stderr))

        # STARTTLS asked of a server that does not offer it.
        with servidor_no_modo() as s:
            pasta = pasta_programa(base, "[Envio]\nSeguranca=starttls\nUsuario=ana\n")
            cartao(pasta)
            r = envia(pasta, s.endereco, SENHA)
            check(falha(r, SEM_CRIPTOGRAFIA % s.endereco) and not s.envelopes,
                  "no STARTTLS offered: %r" % r.stderr)

        # A card larger than the server announces that it takes: not offered to it at all.
        with servidor_no_modo("starttls", c["srv.pem"], c["srv.key"], data_size_limit=20000) as s:
            pasta = pasta_programa(base, "[Internet]\nPaginaCompleta=1\n[Envio]\nSeguranca=starttls\nUsuario=ana\n"
                                   "Autoridades=%s\n" % c["ca.pem"])
            cartao(pasta)
            r = envia(pasta, s.endereco, SENHA)
            check(falha(r, GRANDE % s.endereco) and "no máximo 20 KB" in r.stderr and not s.envelopes,
                  "a card too large for the server: %r" % r.stderr)

        # A sender's address with accents goes with SMTPUTF8 to a server that takes it, and to no other.
        joao = "joão@exemplo.com.br"
        with servidor_no_modo(enable_SMTPUTF8=True) as s:
            pasta = pasta_programa(base)
            cartao(pasta, remetente=joao)
            r = envia(pasta, s.endereco)
            check(r.returncode == 0 and len(s.envelopes) == 1, "accented sender, SMTPUTF8: %r" % r.stderr)
            if s.envelopes:
                e = s.envelopes[0]
                # Headers in UTF-8, as SMTPUTF8 allows: read as text.
                msg = email.message_from_string(e.original_content.decode("utf-8"), policy=email.policy.default)
                check(e.mail_from == joao and e.smtp_utf8, "envelope sender %r, SMTPUTF8 %r" % (e.mail_from, e.smtp_utf8))
                check(msg["From"].addresses[0].addr_spec == joao and msg["Reply-To"] == joao,
                      "accented sender in the header: %r %r" % (msg["From"], msg["Reply-To"]))
                check(msg["From"].addresses[0].display_name == "João da Conceição", "display name %r" % msg["From"])
        with servidor_no_modo(enable_SMTPUTF8=False) as s:
            pasta = pasta_programa(base)
            cartao(pasta, remetente=joao)
            r = envia(pasta, s.endereco)
            check(falha(r, ACENTUADO % (s.endereco, joao)) and not s.envelopes,
                  "accented sender, no SMTPUTF8: %r" % r.stderr)

        # A sender's name of 1 200 characters: folded or encoded, never one long line, and read back whole.
        with servidor_no_modo() as s:
            nomes = (" ".join(["Maria"] * 200), "x" * 1200)
            for nome in nomes:
                pasta = pasta_programa(base)
                cartao(pasta, nome=nome)
                r = envia(pasta, s.endereco)
                check(r.returncode == 0, "a long name: %r" % r.stderr)
            check(len(s.envelopes) == len(nomes), "long names delivered")
            for nome, e in zip(nomes, s.envelopes):
                # The header as a reader decodes it (email.header follows RFC 2047 in ignoring the
                # blanks between encoded words; the address parser of email.policy keeps them).
                msg = email.message_from_bytes(e.original_content, policy=email.policy.compat32)
                lido = str(email.header.make_header(email.header.decode_header(msg["From"].replace("\r\n", ""))))
                check(lido == nome + " <joao@example.com>", "long name read back: %r" % lido[:100])
                longas = [l for l in linhas_do_cabecalho(e) if len(l) > 78]
                check(not longas, "header lines over 78: %r" % [l[:80] for l in longas])

        # Peers that misbehave, from the tests' own server. A failure shows its message and one
        # line of reason after it, never an empty one.
        pasta = pasta_programa(base)
        cartao(pasta)
        for cenario, mensagem in (("lixo", NAO_LOCALIZADO), ("lixo-linhas", NAO_LOCALIZADO),
                                  ("saudacao-longa", NAO_LOCALIZADO), ("enxurrada", NAO_LOCALIZADO),
                                  ("recusa-helo", NAO_LOCALIZADO), ("recusa-mail", NAO_ENVIADO),
                                  # the whole card went out before the server hung up: maybe sent
                                  ("cai-no-data", "A conexão com o servidor 127.0.0.1:"),
                                  ("cai-no-fim", "A conexão com o servidor 127.0.0.1:")):
            with Falso(cenario, base) as f:
                r = envia(pasta, f.endereco)
                check(falha(r, mensagem), "%s: %r" % (cenario, r.stderr))
                if mensagem.startswith("A conexão"):
                    check("talvez tenha sido enviado" in r.stderr, "%s: maybe sent: %r" % (cenario, r.stderr))
        with Falso("adia-saudacao", base) as f:
            r = envia(pasta, f.endereco)
            check(falha(r, TEMPORARIA % f.endereco), "a temporary refusal: %r" % r.stderr)
        # A server that checks the greeting's name takes ours.
        with Falso("confere-helo", base) as f:
            r = envia(pasta, f.endereco)
            check(r.returncode == 0 and f.log().startswith("HELO [127.0.0.1]\n"), "greeting checked: %r %r" %
                  (r.stderr, f.log()))
        # Once the server took the card, it was sent: a failed leave-taking is only a line of reason.
        for cenario in ("recusa-quit", "cai-no-quit"):
            with Falso(cenario, base) as f:
                r = envia(pasta, f.endereco)
                linhas = r.stderr.splitlines()
                check(r.returncode == 0 and r.stdout.splitlines()[-1:] == ["Cartão enviado."] and len(linhas) <= 1 and
                      all(re.fullmatch(r"  \(.*\S.*\)", l) for l in linhas), "%s after the message: %d %r %r" %
                      (cenario, r.returncode, r.stdout, r.stderr))

        # A login without encryption is refused before anything is sent.
        pasta = pasta_programa(base, "[Envio]\nUsuario=ana\n")
        cartao(pasta)
        r = envia(pasta, "127.0.0.1:%d" % porta_livre(), SENHA)
        check(r.returncode == 1 and "Seguranca" in r.stderr, "login in the clear refused: %r" % r.stderr)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return resultado()


if __name__ == "__main__":
    sys.exit(main())
