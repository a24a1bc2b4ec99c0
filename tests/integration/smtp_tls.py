#!/usr/bin/python3
"""An SMTP server with STARTTLS and a login, on 127.0.0.1 only, for the C++ tests.

    smtp_tls.py DIR [LOGIN]

Makes a test authority and a certificate for 127.0.0.1 in DIR (the authority is DIR/ca.pem),
serves aiosmtpd with STARTTLS required and AUTH PLAIN and LOGIN (only LOGIN when the second
argument is "LOGIN"), prints its port on the first line of stdout, then one line "delivered" for
each message it takes, and stops when stdin closes.

The login is "ana" with the password of envio_smtp.SENHA; the password "temporaria" gets a
temporary refusal (454); anything else is refused (535).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import envio_smtp  # noqa: E402
from smtp_fixture import Guarda  # noqa: E402


class Avisa(Guarda):
    async def handle_DATA(self, server, session, envelope):
        resposta = await super().handle_DATA(server, session, envelope)
        print("delivered", flush=True)
        return resposta


def main():
    pasta = sys.argv[1]
    extra = {"auth_exclude_mechanism": ["PLAIN"]} if len(sys.argv) > 2 and sys.argv[2] == "LOGIN" else {}
    c = envio_smtp.certificados(pasta)
    with envio_smtp.servidor_no_modo("starttls", c["srv.pem"], c["srv.key"], handler=Avisa(), **extra) as servidor:
        print(servidor.porta, flush=True)
        sys.stdin.read()


main()
