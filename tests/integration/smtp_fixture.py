"""What the scripts that send through aiosmtpd share: their record of failed checks, and a server
on 127.0.0.1 that runs for the length of a 'with' block.

    from smtp_fixture import Guarda, Servidor, check, porta_livre, resultado

A script calls check() for every condition it looks at, and ends with sys.exit(resultado()).
"""
import socket

from aiosmtpd.controller import Controller

failures = []


def check(condition, what):
    """Records 'what' as a failure, and says so at once, when 'condition' does not hold."""
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def resultado():
    """The exit status of the script: 1 after any failed check, with their count; else 0."""
    if failures:
        print("%d check(s) failed" % len(failures), flush=True)
        return 1
    print("all checks passed", flush=True)
    return 0


def porta_livre():
    """A TCP port on 127.0.0.1 that nobody listens on just now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Guarda:
    """A handler that takes every message and keeps its envelope."""

    def __init__(self):
        self.envelopes = []

    async def handle_DATA(self, server, session, envelope):
        self.envelopes.append(envelope)
        return "250 OK"


class Servidor:
    """aiosmtpd on 127.0.0.1 and a free port, listening from the start of a 'with' block to its end.
    'handler' answers the commands (a Guarda when none is given; it must keep 'envelopes'); the
    other arguments go to aiosmtpd's Controller (tls_context, authenticator, data_size_limit…)."""

    def __init__(self, handler=None, **controller):
        self.handler = handler if handler is not None else Guarda()
        self.porta = porta_livre()
        self.controller = Controller(self.handler, hostname="127.0.0.1", port=self.porta, **controller)

    def __enter__(self):
        self.controller.start()
        return self

    def __exit__(self, *exc):
        self.controller.stop()

    @property
    def endereco(self):
        return "127.0.0.1:%d" % self.porta

    @property
    def envelopes(self):
        """The messages the handler kept, in the order they came."""
        return self.handler.envelopes
