#!/usr/bin/python3
"""aiosmtpd on 127.0.0.1 for the tests of a card sent to a list.

    smtp_lista.py LOG [REFUSED-ADDRESS ...]

Prints its port on the first line of stdout and serves until stdin closes. Refuses (550) RCPT TO
for each REFUSED-ADDRESS. Appends one line to LOG per event: "HELO", "RCPT <address>" for every
RCPT (taken or refused), "MAIL <address>" for every message stored, with its To: header after a tab.
"""
import email
import email.policy
import socket
import sys

from aiosmtpd.controller import Controller

log_path, refused = sys.argv[1], set(sys.argv[2:])


def log(line):
    with open(log_path, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class Handler:
    async def handle_HELO(self, server, session, envelope, hostname):
        log("HELO")
        session.host_name = hostname
        return "250 teste.invalid"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        log("RCPT " + address)
        if address in refused:
            return "550 5.1.1 caixa inexistente"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        log("MAIL %s\t%s" % (",".join(envelope.rcpt_tos), msg["To"]))
        return "250 OK"


with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
controller = Controller(Handler(), hostname="127.0.0.1", port=port)
controller.start()
print(port, flush=True)
sys.stdin.read()
controller.stop()
