#!/usr/bin/python3
"""Makes the JPEG files that the JPEG tests read, with programs other than ours.

    make_jpegs.py DIR

Every picture is the same 48 x 32 "quadrants" drawing (red, green / blue, white) unless its name
says otherwise, so a test knows which colour belongs where:
  exif_N.jpg       stored turned so that EXIF orientation N (1..8) shows the drawing upright (Pillow)
  cmyk_pil.jpg     CMYK with Adobe's inverted values (Pillow)
  ycck_im.jpg      YCCK with Adobe's inverted values (ImageMagick)
  restart.jpg      a restart marker after every block (cjpeg)
  arith.jpg        arithmetic-coded (cjpeg); arith_prog.jpg also progressive
  prog.jpg         progressive (cjpeg); prog444.jpg without subsampling; gray.jpg grayscale (cjpeg)
  odd_WxH.jpg      odd sizes, 4:2:0, from a tiny gradient (cjpeg)
Files are written to DIR.tmp and the folder renamed at the end, so a reader never sees half of it.
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

COLOURS = [(255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 255)]


def quadrants():
    im = Image.new("RGB", (48, 32))
    for y in range(32):
        for x in range(48):
            im.putpixel((x, y), COLOURS[(x >= 24) + 2 * (y >= 16)])
    return im


def gradient(w, h):
    im = Image.new("RGB", (w, h))
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), ((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), 128))
    return im


# Pillow's exif_transpose turns a stored picture upright with these; we store the inverse.
STORE = {
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,    # shown after ROTATE_270
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,   # shown after ROTATE_90
}


def main():
    out = sys.argv[1]
    tmp = out + ".tmp%d" % os.getpid()
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    q = quadrants()
    q.save(os.path.join(tmp, "quadrants.png"))
    q.save(os.path.join(tmp, "quadrants.ppm"))

    from PIL import ImageOps
    for n in range(1, 9):
        stored = q.transpose(STORE[n]) if n in STORE else q.copy()
        exif = Image.Exif()
        exif[0x0112] = n
        path = os.path.join(tmp, "exif_%d.jpg" % n)
        stored.save(path, quality=95, subsampling=0, exif=exif.tobytes())
        # Pillow's own reading of the file must give the drawing back: the fixture is right.
        back = ImageOps.exif_transpose(Image.open(path))
        assert back.size == q.size and back.getpixel((5, 5))[0] > 200, n

    q.convert("CMYK").save(os.path.join(tmp, "cmyk_pil.jpg"), quality=95)
    subprocess.run(["convert", os.path.join(tmp, "quadrants.png"), "-colorspace", "CMYK", "-quality", "95",
                    os.path.join(tmp, "ycck_im.jpg")], check=True)

    ppm = os.path.join(tmp, "quadrants.ppm")

    def cjpeg(name, *args, source=ppm):
        subprocess.run(["cjpeg", "-quality", "95", *args, "-outfile", os.path.join(tmp, name), source], check=True)

    cjpeg("restart.jpg", "-restart", "1B")
    cjpeg("arith.jpg", "-arithmetic")
    cjpeg("arith_prog.jpg", "-arithmetic", "-progressive")
    cjpeg("prog.jpg", "-progressive")
    cjpeg("prog444.jpg", "-progressive", "-sample", "1x1")
    cjpeg("gray.jpg", "-grayscale")
    for w, h in [(1, 1), (17, 9), (333, 5)]:
        src = os.path.join(tmp, "odd.ppm")
        gradient(w, h).save(src)
        cjpeg("odd_%dx%d.jpg" % (w, h), "-sample", "2x2", source=src)
        os.remove(src)

    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)


if __name__ == "__main__":
    main()
