"""Reusable pieces of the Christmas drawings (colours and small motifs)."""

import math

from drawing import (rgb, mix, darker, lighter, bez, path, rotate, move, scale,
                     place, star, regular, arc_pts, leaf, holly_leaf, ribbon,
                     bumpy_circle, thick_line, resample)

RED = rgb("d7263d")
DKRED = rgb("8c1526")
GREEN = rgb("2e9a4b")
DKGREEN = rgb("17602e")
LEAF = rgb("2f8f3f")
GOLD = rgb("f5c12e")
DKGOLD = rgb("b07d12")
LTGOLD = rgb("fde68a")
BROWN = rgb("8a5a2b")
DKBROWN = rgb("5a3618")
SNOW = rgb("f4f8fd")
ICE = rgb("c9def2")
BLUE = rgb("2a66b8")
NAVY = rgb("1d2f6b")
SKIN = rgb("f6cfa8")
WHITE = (255, 255, 255)
BLACK = rgb("222222")
PURPLE = rgb("7b3fa0")
PINK = rgb("e86a9a")
ORANGE = rgb("f08a24")
SILVER = rgb("c8d0da")

OW = 14  # usual outline width


def ink(c):
    return darker(c, 0.5)


def faceted_star(d, cx, cy, r, color=GOLD, n=5, rot=-90.0, ratio=0.45, w=OW):
    pts = star(cx, cy, r, r * ratio, n, rot)
    light, dark = [], []
    m = len(pts)
    for i in range(0, m, 2):
        tip = pts[i]
        a = pts[(i - 1) % m]
        b = pts[(i + 1) % m]
        light.append([(cx, cy), a, tip])
        dark.append([(cx, cy), tip, b])
    d.polys(light, lighter(color, 0.3))
    d.polys(dark, darker(color, 0.12))
    d.poly(pts, None, ink(color), w)


def sparkle(d, cx, cy, r, color=GOLD):
    """Four-pointed twinkle."""
    d.poly(star(cx, cy, r, r * 0.22, 4, -90), color)


def sparkles(d, spots, color=GOLD):
    d.polys([star(x, y, r, r * 0.22, 4, -90) for x, y, r in spots], color)


def holly_sprig(d, x, y, s=1.0, ang=0.0, berries=3, leaves=(-55, 35, 150)):
    for a in leaves:
        lf = place(holly_leaf(330, 150, 3), x, y, ang + a + 90, s)
        d.poly(lf, LEAF, ink(LEAF), OW * s ** 0.5)
        vein = place([(0, -20), (0, -300)], x, y, ang + a + 90, s)
        d.lines(vein, darker(LEAF, 0.3), 8 * s ** 0.5)
    offs = [(-28, -10), (30, -18), (2, 30)][:berries]
    for bx, by in offs:
        px, py = rotate([(bx * s, by * s)], ang)[0]
        d.circle(x + px, y + py, 42 * s, RED, DKRED, 10 * s ** 0.5)
    for bx, by in offs:
        px, py = rotate([(bx * s, by * s)], ang)[0]
        d.circle(x + px - 12 * s, y + py - 14 * s, 11 * s, lighter(RED, 0.6))


def bow(d, x, y, s=1.0, color=RED, ang=0.0, tails=True):
    c = color
    loop_r = path((0, 0), ((-120, -170), (-330, -120), (-300, 20)),
                  ((-280, 120), (-110, 60), (0, 0)), n=9)
    loops = [loop_r, [(-px, py) for px, py in reversed(loop_r)]]
    if tails:
        tail = [(-20, 10), (-150, 230), (-95, 210), (-60, 270), (30, 30)]
        for t in (tail, [(-px, py) for px, py in reversed(tail)]):
            d.poly(place(t, x, y, ang, s), darker(c, 0.12), ink(c), OW * s ** 0.5)
    for lp in loops:
        d.poly(place(lp, x, y, ang, s), c, ink(c), OW * s ** 0.5)
    inner = path((-40, -5), ((-120, -90), (-240, -70), (-240, 5)),
                 ((-200, 40), (-100, 30), (-40, -5)), n=6)
    for sgn in (1, -1):
        pts = [(sgn * px, py) for px, py in inner]
        d.poly(place(pts, x, y, ang, s), darker(c, 0.25))
    d.ell(x, y, 55 * s, 60 * s, c, ink(c), OW * s ** 0.5)


def bauble(d, x, y, r, color, kind=0):
    d.rect(x - r * 0.22, y - r * 1.14, x + r * 0.22, y - r * 0.9, GOLD, DKGOLD, max(6, r * 0.05))
    d.circle(x, y, r, color, ink(color), max(8, r * 0.07))
    d.ell(x + r * 0.18, y + r * 0.18, r * 0.72, r * 0.72, darker(color, 0.12))
    d.ell(x - r * 0.05, y - r * 0.05, r * 0.7, r * 0.7, color)
    if kind == 1:   # band of zigzag
        zz = []
        for i in range(9):
            xx = x - r * 0.95 + i * r * 1.9 / 8
            zz.append((xx, y + (r * 0.12 if i % 2 else -r * 0.12)))
        d.lines(zz, LTGOLD, max(8, r * 0.09))
    elif kind == 2:  # star
        d.poly(star(x, y + r * 0.05, r * 0.45, r * 0.2), LTGOLD)
    elif kind == 3:  # dots
        d.polys([regular(x + dx * r, y + dy * r, r * 0.1, 8)
                 for dx, dy in ((-0.45, 0.1), (0, 0.35), (0.45, 0.1), (-0.2, -0.35), (0.25, -0.3))],
                lighter(color, 0.6))
    d.ell(x - r * 0.38, y - r * 0.4, r * 0.2, r * 0.13, lighter(color, 0.7))


def flame(d, x, y, s=1.0, glow=True):
    if glow:
        d.ell(x, y - 70 * s, 120 * s, 150 * s, (255, 244, 200))
    outer = path((0, 30), ((-70, 10), (-60, -90), (0, -190)),
                 ((60, -90), (70, 10), (0, 30)), n=10)
    inner = path((0, 20), ((-35, 10), (-30, -50), (0, -110)),
                 ((30, -50), (35, 10), (0, 20)), n=8)
    d.poly(place(outer, x, y, 0, s), ORANGE, darker(ORANGE, 0.2), 6 * s)
    d.poly(place(inner, x, y, 0, s), GOLD)
    d.ell(x, y + 5 * s, 12 * s, 18 * s, WHITE)


def candle(d, x, top, bottom, w, color, stripes=False):
    d.rect(x - w / 2, top, x + w / 2, bottom, color, ink(color), OW)
    d.rect(x + w * 0.12, top + 8, x + w / 2 - 8, bottom - 8, darker(color, 0.12))
    d.rect(x - w / 2 + 14, top + 30, x - w / 2 + 40, bottom - 30, lighter(color, 0.35))
    if stripes:
        for yy in range(int(top + 60), int(bottom - 40), 110):
            d.poly([(x - w / 2 + 7, yy), (x + w / 2 - 7, yy - 60), (x + w / 2 - 7, yy - 20),
                    (x - w / 2 + 7, yy + 40)], lighter(color, 0.75))
    # dripping wax rim
    drip = [(x - w / 2 - 6, top - 10), (x + w / 2 + 6, top - 10), (x + w / 2 + 6, top + 35),
            (x + w * 0.25, top + 30), (x + w * 0.18, top + 95), (x + w * 0.08, top + 30),
            (x - w * 0.2, top + 30), (x - w * 0.28, top + 70), (x - w * 0.36, top + 30),
            (x - w / 2 - 6, top + 35)]
    d.poly(drip, lighter(color, 0.3), ink(color), 10)
    d.lines([(x, top - 10), (x + 4, top - 60)], BLACK, 12)


def snowflake(d, cx, cy, r, color=BLUE, w=None, ang=0.0):
    w = w or max(8, r * 0.08)
    for i in range(6):
        a = ang + i * 60
        arm = rotate([(0, 0), (0, -r)], a)
        d.lines(move(arm, cx, cy), color, w)
        for t, bl in ((0.45, 0.3), (0.72, 0.2)):
            v = rotate([(-r * bl * 0.7, -r * (t + bl * 0.7)), (0, -r * t), (r * bl * 0.7, -r * (t + bl * 0.7))], a)
            d.lines(move(v, cx, cy), color, w * 0.85)
    d.poly(regular(cx, cy, r * 0.14, 6, ang - 90), lighter(color, 0.6), color, w * 0.6)


def gift(d, l, t, r, b, color, band, lid=True, pattern=None, bow_scale=None):
    h = b - t
    wdt = r - l
    lid_h = h * 0.2 if lid else 0
    d.rect(l, t + lid_h, r, b, color, ink(color), OW)
    d.rect(l + wdt * 0.62, t + lid_h + 8, r - 8, b - 8, darker(color, 0.1))
    if pattern == "dots":
        spots = []
        for iy in range(4):
            for ix in range(4):
                px = l + wdt * (0.14 + 0.24 * ix) + (wdt * 0.12 if iy % 2 else 0)
                py = t + lid_h + (h - lid_h) * (0.16 + 0.24 * iy)
                if px < r - 25:
                    spots.append(regular(px, py, wdt * 0.04, 8))
        d.polys(spots, lighter(color, 0.55))
    elif pattern == "stripes":
        for k in range(1, 6):
            x0 = l + wdt * k / 6
            d.poly([(x0 - 10, t + lid_h + 8), (x0 + 10, t + lid_h + 8), (x0 + 10, b - 8), (x0 - 10, b - 8)],
                   lighter(color, 0.45))
    cx = (l + r) / 2
    bw = wdt * 0.14
    d.rect(cx - bw / 2, t + lid_h, cx + bw / 2, b, band, ink(band), 10)
    if lid:
        d.rect(l - wdt * 0.05, t, r + wdt * 0.05, t + lid_h, lighter(color, 0.08), ink(color), OW)
        d.rect(cx - bw / 2, t, cx + bw / 2, t + lid_h, band, ink(band), 10)
    else:
        hy = t + h * 0.45
        d.rect(l, hy - bw / 2, r, hy + bw / 2, band, ink(band), 10)
    bow(d, cx, t + 4, bow_scale or wdt / 900, band, tails=False)


def pine(d, cx, base, w, h, color=GREEN, snow=False, tiers=3):
    """A small stylised fir for scenes."""
    d.rect(cx - w * 0.07, base - h * 0.05, cx + w * 0.07, base + h * 0.06, BROWN, DKBROWN, 8)
    for i in range(tiers):
        frac = i / tiers
        ty = base - h + h * 0.22 * i
        by = base - h * 0.05 - (tiers - 1 - i) * h * 0.16
        hw = w / 2 * (0.55 + 0.45 * (i + 1) / tiers)
        pts = [(cx, ty), (cx + hw, by), (cx + hw * 0.5, by - h * 0.03), (cx, by + h * 0.02),
               (cx - hw * 0.5, by - h * 0.03), (cx - hw, by)]
        d.poly(pts, color, ink(color), 10)
        d.poly([(cx, ty), (cx + hw, by), (cx + hw * 0.5, by - h * 0.03), (cx, by + h * 0.02)],
               darker(color, 0.15))
        if snow:
            d.poly([(cx, ty), (cx + hw * 0.35, ty + (by - ty) * 0.35), (cx + hw * 0.12, ty + (by - ty) * 0.3),
                    (cx - hw * 0.1, ty + (by - ty) * 0.38), (cx - hw * 0.35, ty + (by - ty) * 0.33)], SNOW,
                   ICE, 6)
        _ = frac


def house(d, l, base, w, h, wall, roof, door=True, windows=1, chimney=True):
    """House front with a snowy roof; l is the left wall x, base the ground y."""
    r = l + w
    top = base - h
    ridge = top - w * 0.42
    cx = (l + r) / 2
    if chimney:
        d.rect(r - w * 0.3, ridge + w * 0.05, r - w * 0.16, top - w * 0.1, DKRED, darker(DKRED, 0.3), 8)
        d.rect(r - w * 0.33, ridge + w * 0.02, r - w * 0.13, ridge + w * 0.1, SNOW, ICE, 6)
    d.rect(l, top, r, base, wall, ink(wall), 10)
    d.rect(cx + w * 0.15, top + 6, r - 6, base - 6, darker(wall, 0.12))
    d.poly([(l - w * 0.1, top + 10), (cx, ridge), (r + w * 0.1, top + 10)], roof, ink(roof), 10)
    # snow on the roof
    sn = [(l - w * 0.14, top + 14), (cx, ridge - w * 0.06), (r + w * 0.14, top + 14),
          (r + w * 0.1, top + 40), (r - w * 0.05, top + 20), (r - w * 0.15, top + 50),
          (cx + w * 0.1, top + 15)]
    for k in range(4):
        sn.append((cx - w * 0.12 * k, top + (45 if k % 2 == 0 else 18)))
    sn += [(l - w * 0.08, top + 44)]
    d.poly(sn, SNOW, ICE, 8)
    win = GOLD
    if windows == 1:
        d.rect(l + w * 0.14, top + h * 0.25, l + w * 0.4, top + h * 0.55, win, DKBROWN, 8)
        d.segment(l + w * 0.27, top + h * 0.25, l + w * 0.27, top + h * 0.55, DKBROWN, 6)
        d.segment(l + w * 0.14, top + h * 0.4, l + w * 0.4, top + h * 0.4, DKBROWN, 6)
    else:
        for wx in (0.12, 0.62):
            d.rect(l + w * wx, top + h * 0.22, l + w * (wx + 0.26), top + h * 0.48, win, DKBROWN, 8)
    if door:
        d.rrect(l + w * 0.56, top + h * 0.42, l + w * 0.8, base + 2, w * 0.16, w * 0.16,
                darker(wall, 0.35), darker(wall, 0.6), 8)
