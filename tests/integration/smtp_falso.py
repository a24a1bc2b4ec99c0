#!/usr/bin/python3
"""A small SMTP server for the tests' faults, on 127.0.0.1 only.

    smtp_falso.py SCENARIO LOG [MESSAGE]

Prints its port on the first line of stdout, then serves connections until stdin closes (so it
ends with the test that started it). Each command received is appended to LOG, one per line; the
DATA text of an accepted message is written to MESSAGE. Replies are sent a few bytes at a time
and the HELO/EHLO reply has several lines, so the client must read replies whole.

Scenarios: ok, recusa-saudacao, recusa-helo, recusa-mail, recusa-rcpt, recusa-data,
recusa-mensagem, cai-no-data, mudo, trava-mail, trava-fim (never answers the end of the
message), recusa-quit, lixo, starttls-injeta (offers STARTTLS and slips a reply in after its go-ahead).
"""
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
            if verb == "MAIL" and scenario == "trava-mail":
                return hang()
            if verb == "STARTTLS" and scenario == "starttls-injeta":
                conn.sendall(b"220 vai\r\n250-injetado\r\n250 AUTH PLAIN\r\n")
                return hang()
            if verb in ("HELO", "EHLO"):
                extra = "250-STARTTLS\r\n" if scenario == "starttls-injeta" else ""
                send(conn, "250-teste.invalid\r\n" + extra + "250-SIZE 1000000\r\n250 HELP\r\n")
            elif verb in ("MAIL", "RCPT", "RSET", "NOOP"):
                send(conn, "250 ok\r\n")
            elif verb == "DATA":
                send(conn, "354 mande\r\n")
                if scenario == "cai-no-data":
                    conn.recv(100)
                    conn.shutdown(socket.SHUT_RDWR)
                    return
                while not buf.endswith(b"\r\n.\r\n") and b"\r\n.\r\n" not in buf:
                    chunk = conn.recv(65536)
                    if not chunk:
                        return
                    buf += chunk
                end = buf.index(b"\r\n.\r\n") + 5
                data, buf = buf[:end], buf[end:]
                log("<message>")
                if scenario == "trava-fim":
                    return hang()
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
