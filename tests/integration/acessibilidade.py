#!/usr/bin/python3
"""Walks every window of the program as a screen reader sees it (AT-SPI) and fails on a control that
takes the focus without a name, or with the name of another control of its window.

Run inside a D-Bus session of its own:  dbus-run-session -- /usr/bin/python3 acessibilidade.py PROGRAM
PROGRAM opens the windows and says "pronto" (tests/gui/janelas_abertas.cpp). The script starts a
virtual display (Xvfb) and the accessibility bus, and stops them."""
import os
import subprocess
import sys
import time

programa = sys.argv[1]
processos = []


def inicia(args, **kw):
    p = subprocess.Popen(args, **kw)
    processos.append(p)
    return p


def termina():
    for p in reversed(processos):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


try:
    leitura, escrita = os.pipe()
    inicia(["Xvfb", "-displayfd", str(escrita), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
           pass_fds=(escrita,), stderr=subprocess.DEVNULL)
    os.close(escrita)
    tela = b""
    while not tela.endswith(b"\n"):
        parte = os.read(leitura, 16)
        if not parte:
            sys.exit("Xvfb did not start")
        tela += parte
    os.environ["DISPLAY"] = ":" + tela.decode().strip()

    inicia(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], stderr=subprocess.DEVNULL)
    time.sleep(1)
    import pyatspi  # after the bus is up: it connects when imported

    ambiente = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                    QT_ACCESSIBILITY="1", LC_ALL="C.UTF-8")
    app = inicia([programa], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=ambiente)
    if app.stdout.readline().strip() != b"pronto":
        sys.exit("the windows did not open")

    nome_app = os.path.basename(programa)
    janelas = []
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        aplicacoes = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        minha = [a for a in aplicacoes if a is not None and a.name == nome_app]
        if minha:
            janelas = [minha[0].getChildAtIndex(i) for i in range(minha[0].childCount)]
            if len(janelas) >= 7:
                break
        time.sleep(0.2)
    if len(janelas) < 7:
        sys.exit("AT-SPI shows %d windows of %s, not 7" % (len(janelas), nome_app))

    falhas = []
    COMPOSTOS = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST,
                 pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_COMBO_BOX}

    def percorre(no, janela, nomes):
        estados = no.getState()
        if estados.contains(pyatspi.STATE_FOCUSABLE) and estados.contains(pyatspi.STATE_SHOWING) \
                and estados.contains(pyatspi.STATE_ENABLED):
            nome = (no.name or "").strip()
            papel = no.getRoleName()
            if not nome:
                falhas.append('%s: a %s without a name' % (janela, papel))
            elif nome in nomes:
                falhas.append('%s: a %s and a %s both named "%s"' % (janela, nomes[nome], papel, nome))
            else:
                nomes[nome] = papel
        if no.getRole() in COMPOSTOS:
            return   # its rows, cells and items are read through it
        for i in range(no.childCount):
            filho = no.getChildAtIndex(i)
            if filho is not None:
                percorre(filho, janela, nomes)

    vistos = 0
    for janela in janelas:
        vistos += 1
        percorre(janela, janela.name, {})
    print("%d windows walked" % vistos)
    for f in falhas:
        print(f)
    sys.exit(1 if falhas else 0)
finally:
    termina()
