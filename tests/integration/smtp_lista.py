#!/usr/bin/python3
"""aiosmtpd on 127.0.0.1 for the tests of a card sent to a list.

    smtp_lista.py LOG [REFUSED-ADDRESS | --cai-no-fim=ADDRESS | --trava=ADDRESS ...]

Prints its port on the first line of stdout and serves until stdin closes. Takes SMTPUTF8.
Refuses (550) RCPT TO for each REFUSED-ADDRESS. For a --cai-no-fim address it reads the whole
message and its final "." the first time, then drops the connection without a reply (the mail
stays unknown to the client); for a --trava address it never answers the end of the message.
Appends one line to LOG per event: "HELO" (or "EHLO"), "RCPT <address>" for every RCPT (taken or
refused), "MAIL <address>" for every message stored or dropped after its end, with its To: header
after a tab, "ID <address> <Message-ID>" after it, and "RSET" and "QUIT" for those commands.
"""
import email
import email.policy
import socket
import sys

from aiosmtpd.controller import Controller

import asyncio

log_path = sys.argv[1]
refused = {a for a in sys.argv[2:] if not a.startswith("--")}
drop_at_end = {a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--cai-no-fim=")}
hang_at_end = {a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--trava=")}


def log(line):
    with open(log_path, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class Handler:
    async def handle_HELO(self, server, session, envelope, hostname):
        log("HELO")
        session.host_name = hostname
        return "250 teste.invalid"

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        log("EHLO")
        session.host_name = hostname
        return responses

    async def handle_RSET(self, server, session, envelope):
        log("RSET")
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        log("QUIT")
        return "221 Bye"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        log("RCPT " + address)
        if address in refused:
            return "550 5.1.1 caixa inexistente"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        para = ",".join(envelope.rcpt_tos)
        log("MAIL %s\t%s" % (para, msg["To"]))
        log("ID %s %s" % (para, msg["Message-ID"]))
        if para in drop_at_end:
            drop_at_end.discard(para)
            server.transport.abort()
            return None
        if para in hang_at_end:
            await asyncio.sleep(3600)
        return "250 OK"


with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
controller = Controller(Handler(), hostname="127.0.0.1", port=port, enable_SMTPUTF8=True)
controller.start()
print(port, flush=True)
sys.stdin.read()
controller.stop()
