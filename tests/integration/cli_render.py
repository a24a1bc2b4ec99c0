#!/usr/bin/python3
"""lumiral-cli render: pictures told apart by their contents, the own size with the EXIF
orientation, a size given, and bad input refused with one line, exit code 1 and no file.

    cli_render.py LUMIRAL_CLI JPEG_FIXTURES TESTDATA
The PNGs are read back with Pillow.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

cli, fixtures, testdata = sys.argv[1:4]
failures = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + what + ("" if ok else " " + detail))
    if not ok:
        failures.append(what)


def render(*args):
    return subprocess.run([cli, "render", *args], capture_output=True, text=True, timeout=600)


def near(a, b, tolerance=16):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


work = tempfile.mkdtemp()
try:
    out = os.path.join(work, "out.png")

    # A photo turned by EXIF: its own size upright, red at the top left.
    r = render(os.path.join(fixtures, "exif_6.jpg"), out)
    check("turned photo renders", r.returncode == 0 and r.stderr == "", r.stderr)
    im = Image.open(out).convert("RGB")
    check("own size with the orientation", im.size == (48, 32), str(im.size))
    check("upright", near(im.getpixel((12, 8)), (255, 0, 0)) and near(im.getpixel((36, 24)), (255, 255, 255)),
          str(im.getpixel((12, 8))))
    os.remove(out)

    # Stretched into the size asked for; a CMYK photo keeps its colours.
    r = render(os.path.join(fixtures, "ycck_im.jpg"), out, "260x223")
    im = Image.open(out).convert("RGB")
    check("size given", r.returncode == 0 and im.size == (260, 223), str(im.size))
    check("stretched colours", near(im.getpixel((60, 50)), (255, 0, 0)) and near(im.getpixel((200, 170)), (255, 255, 255)),
          str(im.getpixel((60, 50))))
    os.remove(out)

    # Chosen by contents: a metafile named .jpg and a photo named .wmf.
    shutil.copy(os.path.join(testdata, "wmf", "wmfjs__rect.wmf"), os.path.join(work, "desenho.jpg"))
    shutil.copy(os.path.join(testdata, "jpeg", "ljt__testorig.jpg"), os.path.join(work, "foto.wmf"))
    r = render(os.path.join(work, "desenho.jpg"), out, "64x48")
    check("metafile named .jpg", r.returncode == 0 and Image.open(out).size == (64, 48), r.stderr)
    r = render(os.path.join(work, "foto.wmf"), out)
    check("photo named .wmf", r.returncode == 0 and Image.open(out).size == (227, 149), r.stderr)
    os.remove(out)

    # A photo cut short: drawn as far as it goes, with a warning.
    data = open(os.path.join(testdata, "jpeg", "ljt__testorig.jpg"), "rb").read()
    open(os.path.join(work, "cortada.jpg"), "wb").write(data[: len(data) // 2])
    r = render(os.path.join(work, "cortada.jpg"), out)
    check("cut photo renders", r.returncode == 0 and os.path.exists(out), r.stderr)
    check("cut photo warns", r.stderr.count("\n") == 1 and "damaged" in r.stderr, r.stderr)
    os.remove(out)

    # Bad input: one line on stderr naming the problem, exit code 1, no output file.
    open(os.path.join(work, "texto.jpg"), "w").write("Feliz Natal\n")
    open(os.path.join(work, "vazio.jpg"), "w").close()
    big = bytearray(data)
    sof = big.index(b"\xff\xc0")
    big[sof + 5:sof + 9] = bytes([63615 >> 8, 63615 & 255, 64384 >> 8, 64384 & 255])
    open(os.path.join(work, "enorme.jpg"), "wb").write(big)
    open(os.path.join(work, "foto.gif"), "wb").write(b"GIF89a")
    os.mkdir(os.path.join(work, "pasta.jpg"))
    bad = [
        (os.path.join(work, "falta.jpg"), "Cannot open file"),
        (os.path.join(work, "texto.jpg"), "não é uma foto JPEG"),
        (os.path.join(work, "vazio.jpg"), "o arquivo está vazio"),
        (os.path.join(work, "enorme.jpg"), "grande demais"),
        (os.path.join(testdata, "jpeg", "ljt__monkey12.jpg"), "amostras de 12 bits"),
        (os.path.join(work, "foto.gif"), "tem um formato que o programa não lê (.gif)"),
        (os.path.join(work, "pasta.jpg"), "Cannot open file"),
    ]
    for path, message in bad:
        r = render(path, out, "260x223")
        check("refused: " + os.path.basename(path),
              r.returncode == 1 and r.stderr.count("\n") == 1 and message in r.stderr and not os.path.exists(out),
              "code %d, stderr %r" % (r.returncode, r.stderr))

    # An unwritable output: an error, no crash.
    r = render(os.path.join(fixtures, "prog.jpg"), os.path.join(work, "nao", "existe.png"))
    check("unwritable output", r.returncode == 1 and "Unable to write to" in r.stderr, r.stderr)

    # A wrong size is a usage error.
    for size in ["0x10", "10", "10x10x", "-5x5", "30000x10"]:
        r = render(os.path.join(fixtures, "prog.jpg"), out, size)
        check("usage: " + size, r.returncode == 2 and "usage:" in r.stderr and not os.path.exists(out), r.stderr)

    # preview --scale: the printed card's page at a screen's pixel ratio, 265R x 334R pixels
    # (rounded up); a ratio outside 1 to 4, or none, is a usage error.
    card = os.path.join(work, "c.pcd")
    with open(card, "wb") as f:
        f.write(b"[1]\r\nFonte=Arial\r\nAlinhamento=2\r\nBorda=1\r\nTexto=Feliz Natal\r\n")
    for scale, size in [(None, (265, 334)), ("1", (265, 334)), ("2", (530, 668)), ("1.5", (398, 501)),
                        ("4", (1060, 1336))]:
        if os.path.exists(out):
            os.remove(out)
        r = subprocess.run([cli, "preview", card, "1", out] + (["--scale", scale] if scale else []),
                           capture_output=True, text=True, timeout=600)
        check("preview at scale %s" % scale, r.returncode == 0 and Image.open(out).size == size,
              "code %d, stderr %r" % (r.returncode, r.stderr))
    for scale in [["--scale", "0.5"], ["--scale", "5"], ["--scale", "dois"], ["--scale", "2x"], ["--scale"]]:
        os.remove(out) if os.path.exists(out) else None
        r = subprocess.run([cli, "preview", card, "1", out] + scale, capture_output=True, text=True, timeout=600)
        check("preview usage: %s" % " ".join(scale),
              r.returncode == 2 and "usage:" in r.stderr and not os.path.exists(out), r.stderr)

    # render-wmf still works beside it.
    r = subprocess.run([cli, "render-wmf", os.path.join(testdata, "wmf", "wmfjs__rect.wmf"), out, "40x30"],
                       capture_output=True, text=True, timeout=600)
    check("render-wmf", r.returncode == 0 and Image.open(out).size == (40, 30), r.stderr)

    # A full disk (a small tmpfs, filled up): every command that writes a PNG fails with one line
    # and exit 1, and the PNG that was there is left whole, without a temporary file beside it.
    disco = os.path.join(work, "disco")
    os.mkdir(disco)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disco], capture_output=True).returncode != 0:
        print("skipped: full disk (mounting a small tmpfs is not permitted here)")
    else:
        try:
            antigo = os.path.join(disco, "antigo.png")
            shutil.copy(out, antigo)
            with open(antigo, "rb") as f:
                bytes_antigos = f.read()
            enche = os.open(os.path.join(disco, "enche"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(enche, b"\0" * 512) > 0:
                    pass
            except OSError:
                pass
            os.close(enche)
            for what, args in [
                ("render-wmf", ["render-wmf", os.path.join(testdata, "wmf", "wmfjs__rect.wmf"), antigo, "900x700"]),
                ("preview", ["preview", card, "1", antigo, "--scale", "2"]),
                ("render", ["render", os.path.join(fixtures, "prog.jpg"), antigo]),
            ]:
                r = subprocess.run([cli, *args], capture_output=True, text=True, timeout=600)
                with open(antigo, "rb") as f:
                    intacto = f.read() == bytes_antigos
                check("full disk: %s fails" % what, r.returncode == 1 and "Unable to write to" in r.stderr,
                      "code %d, stderr %r" % (r.returncode, r.stderr))
                check("full disk: %s keeps the old PNG" % what, intacto)
                check("full disk: %s leaves no temporary file" % what,
                      sorted(os.listdir(disco)) == ["antigo.png", "enche"], str(os.listdir(disco)))
        finally:
            subprocess.run(["umount", disco])
finally:
    shutil.rmtree(work)

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
