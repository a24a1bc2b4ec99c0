#!/usr/bin/python3
"""Writes the printed card's picture library.

    gen_wmf.py [--out REPO_ROOT] [--preview DIR]

Writes assets/cliparts/*.wmf, assets/bordas/*.wmf and assets/bordas/BORDAS.INI
under REPO_ROOT (default: the repository holding this script).  With
--preview, also paints every drawing with cairo into DIR as PNG files at the
size the editor preview uses, plus two contact sheets.
"""

import argparse
import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from cliparts import CLIPARTS  # noqa: E402
from bordas import BORDAS      # noqa: E402


def reader_key(name):
    """The order of the program's picture lists: letters first with case and accents ignored,
    then accents (plain letter first), then case (small letter first), then the bytes."""
    bases, accents, cases = [], [], []
    for c in unicodedata.normalize("NFD", name):
        if unicodedata.combining(c) and accents:
            accents[-1] += c
            continue
        bases.append(c.casefold())
        accents.append("")
        cases.append(1 if c.isupper() else 0)
    return bases, accents, cases, name.encode("utf-8")


def sorted_names(names):
    return sorted(names, key=reader_key)


def write_ini(path, bordas):
    lines = []
    for name in sorted_names(bordas):
        _, abaixo, escala = bordas[name]
        lines += ["[%s]" % name, "AbaixoDireita=%d" % abaixo, "Escala=%d" % escala, ""]
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("cp1252"))


def contact_sheet(pngs, out, cell):
    from PIL import Image, ImageDraw
    cols = 6
    rows = (len(pngs) + cols - 1) // cols
    w, h = cell
    sheet = Image.new("RGB", (cols * (w + 10) + 10, rows * (h + 30) + 10), (200, 200, 200))
    dr = ImageDraw.Draw(sheet)
    for i, (label, p) in enumerate(pngs):
        im = Image.open(p).convert("RGB")
        x = 10 + (i % cols) * (w + 10)
        y = 10 + (i // cols) * (h + 30)
        sheet.paste(im, (x, y))
        dr.text((x, y + h + 4), label, fill=(0, 0, 0))
    sheet.save(out)


def page_preview(d, p, size, abaixo, escala):
    """Paints a corner ornament where the card page puts it."""
    from PIL import Image
    w, h = size
    cw, ch = w * escala // 100, h * escala // 100
    if abaixo:
        box = (cw, ch, w, h)
    else:
        box = (0, 0, cw, ch)
    d.to_png(p, box[2] - box[0], box[3] - box[1])
    page = Image.new("RGB", size, (255, 255, 255))
    page.paste(Image.open(p).convert("RGB"), box[:2])
    page.save(p)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--preview")
    ap.add_argument("--only", help="generate only names containing this text")
    args = ap.parse_args()

    clip_dir = os.path.join(args.out, "assets", "cliparts")
    borda_dir = os.path.join(args.out, "assets", "bordas")
    os.makedirs(clip_dir, exist_ok=True)
    os.makedirs(borda_dir, exist_ok=True)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)

    jobs = [(n, f, clip_dir, (265, 267), "c") for n, f in CLIPARTS.items()]
    jobs += [(n, v[0], borda_dir, (265, 334), "b") for n, v in BORDAS.items()]
    previews = {"c": [], "b": []}
    for name, fn, folder, size, kind in jobs:
        if args.only and args.only.lower() not in name.lower():
            continue
        d = fn()
        data = d.to_wmf()
        with open(os.path.join(folder, name + ".wmf"), "wb") as f:
            f.write(data)
        nrec = sum(1 for op in d.ops if op[0] not in ("pen", "brush"))
        print("%-28s %6d bytes  %4d shapes" % (name, len(data), nrec))
        if args.preview:
            p = os.path.join(args.preview, "%s-%s.png" % (kind, name.replace(" ", "_")))
            if kind == "b" and BORDAS[name][2] < 100:
                page_preview(d, p, size, BORDAS[name][1], BORDAS[name][2])
            else:
                d.to_png(p, *size)
            previews[kind].append((name, p))
    write_ini(os.path.join(borda_dir, "BORDAS.INI"), BORDAS)

    print("\nClip-arts (0 = Nenhuma):")
    for i, n in enumerate(sorted_names(CLIPARTS), 1):
        print("  %2d %s" % (i, n))
    print("Borders (0 = Nenhuma):")
    for i, n in enumerate(sorted_names(BORDAS), 1):
        print("  %2d %s" % (i, n))

    if args.preview:
        for kind, cell in (("c", (265, 267)), ("b", (265, 334))):
            if previews[kind]:
                items = sorted(previews[kind], key=lambda t: reader_key(t[0]))
                contact_sheet(items, os.path.join(args.preview, "sheet-%s.png" % kind), cell)


if __name__ == "__main__":
    main()
