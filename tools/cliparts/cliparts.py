"""Cover clip-arts, drawn on a square 2000 x 2000 canvas."""

import math

from drawing import Drawing
from parts import *  # noqa: F401,F403  (colours and motifs)

S = 2000


def new():
    return Drawing(S, S)


def snow_ground(d, cx, cy, rx, ry):
    d.ell(cx, cy, rx, ry, SNOW, ICE, 12)
    d.ell(cx + rx * 0.25, cy + ry * 0.2, rx * 0.55, ry * 0.5, rgb("e6eef8"))


# ---------------------------------------------------------------------------

def tier(cx, ty, by, hw, scallops):
    left = bez((cx, ty), (cx - hw * 0.2, ty + (by - ty) * 0.25),
               (cx - hw * 0.6, by - (by - ty) * 0.3), (cx - hw, by), 8)
    bottom = []
    sw = 2 * hw / scallops
    for i in range(scallops):
        bx = cx - hw + sw * (i + 0.5)
        pts = arc_pts(bx, by, sw / 2, sw * 0.28, 180, 0, 8)
        bottom += pts[1:]
    right = bez((cx + hw, by), (cx + hw * 0.6, by - (by - ty) * 0.3),
                (cx + hw * 0.2, ty + (by - ty) * 0.25), (cx, ty), 8)[1:-1]
    return left, bottom, right


def pinheiro_enfeitado():
    d = new()
    cx = 1000
    # glow behind the star
    d.ell(cx, 200, 250, 250, rgb("fff6d6"))
    snow_ground(d, cx, 1790, 820, 130)
    d.rect(cx - 75, 1540, cx + 75, 1720, BROWN, DKBROWN, OW)
    d.rect(cx + 10, 1548, cx + 67, 1712, darker(BROWN, 0.2))
    tiers = [(1000, 1600, 760, 7), (730, 1290, 610, 6), (480, 980, 460, 5), (280, 690, 310, 4)]
    green, dark = rgb("2f9a4c"), rgb("1f7a3a")
    garland_y = []
    for ti, (ty, by, hw, sc) in enumerate(tiers):
        left, bottom, right = tier(cx, ty, by, hw, sc)
        outline = left + bottom + right
        d.poly(outline, green)
        half = [p for p in bottom if p[0] >= cx - 1]
        d.poly([(cx, ty)] + [(cx + 20, (ty + by) / 2), (cx - 10, by + 10)] + half + right, dark)
        # needle texture: a few light strokes on the left side
        for k in range(3):
            t = 0.35 + 0.2 * k
            yy = ty + (by - ty) * t
            xx = cx - hw * t * 0.8
            d.lines([(xx, yy), (xx + hw * 0.16, yy + 40), (xx + hw * 0.3, yy + 25)], rgb("5dbb6b"), 12)
        d.poly(outline, None, rgb("135c2a"), OW)
        garland_y.append((ty, by, hw, left, right))
        # tinsel across the tier
        ly = ty + (by - ty) * 0.55
        lp = min(left, key=lambda p: abs(p[1] - ly))
        rp = min(right, key=lambda p: abs(p[1] - (ly + (by - ty) * 0.28)))
        g = bez((lp[0] + 20, lp[1]), (cx - hw * 0.2, ly + (by - ty) * 0.3),
                (cx + hw * 0.3, ly + (by - ty) * 0.32), (rp[0] - 20, rp[1]), 14)
        d.lines(g, DKGOLD, 30)
        d.lines(g, GOLD, 18)
        d.lines(move(g, 0, -5), LTGOLD, 6)
        # baubles hanging under this tier
        colors = [RED, BLUE, GOLD, PURPLE, RED, BLUE, GOLD]
        nb = sc - 1
        for i in range(nb):
            bx = cx - hw + 2 * hw / sc * (i + 1)
            by2 = by - 20 + (30 if i % 2 else 0)
            if abs(bx - cx) < 40 and ti < 3:
                continue
            r = 46 + ti * -3 + (8 if ti == 0 else 0)
            bauble(d, bx, by2, r, colors[(i + ti) % len(colors)], (i + ti) % 4)
    # small lights scattered on the tree
    lights = {RED: [], GOLD: [], BLUE: [], WHITE: []}
    spots = [(840, 560), (1140, 600), (760, 860), (1010, 820), (1240, 880), (680, 1160),
             (900, 1120), (1330, 1180), (1120, 1090), (600, 1470), (820, 1440),
             (1060, 1420), (1380, 1490), (980, 420), (1200, 1330), (760, 1330)]
    keys = list(lights)
    for i, (x, y) in enumerate(spots):
        lights[keys[i % 4]].append(regular(x, y, 22, 8))
    for k, v in lights.items():
        d.polys(v, k if k != WHITE else rgb("fff4b0"), ink(GOLD), 6)
    # star on top
    d.polys([rotate([(cx - 10, 200), (cx, 30 - 20), (cx + 10, 200)], a, cx, 200) for a in range(0, 360, 45)],
            LTGOLD)
    faceted_star(d, cx, 215, 165, GOLD)
    # presents
    gift(d, 500, 1600, 790, 1840, RED, GOLD, pattern="dots")
    gift(d, 1240, 1630, 1510, 1850, BLUE, rgb("f2f2f2"), pattern="stripes")
    gift(d, 820, 1720, 1020, 1880, GREEN, RED, lid=False)
    sparkles(d, [(420, 380, 50), (1600, 520, 60), (1660, 1050, 40), (330, 900, 42), (1500, 260, 36)], GOLD)
    return d


def arvore_de_natal():
    d = new()
    cx = 1000
    d.rect(cx - 80, 1620, cx + 80, 1830, BROWN, DKBROWN, OW)
    d.rrect(cx - 200, 1790, cx + 200, 1900, 40, 40, RED, DKRED, OW)
    layers = [(260, 760, 380), (520, 1140, 560), (860, 1660, 780)]
    pts_all = []
    for ty, by, hw in reversed(layers):
        pts = [(cx, ty), (cx + hw, by), (cx + hw * 0.5, by - 50), (cx, by - 5),
               (cx - hw * 0.5, by - 50), (cx - hw, by)]
        d.poly(pts, GREEN, DKGREEN, OW)
        d.poly([(cx, ty), (cx + hw, by), (cx + hw * 0.5, by - 50), (cx, by - 5)], darker(GREEN, 0.18))
        pts_all.append(pts)
    # spiral ribbon of dots
    for ty, by, hw in layers:
        for k in range(5):
            t = (k + 0.5) / 5
            y = ty + (by - ty) * (0.35 + 0.55 * t)
            spread = hw * (0.35 + 0.55 * t) * 0.85
            x = cx - spread + 2 * spread * t
            d.circle(x, y, 34, [RED, GOLD, BLUE, WHITE, PURPLE][(k + ty // 7) % 5], BLACK, 6)
    faceted_star(d, cx, 250, 190, GOLD)
    sparkles(d, [(500, 420, 60), (1500, 400, 70), (1600, 1100, 50), (380, 1200, 50)], GOLD)
    return d


def azevinho():
    d = new()
    leaves = [(-150, 1.25), (-95, 1.3), (-30, 1.3), (30, 1.25), (100, 1.3), (160, 1.2)]
    for a, s in leaves:
        lf = place(holly_leaf(620, 290, 4), 1000, 1050, a, s)
        d.poly(lf, LEAF if a % 60 else rgb("3aa34f"), DKGREEN, 16)
        d.lines(place([(0, -40), (0, -620)], 1000, 1050, a, s), darker(LEAF, 0.35), 12)
    for bx, by in ((930, 990), (1075, 985), (1005, 1110), (900, 1120), (1110, 1120)):
        d.circle(bx, by, 78, RED, DKRED, 14)
        d.circle(bx - 22, by - 26, 20, lighter(RED, 0.65))
        d.circle(bx + 30, by + 40, 8, DKRED)
    return d


def cane_shape(cx, top, bottom, rad, w, n_hook=20):
    """Centre line of a candy cane: straight shaft and a hook to the left."""
    shaft = [(cx, bottom - (bottom - top - rad) * i / 8) for i in range(9)]
    hook = arc_pts(cx - rad, top + rad, rad, rad, 0, -180, n_hook)[1:]
    hook += [(cx - 2 * rad, top + rad + rad * 0.35)]
    return shaft + hook


def candy_cane(d, cx, top, bottom, rad, w, ang=0.0, pivot=(1000, 1000), stripe=RED):
    line = rotate(cane_shape(cx, top, bottom, rad, w), ang, *pivot)
    # denser centre line for stripes
    dense = resample(line, w * 0.32)
    left, right = thick_line(dense, w)
    d.poly(left + list(reversed(right)), WHITE, None)
    stripes = []
    i = 0
    while i + 3 < len(dense):
        j = min(i + 2, len(dense) - 1)
        stripes.append([left[i], left[j], right[min(j + 2, len(dense) - 1)], right[min(i + 2, len(dense) - 1)]])
        i += 5
    d.polys(stripes, stripe)
    d.lines(thick_line(dense, w * 0.55)[0][:], lighter(ICE, 0.3), 10)
    d.poly(left + list(reversed(right)), None, darker(stripe, 0.4), OW)


def bengala_de_doce():
    d = new()
    candy_cane(d, 1080, 330, 1760, 230, 150, -14, (1000, 1100), RED)
    candy_cane(d, 1130, 330, 1760, 230, 150, 16, (1000, 1100), GREEN)
    bow(d, 990, 1230, 1.1, RED)
    holly_sprig(d, 1010, 1190, 0.7, 0, berries=3, leaves=(-140, -40))
    return d


def bolas_de_natal():
    d = new()
    # ribbon hangers
    d.lines(bez((300, 80), (600, 240), (1400, 240), (1700, 80), 16), DKRED, 30)
    d.lines([(620, 190), (620, 700)], DKGOLD, 10)
    d.lines([(1000, 230), (1000, 1040)], DKGOLD, 10)
    d.lines([(1380, 190), (1380, 620)], DKGOLD, 10)
    bauble(d, 620, 980, 280, BLUE, 2)
    bauble(d, 1380, 900, 280, GOLD, 1)
    bauble(d, 1000, 1390, 350, RED, 3)
    bow(d, 1000, 230, 1.0, RED)
    holly_sprig(d, 1000, 220, 0.7, 0, 3, leaves=(-160, -20))
    sparkles(d, [(330, 560, 70), (1730, 560, 60), (380, 1600, 55), (1700, 1500, 65)], GOLD)
    return d


def boneco_de_neve():
    d = new()
    snow_ground(d, 1000, 1800, 850, 130)
    d.circle(1000, 1450, 420, WHITE, rgb("7aa3c9"), OW)
    d.ell(1130, 1450, 260, 360, ICE)  # shadow on the right, a closed ellipse inside the ball
    d.circle(1000, 1450, 420, None, rgb("7aa3c9"), OW)
    d.circle(1000, 880, 300, WHITE, rgb("7aa3c9"), OW)
    d.ell(1095, 880, 185, 255, ICE)
    d.circle(1000, 880, 300, None, rgb("7aa3c9"), OW)
    # arms
    d.lines([(720, 900), (420, 700), (330, 560)], DKBROWN, 30)
    d.lines([(420, 700), (330, 720)], DKBROWN, 22)
    d.lines([(1280, 900), (1580, 720), (1700, 620)], DKBROWN, 30)
    d.lines([(1580, 720), (1640, 800)], DKBROWN, 22)
    d.circle(1000, 480, 230, WHITE, rgb("7aa3c9"), OW)
    # buttons
    d.polys([regular(1000, y, 38, 10) for y in (820, 960, 1280, 1450)], BLACK)
    # scarf
    d.poly(bez((730, 650), (860, 740), (1140, 740), (1270, 650), 10) +
           bez((1280, 730), (1140, 830), (860, 830), (720, 730), 10), RED, DKRED, OW)
    d.poly([(1080, 720), (1220, 720), (1260, 1080), (1170, 1060), (1110, 1090)], RED, DKRED, OW)
    for y in (800, 900, 1000):
        d.lines([(1100, y), (1240, y - 10)], lighter(RED, 0.6), 16)
    # face
    d.circle(920, 440, 30, BLACK)
    d.circle(1080, 440, 30, BLACK)
    d.poly([(990, 500), (1200, 550), (995, 560)], ORANGE, darker(ORANGE, 0.3), 10)
    d.polys([regular(880 + i * 60, 600 + abs(i - 2) * -12 + 0, 14, 8) for i in range(5)], BLACK)
    d.ell(860, 530, 40, 25, rgb("ffc9d6"))
    d.ell(1140, 530, 40, 25, rgb("ffc9d6"))
    # hat
    d.rrect(760, 280, 1240, 340, 30, 30, BLACK, BLACK, 10)
    d.rect(840, 70, 1160, 300, rgb("2b2b2b"), BLACK, 10)
    d.rect(840, 230, 1160, 290, RED, DKRED, 8)
    holly_sprig(d, 1120, 260, 0.45, 0, 3, leaves=(-150, -30))
    sparkles(d, [(300, 300, 50), (1700, 320, 60), (260, 1300, 40), (1750, 1250, 45)], BLUE)
    return d


def cartao_estrelado():
    d = new()
    # back card
    back = [(360, 420), (1560, 300), (1700, 1500), (500, 1620)]
    d.poly(move(back, 30, 30), rgb("dde3ea"))
    d.poly(back, rgb("fdf8ec"), DKGOLD, OW)
    for k in range(6):
        y0 = 900 + k * 100
        d.lines([(700, y0 - k * 0 + 0), (1450, y0 - 75)], rgb("c7b38a"), 12)
    # front card, tilted the other way
    front = [(260, 520), (1300, 400), (1380, 1780), (320, 1860)]
    d.poly(move(front, 30, 30), rgb("d5dbe3"))
    d.poly(front, NAVY, darker(NAVY, 0.4), OW)
    inner = [(330, 590), (1235, 485), (1305, 1705), (390, 1780)]
    d.poly(inner, None, GOLD, 12)
    # night motif on the card
    d.poly([(390, 1660), (600, 1540), (840, 1610), (1060, 1520), (1300, 1600), (1305, 1705), (390, 1780)],
           SNOW)
    pine(d, 620, 1600, 240, 420, GREEN, snow=True)
    pine(d, 1050, 1560, 300, 520, rgb("2b8a45"), snow=True)
    faceted_star(d, 830, 860, 170, GOLD)
    sparkles(d, [(480, 700, 50), (1120, 700, 60), (560, 1150, 40), (1180, 1130, 45), (700, 1330, 30),
                 (980, 1180, 38)], LTGOLD)
    d.polys([regular(x, y, 14, 6) for x, y in ((420, 900), (1000, 620), (1200, 930), (450, 1350),
                                                 (880, 1300), (1230, 1400), (680, 600))], WHITE)
    holly_sprig(d, 1320, 470, 0.8, 20)
    return d


def casa_de_gengibre():
    d = new()
    cookie = rgb("b86f32")
    snow_ground(d, 1000, 1780, 860, 120)
    l, r, top, base = 460, 1540, 900, 1720
    d.rect(l, top, r, base, cookie, ink(cookie), OW)
    d.rect(1150, top + 10, r - 10, base - 10, darker(cookie, 0.12))
    # roof with icing
    roof = [(300, 980), (1000, 320), (1700, 980)]
    d.poly(roof, rgb("9c5726"), ink(cookie), OW)
    ic = [(280, 1000), (1000, 300), (1720, 1000)]
    icing = ribbon(ic, 70)
    d.poly(icing, WHITE, ICE, 10)
    scal = []
    for i in range(10):
        t0 = i / 10
        x = 300 + 1400 * (t0 + 0.05)
        y = 980 - (700 - abs(x - 1000)) + 40 if False else None
        _ = y
    # gumdrops along the roof line
    for i, t in enumerate((0.12, 0.3, 0.5, 0.7, 0.88)):
        x = 300 + 1400 * t
        y = 980 - 660 * (1 - abs(t - 0.5) * 2)
        col = [RED, GREEN, GOLD, PURPLE, RED][i]
        d.chord(x, y - 10, 58, 58, 0, 180, col, ink(col), 10)
    # chimney
    # door and windows
    d.rrect(860, 1260, 1140, 1724, 280, 280, rgb("6b3b1a"), ink(cookie), OW)
    d.circle(1090, 1500, 18, GOLD)
    d.lines(bez((880, 1380), (920, 1270), (1080, 1270), (1120, 1380), 10), WHITE, 16)
    for wx in (560, 1260):
        d.rect(wx, 1120, wx + 190, 1320, GOLD, ink(cookie), OW)
        d.lines([(wx + 95, 1120), (wx + 95, 1320)], WHITE, 14)
        d.lines([(wx, 1220), (wx + 190, 1220)], WHITE, 14)
        d.lines([(wx - 20, 1110 + (0)), (wx + 210, 1110)], WHITE, 22)
    # icing zigzag under roof and at the base
    zz = [(l + 20 + k * 54, 1000 + (30 if k % 2 else 0)) for k in range(20)]
    d.lines(zz, WHITE, 18)
    # round peppermints at the base
    for x in range(540, 1500, 160):
        if 800 < x < 1200:
            continue
        d.circle(x, 1620, 52, WHITE, DKRED, 10)
        d.pie(x, 1620, 52, 52, 90, 180, RED)
        d.pie(x, 1620, 52, 52, 270, 360, RED)
    # round window in the gable
    d.circle(1000, 720, 90, GOLD, ink(cookie), OW)
    d.lines([(910, 720), (1090, 720)], WHITE, 12)
    d.lines([(1000, 630), (1000, 810)], WHITE, 12)
    # candy canes by the door
    candy_cane(d, 800, 1350, 1740, 50, 40, 0, (0, 0), RED)
    candy_cane(d, 1260, 1350, 1740, 50, 40, 0, (0, 0), RED)
    return d


def coroa_do_advento():
    d = new()
    cy = 1380
    # greenery ring seen from the side
    d.ell(1000, cy, 760, 280, DKGREEN)
    d.ell(1000, cy - 30, 520, 140, WHITE)
    candles = [(560, 1300, PURPLE), (1430, 1300, PURPLE)]
    back = [(800, 1180, PURPLE), (1200, 1180, PINK)]
    for x, base, col in back:
        candle(d, x, 640, base, 150, col)
        flame(d, x, 620, 1.0)
    # leaves around the ring
    for i in range(26):
        a = i * 360 / 26
        x = 1000 + 720 * math.cos(math.radians(a))
        y = cy + 250 * math.sin(math.radians(a))
        lf = place(leaf(260, 110), x, y, a + 90 + (25 if i % 2 else -25), 1.0)
        col = LEAF if i % 2 else rgb("3fae55")
        if math.sin(math.radians(a)) < -0.2:
            continue
        d.poly(lf, col, DKGREEN, 10)
    for x, base, col in candles:
        candle(d, x, 760, base, 160, col)
        flame(d, x, 740, 1.0)
    for i in range(18):
        a = 200 + i * 140 / 17
        x = 1000 + 780 * math.cos(math.radians(a))
        y = cy + 200 * math.sin(math.radians(a)) + 120
        _ = (x, y)
    # front leaves
    for i in range(16):
        a = 20 + i * 140 / 15
        x = 1000 + 700 * math.cos(math.radians(a))
        y = cy + 260 * math.sin(math.radians(a))
        lf = place(holly_leaf(260, 120, 3), x, y, a - 90 + (30 if i % 2 else -30), 1.0)
        d.poly(lf, LEAF if i % 2 else rgb("3aa34f"), DKGREEN, 10)
    for a in (30, 70, 110, 150, 200, 340):
        x = 1000 + 700 * math.cos(math.radians(a))
        y = cy + 250 * math.sin(math.radians(a))
        for dx, dy in ((-30, 0), (30, -10), (0, 35)):
            d.circle(x + dx, y + dy, 36, RED, DKRED, 8)
    bow(d, 1000, cy + 270, 0.9, RED)
    return d


def estrela_guia():
    d = new()
    # comet tail
    tail_top = bez((1000, 760), (700, 900), (420, 1300), (180, 1850), 14)
    tail_bot = bez((1120, 900), (880, 1150), (600, 1500), (320, 1900), 14)
    d.poly(tail_top + list(reversed(tail_bot)), rgb("fff1c1"))
    t2 = bez((1020, 830), (780, 1000), (520, 1400), (260, 1880), 14)
    d.lines(t2, LTGOLD, 40)
    d.lines(t2, WHITE, 12)
    # glow
    d.circle(1060, 820, 520, rgb("fffbe8"))
    d.circle(1060, 820, 400, rgb("fff3c4"))
    # long rays
    rays = []
    for a in range(0, 360, 45):
        ln = 700 if a % 90 == 0 else 480
        rays.append(rotate([(1060 - 26, 820), (1060, 820 - ln), (1060 + 26, 820)], a, 1060, 820))
    d.polys(rays, GOLD)
    faceted_star(d, 1060, 820, 380, GOLD, 8, -90, 0.5)
    d.circle(1060, 820, 90, LTGOLD, DKGOLD, 10)
    sparkles(d, [(400, 350, 80), (1650, 300, 70), (1700, 1400, 90), (600, 1100, 50), (1400, 1650, 60),
                 (300, 700, 40), (1800, 900, 40)], GOLD)
    return d


def flocos_de_neve():
    d = new()
    snowflake(d, 1000, 1000, 560, BLUE, 34)
    snowflake(d, 400, 420, 260, rgb("5aa0de"), 20, 15)
    snowflake(d, 1620, 430, 230, rgb("78b7e8"), 18, 10)
    snowflake(d, 420, 1600, 230, rgb("78b7e8"), 18, 20)
    snowflake(d, 1600, 1560, 290, rgb("5aa0de"), 22, 5)
    d.polys([regular(x, y, r, 8) for x, y, r in ((1000, 180, 40), (180, 1000, 35), (1830, 1000, 40),
                                                 (1000, 1830, 36), (700, 250, 22), (1300, 1780, 24),
                                                 (230, 1250, 20), (1780, 760, 22))], ICE, rgb("9cc3e6"), 6)
    return d


def flor_de_natal():
    d = new()
    c = (1000, 1000)
    for i in range(5):
        a = 36 + i * 72
        lf = place(leaf(820, 380, 10), c[0], c[1], a, 1.0)
        d.poly(lf, LEAF, DKGREEN, OW)
        d.lines(place([(0, -60), (0, -760)], c[0], c[1], a), DKGREEN, 12)
    for i in range(6):
        a = i * 60
        lf = place(leaf(760, 320, 10), c[0], c[1], a, 1.0)
        d.poly(lf, rgb("c8102e"), rgb("7a0a1c"), OW)
        half = [p for p in leaf(760, 320, 10) if p[0] >= 0]
        d.poly(place(half, c[0], c[1], a), rgb("a50d26"))
        d.lines(place([(0, -60), (0, -700)], c[0], c[1], a), rgb("7a0a1c"), 10)
    for i in range(6):
        a = 30 + i * 60
        lf = place(leaf(500, 240, 10), c[0], c[1], a, 1.0)
        d.poly(lf, rgb("e0203f"), rgb("8a0c22"), OW)
        d.lines(place([(0, -60), (0, -440)], c[0], c[1], a), rgb("9c1028"), 10)
    for i in range(7):
        a = i * 360 / 7
        x = c[0] + 70 * math.cos(math.radians(a))
        y = c[1] + 70 * math.sin(math.radians(a))
        d.circle(x, y, 42, GOLD, rgb("5a7a1a"), 8)
        d.circle(x - 10, y - 10, 12, LTGOLD)
    d.circle(c[0], c[1], 40, rgb("8bc34a"), rgb("4a7a1a"), 8)
    return d


def gorro_do_papai_noel():
    d = new()
    body = path((420, 1400), ((520, 900), (700, 420), (1100, 330)),
                ((1500, 260), (1700, 600), (1650, 1000)),
                ((1580, 800), (1450, 650), (1300, 700)),
                ((1450, 1000), (1550, 1250), (1580, 1400)), n=12)
    d.poly(body, RED, DKRED, OW)
    fold = path((1100, 330), ((1400, 340), (1520, 600), (1650, 1000)),
                ((1580, 800), (1450, 650), (1300, 700)), n=10)
    d.poly(fold, darker(RED, 0.22))
    shine = path((600, 1300), ((660, 900), (800, 560), (1050, 430)),
                 ((850, 620), (760, 950), (720, 1300)), n=10)
    d.poly(shine, lighter(RED, 0.25))
    # fur brim
    brim = []
    top = bez((330, 1380), (700, 1300), (1300, 1300), (1670, 1380), 16)
    bot = bez((1690, 1680), (1300, 1600), (700, 1600), (310, 1680), 16)
    for i, p in enumerate(top):
        brim.append((p[0], p[1] - (22 if i % 2 else 0)))
    for i, p in enumerate(bot):
        brim.append((p[0], p[1] + (22 if i % 2 else 0)))
    d.poly(brim, WHITE, rgb("9fb4c8"), OW)
    d.poly(bez((360, 1560), (700, 1500), (1300, 1500), (1650, 1570), 12) + list(reversed(bot)), rgb("e3ebf3"))
    d.poly(brim, None, rgb("9fb4c8"), OW)
    pom = bumpy_circle(1640, 1060, 180, 11, 0.12)
    d.poly(pom, WHITE, rgb("9fb4c8"), OW)
    d.ell(1670, 1100, 120, 110, rgb("e3ebf3"))
    holly_sprig(d, 560, 1400, 0.7, -10)
    sparkles(d, [(400, 500, 70), (1800, 300, 50), (1760, 1700, 60)], GOLD)
    return d


def guirlanda():
    d = new()
    cx, cy = 1000, 980
    d.circle(cx, cy, 760, DKGREEN)
    d.circle(cx, cy, 400, WHITE)
    for ring, (rr, n, ln, off) in enumerate(((700, 22, 330, 0), (560, 20, 300, 9), (440, 18, 260, 4))):
        for i in range(n):
            a = off + i * 360 / n
            x = cx + rr * math.cos(math.radians(a))
            y = cy + rr * math.sin(math.radians(a))
            col = [LEAF, rgb("3aa34f"), rgb("24803a")][(i + ring) % 3]
            lf = place(leaf(ln, 120) if ring != 1 else holly_leaf(ln, 140, 3), x, y, a + 130, 1.0)
            d.poly(lf, col, DKGREEN, 10)
    for a in (15, 60, 100, 160, 200, 235, 300, 335):
        x = cx + 560 * math.cos(math.radians(a))
        y = cy + 560 * math.sin(math.radians(a))
        for dx, dy in ((-30, -5), (32, -12), (0, 34)):
            d.circle(x + dx, y + dy, 38, RED, DKRED, 8)
        d.circle(x - 40, y - 18, 10, lighter(RED, 0.6))
    for a, col in ((130, GOLD), (320, BLUE), (250, GOLD)):
        x = cx + 600 * math.cos(math.radians(a))
        y = cy + 600 * math.sin(math.radians(a))
        bauble(d, x, y, 75, col, 0)
    bow(d, cx, cy + 640, 1.4, RED)
    return d


def igreja_na_neve():
    d = new()
    # round night vignette
    d.circle(1000, 1000, 900, NAVY, rgb("13204d"), OW)
    d.chord(1000, 1000, 900, 900, 200, 340, SNOW)
    d.poly([(130, 1300), (500, 1200), (900, 1270), (1300, 1180), (1870, 1290), (1850, 1420), (150, 1420)], SNOW)
    d.circle(1000, 1000, 900, None, rgb("13204d"), OW)
    d.polys([regular(x, y, 14, 6) for x, y in ((400, 500), (600, 300), (1500, 420), (1650, 700),
                                                 (350, 850), (1300, 250), (800, 560), (1550, 950))], WHITE)
    d.circle(1520, 430, 110, LTGOLD)
    d.circle(1570, 400, 100, NAVY)
    # church
    wall = rgb("f1e4cf")
    d.rect(620, 900, 1350, 1420, wall, ink(wall), OW)
    d.rect(1100, 910, 1340, 1410, darker(wall, 0.12))
    d.poly([(560, 920), (985, 620), (1410, 920)], rgb("a13a2c"), ink(RED), OW)
    d.poly([(540, 930), (985, 600), (1430, 930), (1400, 960), (1250, 880), (1100, 920), (985, 840),
            (850, 910), (700, 870), (570, 960)], SNOW, ICE, 10)
    # tower
    d.rect(860, 520, 1110, 1420, wall, ink(wall), OW)
    d.rect(1030, 530, 1100, 1410, darker(wall, 0.12))
    d.poly([(820, 540), (985, 180), (1150, 540)], rgb("a13a2c"), ink(RED), OW)
    d.poly([(810, 550), (985, 170), (1160, 550), (1130, 575), (1060, 520), (985, 560), (910, 510), (835, 580)],
           SNOW, ICE, 10)
    d.lines([(985, 170), (985, 40)], GOLD, 20)
    d.lines([(935, 90), (1035, 90)], GOLD, 20)
    d.rrect(920, 600, 1050, 760, 130, 130, GOLD, DKGOLD, 10)
    d.rrect(910, 1190, 1060, 1424, 150, 150, rgb("6b3b1a"), DKBROWN, 10)
    for wx in (680, 1200):
        d.rrect(wx, 1000, wx + 110, 1200, 110, 110, GOLD, DKGOLD, 10)
    # small firs
    pine(d, 420, 1380, 260, 420, GREEN, snow=True)
    pine(d, 1580, 1370, 300, 480, rgb("2b8a45"), snow=True)
    return d


def lanterna():
    d = new()
    metal = rgb("3b3f4a")
    d.ell(1000, 260, 170, 150, None, metal, 34)
    d.poly([(700, 560), (1000, 330), (1300, 560)], metal, BLACK, OW)
    d.rect(660, 540, 1340, 620, metal, BLACK, OW)
    d.ell(1000, 1070, 330, 420, rgb("fff1b5"))
    d.rect(700, 620, 1300, 1500, rgb("fff6cf"), metal, OW)
    d.ell(1000, 1100, 230, 330, rgb("ffe58a"))
    candle(d, 1000, 1050, 1480, 170, WHITE)
    flame(d, 1000, 1030, 1.3)
    for x in (700, 1000, 1300):
        d.rect(x - 22, 620, x + 22, 1500, metal, BLACK, 10)
    d.rect(640, 1500, 1360, 1600, metal, BLACK, OW)
    d.rect(700, 1600, 1300, 1680, darker(metal, 0.2), BLACK, OW)
    d.lines([(760, 640), (940, 640)], WHITE, 10)
    holly_sprig(d, 1290, 1560, 0.9, 10)
    bow(d, 740, 560, 0.8, RED)
    return d


def meia_de_natal():
    d = new()
    body = path((640, 520), ((640, 900), (660, 1150), (600, 1320)),
                ((520, 1500), (560, 1800), (860, 1800)),
                ((1100, 1800), (1250, 1700), (1380, 1580)),
                ((1480, 1480), (1420, 1280), (1220, 1300)),
                ((1140, 1300), (1180, 1000), (1180, 520)), n=10)
    d.poly(body, RED, DKRED, OW)
    toe = path((1220, 1300), ((1420, 1280), (1480, 1480), (1380, 1580)),
               ((1300, 1660), (1220, 1700), (1160, 1720)),
               ((1180, 1600), (1200, 1450), (1220, 1300)), n=8)
    d.poly(toe, GREEN, DKGREEN, OW)
    heel = path((610, 1360), ((560, 1480), (560, 1640), (700, 1740)),
                ((760, 1650), (780, 1500), (610, 1360)), n=8)
    d.poly(heel, GREEN, DKGREEN, OW)
    d.polys([star(x, y, 60, 26) for x, y in ((800, 800), (1010, 980), (780, 1150), (1000, 1350),
                                             (850, 1530))], WHITE)
    # things sticking out
    candy_cane(d, 1180, 200, 700, 80, 60, 12, (1180, 700), RED)
    gift(d, 700, 300, 960, 540, BLUE, GOLD, lid=False)
    d.rect(720, 320, 700, 300, BLUE)
    # cuff
    cuff = bumpy_circle(910, 0, 1, 1, 0)
    _ = cuff
    d.rrect(560, 460, 1260, 700, 80, 80, WHITE, rgb("9fb4c8"), OW)
    d.rrect(580, 600, 1240, 690, 60, 60, rgb("e3ebf3"))
    d.lines(bez((620, 520), (500, 380), (440, 460), (580, 560), 10), DKGREEN, 26)
    holly_sprig(d, 700, 560, 0.7, 0)
    return d


def papai_noel():
    d = new()
    d.circle(1000, 1000, 380, SKIN, rgb("c98f66"), OW)
    # beard
    beard = []
    n = 22
    for i in range(n + 1):
        a = math.radians(-10 + 200 * i / n)
        k = 1.0 + (0.08 if i % 2 else 0)
        beard.append((1000 + 520 * k * math.cos(a), 1040 + 640 * k * math.sin(a) * (1.0 if math.sin(a) > 0 else 0.3)))
    beard += [(640, 1080), (760, 1260), (1000, 1320), (1240, 1260), (1360, 1080)]
    d.poly(beard, WHITE, rgb("9fb4c8"), OW)
    d.poly([(660, 1500), (1000, 1730), (1340, 1500), (1000, 1600)], rgb("e3ebf3"))
    # mouth and moustache
    d.ell(1000, 1230, 70, 50, rgb("b5383a"))
    for sgn in (-1, 1):
        m = path((1000, 1140), ((1000 + sgn * 80, 1060), (1000 + sgn * 250, 1080), (1000 + sgn * 330, 1180)),
                 ((1000 + sgn * 220, 1150), (1000 + sgn * 90, 1210), (1000, 1160)), n=8)
        d.poly(m, WHITE, rgb("9fb4c8"), 10)
    d.circle(1000, 1080, 75, rgb("e57373"), rgb("b5383a"), 10)
    d.circle(980, 1060, 20, rgb("f8bbbb"))
    d.ell(790, 1080, 70, 45, rgb("f4a6a6"))
    d.ell(1210, 1080, 70, 45, rgb("f4a6a6"))
    for x in (880, 1120):
        d.ell(x, 950, 36, 48, BLACK)
        d.circle(x + 10, 935, 12, WHITE)
        d.lines(bez((x - 80, 870), (x - 40, 830), (x + 40, 830), (x + 80, 870), 6), WHITE, 34)
    # hat
    hat = path((560, 780), ((620, 380), (900, 180), (1200, 220)),
               ((1450, 260), (1600, 500), (1640, 740)),
               ((1560, 600), (1480, 520), (1400, 560)),
               ((1430, 640), (1440, 700), (1440, 780)), n=12)
    d.poly(hat, RED, DKRED, OW)
    d.poly(path((1200, 220), ((1450, 260), (1600, 500), (1640, 740)),
                ((1560, 600), (1480, 520), (1400, 560)), n=8), darker(RED, 0.2))
    brim = []
    top = bez((500, 760), (800, 680), (1200, 680), (1500, 760), 14)
    bot = bez((1510, 920), (1200, 850), (800, 850), (490, 920), 14)
    for i, p in enumerate(top):
        brim.append((p[0], p[1] - (18 if i % 2 else 0)))
    for i, p in enumerate(bot):
        brim.append((p[0], p[1] + (18 if i % 2 else 0)))
    d.poly(brim, WHITE, rgb("9fb4c8"), OW)
    d.poly(bumpy_circle(1640, 800, 150, 10, 0.12), WHITE, rgb("9fb4c8"), OW)
    sparkles(d, [(350, 400, 70), (1760, 1400, 60), (300, 1500, 50)], GOLD)
    return d


def presentes():
    d = new()
    d.ell(1000, 1800, 850, 90, rgb("eef2f6"))
    gift(d, 250, 900, 900, 1800, RED, GOLD, pattern="dots")
    gift(d, 1050, 1150, 1750, 1810, BLUE, rgb("f4f4f4"), pattern="stripes")
    gift(d, 700, 1300, 1200, 1840, GREEN, RED, lid=False)
    gift(d, 1150, 500, 1550, 1110, GOLD, RED, pattern="stripes")
    sparkles(d, [(300, 500, 70), (1750, 400, 60), (900, 500, 50)], GOLD)
    return d


def presepio():
    d = new()
    d.ell(1000, 1780, 880, 120, rgb("f3e3b5"))
    wood = rgb("8a5a2b")
    # star with rays
    d.polys([rotate([(988, 260), (1000, -60), (1012, 260)], a, 1000, 230) for a in range(0, 360, 30)],
            LTGOLD)
    faceted_star(d, 1000, 230, 140, GOLD)
    # stable
    d.poly([(300, 750), (1000, 420), (1700, 750), (1700, 820), (1000, 500), (300, 820)], wood, DKBROWN, OW)
    d.poly([(380, 800), (1000, 510), (1620, 800), (1620, 1760), (380, 1760)], rgb("5c3a1c"))
    d.poly([(1000, 510), (1620, 800), (1620, 1760), (1000, 1760)], rgb("4c2f16"))
    for x in (360, 1640):
        d.rect(x - 40, 760, x + 40, 1770, wood, DKBROWN, OW)
    d.poly([(250, 770), (1000, 400), (1750, 770), (1750, 860), (1000, 490), (250, 860)], rgb("c9a45c"),
           rgb("7d6228"), OW)
    for k in range(1, 8):
        t = k / 8
        d.lines([(250 + 750 * t, 770 - 370 * t), (250 + 750 * t, 860 - 370 * t)], rgb("7d6228"), 8)
        d.lines([(1750 - 750 * t, 770 - 370 * t), (1750 - 750 * t, 860 - 370 * t)], rgb("7d6228"), 8)
    # glow around the manger
    d.ell(1000, 1420, 420, 330, rgb("ffe9a6"))
    d.ell(1000, 1450, 300, 220, rgb("fff3cc"))
    # Mary (left, blue mantle)
    d.poly(path((720, 1050), ((600, 1150), (540, 1500), (520, 1760)), n=10) + [(900, 1760), (860, 1300)],
           BLUE, darker(BLUE, 0.4), OW)
    d.poly(path((700, 1060), ((650, 1250), (640, 1500), (660, 1760)), n=8) + [(860, 1760), (820, 1200)],
           rgb("eaf2ff"), None)
    d.circle(760, 1080, 95, SKIN, rgb("c98f66"), 10)
    d.poly(path((650, 1160), ((600, 920), (880, 900), (880, 1070)), n=10) + [(830, 1030), (700, 1020)],
           BLUE, darker(BLUE, 0.4), 10)
    d.ell(760, 1000, 150, 150, None, GOLD, 10)
    # Joseph (right, brown robe and staff)
    d.lines([(1420, 900), (1440, 1770)], DKBROWN, 26)
    d.lines(bez((1420, 900), (1380, 820), (1480, 780), (1490, 860), 6), DKBROWN, 26)
    d.poly([(1240, 1050), (1140, 1760), (1500, 1760), (1410, 1050)], rgb("a0522d"), DKBROWN, OW)
    d.poly([(1320, 1060), (1300, 1760), (1400, 1760), (1380, 1060)], rgb("6d8b3a"))
    d.circle(1320, 1010, 95, SKIN, rgb("c98f66"), 10)
    d.poly(bez((1235, 1040), (1250, 1160), (1390, 1160), (1405, 1040), 8) + [(1330, 1070)], rgb("7a5a40"))
    d.poly(path((1220, 1060), ((1190, 860), (1450, 860), (1420, 1060)), n=8) + [(1390, 990), (1250, 990)],
           rgb("c9a45c"), rgb("7d6228"), 10)
    d.arc(1320, 940, 150, 150, 0, 180, GOLD, 10)
    # manger with the child
    d.poly([(830, 1500), (1170, 1500), (1120, 1640), (880, 1640)], wood, DKBROWN, OW)
    d.lines([(880, 1640), (840, 1760)], DKBROWN, 24)
    d.lines([(1120, 1640), (1160, 1760)], DKBROWN, 24)
    d.poly([(820, 1510), (850, 1450), (900, 1480), (960, 1430), (1040, 1470), (1100, 1430), (1150, 1470),
            (1185, 1510)], GOLD, DKGOLD, 8)
    d.ell(1000, 1450, 110, 60, WHITE, rgb("9fb4c8"), 10)
    d.circle(930, 1420, 50, SKIN, rgb("c98f66"), 8)
    d.circle(930, 1420, 90, None, GOLD, 10)
    return d


def rena():
    d = new()
    fur = rgb("9b6a3f")
    # antlers
    for sgn in (-1, 1):
        main = [(1000 + sgn * 200, 700), (1000 + sgn * 330, 430), (1000 + sgn * 520, 220), (1000 + sgn * 720, 160)]
        d.lines(main, DKBROWN, 70)
        d.lines([(1000 + sgn * 300, 480), (1000 + sgn * 220, 260), (1000 + sgn * 250, 150)], DKBROWN, 56)
        d.lines([(1000 + sgn * 470, 260), (1000 + sgn * 470, 100)], DKBROWN, 50)
        d.lines([(1000 + sgn * 560, 210), (1000 + sgn * 720, 320)], DKBROWN, 46)
        d.lines(main, rgb("b27a45"), 30)
    # ears
    for sgn in (-1, 1):
        ear = place(leaf(300, 150), 1000 + sgn * 330, 860, sgn * 65, 1.0)
        d.poly(ear, fur, ink(fur), OW)
        d.poly(place(leaf(220, 80), 1000 + sgn * 330, 860, sgn * 65, 1.0), rgb("f0b8a0"))
    # neck and head
    d.poly([(720, 1400), (640, 1900), (1360, 1900), (1280, 1400)], fur, ink(fur), OW)
    d.ell(1000, 1000, 360, 420, fur, ink(fur), OW)
    d.ell(1000, 1270, 250, 210, rgb("e6c39a"), ink(fur), OW)
    d.ell(1000, 760, 120, 90, rgb("b27a45"))
    for x in (860, 1140):
        d.ell(x, 930, 60, 76, WHITE, BLACK, 8)
        d.ell(x + 8, 945, 38, 50, BLACK)
        d.circle(x + 20, 928, 14, WHITE)
    d.circle(1000, 1190, 115, RED, DKRED, OW)
    d.circle(965, 1155, 35, lighter(RED, 0.6))
    d.lines(bez((910, 1360), (960, 1420), (1040, 1420), (1090, 1360), 8), ink(fur), 14)
    d.ell(780, 1150, 60, 35, rgb("f4a6a6"))
    d.ell(1220, 1150, 60, 35, rgb("f4a6a6"))
    # scarf and bell
    d.poly(bez((660, 1560), (850, 1660), (1150, 1660), (1340, 1560), 10) +
           bez((1360, 1680), (1150, 1790), (850, 1790), (640, 1680), 10), GREEN, DKGREEN, OW)
    for x in range(720, 1300, 110):
        d.lines([(x, 1600 + abs(x - 1000) * -0.1 + 30), (x + 40, 1720 + abs(x - 1000) * -0.1)], RED, 26)
    d.circle(1000, 1790, 80, GOLD, DKGOLD, OW)
    d.lines([(950, 1800), (1050, 1800)], DKGOLD, 12)
    holly_sprig(d, 1230, 720, 0.6, 10)
    return d


def bell(d, cx, top, h, ang, color=GOLD):
    w = h * 0.95
    shape = path((0, 0), ((w * 0.34, 0), (w * 0.36, h * 0.25), (w * 0.38, h * 0.5)),
                 ((w * 0.4, h * 0.7), (w * 0.45, h * 0.82), (w * 0.55, h * 0.9)),
                 ((w * 0.55, h * 1.0), (-w * 0.55, h * 1.0), (-w * 0.55, h * 0.9)),
                 ((-w * 0.45, h * 0.82), (-w * 0.4, h * 0.7), (-w * 0.38, h * 0.5)),
                 ((-w * 0.36, h * 0.25), (-w * 0.34, 0), (0, 0)), n=8)
    d.circle(*place([(0, h * 0.98)], cx, top, ang)[0], h * 0.12, DKGOLD, darker(DKGOLD, 0.3), OW)
    d.poly(place(shape, cx, top, ang), color, ink(color), OW)
    shade = path((w * 0.05, h * 0.05), ((w * 0.3, h * 0.1), (w * 0.3, h * 0.5), (w * 0.36, h * 0.62)),
                 ((w * 0.42, h * 0.8), (w * 0.5, h * 0.88), (w * 0.52, h * 0.92)), n=8) + \
        [(w * 0.2, h * 0.94), (w * 0.16, h * 0.5)]
    d.poly(place(shade, cx, top, ang), darker(color, 0.15))
    hl = path((-w * 0.2, h * 0.12), ((-w * 0.28, h * 0.3), (-w * 0.3, h * 0.6), (-w * 0.36, h * 0.8)), n=8) + \
        [(-w * 0.26, h * 0.8), (-w * 0.18, h * 0.4)]
    d.poly(place(hl, cx, top, ang), lighter(color, 0.6))
    band = [(-w * 0.5, h * 0.86), (w * 0.5, h * 0.86), (w * 0.53, h * 0.92), (-w * 0.53, h * 0.92)]
    d.poly(place(band, cx, top, ang), darker(color, 0.25))


def sinos_dourados():
    d = new()
    bell(d, 760, 640, 950, 18)
    bell(d, 1240, 640, 950, -18)
    holly_sprig(d, 1000, 540, 1.0, 0, 3, leaves=(-170, -120, -60, -10))
    bow(d, 1000, 560, 1.3, RED)
    sparkles(d, [(300, 400, 70), (1700, 380, 80), (250, 1400, 50), (1760, 1500, 60)], GOLD)
    return d


def treno():
    d = new()
    snow_ground(d, 1000, 1720, 900, 130)
    # runners
    run = path((280, 1560), ((500, 1640), (1400, 1640), (1600, 1560)),
               ((1760, 1500), (1800, 1300), (1650, 1280)),
               ((1560, 1270), (1560, 1380), (1650, 1380)), n=12)
    d.lines(run, DKGOLD, 50)
    d.lines(run, GOLD, 26)
    d.lines(bez((260, 1560), (170, 1540), (150, 1440), (240, 1420), 8), DKGOLD, 50)
    d.lines(bez((260, 1560), (170, 1540), (150, 1440), (240, 1420), 8), GOLD, 26)
    for x in (520, 900, 1300):
        d.lines([(x, 1400), (x, 1610)], DKGOLD, 36)
    # presents in the sleigh
    gift(d, 520, 760, 860, 1100, GREEN, RED, lid=False)
    gift(d, 820, 640, 1180, 1060, BLUE, GOLD, pattern="dots")
    gift(d, 1120, 820, 1380, 1120, PURPLE, LTGOLD, lid=False)
    # body
    body = path((300, 900), ((300, 1200), (380, 1440), (620, 1440)),
                ((900, 1440), (1300, 1440), (1450, 1400)),
                ((1620, 1350), (1720, 1150), (1660, 900)),
                ((1620, 760), (1480, 740), (1460, 880)),
                ((1450, 960), (1420, 1000), (1300, 1020)),
                ((1000, 1060), (700, 1040), (500, 980)),
                ((420, 950), (380, 880), (300, 900)), n=10)
    d.poly(body, RED, DKRED, OW)
    d.poly(move(scale(body, 0.9, 0.9, 1000, 1150), 0, 10), darker(RED, 0.12))
    scroll = bez((500, 1340), (800, 1200), (1100, 1380), (1400, 1200), 12)
    d.lines(scroll, GOLD, 24)
    for x, y in ((700, 1280), (1200, 1290)):
        d.arc(x, y, 70, 70, 0, 270, GOLD, 20)
    d.lines([(1460, 880), (1600, 860), (1660, 900)], GOLD, 22)
    d.circle(1560, 1030, 70, None, GOLD, 22)
    sparkles(d, [(300, 500, 70), (1700, 450, 60), (1000, 300, 50)], GOLD)
    return d


def velas():
    d = new()
    d.ell(1000, 1760, 760, 110, rgb("e6c8a0"), rgb("a07b4a"), OW)
    d.ell(1000, 1740, 700, 80, rgb("f3dcbc"))
    candle(d, 620, 900, 1720, 240, RED)
    candle(d, 1000, 600, 1740, 280, WHITE, stripes=True)
    candle(d, 1380, 1050, 1720, 240, GREEN)
    flame(d, 620, 880, 1.4)
    flame(d, 1000, 580, 1.6)
    flame(d, 1380, 1030, 1.4)
    holly_sprig(d, 420, 1700, 0.9, -20)
    holly_sprig(d, 1600, 1700, 0.9, 20)
    holly_sprig(d, 1000, 1790, 0.8, 0, 3, leaves=(-160, -20))
    return d


def vila_na_neve():
    d = new()
    d.poly(path((80, 1300), ((400, 1150), (700, 1250), (1000, 1200)),
                ((1300, 1150), (1600, 1180), (1920, 1300)), n=14) + [(1920, 1850), (80, 1850)], SNOW, ICE, 12)
    d.poly(path((80, 1600), ((600, 1480), (1200, 1700), (1920, 1560)), n=14) + [(1920, 1850), (80, 1850)],
           rgb("e3edf8"))
    faceted_star(d, 1000, 260, 120, GOLD)
    house(d, 300, 1360, 360, 300, rgb("c0392b"), rgb("6d4c41"))
    house(d, 820, 1290, 400, 360, rgb("f0d9a8"), rgb("8d6e63"), windows=2)
    house(d, 1380, 1380, 340, 290, rgb("3e7cb1"), rgb("5d4037"))
    # church tower behind
    pine(d, 220, 1480, 220, 420, GREEN, snow=True)
    pine(d, 1800, 1500, 240, 460, rgb("2b8a45"), snow=True)
    pine(d, 1260, 1420, 180, 360, GREEN, snow=True)
    pine(d, 760, 1650, 260, 420, rgb("2b8a45"), snow=True)
    d.polys([regular(x, y, r, 6) for x, y, r in ((300, 500, 20), (600, 380, 16), (1450, 480, 22),
                                                 (1700, 720, 18), (420, 820, 16), (1200, 700, 14),
                                                 (800, 640, 18), (1600, 300, 16), (150, 300, 14),
                                                 (1850, 1000, 16))], ICE, rgb("7aa3c9"), 6)
    return d


CLIPARTS = {
    "Anjo": None,  # filled below
    "Árvore de Natal": arvore_de_natal,
    "Azevinho": azevinho,
    "Bengala de Doce": bengala_de_doce,
    "Bolas de Natal": bolas_de_natal,
    "Boneco de Neve": boneco_de_neve,
    "Cartão Estrelado": cartao_estrelado,
    "Casa de Gengibre": casa_de_gengibre,
    "Coroa do Advento": coroa_do_advento,
    "Estrela Guia": estrela_guia,
    "Flocos de Neve": flocos_de_neve,
    "Flor de Natal": flor_de_natal,
    "Gorro do Papai Noel": gorro_do_papai_noel,
    "Guirlanda": guirlanda,
    "Igreja na Neve": igreja_na_neve,
    "Lanterna": lanterna,
    "Meia de Natal": meia_de_natal,
    "Papai Noel": papai_noel,
    "Pinheiro Enfeitado": pinheiro_enfeitado,
    "Presentes": presentes,
    "Presépio": presepio,
    "Rena": rena,
    "Sinos Dourados": sinos_dourados,
    "Trenó": treno,
    "Velas": velas,
    "Vila na Neve": vila_na_neve,
}


def anjo():
    d = new()
    robe = rgb("fbfbff")
    # wings
    for sgn in (-1, 1):
        wing = path((1000 + sgn * 80, 900), ((1000 + sgn * 300, 520), (1000 + sgn * 700, 420), (1000 + sgn * 820, 560)),
                    ((1000 + sgn * 760, 700), (1000 + sgn * 800, 820), (1000 + sgn * 700, 900)),
                    ((1000 + sgn * 720, 1000), (1000 + sgn * 600, 1100), (1000 + sgn * 520, 1080)),
                    ((1000 + sgn * 450, 1200), (1000 + sgn * 300, 1200), (1000 + sgn * 120, 1100)), n=10)
        d.poly(wing, rgb("e8f1fb"), rgb("8fb0d6"), OW)
        for k, (x0, y0, x1, y1) in enumerate(((300, 620, 700, 600), (280, 760, 700, 760), (260, 900, 620, 960))):
            d.lines(bez((1000 + sgn * x0 * 0.6, y0 + 120), (1000 + sgn * x0, y0), (1000 + sgn * x1 * 0.9, y1 - 20),
                        (1000 + sgn * x1, y1), 8), rgb("a9c4e4"), 12)
    # robe
    rb = path((1000, 820), ((880, 900), (760, 1300), (600, 1780)),
              ((800, 1840), (1200, 1840), (1400, 1780)),
              ((1240, 1300), (1120, 900), (1000, 820)), n=12)
    d.poly(rb, robe, rgb("9fb4c8"), OW)
    d.poly(path((1000, 830), ((1100, 950), (1240, 1350), (1400, 1780)), ((1300, 1810), (1250, 1815), (1180, 1820)),
                ((1150, 1400), (1080, 1000), (1000, 830)), n=10), rgb("e3ebf3"))
    d.lines(bez((620, 1760), (800, 1700), (1200, 1700), (1380, 1760), 10), GOLD, 26)
    d.poly([(900, 1100), (1100, 1100), (1110, 1150), (890, 1150)], GOLD, DKGOLD, 8)
    # sleeves and hands holding a star
    for sgn in (-1, 1):
        sl = [(1000 + sgn * 60, 920), (1000 + sgn * 230, 1150), (1000 + sgn * 200, 1290), (1000 + sgn * 40, 1290),
              (1000 + sgn * 20, 1150)]
        d.poly(sl, robe, rgb("9fb4c8"), OW)
    d.circle(1000, 1280, 60, SKIN, rgb("c98f66"), 10)
    # hair and face
    hair = rgb("f2c14e")
    d.poly(bumpy_circle(1000, 660, 230, 12, 0.1, ry=250), hair, darker(hair, 0.35), OW)
    d.circle(1000, 690, 175, SKIN, rgb("c98f66"), 12)
    d.poly(path((830, 640), ((860, 500), (1140, 500), (1170, 640)), ((1100, 560), (1000, 580), (900, 560)),
                ((880, 600), (850, 620), (830, 640)), n=8), hair, darker(hair, 0.35), 10)
    for x in (940, 1060):
        d.arc(x, 700, 32, 26, 200, 340, BLACK, 10)
    d.arc(1000, 760, 50, 40, 200, 340, rgb("b5383a"), 10)
    d.ell(900, 760, 40, 26, rgb("f4a6a6"))
    d.ell(1100, 760, 40, 26, rgb("f4a6a6"))
    # halo
    d.ell(1000, 400, 190, 55, None, DKGOLD, 44)
    d.ell(1000, 400, 190, 55, None, GOLD, 26)
    faceted_star(d, 1000, 1230, 110, GOLD)
    sparkles(d, [(300, 300, 70), (1700, 300, 70), (260, 1400, 60), (1740, 1420, 60), (1000, 180, 40)], GOLD)
    return d


CLIPARTS["Anjo"] = anjo
