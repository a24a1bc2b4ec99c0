#!/usr/bin/python3
"""One running copy per program folder, with real processes of the program on the offscreen
platform: a later start hands its card to the running copy and ends with 0; the running copy opens
it (an idle one at once, a busy one leaves its open card alone); a running copy that does not answer
(stopped, or another user's) makes the later start say so and end with 1 without touching the
working file; after a crash, the next start runs.

    uma_copia.py LUMIRAL BUILD_DIR
The running copy is watched through its working file, TEMP.TMP.
"""
import os
import base64
import fcntl
import hashlib
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

lumiral, build = (os.path.abspath(a) for a in sys.argv[1:3])
failures = []
started = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + what + ("" if ok else " " + str(detail)))
    if not ok:
        failures.append(what)


work = tempfile.mkdtemp()
pasta = os.path.join(work, "programa")
runtime = os.path.join(work, "runtime")
os.mkdir(pasta)
os.mkdir(runtime, 0o700)
for nome in ("bordas", "cliparts", "dados", "netimg", "netmidi", "site"):
    os.symlink(os.path.join(build, nome), os.path.join(pasta, nome))
temp = os.path.join(pasta, "TEMP.TMP")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LUMIRAL_PASTA=pasta, XDG_RUNTIME_DIR=runtime,
           LC_ALL="C.UTF-8")


def card(name, content):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(content)
    return path


primeiro = card("Primeiro.PCD", b"[0]\r\nTexto=Primeiro\r\n[1]\r\nTexto=Dentro\r\n")
segundo = card("Segundo.pcd", b"[0]\r\nTexto=Segundo\r\n")
terceiro = card("Terceiro.PCD", b"[0]\r\nTexto=Terceiro\r\n")


def working():
    try:
        with open(temp, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def wait_for(condition, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def start(*args):
    p = subprocess.Popen([lumiral, *args], env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "primeira.log"), "ab"))
    started.append(p)
    return p


def later_start(*args, timeout=15):
    """A later start: its exit code, its stderr and how long it ran (None when it did not end)."""
    began = time.monotonic()
    p = subprocess.Popen([lumiral, *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    started.append(p)
    try:
        _, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return None, "", None
    return p.returncode, err.decode("utf-8", "replace"), time.monotonic() - began


socket_dir = os.path.join(runtime, "lumiral-%d" % os.getuid())


def sockets():
    try:
        return [os.path.join(socket_dir, n) for n in os.listdir(socket_dir)]
    except FileNotFoundError:
        return []


def listening():
    return any(stat.S_ISSOCK(os.lstat(n).st_mode) for n in sockets())


try:
    # The first copy, idle in its menu: its printed-card editor empties the old working file when
    # it is made, and the copy listens for later starts.
    with open(temp, "wb") as f:
        f.write(b"[0]\r\nTexto=velho\r\n")
    a = start()
    check("the first copy starts", wait_for(lambda: b"velho" not in working() and listening()))
    time.sleep(1)   # the rest of its windows, then its event loop
    st = os.lstat(socket_dir)
    check("the socket is in a folder of the user's own that nobody else may enter",
          stat.S_ISDIR(st.st_mode) and st.st_uid == os.getuid() and stat.S_IMODE(st.st_mode) == 0o700,
          (oct(st.st_mode), st.st_uid))

    # A later start with a card: ends with 0, and the first copy opens the card in its editor.
    code, err, took = later_start(segundo)
    check("a later start with a card ends with 0", code == 0, (code, err))
    print(f"   (it ran {took:.2f} s)" if took is not None else "   (it did not end)")
    check("the first copy opens the handed card",
          wait_for(lambda: b"Texto=Segundo" in working(), 15), working())
    check("the first copy still runs", a.poll() is None)

    # The first copy is busy in its editor with that card: a card handed now waits for the menu,
    # and the working file of the open card is not touched.
    antes = working()
    code, err, took = later_start(terceiro)
    check("a later start while the editor is open ends with 0", code == 0, (code, err))
    time.sleep(1)
    check("the open card's working file is left alone", working() == antes, (antes, working()))

    # What is not a request of ours gets no answer; a peer that stays silent holds nobody up.
    nome = sockets()[0]
    silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    silent.connect(nome)
    stranger = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stranger.connect(nome)
    stranger.settimeout(10)
    stranger.sendall(b"GET / HTTP/1.0\r\n\r\n")
    try:
        answer = stranger.recv(100)
    except (socket.timeout, ConnectionResetError):
        answer = b"(none)"
    check("a stranger's bytes get no answer", answer in (b"", b"(none)"), answer)
    stranger.close()
    code, err, took = later_start(terceiro)
    check("a later start beside a silent peer ends with 0", code == 0, (code, err))
    silent.close()

    # A start without a card only brings the running copy forward.
    code, err, took = later_start()
    check("a later start without a card ends with 0", code == 0, (code, err))
    time.sleep(0.5)
    check("... and changes nothing", working() == antes)

    # Another user's start on the same folder gets no answer from this user's copy: it says so and
    # touches nothing (run as nobody when we are root).
    if os.getuid() == 0:
        os.chmod(work, 0o755)
        os.chmod(pasta, 0o755)
        other = {k: v for k, v in env.items() if k != "XDG_RUNTIME_DIR"}
        r = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", lumiral],
                           env=dict(other, HOME=work), capture_output=True, timeout=30)
        check("another user's start ends with 1", r.returncode == 1, r)
        check("... saying so", "não respondeu" in r.stderr.decode("utf-8", "replace"), r.stderr)
        check("... and the working file is left alone", working() == antes)

    # Each end asks the system who the other is. Run as root, the test opens the running copy's
    # folder and socket to everybody: a start of another user that reaches the socket gets no answer
    # (the copy may hang up before the request is even written).
    if os.getuid() == 0:
        nome = next(n for n in sockets() if stat.S_ISSOCK(os.lstat(n).st_mode))
        os.chmod(work, 0o711)
        os.chmod(runtime, 0o711)
        os.chmod(socket_dir, 0o711)
        os.chmod(nome, 0o777)
        pedido = b"LUMIRAL 1\n" + base64.b64encode(terceiro.encode()) + b"\n"
        r = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                            "import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.settimeout(10)\ns.connect(sys.argv[1])\n"
                            "try:\n s.sendall(sys.argv[2].encode())\n print(repr(s.recv(100)))\nexcept OSError as e:\n print('erro', e)\n",
                            nome, pedido.decode()], capture_output=True, timeout=30)
        os.chmod(socket_dir, 0o700)
        os.chmod(runtime, 0o700)
        check("another user's request through the socket is not answered",
              r.returncode == 0 and "OK" not in r.stdout.decode(), r)
        time.sleep(0.5)
        check("... and its card is not opened", working() == antes, working())

        # A listener of another user at the name where a start looks for its copy (and the folder's
        # lock held): the start hands it nothing, says that nobody answered and ends with 1.
        pasta2 = os.path.join(work, "programa2")
        os.mkdir(pasta2)
        nome2 = os.path.join(socket_dir, hashlib.sha256(os.path.realpath(pasta2).encode()).hexdigest()[:32])
        pronto_r, pronto_w = os.pipe()
        dados_r, dados_w = os.pipe()
        falso = os.fork()
        if falso == 0:
            try:
                os.close(pronto_r)
                os.close(dados_r)
                trava = os.open(os.path.join(pasta2, "LUMIRAL.LCK"), os.O_RDWR | os.O_CREAT, 0o644)
                fcntl.flock(trava, fcntl.LOCK_EX)
                ouvinte = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                ouvinte.bind(nome2)
                os.setresgid(65534, 65534, 65534)
                os.setresuid(65534, 65534, 65534)
                ouvinte.listen(8)
                os.write(pronto_w, b"R")
                while True:
                    c, _ = ouvinte.accept()
                    c.settimeout(1)
                    try:
                        recebido = c.recv(1000)
                        if recebido:
                            os.write(dados_w, recebido)
                        c.sendall(b"OK\n")
                    except OSError:
                        pass
                    c.close()
            finally:
                os._exit(0)
        os.close(pronto_w)
        os.close(dados_w)
        os.read(pronto_r, 1)
        r = subprocess.run([lumiral, segundo], env=dict(env, LUMIRAL_PASTA=pasta2), capture_output=True, timeout=30)
        os.kill(falso, signal.SIGKILL)
        os.waitpid(falso, 0)
        entregue = b""
        while True:
            bloco = os.read(dados_r, 4096)
            if not bloco:
                break
            entregue += bloco
        os.close(dados_r)
        os.close(pronto_r)
        os.unlink(nome2)
        check("a start facing another user's listener ends with 1", r.returncode == 1, r)
        check("... saying that nobody answered", "não respondeu" in r.stderr.decode("utf-8", "replace"), r.stderr)
        check("... and hands it nothing", entregue == b"", entregue)

    # A socket folder that another user made, or that others may enter, is never used.
    if os.getuid() == 0:
        outro = os.path.join(work, "runtime-outro")
        os.mkdir(outro, 0o700)
        os.mkdir(os.path.join(outro, "lumiral-0"), 0o700)
        os.chown(os.path.join(outro, "lumiral-0"), 65534, 65534)
        pasta3 = os.path.join(work, "programa3")
        os.mkdir(pasta3)
        for nome in ("bordas", "cliparts", "dados", "netimg", "netmidi", "site"):
            os.symlink(os.path.join(build, nome), os.path.join(pasta3, nome))
        log3 = open(os.path.join(work, "terceira.log"), "wb")
        c = subprocess.Popen([lumiral], env=dict(env, LUMIRAL_PASTA=pasta3, XDG_RUNTIME_DIR=outro),
                             stdout=subprocess.DEVNULL, stderr=log3)
        started.append(c)
        check("a copy whose socket folder is another user's says why",
              wait_for(lambda: "belongs to another user" in open(os.path.join(work, "terceira.log"), errors="replace").read()))
        time.sleep(1)
        check("... still runs", c.poll() is None)
        check("... and makes no socket in that folder", os.listdir(os.path.join(outro, "lumiral-0")) == [])
        c.kill()
        c.wait()

    # A first copy that does not answer: the later start gives up, says why, and touches nothing.
    a.send_signal(signal.SIGSTOP)
    before = os.stat(temp)
    code, err, took = later_start(primeiro)
    a.send_signal(signal.SIGCONT)
    check("a later start facing a stopped copy ends with 1", code == 1, (code, err))
    print(f"   (it gave up after {took:.2f} s)" if took is not None else "   (it did not end)")
    check("it says so in Portuguese, naming the folder",
          "não respondeu" in err and pasta in err and "Primeiro.PCD" in err, err)
    after = os.stat(temp)
    check("the working file is untouched",
          (before.st_ino, before.st_mtime_ns, before.st_size) == (after.st_ino, after.st_mtime_ns, after.st_size)
          and working() == antes)

    # A crash leaves the lock and the socket file behind: the next start runs all the same and
    # answers the starts after it.
    a.send_signal(signal.SIGKILL)
    a.wait()
    check("a crashed copy leaves its socket file", listening())
    b = start(primeiro)
    check("after a crash the next start runs and opens its card",
          wait_for(lambda: b"Texto=Primeiro" in working() and b"Texto=Dentro" in working()), working())
    time.sleep(0.5)
    code, err, took = later_start(segundo)
    check("the new copy answers later starts", code == 0, (code, err))
    check("the new copy still runs", b.poll() is None)
finally:
    for p in started:
        if p.poll() is None:
            p.send_signal(signal.SIGCONT)
            p.kill()
            p.wait()
    if failures and os.path.exists(os.path.join(work, "primeira.log")):
        print("The running copies' messages:")
        print(open(os.path.join(work, "primeira.log"), errors="replace").read())
    subprocess.run(["rm", "-rf", work])

print(f"{len(failures)} failed")
sys.exit(1 if failures else 0)
