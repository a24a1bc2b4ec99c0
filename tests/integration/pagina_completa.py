#!/usr/bin/python3
"""The card's page with its melody as audio, in a real browser, both kinds:

- PaginaCompleta=1: the page opened with the browser's network switched off (and every host name
  unresolvable): it must show the background and the picture and play its melody from itself;
  the only things it may load are itself and data: addresses.
- AudioNoSite=1: the page that fetches from the site, served by a local HTTP server on 127.0.0.1
  from what export-site wrote; its audio control plays the site's .ogg.

In both, a photo of 1200 pixels fits a phone's narrow window and keeps its size in a wide one;
the picture is found in the screenshot's pixels, the audio element's duration is the
melody's length (read by an independent parser, python3-mido) plus at most the decay of its last
notes, and with autoplay allowed its currentTime advances while it plays. Chromium is driven over
its DevTools pipe (--remote-debugging-pipe), with no extra Python module.

usage: pagina_completa.py LUMIRAL_CLI ASSETS_DIR OUTPUT_DIR   (screenshots go to OUTPUT_DIR)
"""
import base64
import functools
import http.server
import json
import re
import threading
import os
import shutil
import subprocess
import sys
import tempfile
import time

import mido
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagina_navegador as base  # noqa: E402  (shared pixel checks and helpers)

WIDTH, HEIGHT = base.WIDTH, base.HEIGHT
MELODY = "O Pinheirinho"
PICTURES = ["Presentes", "Velas Acesas"]


class Browser:
    """Headless Chromium spoken to over the DevTools pipe: fd 3 carries our commands, fd 4 its
    answers, each message JSON ended by a NUL byte."""

    def __init__(self, work, extra=()):
        self.profile = tempfile.mkdtemp(prefix="chromium-", dir=work)
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()

        def child():
            # Through free numbers first: either end may already sit on 3 or 4.
            reads, writes = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reads, 3)
            os.dup2(writes, 4)

        self.log = open(os.path.join(work, "chromium.log"), "ab")
        self.process = subprocess.Popen(
            [base.CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--autoplay-policy=no-user-gesture-required", "--remote-debugging-pipe",
             "--user-data-dir=" + self.profile, *extra, "about:blank"],
            preexec_fn=child, close_fds=False, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.out = os.fdopen(to_browser_w, "wb", buffering=0)
        self.inp = os.fdopen(from_browser_r, "rb", buffering=0)
        self.pending = b""
        self.last_id = 0
        self.events = []

    def _message(self, deadline):
        while b"\0" not in self.pending:
            if time.time() > deadline:
                base.fail("Chromium did not answer in time")
            chunk = self.inp.read(1 << 16)
            if not chunk:
                base.fail("Chromium closed its DevTools pipe")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=60):
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.out.write(json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        while True:
            answer = self._message(deadline)
            if answer.get("id") == self.last_id:
                if "error" in answer:
                    base.fail("%s: %s" % (method, answer["error"]))
                return answer["result"]
            self.events.append(answer)

    def close(self):
        try:
            os.killpg(self.process.pid, 9)
        except ProcessLookupError:
            pass
        self.process.wait()
        self.log.close()


# Waits for the audio element's metadata, reads its duration, plays it and measures how far its
# currentTime moves (a second of music, waiting at most 20 s on a busy machine); also where the element and the picture stand on the page.
PLAY = """new Promise(done => {
  const audio = document.querySelector('audio');
  const img = document.querySelector('img');
  const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
  if (!audio) { done({audio: false}); return; }
  const report = extra => done(Object.assign({audio: true, src: audio.currentSrc.slice(0, 40), loop: audio.loop,
      controls: audio.controls, duration: audio.duration, box: box(audio), picture: box(img),
      caption: audio.parentElement.innerText}, extra));
  const go = () => {
    const before = audio.currentTime;
    const started = performance.now();
    audio.play().then(() => {
      const poll = setInterval(() => {
        const waited = (performance.now() - started) / 1000;
        if (audio.currentTime - before >= 1 || waited > 20) {
          clearInterval(poll);
          report({before: before, after: audio.currentTime, paused: audio.paused, waited: waited});
        }
      }, 100);
    }, e => report({error: String(e)}));
  };
  audio.addEventListener('error', () => report({error: 'media error ' + (audio.error && audio.error.code)}));
  if (audio.readyState >= 1) go(); else audio.addEventListener('loadedmetadata', go);
  setTimeout(() => { if (audio.readyState < 1) report({error: 'no metadata within 30 s'}); }, 30000);
})"""


def open_page(browser, url, offline, size=(WIDTH, HEIGHT)):
    target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    browser.call("Network.enable", {}, session)
    if offline:
        browser.call("Network.emulateNetworkConditions",
                     {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}, session)
    browser.call("Emulation.setDeviceMetricsOverride",
                 {"width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": False}, session)
    browser.call("Page.enable", {}, session)
    browser.call("Page.navigate", {"url": url}, session)
    deadline = time.time() + 60
    while not any(e.get("method") == "Page.loadEventFired" and e.get("sessionId") == session for e in browser.events):
        if time.time() > deadline:
            base.fail("the page did not load: " + url)
        browser.call("Runtime.evaluate", {"expression": "1"}, session)
        time.sleep(0.1)
    return session


def check_page(browser, session, shot_path, picture_file, melody_seconds, what):
    result = browser.call("Runtime.evaluate", {"expression": PLAY, "awaitPromise": True, "returnByValue": True},
                          session, timeout=90)["result"].get("value")
    if not result or not result.get("audio"):
        base.fail("%s: the page has no audio element" % what)
    if result.get("error"):
        base.fail("%s: the audio does not play: %s" % (what, result["error"]))
    if not (result["loop"] and result["controls"]):
        base.fail("%s: the audio element must loop and show its controls: %r" % (what, result))
    if "Ouça a música do cartão" not in result["caption"]:
        base.fail("%s: the control has no caption: %r" % (what, result["caption"]))
    duration = result["duration"]
    if not (melody_seconds - 0.1 <= duration <= melody_seconds + 2.6):
        base.fail("%s: the audio lasts %.2f s for a melody of %.2f s" % (what, duration, melody_seconds))
    advanced = result["after"] - result["before"]
    if result["paused"] or advanced < 1:
        base.fail("%s: playing for %.1f s moved currentTime by %.2f s" % (what, result["waited"], advanced))
    ax, ay, aw, ah = result["box"]
    px, py, pw, ph = result["picture"]
    if aw < 100 or ah < 20 or ay < py + ph or ay + ah > HEIGHT:
        base.fail("%s: the control is not visible under the picture: %r under %r" % (what, result["box"], result["picture"]))

    data = browser.call("Page.captureScreenshot", {"format": "png"}, session)["data"]
    with open(shot_path, "wb") as f:
        f.write(base64.b64decode(data))
    shot = Image.open(shot_path).convert("RGB")
    if shot.size != (WIDTH, HEIGHT):
        base.fail("%s: the screenshot is %dx%d" % ((what,) + shot.size))
    picture = Image.open(picture_file).convert("RGB")
    _, left, top = base.find_picture(shot, picture)
    off = base.mean_difference(shot, picture, left, top)
    if off > 10:
        base.fail("%s: the picture is not drawn: best place (%d, %d) differs by %.1f per channel" % (what, left, top, off))
    # The control's own pixels: not the plain background under it.
    region = shot.crop((int(ax), int(ay), int(ax + aw), int(ay + ah))).convert("L")
    if region.getextrema()[1] - region.getextrema()[0] < 60:
        base.fail("%s: nothing is drawn where the audio control stands" % what)
    print("%s: picture at (%d, %d) within %.1f per channel; audio %.2f s (melody %.2f s), played %.2f s in %.1f s; "
          "control at %r" % (what, left, top, off, duration, melody_seconds, advanced, result["waited"], result["box"]))
    return shot


# Where the picture stands, and how wide the page is laid out.
FITS = """(() => { const img = document.querySelector('img'); const r = img.getBoundingClientRect();
  return {natural: img.naturalWidth, left: r.left, width: r.width, height: r.height,
          page: document.documentElement.scrollWidth}; })()"""
PHOTO = (1200, 800)


def make_photo(path):
    """A photo as a camera gives one: 1200 pixels wide, stripes that show when it is cut."""
    photo = Image.new("RGB", PHOTO)
    for x in range(0, PHOTO[0], 100):
        photo.paste((200, 30 + x // 6, 40) if (x // 100) % 2 else (20, 90, 200), (x, 0, x + 100, PHOTO[1]))
    photo.save(path, "JPEG", quality=85)


def check_photo_fits(browser, url, offline, what):
    """The 1200-pixel photo in a phone's narrow window and in a wide one: never wider than the
    window (nothing cut, no sideways scrolling), and at its own size where there is room."""
    for width, height in ((360, 740), (1400, 1000)):
        session = open_page(browser, url, offline, (width, height))
        r = browser.call("Runtime.evaluate", {"expression": FITS, "returnByValue": True}, session)["result"]["value"]
        if r["natural"] != PHOTO[0]:
            base.fail("%s: the photo did not load: %r" % (what, r))
        if r["left"] < 0 or r["left"] + r["width"] > width or r["page"] > width:
            base.fail("%s in a window %d pixels wide: the photo is cut: %r" % (what, width, r))
        if width > PHOTO[0] + 64 and round(r["width"]) != PHOTO[0]:
            base.fail("%s in a window %d pixels wide: the photo is shrunk: %r" % (what, width, r))
        if abs(r["height"] * PHOTO[0] - r["width"] * PHOTO[1]) > PHOTO[0]:
            base.fail("%s: the photo lost its proportions: %r" % (what, r))
        print("%s in a window %d pixels wide: photo at %.0f..%.0f, %.0fx%.0f" %
              (what, width, r["left"], r["left"] + r["width"], r["width"], r["height"]))


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """A static site as web servers serve one: with byte ranges, which a browser needs to read an
    Ogg file's length from its end. Every request is noted as (path, status)."""

    requests = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.translate_path(self.path)
        match = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        if not os.path.isfile(path) or not match:
            self.requests.append((self.path, 404 if not os.path.isfile(path) else 200))
            return super().do_GET()
        with open(path, "rb") as f:
            data = f.read()
        start = int(match.group(1))
        end = min(int(match.group(2)) if match.group(2) else len(data) - 1, len(data) - 1)
        if start >= len(data):
            self.requests.append((self.path, 416))
            self.send_error(416)
            return
        self.requests.append((self.path, 206))
        self.send_response(206)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, len(data)))
        self.send_header("Content-Length", str(end - start + 1))
        self.end_headers()
        self.wfile.write(data[start:end + 1])

    def end_headers(self):
        self.send_header("Accept-Ranges", "bytes")
        super().end_headers()


def make_program_folder(folder, assets, ini, text=b"FELIZ NATAL\xfeBoas Festas!"):
    os.makedirs(os.path.join(folder, "site"))
    os.makedirs(os.path.join(folder, "netimg"))
    os.makedirs(os.path.join(folder, "netmidi"))
    shutil.copy(os.path.join(assets, "site", "fundo.jpg"), os.path.join(folder, "site", "fundo.jpg"))
    for name in PICTURES:
        shutil.copy(os.path.join(assets, "netimg", name + ".jpg"), os.path.join(folder, "netimg", name + ".jpg"))
    shutil.copy(os.path.join(assets, "netmidi", MELODY + ".mid"), os.path.join(folder, "netmidi", MELODY + ".mid"))
    with open(os.path.join(folder, "lumiral.ini"), "wb") as f:
        f.write(ini)
    # The second picture, the melody, dark red text.
    with open(os.path.join(folder, "cartao.ICD"), "wb") as f:
        f.write(b"[NETCARD]\r\nCorTexto=128\r\nTexto=" + text + b"\r\n"
                b"Musica=1\r\nImagem=1\r\nNome=Ana\r\nRemetente=ana@example.test\r\nDestinatario=bia@example.test\r\n")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    cli, assets, output = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(output, exist_ok=True)
    melody_seconds = mido.MidiFile(os.path.join(assets, "netmidi", MELODY + ".mid")).length
    picture_file = os.path.join(assets, "netimg", PICTURES[1] + ".jpg")
    work = tempfile.mkdtemp(prefix="lumiral-completa-")
    server = None
    browser = None
    try:
        port = base.free_port()
        site_address = b"http://127.0.0.1:%d/" % port

        # The self-contained page: nothing is served anywhere, and the browser is offline. Its text
        # has a word of 420 letters (a hand-written card file may hold one): it breaks inside the
        # table, and the picture stays where the screenshot finds it.
        completa = os.path.join(work, "completa")
        make_program_folder(completa, assets, b"[Internet]\r\nEnderecoSite=" + site_address + b"\r\nPaginaCompleta=1\r\n",
                            b"FELIZ NATAL\xfe" + b"N" * 420 + b"\xfeBoas Festas!")
        page = os.path.join(completa, "cartao.htm")
        base.run([cli, "--folder", completa, "html", os.path.join(completa, "cartao.ICD"), page])
        size = os.path.getsize(page)
        if size >= 1 << 20:
            base.fail("the self-contained page has %d bytes" % size)
        browser = Browser(work, ["--host-resolver-rules=MAP * ~NOTFOUND"])
        session = open_page(browser, "file://" + page, offline=True)
        check_page(browser, session, os.path.join(output, "pagina_completa.png"), picture_file, melody_seconds,
                   "self-contained page (%d bytes)" % size)
        loaded = [e["params"]["request"]["url"] for e in browser.events
                  if e.get("method") == "Network.requestWillBeSent" and e.get("sessionId") == session]
        outside = [u for u in loaded if not (u.startswith("data:") or u == "file://" + page)]
        if outside:
            base.fail("the self-contained page asked for %r" % outside)
        # The sender's own 1200-pixel photo.
        make_photo(os.path.join(completa, "netimg", PICTURES[1] + ".jpg"))
        base.run([cli, "--folder", completa, "html", os.path.join(completa, "cartao.ICD"), page])
        check_photo_fits(browser, "file://" + page, True, "self-contained page with a photo")
        browser.close()
        browser = None

        # A chosen picture that cannot be read (an empty file): no page, exit code 1 and one line
        # naming the file; export-site refuses before writing anything.
        vazia = os.path.join(work, "vazia")
        make_program_folder(vazia, assets, b"[Internet]\r\nEnderecoSite=" + site_address + b"\r\nPaginaCompleta=1\r\n")
        picture = os.path.join(vazia, "netimg", PICTURES[1] + ".jpg")
        open(picture, "wb").close()
        for args, written in [(["html", os.path.join(vazia, "cartao.ICD"), os.path.join(vazia, "cartao.htm")],
                              os.path.join(vazia, "cartao.htm")),
                             (["export-site", os.path.join(vazia, "www")], os.path.join(vazia, "www"))]:
            r = subprocess.run([cli, "--folder", vazia] + args, capture_output=True, timeout=120)
            err = r.stderr.decode(errors="replace")
            if r.returncode != 1 or err.count("\n") != 1 or picture not in err or os.path.exists(written):
                base.fail("%s with an empty picture: code %d, stderr %r, output %s" %
                          (args[0], r.returncode, err, "written" if os.path.exists(written) else "absent"))
            print("%s with an empty picture: %s" % (args[0], err.strip()))

        # The page that fetches from the site, with the audio control of the exported .ogg.
        nosite = os.path.join(work, "nosite")
        make_program_folder(nosite, assets, b"[Internet]\r\nEnderecoSite=" + site_address + b"\r\nAudioNoSite=1\r\n")
        www = os.path.join(work, "www")
        listed = base.run([cli, "--folder", nosite, "export-site", www]).stdout.decode().splitlines()
        ogg = "cartoes/natal/musicas/o_pinheirinho.ogg"
        if ogg not in listed or not os.path.isfile(os.path.join(www, ogg)):
            base.fail("export-site did not write %s: %r" % (ogg, listed))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(SiteHandler, directory=www))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        page = os.path.join(nosite, "cartao.htm")
        base.run([cli, "--folder", nosite, "html", os.path.join(nosite, "cartao.ICD"), page])
        browser = Browser(work)
        session = open_page(browser, "file://" + page, offline=False)
        check_page(browser, session, os.path.join(output, "pagina_audionosite.png"), picture_file, melody_seconds,
                   "site page with AudioNoSite")
        browser.close()
        browser = None
        fetched = dict(SiteHandler.requests)
        if fetched.get("/" + ogg) not in (200, 206):
            base.fail("the browser did not fetch the melody from the site: %r" % SiteHandler.requests)
        # The same with the sender's photo, exported to the site.
        make_photo(os.path.join(nosite, "netimg", PICTURES[1] + ".jpg"))
        base.run([cli, "--folder", nosite, "export-site", www])
        browser = Browser(work)
        check_photo_fits(browser, "file://" + page, False, "site page with a photo")
        browser.close()
        browser = None
        print("site requests: %r" % SiteHandler.requests)
        return 0
    finally:
        if browser is not None:
            browser.close()
        if server is not None:
            server.shutdown()
            server.server_close()
        if os.environ.get("KEEP_WORK") is None:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
