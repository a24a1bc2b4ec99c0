"""Inner-page borders on a 2000 x 2520 canvas (the page's proportion).

Whole-page frames keep the middle free for the greeting text.  Corner
ornaments are drawn into the corner rectangle that the catalogue gives
them, whose proportion is again the page's, so the same canvas serves.
"""

import math

from drawing import Drawing
from parts import *  # noqa: F401,F403

W, H = 2000, 2520


def new():
    return Drawing(W, H)


def ring(l, t, r, b):
    """Outer rectangle clockwise, inner one counter-clockwise (a frame band)."""
    return [(l, t), (r, t), (r, b), (l, b)]


def frame_band(l, t, r, b, width):
    outer = ring(l, t, r, b)
    i = width
    inner = [(l + i, t + i), (l + i, b - i), (r - i, b - i), (r - i, t + i)]
    return [outer, inner]


def along_frame(l, t, r, b, step):
    """Points (x, y, angle) spaced along a rectangle, clockwise from top-left."""
    out = []
    edges = [((l, t), (r, t)), ((r, t), (r, b)), ((r, b), (l, b)), ((l, b), (l, t))]
    for (x0, y0), (x1, y1) in edges:
        ln = math.hypot(x1 - x0, y1 - y0)
        n = max(1, int(round(ln / step)))
        ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
        for k in range(n):
            t_ = k / n
            out.append((x0 + (x1 - x0) * t_, y0 + (y1 - y0) * t_, ang))
    return out


def flake_polys(cx, cy, r, w, ang=0.0):
    """A snowflake as thin bars, to fill in one record."""
    def bar(x0, y0, x1, y1, ww):
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy) or 1
        nx, ny = -dy / ln * ww / 2, dx / ln * ww / 2
        return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]
    out = []
    for i in range(6):
        a = ang + i * 60
        (x1, y1), = rotate([(0, -r)], a)
        out.append(bar(cx, cy, cx + x1, cy + y1, w))
        for t_, bl in ((0.5, 0.3), (0.75, 0.2)):
            (px, py), (ax, ay), (bx, by) = rotate([(0, -r * t_), (-r * bl * 0.7, -r * (t_ + bl * 0.7)),
                                                   (r * bl * 0.7, -r * (t_ + bl * 0.7))], a)
            out.append(bar(cx + px, cy + py, cx + ax, cy + ay, w * 0.8))
            out.append(bar(cx + px, cy + py, cx + bx, cy + by, w * 0.8))
    return out


def berries(d, spots, r=34):
    d.polys([regular(x, y, r, 12) for x, y in spots], RED, DKRED, 8)
    d.polys([regular(x - r * 0.3, y - r * 0.35, r * 0.28, 8) for x, y in spots], lighter(RED, 0.6))


# -- whole-page frames -------------------------------------------------------

def moldura_de_azevinho():
    # A slim garland: it keeps within a tenth of the width from each edge, so the greeting
    # centred on the page stays clear of it.
    d = new()
    m = 100
    d.rect(m + 78, m + 78, W - m - 78, H - m - 78, None, rgb("b5262f"), 6)
    d.rect(m + 90, m + 90, W - m - 90, H - m - 90, None, GOLD, 14)
    pts = along_frame(m, m, W - m, H - m, 125)
    dark, light, spots = [], [], []
    for i, (x, y, a) in enumerate(pts):
        for k, off in enumerate((-30, 30)):
            lf = place(holly_leaf(200, 96, 3), x, y, a + 90 + off + (i % 2) * 10, 0.72)
            (dark if (i + k) % 2 else light).append(lf)
        if i % 4 == 2:
            spots += [(x - 14, y - 5), (x + 15, y - 11), (x, y + 16)]
    for lf in dark:
        d.poly(lf, rgb("1f7a3a"), DKGREEN, 10)
    for lf in light:
        d.poly(lf, rgb("38a352"), DKGREEN, 10)
    # Berries one ellipse each: many tiny shapes in one poly-polygon play slower.
    for x, y in spots:
        d.circle(x, y, 24, RED, DKRED, 8)
    for x, y in spots:
        d.circle(x - 7, y - 8, 7, lighter(RED, 0.6))
    for cx, cy in ((m, m), (W - m, m), (m, H - m), (W - m, H - m)):
        holly_sprig(d, cx, cy, 0.45, 45 if cx < W / 2 else -45)
    bow(d, W / 2, m, 0.7, RED)
    return d


def moldura_dourada():
    d = new()
    m, bw = 90, 90
    l, t, r, b = m, m, W - m, H - m
    # bevelled band: four trapezoids
    top = [(l, t), (r, t), (r - bw, t + bw), (l + bw, t + bw)]
    left = [(l, t), (l + bw, t + bw), (l + bw, b - bw), (l, b)]
    bot = [(l, b), (l + bw, b - bw), (r - bw, b - bw), (r, b)]
    right = [(r, t), (r, b), (r - bw, b - bw), (r - bw, t + bw)]
    d.polys([top, left], rgb("f7d25c"))
    d.polys([bot, right], rgb("c9971c"))
    mid = 22
    d.polys(frame_band(l + bw / 2 - mid / 2, t + bw / 2 - mid / 2, r - bw / 2 + mid / 2, b - bw / 2 + mid / 2,
                       mid), LTGOLD)
    d.rect(l, t, r, b, None, DKGOLD, 10)
    d.rect(l + bw, t + bw, r - bw, b - bw, None, DKGOLD, 10)
    g = 60
    d.rect(l + bw + g, t + bw + g, r - bw - g, b - bw - g, None, GOLD, 12)
    d.rect(l + bw + g + 24, t + bw + g + 24, r - bw - g - 24, b - bw - g - 24, None, DKGOLD, 5)
    for cx, cy in ((l + bw / 2, t + bw / 2), (r - bw / 2, t + bw / 2), (l + bw / 2, b - bw / 2),
                   (r - bw / 2, b - bw / 2)):
        d.circle(cx, cy, 150, rgb("fff3c4"))
        faceted_star(d, cx, cy, 170, GOLD, 5, -90, 0.45, 12)
    small = [(W / 2, t + bw / 2), (W / 2, b - bw / 2), (l + bw / 2, H / 2), (r - bw / 2, H / 2)]
    for cx, cy in small:
        faceted_star(d, cx, cy, 95, GOLD, 4, -90, 0.4, 10)
    sparkles(d, [(l + bw + g + 130, t + bw + g + 130, 45), (r - bw - g - 130, t + bw + g + 130, 45),
                 (l + bw + g + 130, b - bw - g - 130, 45), (r - bw - g - 130, b - bw - g - 130, 45)], GOLD)
    return d


def moldura_de_fita():
    d = new()
    m, bw = 150, 110
    red, dk = rgb("d42a3c"), rgb("8f1727")
    d.polys(frame_band(m, m, W - m, H - m, bw), red, dk, 10)
    c = 16
    d.polys(frame_band(m + bw / 2 - c / 2, m + bw / 2 - c / 2, W - m - bw / 2 + c / 2, H - m - bw / 2 + c / 2, c),
            GOLD)
    # folds at the corners
    for x, y in ((m, m), (W - m, m), (m, H - m), (W - m, H - m)):
        sx = 1 if x < W / 2 else -1
        sy = 1 if y < H / 2 else -1
        d.poly([(x, y), (x + sx * bw, y + sy * bw), (x + sx * bw, y), (x, y)], dk)
        d.circle(x + sx * bw / 2, y + sy * bw / 2, 40, GOLD, DKGOLD, 8)
    # tails of the bow running down
    for sgn in (-1, 1):
        tail = path((W / 2 + sgn * 40, m + 120), ((W / 2 + sgn * 150, m + 350), (W / 2 + sgn * 50, m + 500),
                                                   (W / 2 + sgn * 220, m + 640)), n=12)
        d.poly(ribbon(tail, 90, 70) , darker(red, 0.1), dk, 10)
        end = tail[-1]
        d.poly([(end[0] - 40, end[1]), (end[0] + 40, end[1]), (end[0] + 30 * sgn, end[1] + 60)], WHITE)
    bow(d, W / 2, m + bw / 2, 1.6, red, tails=False)
    sparkles(d, [(m + 260, m + 260, 40), (W - m - 260, m + 260, 40), (m + 260, H - m - 260, 40),
                 (W - m - 260, H - m - 260, 40)], GOLD)
    return d


def striped_bar(d, x0, y0, x1, y1, w, color, step=110):
    """A candy stick from (x0, y0) to (x1, y1)."""
    ln = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / ln, (y1 - y0) / ln
    nx, ny = -uy * w / 2, ux * w / 2
    d.poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], WHITE)
    stripes = []
    s = 0.0
    while s + step * 0.45 + w < ln:
        a = s
        b = s + step * 0.45
        stripes.append([(x0 + ux * a + nx, y0 + uy * a + ny), (x0 + ux * b + nx, y0 + uy * b + ny),
                        (x0 + ux * (b + w) - nx, y0 + uy * (b + w) - ny),
                        (x0 + ux * (a + w) - nx, y0 + uy * (a + w) - ny)])
        s += step
    d.polys(stripes, color)
    d.poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], None,
           darker(color, 0.4), 10)


def moldura_de_bengalas():
    d = new()
    m, w = 150, 90
    striped_bar(d, m, m, W - m, m, w, RED)
    striped_bar(d, m, H - m, W - m, H - m, w, RED)
    striped_bar(d, m, m + 60, m, H - m - 60, w, GREEN)
    striped_bar(d, W - m, m + 60, W - m, H - m - 60, w, GREEN)
    # Peppermints at the corners and, smaller, half-way down the sides: a bow there would reach
    # into the greeting, which on a new page comes within 14 % of the width from each side.
    for x, y, r in ((m, m, 110), (W - m, m, 110), (m, H - m, 110), (W - m, H - m, 110), (m, H / 2, 85),
                    (W - m, H / 2, 85)):
        d.circle(x, y, r, WHITE, DKRED, 12)
        spiral = []
        for k in range(6):
            a0 = k * 60
            spiral.append([(x, y)] + arc_pts(x, y, r - 6, r - 6, a0, a0 + 30, 4))
        d.polys(spiral, RED)
        d.circle(x, y, r, None, DKRED, 12)
        d.circle(x - r * 0.27, y - r * 0.32, r * 0.2, WHITE)
    for x, y in ((W / 2, m), (W / 2, H - m)):
        bow(d, x, y, 0.8, GREEN)
    return d


def moldura_de_flocos():
    d = new()
    m = 120
    blue, lt = rgb("3b7dc4"), rgb("9cc3e6")
    d.rect(m, m, W - m, H - m, None, lt, 12)
    d.rect(m + 45, m + 45, W - m - 45, H - m - 45, None, blue, 8)
    d.rect(m + 75, m + 75, W - m - 75, H - m - 75, None, lt, 5)
    big = [(m + 40, m + 40), (W - m - 40, m + 40), (m + 40, H - m - 40), (W - m - 40, H - m - 40)]
    for x, y in big:
        d.circle(x, y, 170, WHITE)
    d.polys([p for x, y in big for p in flake_polys(x, y, 190, 30, 15)], blue)
    mids = []
    for k in range(1, 4):
        mids += [(W * k / 4, m + 40), (W * k / 4, H - m - 40)]
    for k in range(1, 5):
        mids += [(m + 40, H * k / 5), (W - m - 40, H * k / 5)]
    for x, y in mids:
        d.circle(x, y, 95, WHITE)
    d.polys([p for x, y in mids for p in flake_polys(x, y, 100, 20, 0)], rgb("5aa0de"))
    dots = []
    for x, y, a in along_frame(m + 45, m + 45, W - m - 45, H - m - 45, 125):
        if min(math.hypot(x - bx, y - by) for bx, by in big + mids) > 160:
            dots.append(regular(x, y, 18, 8))
    d.polys(dots, WHITE, blue, 6)
    return d


def moldura_de_luzes():
    # The bulbs hang outwards from a wire close to the inner edge of the band, so nothing reaches
    # further into the page than the wire itself.
    d = new()
    m = 225
    wave = 20
    wire = []
    pts = along_frame(m, m, W - m, H - m, 40)
    for i, (x, y, a) in enumerate(pts):
        nx, ny = -math.sin(math.radians(a)), math.cos(math.radians(a))
        s = wave * math.sin(i * 2 * math.pi / 6)
        wire.append((x + nx * s, y + ny * s))
    wire.append(wire[0])
    d.lines(wire, DKGREEN, 14)
    colors = [RED, GOLD, BLUE, GREEN, PURPLE, ORANGE]
    bulbs = {c: [] for c in colors}
    sockets, shines = [], []
    bulb = path((0, 0), ((-55, 40), (-60, 110), (0, 190)), ((60, 110), (55, 40), (0, 0)), n=8)
    k = 0
    for i in range(0, len(pts), 6):
        x, y, a = pts[i]
        nx, ny = -math.sin(math.radians(a)), math.cos(math.radians(a))
        s = wave * math.sin(i * 2 * math.pi / 6)
        x, y = x + nx * s, y + ny * s
        # Bulb drawn pointing down (+y); turned by the edge's angle + 180 it points out of the page.
        out = a + 180 + (14 if k % 2 else -14)
        sockets.append(place([(-26, 0), (26, 0), (26, 55), (-26, 55)], x, y, out, 0.85))
        bulbs[colors[k % len(colors)]].append(place(move(bulb, 0, 50), x, y, out, 0.85))
        shines.append(place(regular(-18, 120, 14, 6, ry=30), x, y, out, 0.85))
        k += 1
    for c, ps in bulbs.items():
        d.polys(ps, c, ink(c), 8)
    d.polys(sockets, rgb("5b6470"), BLACK, 6)
    d.polys(shines, WHITE)
    return d


def branch(length, width, teeth=9):
    """Serrated fir branch pointing up from (0,0)."""
    right, left = [], []
    for i in range(teeth + 1):
        t = i / teeth
        wdt = width / 2 * (1 - t * 0.75)
        right.append((wdt * 1.2, -length * t - length * 0.06))
        right.append((wdt * 0.45, -length * t))
    left = [(-x, y) for x, y in reversed(right)]
    return [(0, 0)] + right + [(0, -length * 1.05)] + left


def moldura_de_pinheiro():
    # Short branches close to the edge: the garland stays within an eighth of the width from
    # each side, clear of the greeting.
    d = new()
    m = 135
    pts = along_frame(m, m, W - m, H - m, 95)
    darkb, lightb = [], []
    for i, (x, y, a) in enumerate(pts):
        for k, off in enumerate((-60, 60)):
            br = place(branch(130, 85, 6), x, y, a + 90 + off, 1.0)
            (darkb if (i + k) % 2 else lightb).append(br)
    # Plain fills: the two greens already part the branches, and outlines would double the cost.
    for br in darkb:
        d.poly(br, rgb("1b6b3a"))
    for br in lightb:
        d.poly(br, rgb("2f8f4e"))
    for x, y in ((m, m), (W - m, m), (m, H - m), (W - m, H - m)):
        for dx, ang in ((-70, -20), (70, 20)):
            cone = place(scale(regular(0, 0, 70, 14, ry=120), 1), x + dx, y + 40, ang)
            d.poly(cone, rgb("8a5a2b"), DKBROWN, 10)
            for yy in (-50, 0, 50):
                d.lines(place([(-50, yy), (0, yy + 25), (50, yy)], x + dx, y + 40, ang), DKBROWN, 8)
        bauble(d, x, y - 30, 80, RED if y < H / 2 else GOLD, 0)
    bow(d, W / 2, m, 0.8, RED)
    bow(d, W / 2, H - m, 0.8, RED)
    return d


def moldura_estrelada():
    d = new()
    m = 130
    d.rrect(m, m, W - m, H - m, 120, 120, None, NAVY, 16)
    d.rrect(m + 40, m + 40, W - m - 40, H - m - 40, 90, 90, None, GOLD, 8)
    golds, silvers = [], []
    for i, (x, y, a) in enumerate(along_frame(m + 20, m + 20, W - m - 20, H - m - 20, 135)):
        r = 62 if i % 2 == 0 else 38
        (golds if i % 3 else silvers).append(star(x, y, r, r * 0.42, 5, -90 + i * 9))
    d.polys(silvers, rgb("dfe6ef"), rgb("7f8fa3"), 8)
    d.polys(golds, GOLD, DKGOLD, 8)
    for x, y in ((m + 20, m + 20), (W - m - 20, m + 20), (m + 20, H - m - 20), (W - m - 20, H - m - 20)):
        faceted_star(d, x, y, 150, GOLD)
    return d


# -- corner ornaments (top-left ones hug (0,0), bottom-right ones (W,H)) ----

def canto_de_azevinho():
    d = new()
    px, py = 330, 330
    sprays = [(3, 1500, rgb("2f9a4b")), (87, 1750, rgb("2f9a4b")), (25, 1050, rgb("1f7a3a")),
              (65, 1150, rgb("1f7a3a")), (45, 1250, rgb("38a352"))]
    for ang, ln, col in sprays:
        lf = place(holly_leaf(ln, ln * 0.4, 4), px, py, ang + 90, 1.0)
        d.poly(lf, col, DKGREEN, 18)
        d.lines(place([(0, -60), (0, -ln * 0.97)], px, py, ang + 90), DKGREEN, 14)
    berries(d, [(300, 290), (440, 260), (380, 410), (250, 430), (520, 390), (470, 520)], 95)
    sparkles(d, [(1300, 900, 90), (800, 1500, 80)], GOLD)
    return d


def canto_de_estrelas():
    d = new()
    d.circle(600, 680, 560, rgb("fff6d6"))
    faceted_star(d, 600, 700, 520, GOLD, 5, -90, 0.45, 20)
    faceted_star(d, 1550, 380, 300, rgb("f2a81d"), 5, -75, 0.45, 18)
    faceted_star(d, 380, 1850, 320, rgb("f2a81d"), 5, -100, 0.45, 18)
    faceted_star(d, 1300, 1250, 220, LTGOLD, 5, -80, 0.45, 16)
    sparkles(d, [(1880, 900, 100), (1050, 1750, 100), (200, 2400, 90), (1650, 1650, 70), (850, 1350, 60)],
             GOLD)
    trail = [regular(x, y, r, 8) for x, y, r in ((1850, 620, 26), (1700, 800, 20), (700, 2150, 24),
                                                 (900, 1950, 18), (1950, 1300, 18), (1100, 950, 18))]
    d.polys(trail, DKGOLD)
    return d


def canto_de_laco():
    d = new()
    red, dk = rgb("d42a3c"), rgb("8f1727")
    # ribbons running along the bottom and right edges from the knot
    kx, ky = 1300, 1700
    bottom = [(kx, ky), (900, ky + 380), (400, ky + 620), (0, ky + 700)]
    right = [(kx, ky), (kx + 380, 1200), (kx + 560, 500), (kx + 620, 0)]
    for line in (bottom, right):
        d.poly(ribbon(line, 230, 170), red, dk, 16)
        d.lines(line, GOLD, 20)
    bow(d, kx, ky, 3.2, red)
    holly_sprig(d, kx - 260, ky - 230, 1.4, -30, 3, leaves=(-170, -120, -70))
    sparkles(d, [(700, 1500, 90), (1700, 2300, 80)], GOLD)
    return d


def canto_de_sinos():
    d = new()
    from cliparts import bell
    bell(d, 820, 950, 1150, 16)
    bell(d, 1360, 910, 1150, -14)
    holly_sprig(d, 1090, 860, 1.6, 0, 3, leaves=(-170, -120, -60, -10))
    bow(d, 1090, 880, 2.2, RED)
    sparkles(d, [(300, 1300, 100), (500, 2300, 80), (1850, 2350, 70), (1850, 500, 70)], GOLD)
    return d


def canto_de_pinheiro():
    d = new()
    darkb, lightb, stems = [], [], []
    for i in range(9):
        a = -95 + i * 12.5
        for k, ln in enumerate((1850, 1300)):
            ang = a + (6 if k else 0)
            br = place(branch(ln, 460, 9), W + 60, H + 60, ang)
            (darkb if (i + k) % 2 else lightb).append(br)
            stems.append(place([(-16, -ln * 0.25), (16, -ln * 0.25), (0, -ln * 0.9)], W + 60, H + 60, ang))
    # Plain fills: outlining branches this large costs more than all the rest of the picture.
    for br in darkb:
        d.poly(br, rgb("1b6b3a"))
    for br in lightb:
        d.poly(br, rgb("2f8f4e"))
    d.polys(stems, rgb("0f4725"))
    for x, y, ang in ((1100, 2150, -40), (1450, 1800, 10)):
        cone = place(regular(0, 0, 140, 16, ry=240), x, y, ang)
        d.poly(cone, rgb("8a5a2b"), DKBROWN, 10)
        for yy in (-120, -40, 40, 120):
            d.lines(place([(-105, yy), (0, yy + 50), (105, yy)], x, y, ang), DKBROWN, 10)
    bauble(d, 1750, 1350, 200, RED, 2)
    bauble(d, 1650, 2200, 160, GOLD, 1)
    bow(d, 1800, 1750, 1.2, RED)
    return d


BORDAS = {
    # name: (drawing, AbaixoDireita, Escala)
    "Canto de Azevinho": (canto_de_azevinho, 0, 40),
    "Canto de Estrelas": (canto_de_estrelas, 0, 40),
    "Canto de Laço": (canto_de_laco, 1, 60),
    "Canto de Pinheiro": (canto_de_pinheiro, 1, 60),
    "Canto de Sinos": (canto_de_sinos, 1, 60),
    "Moldura de Azevinho": (moldura_de_azevinho, 0, 100),
    "Moldura de Bengalas": (moldura_de_bengalas, 0, 100),
    "Moldura de Fita": (moldura_de_fita, 0, 100),
    "Moldura de Flocos": (moldura_de_flocos, 0, 100),
    "Moldura de Luzes": (moldura_de_luzes, 0, 100),
    "Moldura de Pinheiro": (moldura_de_pinheiro, 0, 100),
    "Moldura Dourada": (moldura_dourada, 0, 100),
    "Moldura Estrelada": (moldura_estrelada, 0, 100),
}
