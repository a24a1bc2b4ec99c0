#!/usr/bin/python3
"""lumiral-cli send against real SMTP servers on 127.0.0.1 (aiosmtpd), each started and stopped here.

    envio_smtp.py LUMIRAL-CLI ASSETS-DIR

Every delivered message is read back with Python's own MIME parser. Covers plain SMTP, a second
sending, the faults that a script meets (no server, a name that does not resolve, a placeholder),
STARTTLS and TLS with a certificate made here by openssl, AUTH over TLS with the password from the
environment, and the certificates that must be refused (unknown authority, wrong name).
"""
import email
import email.policy
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

CLI = ASSETS = None   # from the command line, in main()
SENHA = "s3nh@ certa é"
NAO_LOCALIZADO = ("Servidor não localizado. Para enviar o cartão é necessário estar conectado à internet. "
                  "Conecte-se à Internet e tente novamente.")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


class Guarda:
    def __init__(self):
        self.envelopes = []

    async def handle_DATA(self, server, session, envelope):
        self.envelopes.append(envelope)
        return "250 OK"


def autentica(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.password == b"temporaria":
        return AuthResult(success=False, handled=False, message="454 4.7.0 Temporary authentication failure")
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == b"ana" and \
        auth_data.password == SENHA.encode()
    return AuthResult(success=ok, handled=False)


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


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
    check(len(corpo) == 11 and corpo[0] == "Você recebeu um cartão de natal personalizado." and
          corpo[10] == "Boas Festas!" and corpo[5] == "Editora Vandrel", "the eleven lines: %r" % corpo)
    anexos = list(msg.iter_attachments())
    check(len(anexos) == 1, "one attachment, not %d" % len(anexos))
    if anexos:
        a = anexos[0]
        check(a.get_filename() == "cartao.htm", "attachment name %r" % a.get_filename())
        check(a.get_content_type() == "application/octet-stream", "attachment type")
        with open(os.path.join(pasta, "cartao.htm"), "rb") as f:
            check(a.get_content() == f.read(), "the attachment's bytes are the page file")
    check(envelope.rcpt_tos == [destino], "one recipient: %r" % envelope.rcpt_tos)
    check(envelope.mail_from == "joao@example.com", "envelope sender %r" % envelope.mail_from)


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


class Servidor:
    """aiosmtpd on 127.0.0.1: plain, STARTTLS required, or TLS from the first byte."""

    def __init__(self, modo="plano", cert=None, key=None, guarda=None, **extra):
        self.guarda = guarda or Guarda()
        self.porta = porta_livre()
        kw = dict(extra)
        if modo == "starttls":
            kw.update(tls_context=contexto(cert, key), require_starttls=True, authenticator=autentica,
                      auth_require_tls=True)
        elif modo == "tls":
            kw.update(ssl_context=contexto(cert, key), authenticator=autentica, auth_require_tls=False)
        self.controller = Controller(self.guarda, hostname="127.0.0.1", port=self.porta, **kw)
        self.controller.start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.controller.stop()

    @property
    def endereco(self):
        return "127.0.0.1:%d" % self.porta


def main():
    global CLI, ASSETS
    CLI, ASSETS = sys.argv[1], sys.argv[2]
    base = tempfile.mkdtemp(prefix="lumiral-envio-")
    try:
        # Plain SMTP: two sendings, an accented name, a recipient with a display name.
        with Servidor() as s:
            pasta = pasta_programa(base)
            cartao(pasta)
            r = envia(pasta, s.endereco)
            check(r.returncode == 0, "plain sending: %d %s" % (r.returncode, r.stderr))
            check(r.stdout.splitlines() == ["Conectando ao servidor...", "Conectado.", "Enviando mensagem...",
                                             "Cartão enviado."], "status lines: %r" % r.stdout)
            cartao(pasta, destinatario="Maria Souza <maria.souza@example.com>")
            r = envia(pasta, s.endereco)
            check(r.returncode == 0, "second sending: %s" % r.stderr)
            check(len(s.guarda.envelopes) == 2, "two messages delivered")
            if len(s.guarda.envelopes) == 2:
                confere_mensagem(s.guarda.envelopes[0], pasta, "maria@example.com", "João da Conceição")
                confere_mensagem(s.guarda.envelopes[1], pasta, "maria.souza@example.com", "João da Conceição")

        # The server from lumiral.ini when no --server is given.
        with Servidor() as s:
            pasta = pasta_programa(base, "[Internet]\nServidorSMTP=%s\n" % s.endereco)
            cartao(pasta, nome="Seu Nome")
            r = envia(pasta)
            check(r.returncode == 0 and len(s.guarda.envelopes) == 1, "server from lumiral.ini: %s" % r.stderr)
            if s.guarda.envelopes:
                confere_mensagem(s.guarda.envelopes[0], pasta, "maria@example.com", "Seu Nome")

        # With PaginaCompleta=1 the mail carries the self-contained page: pictures and melody inside it.
        with Servidor() as s:
            pasta = pasta_programa(base, "[Internet]\nPaginaCompleta=1\n")
            cartao(pasta)
            r = envia(pasta, s.endereco)
            check(r.returncode == 0 and len(s.guarda.envelopes) == 1, "self-contained page sent: %s" % r.stderr)
            if s.guarda.envelopes:
                confere_mensagem(s.guarda.envelopes[0], pasta, "maria@example.com", "João da Conceição")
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
            with Servidor(modo, c["srv.pem"], c["srv.key"]) as s:
                pasta = pasta_programa(base, ini)
                cartao(pasta)
                r = envia(pasta, s.endereco, SENHA)
                check(r.returncode == 0 and len(s.guarda.envelopes) == 1, "%s with login: %r" % (modo, r.stderr))
                if s.guarda.envelopes:
                    confere_mensagem(s.guarda.envelopes[0], pasta, "maria@example.com", "João da Conceição")
                r = envia(pasta, s.endereco, "senha errada")
                check(r.returncode == 1 and NAO_LOCALIZADO in r.stderr, "%s with a wrong password" % modo)
                r = envia(pasta, s.endereco, None)
                check(r.returncode == 1 and "LUMIRAL_SMTP_SENHA" in r.stderr, "%s without a password" % modo)
                # Without the test authority, only the system's store counts: refused.
                pasta2 = pasta_programa(base, "[Envio]\nSeguranca=%s\nUsuario=ana\n" % modo)
                cartao(pasta2)
                r = envia(pasta2, s.endereco, SENHA)
                check(r.returncode == 1 and NAO_LOCALIZADO in r.stderr, "%s, authority not trusted" % modo)
                check(len(s.guarda.envelopes) == 1, "%s: nothing more delivered" % modo)

        # Certificates that must be refused even with the authority trusted.
        for cert, key, porque in ((c["outro.pem"], c["srv.key"], "made for another name"),
                                  (c["auto.pem"], c["auto.key"], "self-signed")):
            with Servidor("starttls", cert, key) as s:
                pasta = pasta_programa(base, "[Envio]\nSeguranca=starttls\nUsuario=ana\nAutoridades=%s\n" % c["ca.pem"])
                cartao(pasta)
                r = envia(pasta, s.endereco, SENHA)
                check(r.returncode == 1 and NAO_LOCALIZADO in r.stderr and not s.guarda.envelopes,
                      "a certificate %s is refused: %r" % (porque, r.stderr))

        # A login without encryption is refused before anything is sent.
        pasta = pasta_programa(base, "[Envio]\nUsuario=ana\n")
        cartao(pasta)
        r = envia(pasta, "127.0.0.1:%d" % porta_livre(), SENHA)
        check(r.returncode == 1 and "Seguranca" in r.stderr, "login in the clear refused: %r" % r.stderr)
    finally:
        shutil.rmtree(base, ignore_errors=True)

    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
