#!/usr/bin/python3
"""A card typed and never saved survives the program killed for real (SIGKILL): the real program
runs on its own Xvfb, typing reaches the printed-card editor through the X server (xdotool), the
process is killed, and the next start asks "Recuperar o cartão que não foi gravado?" before it
starts a new card. "Recuperar" keeps the card; opening the card given on the command line then asks
"Gravar as alterações do cartão?", and "Cancelar" leaves the recovered card in place.

    recupera_cartao.py LUMIRAL BUILD_DIR [SCREENSHOT_DIR]
The program is watched through its working file, TEMP.TMP; with SCREENSHOT_DIR the screen is
saved there while each question is up.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

lumiral, build = (os.path.abspath(a) for a in sys.argv[1:3])
fotos = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
failures = []
processes = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + what + ("" if ok else " " + str(detail)))
    if not ok:
        failures.append(what)


def wait_for(condition, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


work = tempfile.mkdtemp()
pasta = os.path.join(work, "programa")
runtime = os.path.join(work, "runtime")
os.mkdir(pasta)
os.mkdir(runtime, 0o700)
for nome in ("bordas", "cliparts", "dados", "netimg", "netmidi", "site", "modelos"):
    if os.path.exists(os.path.join(build, nome)):
        os.symlink(os.path.join(build, nome), os.path.join(pasta, nome))
temp = os.path.join(pasta, "TEMP.TMP")
cartao = os.path.join(work, "Primeiro.PCD")
with open(cartao, "wb") as f:
    f.write(b"[0]\r\nTexto=Primeiro\r\n")

# The X server, on a display that no other is using.
numero = 100 + os.getpid() % 400
while os.path.exists("/tmp/.X%d-lock" % numero) or os.path.exists("/tmp/.X11-unix/X%d" % numero):
    numero += 1
display = ":%d" % numero
xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
processes.append(xvfb)
if not wait_for(lambda: os.path.exists("/tmp/.X11-unix/X%d" % numero), 20):
    print("FAILED: Xvfb did not start")
    sys.exit(1)
env = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=display, LUMIRAL_PASTA=pasta, XDG_RUNTIME_DIR=runtime,
           LC_ALL="C.UTF-8")
env.pop("WAYLAND_DISPLAY", None)


def working():
    try:
        with open(temp, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout.split()


def windows(title):
    return xdotool("search", "--onlyvisible", "--name", title)


def screenshot(name):
    if fotos:
        os.makedirs(fotos, exist_ok=True)
        subprocess.run(["import", "-display", display, "-window", "root", os.path.join(fotos, name)], env=env)


def start():
    p = subprocess.Popen([lumiral, cartao], env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "lumiral.log"), "ab"))
    processes.append(p)
    return p


try:
    programa = start()
    check("the editor opens the card", wait_for(lambda: b"Texto=Primeiro" in working() and windows("Lumiral Impressos")))
    editor = windows("Lumiral Impressos")[0]
    # Into the text box (280, 64, 257 x 91 in the window), at the end of its text.
    xdotool("mousemove", "--window", editor, "400", "100", "click", "1")
    time.sleep(0.3)
    xdotool("key", "--window", editor, "ctrl+End")
    xdotool("type", "--delay", "30", " e boas festas ")
    check("the typed words reach the working file, marked unsaved",
          wait_for(lambda: b"Primeiro e boas festas" in working() and b"NaoGravado=1" in working(), 15), working())

    programa.send_signal(signal.SIGKILL)
    programa.wait()
    antes = working()
    check("the crash leaves the card in the working file", b"Primeiro e boas festas" in antes, antes)

    programa = start()
    check("the next start shows the editor", wait_for(lambda: windows("Lumiral Impressos"), 30))
    time.sleep(1.5)
    screenshot("pergunta-recuperar.png")
    check("the start did not throw the card away while it asks", working() == antes, working())
    check("the program waits for the answer", programa.poll() is None)
    xdotool("key", "Return")   # "Recuperar", the default button
    time.sleep(1.5)
    screenshot("pergunta-gravar.png")
    xdotool("key", "Escape")   # "Cancelar" in "Gravar as alterações do cartão?"
    time.sleep(1.0)
    depois = working()
    check("Recuperar keeps the card, and Cancelar does not open the other", b"Primeiro e boas festas" in depois, depois)
    check("the recovered card is still unsaved", b"NaoGravado=1" in depois, depois)
finally:
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
    if failures and os.path.exists(os.path.join(work, "lumiral.log")):
        print(open(os.path.join(work, "lumiral.log"), errors="replace").read())
    shutil.rmtree(work, ignore_errors=True)

sys.exit(1 if failures else 0)
