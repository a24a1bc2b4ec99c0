#!/usr/bin/python3
"""lumiral-cli share, as a script uses it, read back by other programs:

- the pictures (Pillow): their sizes, the colour profile and no EXIF;
- the video (ffprobe of package ffmpeg): H.264 yuv420p 30 frames a second and AAC-LC 44.1 kHz stereo,
  the size asked for, the melody's length (read by an independent parser, python3-mido) or the
  length asked for, and the index (moov) before the media (mdat);
- the video in headless Chromium: it plays, at its own width;
- faults: a folder that cannot be written, a full disk (a small tmpfs, where mounting is permitted),
  a wrong extension: exit code 1, a message naming the file, no file left.

usage: compartilha.py LUMIRAL_CLI ASSETS_DIR
"""
import configparser
import json
import os
import shutil
import subprocess
import sys
import tempfile

import mido
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagina_completa as navegador  # noqa: E402  (Chromium over its DevTools pipe)

CLI = sys.argv[1]
ASSETS = sys.argv[2]
INTERNET_MODEL = "Noite Santa"
PRINTED_MODEL = "Natal em família"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def share(*args, expect=0, as_nobody=False):
    def nobody():
        os.setgid(65534)
        os.setuid(65534)
    result = subprocess.run([CLI, "share", *args], capture_output=True, timeout=300,
                            preexec_fn=nobody if as_nobody and os.getuid() == 0 else None)
    if result.returncode != expect:
        fail("share %s exited with %d, not %d: %s" % (" ".join(args), result.returncode, expect,
                                                     result.stderr.decode(errors="replace")))
    return result.stderr.decode()


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_streams", "-show_format", path],
                         capture_output=True, check=True).stdout
    return json.loads(out)


def top_level_boxes(path):
    boxes = []
    with open(path, "rb") as f:
        while True:
            head = f.read(8)
            if len(head) < 8:
                return boxes
            size = int.from_bytes(head[:4], "big")
            kind = head[4:8].decode("latin-1")
            if size == 1:
                size = int.from_bytes(f.read(8), "big")
                f.seek(size - 16, 1)
            else:
                f.seek(size - 8, 1)
            boxes.append(kind)


def model_melody_seconds(model):
    card = configparser.ConfigParser(interpolation=None)
    with open(os.path.join(ASSETS, "modelos", model + ".ICD"), encoding="cp1252") as f:
        card.read_string(f.read())
    name = card["NETCARD"].get("MusicaArquivo", "")
    if not name:
        fail("the model %s names no melody file" % model)
    return mido.MidiFile(os.path.join(ASSETS, "netmidi", name)).length


def check_pictures(work):
    for name in ("card.jpg", "card.png"):
        out = os.path.join(work, name)
        share(INTERNET_MODEL, out)
        with Image.open(out) as im:
            if im.size != (1080, 1350):
                fail("%s is %s, not 1080x1350" % (name, im.size))
            if "icc_profile" not in im.info:
                fail(name + " has no colour profile")
            if len(im.getexif()) or "exif" in im.info:
                fail(name + " carries EXIF")
    cases = [([], (None, 1080)), (["--open"], (1080, None)), (["--size", "600"], (None, 600))]
    for extra, (width, height) in cases:
        out = os.path.join(work, "printed.jpg")
        share(PRINTED_MODEL, out, *extra)
        with Image.open(out) as im:
            if (width and abs(im.width - width) > 1) or (height and im.height != height):
                fail("printed %s: %s" % (extra, im.size))
            if "exif" in im.info:
                fail("the printed picture carries EXIF")


def check_video(work):
    out = os.path.join(work, "Noite Santa.mp4")
    share(INTERNET_MODEL, out, "--size", "480")
    info = probe(out)
    video = [s for s in info["streams"] if s["codec_type"] == "video"]
    audio = [s for s in info["streams"] if s["codec_type"] == "audio"]
    if len(video) != 1 or len(audio) != 1:
        fail("streams: %s" % [s["codec_type"] for s in info["streams"]])
    v, a = video[0], audio[0]
    expected = {"codec_name": "h264", "pix_fmt": "yuv420p", "width": 480, "height": 600, "r_frame_rate": "30/1"}
    for key, value in expected.items():
        if v.get(key) != value:
            fail("video %s is %s, not %s" % (key, v.get(key), value))
    expected = {"codec_name": "aac", "profile": "LC", "sample_rate": "44100", "channels": 2}
    for key, value in expected.items():
        if a.get(key) != value:
            fail("audio %s is %s, not %s" % (key, a.get(key), value))
    melody = min(60.0, max(10.0, model_melody_seconds(INTERNET_MODEL)))
    duration = float(info["format"]["duration"])
    if abs(duration - melody) > 0.1:
        fail("the video lasts %.3f s; its melody %.3f s" % (duration, melody))
    boxes = top_level_boxes(out)
    if "moov" not in boxes or "mdat" not in boxes or boxes.index("moov") > boxes.index("mdat"):
        fail("boxes in the file: %s" % boxes)
    # 16 MB for a minute at most.
    if os.path.getsize(out) > 16e6 * duration / 60:
        fail("%d bytes for %.1f s" % (os.path.getsize(out), duration))

    short = os.path.join(work, "curto.mp4")
    share(INTERNET_MODEL, short, "--size", "240", "--seconds", "12")
    if abs(float(probe(short)["format"]["duration"]) - 12) > 0.1:
        fail("--seconds 12 gave %s s" % probe(short)["format"]["duration"])
    return out


PLAY = """new Promise(done => {
  const v = document.createElement('video');
  v.muted = true; v.autoplay = true; v.src = 'Noite%20Santa.mp4';
  v.addEventListener('playing', () => done({playing: true, width: v.videoWidth, height: v.videoHeight}));
  v.addEventListener('error', () => done({error: 'media error ' + (v.error && v.error.code)}));
  setTimeout(() => done({error: 'not playing within 60 s', state: v.readyState}), 60000);
  document.body.appendChild(v);
})"""


def check_chromium(work, video):
    with open(os.path.join(work, "video.htm"), "w") as f:
        f.write("<!DOCTYPE html><html><body></body></html>")
    browser = navegador.Browser(work)
    try:
        session = navegador.open_page(browser, "file://" + os.path.join(work, "video.htm"), offline=True)
        result = browser.call("Runtime.evaluate", {"expression": PLAY, "awaitPromise": True, "returnByValue": True},
                              session, timeout=90)["result"].get("value")
    finally:
        browser.close()
    if not result or not result.get("playing") or result.get("width") != 480 or result.get("height") != 600:
        fail("Chromium: %s" % result)


def check_faults(work):
    cases = []
    closed = os.path.join(work, "fechada")
    os.mkdir(closed)
    os.chmod(closed, 0o555)
    os.chmod(work, 0o755)
    cases.append((os.path.join(closed, "v.mp4"), "a pasta não permite gravar", True))
    cases.append((os.path.join(closed, "v.jpg"), "a pasta não permite gravar", True))
    mounted = None
    small = tempfile.mkdtemp(dir=work)
    if os.getuid() == 0 and subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", small],
                                           capture_output=True).returncode == 0:
        mounted = small
        cases.append((os.path.join(small, "v.mp4"), "o disco está cheio", False))
    else:
        print("the full disk is not checked: mounting a tmpfs is not permitted here")
    try:
        for out, reason, nobody in cases:
            err = share(INTERNET_MODEL, out, "--size", "480", expect=1, as_nobody=nobody)
            if '"%s": %s.' % (out, reason) not in err:
                fail("for %s the message is: %s" % (out, err))
            folder = os.path.dirname(out)
            if os.listdir(folder):
                fail("left in %s: %s" % (folder, os.listdir(folder)))
    finally:
        if mounted:
            subprocess.run(["umount", mounted])
    err = share(INTERNET_MODEL, os.path.join(work, "v.gif"), expect=1)
    if ".jpg, .png or .mp4" not in err:
        fail("a .gif: " + err)
    share(PRINTED_MODEL, os.path.join(work, "v.mp4"), expect=1)
    if os.path.exists(os.path.join(work, "v.mp4")) or os.path.exists(os.path.join(work, "v.gif")):
        fail("a refused file was written")


def main():
    work = tempfile.mkdtemp(prefix="lumiral-share-")
    try:
        os.chmod(work, 0o755)
        check_pictures(work)
        video = check_video(work)
        check_chromium(work, video)
        check_faults(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
