#!/usr/bin/python3
"""A small SMTP server for the tests' faults, on 127.0.0.1 only.

    smtp_falso.py SCENARIO LOG [MESSAGE]

Prints its port on the first line of stdout, then serves connections until stdin closes (so it
ends with the test that started it). Each command received is appended to LOG, one per line; the
DATA text of an accepted message is written to MESSAGE. Replies are sent a few bytes at a time
and the HELO/EHLO reply has several lines, so the client must read replies whole.

Scenarios: ok, recusa-saudacao, recusa-helo, recusa-mail, recusa-rcpt, recusa-data,
recusa-mensagem, cai-no-data, mudo, trava-mail, trava-fim (never answers the end of the
message), recusa-quit, lixo, starttls-injeta (offers STARTTLS and slips a reply in after its go-ahead),
and:
  confere-helo      refuses (501) a HELO or EHLO name that is neither a domain with a dot nor an
                    address literal, as servers that check the greeting do
  sem-ehlo          knows only HELO (502 to EHLO)
  limite            EHLO offers SIZE 50000, 8BITMIME and SMTPUTF8
  cai-no-quit       takes the message, then closes the connection on QUIT without a word
  cai-no-fim        reads the whole message and its final ".", then closes without a reply
  mudo-no-quit      takes the message, then never answers QUIT
  adia-saudacao, adia-helo, adia-mail, adia-rcpt, adia-mensagem
                    a temporary refusal (421 or 45x) at that step
  lixo-linhas, saudacao-longa, enxurrada
                    a greeting of several lines of garbage, of one line of 5000 characters, or of
                    1000 lines
"""
import re
import socket
import sys
import threading
import time

scenario, log_path = sys.argv[1], sys.argv[2]
message_path = sys.argv[3] if len(sys.argv) > 3 else None
log_lock = threading.Lock()


def log(line):
    with log_lock, open(log_path, "a", encoding="utf-8", errors="replace") as f:
        f.write(line + "\n")


def send(conn, text):
    data = text.encode()
    for i in range(0, len(data), 7):
        conn.sendall(data[i:i + 7])
        time.sleep(0.001)


def serve(conn):
    buf = b""

    def read_line():
        nonlocal buf
        while b"\r\n" not in buf:
            chunk = conn.recv(65536)
            if not chunk:
                return None
            buf += chunk
        line, buf = buf.split(b"\r\n", 1)
        return line.decode("utf-8", "replace")

    def hang():
        while conn.recv(65536):
            pass

    try:
        if scenario == "mudo":
            return hang()
        if scenario == "lixo":
            return send(conn, "HTTP/1.0 400 Bad Request\r\n\r\n")
        if scenario == "recusa-saudacao":
            return send(conn, "554-nao atendemos\r\n554 nao mesmo\r\n")
        if scenario == "adia-saudacao":
            return send(conn, "421 4.3.2 ocupado, volte depois\r\n")
        if scenario == "lixo-linhas":
            return send(conn, "220-ola\r\nSSH-2.0-OpenSSH\r\nmais lixo\r\n")
        if scenario == "saudacao-longa":
            return send(conn, "220 " + "x" * 5000 + "\r\n")
        if scenario == "enxurrada":
            conn.sendall(b"220-x\r\n" * 1000)
            return hang()
        send(conn, "220-teste.invalid ESMTP\r\n220 bem-vindo\r\n")
        while True:
            line = read_line()
            if line is None:
                return
            log(line)
            verb = line.split(" ", 1)[0].upper()
            refuse = {"HELO": "recusa-helo", "EHLO": "recusa-helo", "MAIL": "recusa-mail",
                      "RCPT": "recusa-rcpt", "DATA": "recusa-data", "QUIT": "recusa-quit"}
            if refuse.get(verb) == scenario:
                send(conn, "550 recusado\r\n")
                if verb == "QUIT":
                    return
                continue
            delay = {"HELO": "adia-helo", "EHLO": "adia-helo", "MAIL": "adia-mail", "RCPT": "adia-rcpt"}
            if delay.get(verb) == scenario:
                send(conn, "451 4.3.0 tente mais tarde\r\n")
                continue
            if verb == "EHLO" and scenario == "sem-ehlo":
                send(conn, "502 5.5.1 so HELO\r\n")
                continue
            if verb in ("HELO", "EHLO") and scenario == "confere-helo":
                name = line.split(" ", 1)[1] if " " in line else ""
                literal = re.fullmatch(r"\[(\d{1,3}(\.\d{1,3}){3}|IPv6:[0-9A-Fa-f:.]+)\]", name)
                domain = re.fullmatch(r"([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\.)+[A-Za-z]{2,63}", name)
                if not (literal or domain):
                    send(conn, "501 5.5.2 nome invalido no HELO\r\n")
                    continue
            if verb == "QUIT" and scenario == "cai-no-quit":
                conn.shutdown(socket.SHUT_RDWR)
                return
            if verb == "QUIT" and scenario == "mudo-no-quit":
                return hang()
            if verb == "MAIL" and scenario == "trava-mail":
                return hang()
            if verb == "STARTTLS" and scenario == "starttls-injeta":
                conn.sendall(b"220 vai\r\n250-injetado\r\n250 AUTH PLAIN\r\n")
                return hang()
            if verb in ("HELO", "EHLO"):
                extra = "250-STARTTLS\r\n" if scenario == "starttls-injeta" else ""
                size = "1000000"
                if scenario == "limite":
                    extra, size = "250-8BITMIME\r\n250-SMTPUTF8\r\n", "50000"
                send(conn, "250-teste.invalid\r\n" + extra + "250-SIZE " + size + "\r\n250 HELP\r\n")
            elif verb in ("MAIL", "RCPT", "RSET", "NOOP"):
                send(conn, "250 ok\r\n")
            elif verb == "DATA":
                send(conn, "354 mande\r\n")
                if scenario == "cai-no-data":
                    conn.recv(100)
                    conn.shutdown(socket.SHUT_RDWR)
                    return
                # Looks for the end in what came last only: a large message stays quick.
                parts, window = [buf], buf
                while b"\r\n.\r\n" not in window:
                    chunk = conn.recv(1 << 20)
                    if not chunk:
                        return
                    parts.append(chunk)
                    window = window[-4:] + chunk
                buf = b"".join(parts)
                end = buf.index(b"\r\n.\r\n") + 5
                data, buf = buf[:end], buf[end:]
                log("<message>")
                if scenario == "trava-fim":
                    return hang()
                if scenario == "cai-no-fim":
                    conn.shutdown(socket.SHUT_RDWR)
                    return
                if scenario == "adia-mensagem":
                    send(conn, "452 4.3.1 sem espaco agora\r\n")
                    continue
                if scenario == "recusa-mensagem":
                    send(conn, "554 mensagem recusada\r\n")
                    continue
                if message_path:
                    with open(message_path, "wb") as f:
                        f.write(data)
                send(conn, "250 aceita\r\n")
            elif verb == "QUIT":
                send(conn, "221 tchau\r\n")
                return
            else:
                send(conn, "502 nao sei\r\n")
    except OSError:
        pass
    finally:
        conn.close()


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    print(server.getsockname()[1], flush=True)

    def accept_loop():
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    sys.stdin.read()   # the test closes our stdin (or ends) when it is done


main()
