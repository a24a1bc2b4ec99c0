#!/usr/bin/python3
"""Makes large camera-like JPEG photos for the photo benchmarks, in little memory: the rows of a
PPM picture are made one at a time and streamed into cjpeg, so a 132-megapixel photo never sits in
memory whole.

    fotos_grandes.py WIDTH HEIGHT ORIENTATION OUT.jpg

The picture: a fine random texture, shifted from row to row, in bands of brightness 200 rows high;
it codes to about 3.7 bits a pixel at quality 90, more than most camera photos, so the benchmark
errs on the heavy side (the 24-megapixel file is about 11 MB, the 12000 x 11000 one about 62 MB). ORIENTATION (1..8) is written in an
EXIF segment right after the start of the image, as cameras do.
"""
import random
import struct
import subprocess
import sys


def exif_app1(orientation):
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1)
    tiff += struct.pack(">HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack(">I", 0)
    payload = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def main():
    width, height, orientation = (int(a) for a in sys.argv[1:4])
    out = sys.argv[4]
    rng = random.Random(2026)
    # One row of texture, three bytes a pixel, and a few colour tables that shift it into bands.
    base = bytes(rng.randrange(96, 160) for _ in range(3 * (width + 4096)))
    tables = []
    for k in range(16):
        shift = (k * 37) % 96 - 48
        tables.append(bytes(max(0, min(255, v + shift)) for v in range(256)))
    cjpeg = subprocess.Popen(["cjpeg", "-quality", "90", "-outfile", out + ".tmp"], stdin=subprocess.PIPE)
    cjpeg.stdin.write(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        start = 3 * ((y * 7) % 4096)
        row = base[start:start + 3 * width]
        cjpeg.stdin.write(row.translate(tables[(y // 200) % 16]))
    cjpeg.stdin.close()
    if cjpeg.wait() != 0:
        sys.exit("cjpeg failed")
    with open(out + ".tmp", "rb") as f:
        data = f.read()
    with open(out, "wb") as f:
        f.write(data[:2] + exif_app1(orientation) + data[2:])
    subprocess.run(["rm", "-f", out + ".tmp"], check=True)


main()
