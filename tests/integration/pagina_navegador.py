#!/usr/bin/python3
"""The card's web page in a real browser.

Exports the site of a small program folder with lumiral-cli, serves it on 127.0.0.1, builds the
page of a card file whose settings point at that server, opens the page in headless Chromium and
checks the screenshot's pixels: the background tile, the chosen picture, and the text in its colour.
The chosen picture and the melody have names with an accent, an apostrophe, "#", "?" and "%": the
browser must ask the server for exactly the files that the export wrote.

usage: pagina_navegador.py LUMIRAL_CLI ASSETS_DIR SCREENSHOT.png
"""
import glob
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

from PIL import Image

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
WIDTH, HEIGHT = 800, 700


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_server(port, process):
    for _ in range(100):
        if process.poll() is not None:
            fail("the HTTP server ended at once")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return
        except OSError:
            time.sleep(0.1)
    fail("the HTTP server did not answer on port %d" % port)


def run(args, **kw):
    result = subprocess.run(args, capture_output=True, timeout=120, **kw)
    if result.returncode != 0:
        fail("%s exited with %d: %s" % (" ".join(args), result.returncode, result.stderr.decode(errors="replace")))
    return result


# Sorted after "Anjo Azul" whatever the collation; web names "zé_d'ana_#1?_100%", "rock'n_roll_#2".
ODD_PICTURE = "Z\u00e9 d'Ana #1? 100%"
ODD_MELODY = "Rock'n Roll #2"
ODD_PICTURE_WEB = "z\u00e9_d'ana_#1?_100%"
ODD_MELODY_WEB = "rock'n_roll_#2"

# The smallest standard MIDI file: a header and one empty track.
MIDI = (b"MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60"
        b"MTrk\x00\x00\x00\x04\x00\xff\x2f\x00")


def make_program_folder(folder, assets, port):
    pictures = sorted(glob.glob(os.path.join(assets, "netimg", "*.jpg")))[:2]
    if len(pictures) < 2:
        fail("two pictures are needed in " + os.path.join(assets, "netimg"))
    os.makedirs(os.path.join(folder, "site"))
    os.makedirs(os.path.join(folder, "netimg"))
    os.makedirs(os.path.join(folder, "netmidi"))
    shutil.copy(os.path.join(assets, "site", "fundo.jpg"), os.path.join(folder, "site", "fundo.jpg"))
    # Names with capitals and blanks: the site holds them under their web names. The chosen picture
    # and the melody also carry characters that an address cannot hold as they are.
    shutil.copy(pictures[0], os.path.join(folder, "netimg", "Anjo Azul.jpg"))
    shutil.copy(pictures[1], os.path.join(folder, "netimg", ODD_PICTURE + ".jpg"))
    with open(os.path.join(folder, "netmidi", ODD_MELODY + ".mid"), "wb") as f:
        f.write(MIDI)
    with open(os.path.join(folder, "lumiral.ini"), "wb") as f:
        f.write(b"[Internet]\r\nEnderecoSite=http://127.0.0.1:%d/\r\n" % port)
    # Second picture, first melody, pure red text.
    with open(os.path.join(folder, "cartao.ICD"), "wb") as f:
        f.write(b"[NETCARD]\r\nCorTexto=255\r\nTexto=FELIZ NATAL\xfeBoas Festas para voc\xea!\xfe\xfeMMMMMMMM"
                b"\xfePara <Maria> & Cia\r\n"
                b"Musica=1\r\nImagem=1\r\nNome=Ana\r\nRemetente=ana@example.test\r\nDestinatario=bia@example.test\r\n")
    return {"Anjo Azul": pictures[0], ODD_PICTURE: pictures[1]}


def complete_png(path):
    try:
        with Image.open(path) as image:
            image.load()
        return True
    except Exception:
        return False


def screenshot(page, output, work):
    """Chromium's screenshot of the page. Its output goes to a file, not a pipe: a helper process
    that outlives the browser would otherwise hold the pipe open."""
    if os.path.exists(output):
        os.remove(output)
    profile = tempfile.mkdtemp(prefix="chromium-", dir=work)
    with open(os.path.join(work, "chromium.log"), "wb") as log:
        browser = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile, "--screenshot=" + output,
             "--window-size=%d,%d" % (WIDTH, HEIGHT), "file://" + page],
            stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            # Now and then the browser writes its screenshot and then does not exit: a complete
            # PNG whose size holds still is as good as the exit.
            deadline, last_size = time.time() + 90, -1
            while browser.poll() is None and time.time() < deadline:
                time.sleep(0.25)
                size = os.path.getsize(output) if os.path.isfile(output) else -1
                if size > 0 and size == last_size and complete_png(output):
                    try:
                        browser.wait(timeout=3)
                    except subprocess.TimeoutExpired:
                        print("Chromium wrote the screenshot but did not exit; stopped", file=sys.stderr)
                    break
                last_size = size
            if browser.poll() is None and not os.path.isfile(output):
                print("Chromium still runs after 90 s", file=sys.stderr)
        finally:
            # The browser and whatever it started are one process group of ours.
            try:
                os.killpg(browser.pid, 9)
            except ProcessLookupError:
                pass
            browser.wait()
    # Chromium exits with 0 even when it rendered nothing.
    if not os.path.isfile(output) or os.path.getsize(output) == 0:
        with open(os.path.join(work, "chromium.log"), "rb") as f:
            fail("Chromium wrote no screenshot:\n" + f.read().decode(errors="replace")[-3000:])
    return Image.open(output).convert("RGB")


def diff(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2]))


def check_background(shot, tile):
    """Outside the table the page shows the tile repeated from the page's corner, not plain white."""
    px, tp = shot.load(), tile.load()
    tw, th = tile.size
    near_tile = marked = 0
    for y in range(0, HEIGHT, 3):
        for x in list(range(0, 120, 3)) + list(range(WIDTH - 120, WIDTH, 3)):
            expected = tp[x % tw, y % th]
            if diff(expected, (255, 255, 255)) < 40:
                continue    # plain cream: would look the same on a white page
            marked += 1
            near_tile += diff(px[x, y], expected) < 40
    if marked < 50:
        fail("the sampled background holds too few marks of the tile (%d)" % marked)
    if near_tile < 0.8 * marked:
        fail("the background tile is not there: %d of %d marked pixels match it" % (near_tile, marked))
    return near_tile, marked


def find_picture(shot, picture):
    """The picture's top-left corner in the screenshot: the best match near the top centre."""
    px, pp = shot.load(), picture.load()
    w, h = picture.size
    samples = [(x, y) for x in range(2, w, max(1, w // 24)) for y in range(2, h, max(1, h // 24))]
    best = None
    for top in range(0, 60):
        for left in range(max(0, (WIDTH - w) // 2 - 40), min(WIDTH - w, (WIDTH - w) // 2 + 40) + 1):
            total = 0
            for x, y in samples:
                a, b = px[left + x, top + y], pp[x, y]
                total += abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])
                if best and total >= best[0] * len(samples):
                    break
            mean = total / len(samples)
            if best is None or mean < best[0]:
                best = (mean, left, top)
    return best


def mean_difference(shot, picture, left, top):
    px, pp = shot.load(), picture.load()
    w, h = picture.size
    total = count = 0
    for y in range(0, h, 2):
        for x in range(0, w, 2):
            a, b = px[left + x, top + y], pp[x, y]
            total += (abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])) / 3
            count += 1
    return total / count


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    cli, assets, output = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    work = tempfile.mkdtemp(prefix="lumiral-pagina-")
    server = None
    try:
        port = free_port()
        program = os.path.join(work, "programa")
        site = os.path.join(work, "www")
        pictures = make_program_folder(program, assets, port)

        listed = run([cli, "--folder", program, "export-site", site]).stdout.decode().splitlines()
        expected_files = ["cartoes/natal/imagens/fundo.jpg", "cartoes/natal/imagens/anjo_azul.jpg",
                          "cartoes/natal/imagens/" + ODD_PICTURE_WEB + ".jpg",
                          "cartoes/natal/musicas/" + ODD_MELODY_WEB + ".mid"]
        if listed != expected_files:
            fail("export-site listed %r" % listed)
        for name in expected_files:
            if not os.path.isfile(os.path.join(site, name)):
                fail("export-site did not write " + name)

        log = open(os.path.join(work, "server.log"), "wb")
        server = subprocess.Popen(["/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", str(port),
                                   "--directory", site], stdout=log, stderr=subprocess.STDOUT)
        wait_for_server(port, server)

        page = os.path.join(program, "cartao.htm")
        run([cli, "--folder", program, "html", os.path.join(program, "cartao.ICD"), page])
        with open(page, "rb") as f:
            html = f.read()
        base = b"http://127.0.0.1:%d/" % port
        for piece in [b'BACKGROUND="' + base + b'cartoes/natal/imagens/fundo.jpg">\r\n',
                      b'<img src="' + base + b'cartoes/natal/imagens/z\xe9_d%27ana_%231%3F_100%25.jpg">',
                      b'<embed src="' + base + b'cartoes/natal/musicas/rock%27n_roll_%232.mid"',
                      b"COLOR=#FF0000><B>\r\nFELIZ NATAL<BR>\r\nBoas Festas para voc\xea!<BR>\r\n<BR>\r\n",
                      b"MMMMMMMM<BR>\r\nPara &lt;Maria&gt; &amp; Cia<BR>\r\n",
                      b"</BODY></HTML>\r\n"]:
            if piece not in html:
                fail("the page lacks %r" % piece)

        shot = screenshot(page, output, work)
        if shot.size != (WIDTH, HEIGHT):
            fail("the screenshot is %dx%d" % shot.size)

        server.terminate()
        server.wait(timeout=10)
        server = None
        log.close()
        with open(os.path.join(work, "server.log"), "rb") as f:
            requests = f.read().decode(errors="replace")
        # What the browser asked for, decoded as the server decodes it, and the answer.
        fetched = {}
        for line in requests.splitlines():
            parts = line.split('"')
            if len(parts) >= 3 and parts[1].startswith("GET "):
                fetched[urllib.parse.unquote(parts[1].split()[1])] = parts[2].split()[0]
        for path in ["/cartoes/natal/imagens/fundo.jpg", "/cartoes/natal/imagens/" + ODD_PICTURE_WEB + ".jpg"]:
            if fetched.get(path) != "200":
                fail("the browser did not fetch %s:\n%s" % (path, requests))
        bad = [path for path, status in fetched.items() if status != "200"]
        if bad:
            fail("the browser asked for files the site does not hold: %r\n%s" % (bad, requests))

        tile = Image.open(os.path.join(assets, "site", "fundo.jpg")).convert("RGB")
        near, marked = check_background(shot, tile)

        chosen = Image.open(pictures[ODD_PICTURE]).convert("RGB")
        other = Image.open(pictures["Anjo Azul"]).convert("RGB")
        score, left, top = find_picture(shot, chosen)
        full = mean_difference(shot, chosen, left, top)
        against_other = mean_difference(shot, other, left, top) if other.size == chosen.size else 255.0
        if full > 10:
            fail("the picture is not in the page: best place (%d, %d) differs by %.1f per channel" % (left, top, full))
        if against_other < 3 * full + 10:
            fail("the page shows the wrong picture (chosen %.1f, other %.1f)" % (full, against_other))

        # The text, pure red, below the picture; neither the tile nor the footer is red.
        px = shot.load()
        red = sum(1 for y in range(top + chosen.size[1], HEIGHT) for x in range(WIDTH)
                  if px[x, y][0] >= 230 and px[x, y][1] <= 40 and px[x, y][2] <= 40)
        if red < 100:
            fail("too few red text pixels below the picture (%d)" % red)
        tile_red = sum(1 for p in tile.getdata() if p[0] >= 230 and p[1] <= 40 and p[2] <= 40)
        if tile_red:
            fail("the background tile itself holds red pixels: the text check would prove nothing")

        print("background: %d of %d tile marks; picture at (%d, %d), %.1f per channel (other picture %.1f); "
              "%d red text pixels" % (near, marked, left, top, full, against_other, red))
        return 0
    finally:
        if server is not None:
            server.terminate()
            server.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
