#!/usr/bin/python3
"""Generates the raster art shipped with Lumiral.

Every picture is drawn from code (shapes, gradients, random scatter with
fixed seeds), so running this script again gives the same files.

  assets/dados/inicio.bmp    main menu picture, 520 x 300, 24-bit BMP
  assets/dados/cartao.bmp    menu animation strip, 10 frames side by side
  assets/dados/inicio@2x.bmp the same two drawn at twice the size, for screens
  assets/dados/cartao@2x.bmp at 150 % or 200 % (the program uses them above 100 %)
  assets/netimg/*.jpg        pictures offered for internet cards
  assets/site/fundo.jpg      tileable background of the card's web page

Usage: /usr/bin/python3 tools/art/gen_raster.py [--out REPO_ROOT] [--preview DIR]
"""

import argparse
import math
import os
import random
import unicodedata

import cairo
from PIL import Image

TAU = 2 * math.pi

# Menu picture and the place of the animation inside it.
MENU_W, MENU_H = 520, 300
ANIM_X, ANIM_Y = 19, 134
FRAME_W, FRAME_H = 140, 160
FRAMES = 10

TITLE_FONT = "Lobster Two"


# ---------------------------------------------------------------- basics

def rgb(hexstr):
    hexstr = hexstr.lstrip("#")
    return tuple(int(hexstr[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def new_canvas(w, h):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    return surf, ctx


def to_image(surf):
    surf.flush()
    w, h = surf.get_width(), surf.get_height()
    img = Image.frombuffer("RGBA", (w, h), bytes(surf.get_data()), "raw",
                           "BGRA", surf.get_stride(), 1)
    return img.convert("RGB")


def set_col(ctx, c, a=1.0):
    if isinstance(c, str):
        c = rgb(c)
    ctx.set_source_rgba(c[0], c[1], c[2], a)


def linear(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for stop in stops:
        off, col = stop[0], stop[1]
        a = stop[2] if len(stop) > 2 else 1.0
        if isinstance(col, str):
            col = rgb(col)
        g.add_color_stop_rgba(off, col[0], col[1], col[2], a)
    return g


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy,
                             r0, cx, cy, r1)
    for stop in stops:
        off, col = stop[0], stop[1]
        a = stop[2] if len(stop) > 2 else 1.0
        if isinstance(col, str):
            col = rgb(col)
        g.add_color_stop_rgba(off, col[0], col[1], col[2], a)
    return g


def fill_rect(ctx, x, y, w, h, src):
    ctx.rectangle(x, y, w, h)
    if isinstance(src, cairo.Pattern):
        ctx.set_source(src)
    else:
        set_col(ctx, src)
    ctx.fill()


def glow(ctx, x, y, r, col, a=0.8):
    ctx.set_source(radial(x, y, 0, r, [(0, col, a), (0.35, col, a * 0.45),
                                       (1, col, 0)]))
    ctx.arc(x, y, r, 0, TAU)
    ctx.fill()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def sparkle(ctx, x, y, size, col="#ffffff", a=1.0):
    """Four-pointed twinkle with a soft halo."""
    glow(ctx, x, y, size * 1.1, col, 0.35 * a)
    set_col(ctx, col, a)
    star_path(ctx, x, y, size, size * 0.16, points=4, rot=0)
    ctx.fill()


def star_field(ctx, rng, w, h, n, max_r=1.2, col="#ffffff", sparkles=0,
               avoid=None):
    for _ in range(n):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        if avoid and avoid(x, y):
            continue
        r = rng.uniform(0.3, max_r)
        set_col(ctx, col, rng.uniform(0.35, 1.0) * (1 - 0.5 * y / max(h, 1)))
        ctx.arc(x, y, r, 0, TAU)
        ctx.fill()
    for _ in range(sparkles):
        x, y = rng.uniform(0, w), rng.uniform(0, h * 0.8)
        if avoid and avoid(x, y):
            continue
        sparkle(ctx, x, y, rng.uniform(3, 6), col, rng.uniform(0.6, 1.0))


def snowfall(ctx, rng, w, h, n, rmin=0.6, rmax=2.2, amin=0.5, amax=0.95,
             avoid=None):
    for _ in range(n):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(rmin, rmax)
        a = rng.uniform(amin, amax)
        if avoid and avoid(x, y):
            continue
        ctx.set_source(radial(x, y, 0, r, [(0, "#ffffff", a), (0.6, "#ffffff", a * 0.8),
                                           (1, "#ffffff", 0)]))
        ctx.arc(x, y, r, 0, TAU)
        ctx.fill()


def snowflake(ctx, x, y, r, col, a=1.0, lw=None, rot=0.0):
    """Six-armed crystal with side branches."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(rot)
    set_col(ctx, col, a)
    ctx.set_line_width(lw if lw else max(0.8, r * 0.09))
    for i in range(6):
        ctx.save()
        ctx.rotate(i * TAU / 6)
        ctx.move_to(0, 0)
        ctx.line_to(0, -r)
        for t, s in ((0.45, 0.32), (0.72, 0.22)):
            ctx.move_to(0, -r * t)
            ctx.line_to(-r * s, -r * (t + s * 0.8))
            ctx.move_to(0, -r * t)
            ctx.line_to(r * s, -r * (t + s * 0.8))
        ctx.stroke()
        ctx.restore()
    ctx.arc(0, 0, r * 0.12, 0, TAU)
    ctx.fill()
    ctx.restore()


def moon(ctx, x, y, r):
    glow(ctx, x, y, r * 3.2, "#cfd8ff", 0.35)
    ctx.set_source(radial(x, y, 0, r, [(0, "#fffbe8"), (0.8, "#f4ecc8"), (1, "#e4dab0")],
                          fx=x - r * 0.3, fy=y - r * 0.3))
    ctx.arc(x, y, r, 0, TAU)
    ctx.fill()
    # soft craters
    for dx, dy, cr in ((-0.3, -0.2, 0.22), (0.3, 0.25, 0.16), (0.05, 0.45, 0.1),
                       (0.35, -0.35, 0.09)):
        set_col(ctx, "#d8cfa6", 0.45)
        ctx.arc(x + dx * r, y + dy * r, cr * r, 0, TAU)
        ctx.fill()


def hill(ctx, w, base, pts, src):
    """A ridge through pts (x, y) closed down to y = base."""
    ctx.move_to(-5, base)
    ctx.line_to(-5, pts[0][1])
    prev = (-5, pts[0][1])
    for p in pts:
        mx = (prev[0] + p[0]) / 2
        ctx.curve_to(mx, prev[1], mx, p[1], p[0], p[1])
        prev = p
    ctx.curve_to(w + 5, prev[1], w + 5, prev[1], w + 5, prev[1])
    ctx.line_to(w + 5, base)
    ctx.close_path()
    if isinstance(src, cairo.Pattern):
        ctx.set_source(src)
    else:
        set_col(ctx, src)
    ctx.fill()


def pine(ctx, cx, base_y, height, width, dark="#0f3d24", light="#2f7a45",
         snow=0.0, tiers=4, trunk="#4a2e1c"):
    """Layered fir tree. Returns the tiers as (top_y, bottom_y, half_width)."""
    trunk_h = height * 0.1
    fill_rect(ctx, cx - width * 0.06, base_y - trunk_h * 1.6, width * 0.12,
              trunk_h * 1.6, linear(cx - width * 0.06, 0, cx + width * 0.06, 0,
                                    [(0, trunk), (1, mix(rgb(trunk), (0, 0, 0), 0.4))]))
    crown_bottom = base_y - trunk_h
    crown_top = base_y - height
    out = []
    span = crown_bottom - crown_top
    for i in range(tiers):
        t0 = i / tiers
        t1 = (i + 1) / tiers
        top = crown_top + span * (t0 * 0.82)
        bot = crown_top + span * (0.18 + t1 * 0.82)
        half = width / 2 * (0.34 + 0.66 * t1)
        out.append((top, bot, half))
    for top, bot, half in out:
        ctx.move_to(cx, top)
        ctx.curve_to(cx - half * 0.3, top + (bot - top) * 0.4,
                     cx - half * 0.7, bot - (bot - top) * 0.2, cx - half, bot)
        # scalloped lower edge
        n = max(3, int(half / 7))
        for k in range(n):
            x0 = cx - half + 2 * half * k / n
            x1 = cx - half + 2 * half * (k + 1) / n
            ctx.curve_to(x0 + (x1 - x0) * 0.3, bot + 3 + half * 0.04,
                         x0 + (x1 - x0) * 0.7, bot + 3 + half * 0.04, x1, bot)
        ctx.curve_to(cx + half * 0.7, bot - (bot - top) * 0.2,
                     cx + half * 0.3, top + (bot - top) * 0.4, cx, top)
        ctx.close_path()
        ctx.set_source(linear(cx - half, 0, cx + half, 0,
                              [(0, dark), (0.55, light), (1, dark)]))
        ctx.fill_preserve()
        set_col(ctx, "#000000", 0.12)
        ctx.set_line_width(0.6)
        ctx.stroke()
        if snow > 0:
            # snow resting on the lower edge of each tier
            ctx.save()
            set_col(ctx, "#f4f8ff", snow)
            n = max(3, int(half / 7))
            ctx.move_to(cx - half, bot)
            for k in range(n):
                x0 = cx - half + 2 * half * k / n
                x1 = cx - half + 2 * half * (k + 1) / n
                ctx.curve_to(x0 + (x1 - x0) * 0.3, bot - 4 - half * 0.05,
                             x0 + (x1 - x0) * 0.7, bot - 4 - half * 0.05, x1, bot)
            for k in range(n, 0, -1):
                x0 = cx - half + 2 * half * k / n
                x1 = cx - half + 2 * half * (k - 1) / n
                ctx.curve_to(x0 + (x1 - x0) * 0.3, bot + 2,
                             x0 + (x1 - x0) * 0.7, bot + 2, x1, bot)
            ctx.close_path()
            ctx.fill()
            ctx.restore()
    return out


def house(ctx, x, base_y, w, h, roof_h, wall="#7a3b2e", roof="#3b2a3a",
          window="#ffd27a", lit=(1, 1), snow=True, door=True, chimney=True,
          wall_dark=None):
    wall_dark = wall_dark or mix(rgb(wall) if isinstance(wall, str) else wall,
                                 (0, 0, 0), 0.35)
    if chimney:
        fill_rect(ctx, x + w * 0.68, base_y - h - roof_h * 0.9, w * 0.12,
                  roof_h * 0.7, mix(rgb(roof) if isinstance(roof, str) else roof,
                                     (0, 0, 0), 0.2))
        if snow:
            fill_rect(ctx, x + w * 0.66, base_y - h - roof_h * 0.95, w * 0.16,
                      2.2, "#f2f6ff")
    fill_rect(ctx, x, base_y - h, w, h, linear(x, 0, x + w, 0,
                                               [(0, wall), (1, wall_dark)]))
    # roof
    ctx.move_to(x - w * 0.1, base_y - h)
    ctx.line_to(x + w / 2, base_y - h - roof_h)
    ctx.line_to(x + w * 1.1, base_y - h)
    ctx.close_path()
    set_col(ctx, roof)
    ctx.fill()
    if snow:
        ctx.move_to(x - w * 0.12, base_y - h + 1)
        ctx.line_to(x + w / 2, base_y - h - roof_h - 1.5)
        ctx.line_to(x + w * 1.12, base_y - h + 1)
        ctx.curve_to(x + w * 0.9, base_y - h - 3, x + w * 0.8, base_y - h + 2,
                     x + w * 0.6, base_y - h - roof_h * 0.45)
        ctx.curve_to(x + w * 0.45, base_y - h - roof_h * 0.5, x + w * 0.3,
                     base_y - h + 1, x + w * 0.1, base_y - h - 2)
        ctx.close_path()
        ctx.set_source(linear(0, base_y - h - roof_h, 0, base_y - h,
                              [(0, "#ffffff"), (1, "#cbd8f0")]))
        ctx.fill()
    # windows
    ww = w * 0.2
    wh = h * 0.32
    wy = base_y - h * 0.72
    positions = [x + w * 0.14, x + w * 0.66] if door else [x + w * 0.2, x + w * 0.6]
    for i, wx in enumerate(positions):
        on = lit[i % len(lit)]
        if on:
            glow(ctx, wx + ww / 2, wy + wh / 2, ww * 2.2, window, 0.35)
            fill_rect(ctx, wx, wy, ww, wh, linear(0, wy, 0, wy + wh,
                                                  [(0, "#fff2c0"), (1, window)]))
        else:
            fill_rect(ctx, wx, wy, ww, wh, "#1d2440")
        set_col(ctx, "#2a1a14", 0.8)
        ctx.set_line_width(max(0.6, ww * 0.12))
        ctx.move_to(wx + ww / 2, wy)
        ctx.line_to(wx + ww / 2, wy + wh)
        ctx.move_to(wx, wy + wh / 2)
        ctx.line_to(wx + ww, wy + wh / 2)
        ctx.stroke()
    if door:
        dw, dh = w * 0.2, h * 0.5
        fill_rect(ctx, x + w * 0.4, base_y - dh, dw, dh, "#3a2016")
    if snow:
        fill_rect(ctx, x - 2, base_y - 2, w + 4, 3, "#eef3ff")


def silhouette_house(ctx, x, base_y, w, h, roof_h, col, window="#ffcf6a",
                     windows=(), steeple=False):
    set_col(ctx, col)
    ctx.rectangle(x, base_y - h, w, h)
    ctx.fill()
    ctx.move_to(x - 1.5, base_y - h)
    ctx.line_to(x + w / 2, base_y - h - roof_h)
    ctx.line_to(x + w + 1.5, base_y - h)
    ctx.close_path()
    ctx.fill()
    # snow on roof
    set_col(ctx, "#dfe8fb", 0.9)
    ctx.move_to(x - 1.5, base_y - h)
    ctx.line_to(x + w / 2, base_y - h - roof_h)
    ctx.line_to(x + w + 1.5, base_y - h)
    ctx.line_to(x + w / 2, base_y - h - roof_h + 2.2)
    ctx.close_path()
    ctx.fill()
    for (fx, fy, fw, fh) in windows:
        wx, wy = x + fx * w, base_y - h + fy * h
        glow(ctx, wx + fw / 2, wy + fh / 2, max(fw, fh) * 2.0, window, 0.3)
        fill_rect(ctx, wx, wy, fw, fh, window)


def church(ctx, x, base_y, w, h, col, window="#ffcf6a"):
    silhouette_house(ctx, x, base_y, w, h, h * 0.45, col,
                     window, windows=[(0.2, 0.3, 2.5, 5), (0.65, 0.3, 2.5, 5)])
    tw = w * 0.36
    tx = x + w * 0.5 - tw / 2 - w * 0.55
    th = h * 1.9
    set_col(ctx, col)
    ctx.rectangle(tx, base_y - th, tw, th)
    ctx.fill()
    ctx.move_to(tx - 1, base_y - th)
    ctx.line_to(tx + tw / 2, base_y - th - tw * 1.8)
    ctx.line_to(tx + tw + 1, base_y - th)
    ctx.close_path()
    ctx.fill()
    set_col(ctx, "#dfe8fb", 0.9)
    ctx.move_to(tx + tw / 2, base_y - th - tw * 1.8)
    ctx.line_to(tx - 1, base_y - th)
    ctx.line_to(tx + tw / 2 - 1, base_y - th - tw * 1.2)
    ctx.close_path()
    ctx.fill()
    # cross
    cx = tx + tw / 2
    cy = base_y - th - tw * 1.8
    set_col(ctx, col)
    ctx.set_line_width(1)
    ctx.move_to(cx, cy)
    ctx.line_to(cx, cy - 6)
    ctx.move_to(cx - 2, cy - 4)
    ctx.line_to(cx + 2, cy - 4)
    ctx.stroke()
    # rose window
    glow(ctx, cx, base_y - th * 0.7, tw * 1.2, window, 0.4)
    set_col(ctx, window)
    ctx.arc(cx, base_y - th * 0.7, tw * 0.22, 0, TAU)
    ctx.fill()


def title_text(ctx, text, x, y, size, fill_stops, outline="#5a1a10", glow_col="#ffd98a",
               glow_a=0.35, center=False, font=TITLE_FONT, bold=True):
    ctx.save()
    ctx.select_font_face(font, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    if center:
        x = x - ext.x_advance / 2
    # halo
    for k in range(6, 0, -1):
        ctx.new_path()
        ctx.move_to(x, y)
        ctx.text_path(text)
        set_col(ctx, glow_col, glow_a / 6)
        ctx.set_line_width(k * 2.2)
        ctx.stroke()
    ctx.new_path()
    ctx.move_to(x + 1.5, y + 2)
    ctx.text_path(text)
    set_col(ctx, "#000000", 0.45)
    ctx.fill()
    ctx.new_path()
    ctx.move_to(x, y)
    ctx.text_path(text)
    ctx.set_source(linear(0, y - size * 0.75, 0, y + size * 0.1, fill_stops))
    ctx.fill_preserve()
    set_col(ctx, outline, 0.9)
    ctx.set_line_width(1.0)
    ctx.stroke()
    ctx.restore()
    return ext


def bulb(ctx, x, y, col, on, r=2.2):
    if on:
        glow(ctx, x, y, r * 4.2, col, 0.55)
        ctx.set_source(radial(x, y, 0, r, [(0, "#ffffff"), (0.45, mix(rgb(col), (1, 1, 1), 0.4)),
                                           (1, col)]))
    else:
        ctx.set_source(radial(x, y, 0, r, [(0, mix(rgb(col), (0, 0, 0), 0.35)),
                                           (1, mix(rgb(col), (0, 0, 0), 0.65))],
                              fx=x - r * 0.3, fy=y - r * 0.3))
    ctx.arc(x, y, r, 0, TAU)
    ctx.fill()
    if not on:
        set_col(ctx, "#ffffff", 0.35)
        ctx.arc(x - r * 0.35, y - r * 0.35, r * 0.3, 0, TAU)
        ctx.fill()


def bauble(ctx, x, y, r, col, hang=0.0, string_col="#d8c070"):
    """Shiny Christmas ball; hang > 0 draws a thread of that length above."""
    c = rgb(col) if isinstance(col, str) else col
    if hang > 0:
        set_col(ctx, string_col, 0.9)
        ctx.set_line_width(max(0.6, r * 0.06))
        ctx.move_to(x, y - r - hang)
        ctx.line_to(x, y - r)
        ctx.stroke()
    ctx.set_source(radial(x, y, 0, r, [(0, mix(c, (1, 1, 1), 0.55)), (0.35, c),
                                       (1, mix(c, (0, 0, 0), 0.55))],
                          fx=x - r * 0.35, fy=y - r * 0.4))
    ctx.arc(x, y, r, 0, TAU)
    ctx.fill()
    # cap
    cw = r * 0.42
    fill_rect(ctx, x - cw / 2, y - r - r * 0.18, cw, r * 0.28,
              linear(x - cw / 2, 0, x + cw / 2, 0,
                     [(0, "#8a7030"), (0.4, "#f6e6a0"), (1, "#8a7030")]))
    # highlight
    ctx.save()
    ctx.translate(x - r * 0.38, y - r * 0.38)
    ctx.rotate(-0.7)
    ctx.scale(r * 0.34, r * 0.18)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    set_col(ctx, "#ffffff", 0.55)
    ctx.fill()


def gift(ctx, x, y, w, h, box, ribbon, lid=True):
    """Gift box with top-left corner at (x, y)."""
    bc = rgb(box) if isinstance(box, str) else box
    fill_rect(ctx, x, y, w, h, linear(x, 0, x + w, 0,
                                      [(0, mix(bc, (1, 1, 1), 0.15)), (0.7, bc),
                                       (1, mix(bc, (0, 0, 0), 0.35))]))
    rc = rgb(ribbon) if isinstance(ribbon, str) else ribbon
    rw = max(2, w * 0.14)
    fill_rect(ctx, x + w / 2 - rw / 2, y, rw, h,
              linear(x + w / 2 - rw / 2, 0, x + w / 2 + rw / 2, 0,
                     [(0, mix(rc, (0, 0, 0), 0.2)), (0.5, mix(rc, (1, 1, 1), 0.3)),
                      (1, mix(rc, (0, 0, 0), 0.2))]))
    if lid:
        lh = max(3, h * 0.16)
        fill_rect(ctx, x - w * 0.04, y - lh * 0.3, w * 1.08, lh,
                  linear(0, y - lh * 0.3, 0, y + lh * 0.7,
                         [(0, mix(bc, (1, 1, 1), 0.25)), (1, mix(bc, (0, 0, 0), 0.2))]))
        fill_rect(ctx, x + w / 2 - rw / 2, y - lh * 0.3, rw, lh, rc)
    # bow
    bx, by = x + w / 2, y - (h * 0.05)
    bs = max(4, w * 0.22)
    for side in (-1, 1):
        ctx.move_to(bx, by)
        ctx.curve_to(bx + side * bs * 1.3, by - bs * 1.1, bx + side * bs * 1.4,
                     by + bs * 0.2, bx, by)
        set_col(ctx, mix(rc, (0, 0, 0), 0.05))
        ctx.fill_preserve()
        set_col(ctx, mix(rc, (0, 0, 0), 0.45), 0.8)
        ctx.set_line_width(0.8)
        ctx.stroke()
    set_col(ctx, mix(rc, (1, 1, 1), 0.2))
    ctx.arc(bx, by, bs * 0.25, 0, TAU)
    ctx.fill()


def holly_leaf(ctx, x, y, length, angle, col="#1f6b34"):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    L = length
    W = L * 0.36
    ctx.move_to(0, 0)
    pts = 4
    for i in range(1, pts + 1):
        t = i / pts
        xm = L * (t - 0.5 / pts)
        ctx.curve_to(xm - L * 0.05, -W * math.sin(math.pi * (t - 0.5 / pts)) * 0.6,
                     xm, -W * math.sin(math.pi * (t - 0.5 / pts)) * 1.1,
                     L * t, -W * math.sin(math.pi * t) * 0.55)
    for i in range(pts - 1, -1, -1):
        t = i / pts
        xm = L * (t + 0.5 / pts)
        ctx.curve_to(xm + L * 0.05, W * math.sin(math.pi * (t + 0.5 / pts)) * 0.6,
                     xm, W * math.sin(math.pi * (t + 0.5 / pts)) * 1.1,
                     L * t, W * math.sin(math.pi * t) * 0.55)
    ctx.close_path()
    c = rgb(col)
    ctx.set_source(linear(0, -W, 0, W, [(0, mix(c, (1, 1, 1), 0.2)), (1, mix(c, (0, 0, 0), 0.35))]))
    ctx.fill()
    set_col(ctx, mix(c, (1, 1, 1), 0.35), 0.8)
    ctx.set_line_width(max(0.6, L * 0.03))
    ctx.move_to(0, 0)
    ctx.line_to(L * 0.95, 0)
    ctx.stroke()
    ctx.restore()


def berry(ctx, x, y, r, col="#c8102e"):
    c = rgb(col)
    ctx.set_source(radial(x, y, 0, r, [(0, mix(c, (1, 1, 1), 0.5)), (0.4, c),
                                       (1, mix(c, (0, 0, 0), 0.5))],
                          fx=x - r * 0.35, fy=y - r * 0.35))
    ctx.arc(x, y, r, 0, TAU)
    ctx.fill()


def holly_sprig(ctx, x, y, s, angle=0.0):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    holly_leaf(ctx, 0, 0, s, -2.5, "#1c6a33")
    holly_leaf(ctx, 0, 0, s, -0.6, "#237a3c")
    holly_leaf(ctx, 0, 0, s * 0.9, -1.55, "#185c2c")
    for dx, dy in ((-s * 0.1, -s * 0.05), (s * 0.1, -s * 0.02), (0, s * 0.1)):
        berry(ctx, dx, dy, s * 0.11)
    ctx.restore()


def flame(ctx, x, y, h, intensity=1.0):
    """Candle flame whose base is at (x, y)."""
    glow(ctx, x, y - h * 0.5, h * 2.6, "#ffb347", 0.45 * intensity)
    glow(ctx, x, y - h * 0.5, h * 1.2, "#ffe39a", 0.5 * intensity)
    w = h * 0.32
    ctx.move_to(x, y - h)
    ctx.curve_to(x + w * 0.4, y - h * 0.6, x + w, y - h * 0.3, x, y)
    ctx.curve_to(x - w, y - h * 0.3, x - w * 0.4, y - h * 0.6, x, y - h)
    ctx.close_path()
    ctx.set_source(linear(0, y - h, 0, y, [(0, "#fff2b0"), (0.5, "#ffd36a"),
                                           (0.85, "#ff9a2e"), (1, "#6a78ff", 0.8)]))
    ctx.fill()
    ctx.move_to(x, y - h * 0.55)
    ctx.curve_to(x + w * 0.35, y - h * 0.3, x + w * 0.3, y - h * 0.1, x, y - h * 0.05)
    ctx.curve_to(x - w * 0.3, y - h * 0.1, x - w * 0.35, y - h * 0.3, x, y - h * 0.55)
    set_col(ctx, "#ffffff", 0.8)
    ctx.fill()


def candle(ctx, x, base_y, w, h, col="#f4ead2", lit=1.0, drip=True):
    c = rgb(col)
    top = base_y - h
    ctx.set_source(linear(x - w / 2, 0, x + w / 2, 0,
                          [(0, mix(c, (0, 0, 0), 0.25)), (0.35, mix(c, (1, 1, 1), 0.3)),
                           (1, mix(c, (0, 0, 0), 0.4))]))
    ctx.rectangle(x - w / 2, top, w, h)
    ctx.fill()
    ctx.save()
    ctx.translate(x, top)
    ctx.scale(w / 2, w * 0.12)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    set_col(ctx, mix(c, (1, 1, 1), 0.2))
    ctx.fill()
    if drip:
        ctx.move_to(x - w * 0.3, top)
        ctx.curve_to(x - w * 0.32, top + h * 0.15, x - w * 0.16, top + h * 0.18,
                     x - w * 0.18, top + h * 0.02)
        set_col(ctx, mix(c, (1, 1, 1), 0.25))
        ctx.fill()
    # wick
    set_col(ctx, "#2a1d10")
    ctx.set_line_width(max(0.8, w * 0.06))
    ctx.move_to(x, top)
    ctx.line_to(x, top - w * 0.22)
    ctx.stroke()
    if lit > 0:
        # warm light falling on the top of the candle
        glow(ctx, x, top, w * 0.8, "#ffd27a", 0.4 * lit)
        flame(ctx, x, top - w * 0.12, w * 1.1 * (0.55 + 0.45 * lit), lit)


def bokeh(ctx, rng, w, h, n, cols, rmin=4, rmax=14, amax=0.25):
    for _ in range(n):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(rmin, rmax)
        col = rng.choice(cols)
        a = rng.uniform(0.08, amax)
        ctx.set_source(radial(x, y, 0, r, [(0, col, a * 0.55), (0.8, col, a * 0.8), (1, col, 0)]))
        ctx.arc(x, y, r, 0, TAU)
        ctx.fill()


def vignette(ctx, w, h, a=0.45):
    r = math.hypot(w, h) / 2
    ctx.set_source(radial(w / 2, h / 2, r * 0.45, r * 1.05,
                          [(0, "#000000", 0), (1, "#000000", a)]))
    ctx.paint()


# ---------------------------------------------------------------- main menu

TREE_CX = ANIM_X + FRAME_W // 2          # centre of the lighting tree
TREE_BASE = ANIM_Y + 142
TREE_TOP = ANIM_Y + 30
STAR_Y = ANIM_Y + 26
LIGHT_COLS = ["#ff5a4e", "#ffd23f", "#5ad1ff", "#7dff7a", "#ff8ad8"]


def menu_tree_lights():
    """Bulb places of the menu tree, in the order in which they light up."""
    bulbs = []
    crown_h = TREE_BASE - 12 - TREE_TOP
    rows = 6
    for i in range(rows):
        t = (i + 1) / (rows + 0.6)
        y0 = TREE_TOP + crown_h * t
        half = 8 + 50 * t
        n = 3 + i
        for k in range(n):
            u = (k + 0.5) / n
            x = TREE_CX - half + 2 * half * u
            y = y0 + 10 * math.sin(math.pi * u) * (0.6 + 0.4 * t) - 4 * (1 - t)
            bulbs.append((x, y, LIGHT_COLS[(i * 2 + k) % len(LIGHT_COLS)]))
    # bottom row first so the lights climb toward the star
    bulbs.sort(key=lambda b: -b[1])
    return bulbs


def draw_menu_background(ctx):
    w, h = MENU_W, MENU_H
    rng = random.Random(1225)
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, 0, 230, [
        (0, "#070b24"), (0.45, "#131d4d"), (0.8, "#2c3a7a"), (1, "#5a5290")]))
    # faint aurora-like warm glow at the horizon on the right
    glow(ctx, 360, 230, 200, "#b58ad8", 0.18)

    def avoid(x, y):
        return 230 < x < 520 and 20 < y < 110
    star_field(ctx, rng, w, 205, 170, max_r=1.1, sparkles=0, avoid=None)
    for (sx, sy, ss) in ((200, 30, 4.5), (470, 140, 3.5), (150, 95, 3.0),
                         (240, 130, 3.2), (505, 22, 3.0)):
        sparkle(ctx, sx, sy, ss, "#ffffff", 0.9)
    moon(ctx, 72, 52, 24)

    # distant mountains and snowy hills
    hill(ctx, w, h, [(0, 188), (70, 170), (150, 192), (230, 168), (320, 186),
                     (400, 160), (470, 180), (520, 170)],
         linear(0, 150, 0, 215, [(0, "#6f7fb8"), (1, "#3e4c88")]))
    hill(ctx, w, h, [(0, 214), (90, 204), (190, 212), (300, 198), (410, 206), (520, 196)],
         linear(0, 195, 0, 240, [(0, "#aab8e6"), (1, "#7f8fc8")]))

    # village on the hill
    vil = "#27305f"
    rng2 = random.Random(77)
    for x in (196, 222, 470, 500):
        pine(ctx, x, 214, 26, 14, dark="#14284a", light="#24406a", snow=0.6, tiers=3,
             trunk="#1a2038")
    houses = [(236, 214, 24, 14, 10, [(0.2, 0.35, 4, 5), (0.62, 0.35, 4, 5)]),
              (266, 212, 18, 12, 9, [(0.35, 0.35, 5, 5)]),
              (340, 210, 26, 15, 11, [(0.15, 0.3, 4, 5), (0.65, 0.3, 4, 5)]),
              (372, 212, 20, 12, 10, [(0.3, 0.35, 5, 5)]),
              (398, 210, 28, 16, 12, [(0.18, 0.3, 4, 6), (0.6, 0.3, 4, 6)]),
              (432, 208, 22, 13, 9, [(0.35, 0.35, 5, 5)])]
    for (x, by, hw, hh, rh, wins) in houses:
        silhouette_house(ctx, x, by, hw, hh, rh, vil, windows=wins)
    church(ctx, 306, 211, 26, 18, vil)
    for x in (288, 458):
        pine(ctx, x, 216, 22, 12, dark="#14284a", light="#24406a", snow=0.6, tiers=3,
             trunk="#1a2038")
    # snow field in front
    hill(ctx, w, h, [(0, 238), (120, 226), (260, 234), (380, 222), (520, 232)],
         linear(0, 222, 0, 300, [(0, "#e8efff"), (0.5, "#c7d4f2"), (1, "#9fb0de")]))
    # soft shadows in the snow
    for (x, y, rx, ry) in ((300, 262, 90, 8), (460, 280, 70, 7), (200, 290, 80, 6)):
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(rx, ry)
        ctx.arc(0, 0, 1, 0, TAU)
        ctx.restore()
        set_col(ctx, "#8e9fd2", 0.28)
        ctx.fill()
    # warm lit cottage at the right in the foreground
    pine(ctx, 488, 262, 66, 40, snow=0.85, tiers=4)
    house(ctx, 400, 258, 56, 32, 22, wall="#8a4030", roof="#4a2a3c", lit=(1, 1))
    pine(ctx, 382, 262, 46, 28, snow=0.85, tiers=4)
    # footpath
    ctx.move_to(420, 258)
    ctx.curve_to(400, 275, 320, 282, 250, 300)
    ctx.line_to(300, 300)
    ctx.curve_to(360, 286, 420, 278, 434, 258)
    ctx.close_path()
    set_col(ctx, "#aebde6", 0.45)
    ctx.fill()

    snowman(ctx, 232, 284, 50)

    # the title
    title_text(ctx, "Feliz Natal", 378, 78, 58,
               [(0, "#fff6c8"), (0.5, "#ffd45a"), (1, "#d08a1c")],
               outline="#6a3a08", glow_col="#ffe6a0", glow_a=0.5, center=True)
    ctx.save()
    ctx.select_font_face(TITLE_FONT, cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(17)
    msg = "paz, amor e alegria"
    ext = ctx.text_extents(msg)
    ctx.move_to(378 - ext.x_advance / 2, 104)
    set_col(ctx, "#e8ecff", 0.9)
    ctx.show_text(msg)
    ctx.restore()

    # the big tree that will light up (inside the animation area)
    pine(ctx, TREE_CX, TREE_BASE, TREE_BASE - TREE_TOP, 124, dark="#0c3a22",
         light="#2a7a44", snow=0.55, tiers=5, trunk="#4a2e1c")
    # garlands
    for (y0, half, sag) in ((ANIM_Y + 62, 21, 8), (ANIM_Y + 86, 33, 10),
                            (ANIM_Y + 110, 45, 11)):
        ctx.move_to(TREE_CX - half, y0 - 6)
        ctx.curve_to(TREE_CX - half * 0.4, y0 + sag, TREE_CX + half * 0.4, y0 + sag,
                     TREE_CX + half, y0 - 6)
        set_col(ctx, "#d8b64a", 0.75)
        ctx.set_line_width(1.4)
        ctx.stroke()
    # snow mound and gifts at the foot of the tree
    ctx.save()
    ctx.translate(TREE_CX, TREE_BASE + 4)
    ctx.scale(64, 10)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    ctx.set_source(radial(TREE_CX, TREE_BASE + 4, 0, 64, [(0, "#f4f7ff"), (1, "#dbe4fa", 0)]))
    ctx.fill()
    gift(ctx, TREE_CX - 48, TREE_BASE - 8, 22, 16, "#c8283a", "#ffd76a")
    gift(ctx, TREE_CX + 26, TREE_BASE - 6, 20, 14, "#2a6ad0", "#f2f2f2")
    gift(ctx, TREE_CX - 20, TREE_BASE - 2, 16, 11, "#f2c230", "#c8283a")
    gift(ctx, TREE_CX + 8, TREE_BASE, 14, 10, "#7a3ac8", "#ffd76a")


def draw_menu_lights(ctx, frame):
    """Part of the picture that changes from frame to frame."""
    bulbs = menu_tree_lights()
    n_on = 0
    if frame >= 1:
        n_on = int(round(len(bulbs) * min(frame, 7) / 7.0))
    for i, (x, y, col) in enumerate(bulbs):
        bulb(ctx, x, y, col, i < n_on, r=2.4)
    # warm halo around the fully lit tree
    if frame >= 7:
        a = 0.10 if frame == 7 else 0.16
        ctx.save()
        ctx.translate(TREE_CX, ANIM_Y + 92)
        ctx.scale(1.0, 1.25)
        ctx.set_source(radial(0, 0, 0, 55, [(0, "#ffd27a", a), (1, "#ffd27a", 0)]))
        ctx.arc(0, 0, 55, 0, TAU)
        ctx.fill()
        ctx.restore()
    # star on the top
    level = {8: 0.55, 9: 1.0}.get(frame, 0.0)
    sx, sy = TREE_CX, STAR_Y
    if level > 0:
        glow(ctx, sx, sy, 22 * level, "#ffe9a0", 0.75 * level)
        if frame == 9:
            set_col(ctx, "#fff3c0", 0.55)
            star_path(ctx, sx, sy, 24, 1.4, points=8, rot=-math.pi / 2)
            ctx.fill()
            set_col(ctx, "#fff8e0", 0.35)
            star_path(ctx, sx, sy, 17, 1.2, points=8, rot=-math.pi / 2 + math.pi / 8)
            ctx.fill()
        inner = mix(rgb("#b8922a"), rgb("#fffbe0"), level)
        outer = mix(rgb("#7a5e18"), rgb("#ffc830"), level)
    else:
        inner, outer = rgb("#a8862e"), rgb("#6a5018")
    star_path(ctx, sx, sy, 11, 4.6)
    ctx.set_source(radial(sx, sy, 0, 11, [(0, inner), (1, outer)]))
    ctx.fill_preserve()
    set_col(ctx, "#5a3a08", 0.6)
    ctx.set_line_width(0.7)
    ctx.stroke()


def draw_menu_snow(ctx):
    rng = random.Random(2512)
    # keep the title readable
    snowfall(ctx, rng, MENU_W, MENU_H, 150, 0.5, 1.8, 0.45, 0.9,
             avoid=lambda x, y: 270 < x < 490 and 30 < y < 110)


def render_menu(frame, scale=1):
    surf, ctx = new_canvas(MENU_W * scale, MENU_H * scale)
    if scale != 1:
        ctx.scale(scale, scale)
    draw_menu_background(ctx)
    ctx.save()
    ctx.rectangle(ANIM_X, ANIM_Y, FRAME_W, FRAME_H)
    ctx.clip()
    draw_menu_lights(ctx, frame)
    ctx.restore()
    draw_menu_snow(ctx)
    return to_image(surf)


def build_menu(scale=1):
    """The menu picture, the animation strip and the last frame, drawn at 'scale' times the
    size (the same drawing, finer pixels)."""
    frames = [render_menu(k, scale) for k in range(FRAMES)]
    inicio = frames[0]
    fw, fh = FRAME_W * scale, FRAME_H * scale
    strip = Image.new("RGB", (fw * FRAMES, fh))
    box = (ANIM_X * scale, ANIM_Y * scale, ANIM_X * scale + fw, ANIM_Y * scale + fh)
    for k, img in enumerate(frames):
        strip.paste(img.crop(box), (k * fw, 0))
    # outside the animation area every state must be the very same picture
    base = inicio.copy()
    base.paste((0, 0, 0), box)
    for img in frames[1:]:
        other = img.copy()
        other.paste((0, 0, 0), box)
        assert other.tobytes() == base.tobytes(), "animation leaks out of its area"
    return inicio, strip, frames[-1]


# ---------------------------------------------------------------- cards

CARDS = []


def seed_of(name):
    """The scatter seed of a card: the sum of the letters of its name written without accents,
    so that giving a name its accents does not redraw the picture."""
    plain = "".join(c for c in unicodedata.normalize("NFD", name) if not unicodedata.combining(c))
    return sum(map(ord, plain))


def card(name):
    def reg(fn):
        CARDS.append((name, fn))
        return fn
    return reg


CARD_W, CARD_H = 350, 300

def snowman(ctx, x, base_y, s, scarf="#c8283a", hat="#1c1c2a"):
    """Snowman standing on (x, base_y); s is its total height."""
    r1, r2, r3 = s * 0.22, s * 0.16, s * 0.115
    y1 = base_y - r1
    y2 = y1 - r1 - r2 * 0.7
    y3 = y2 - r2 - r3 * 0.75
    ctx.save()
    ctx.translate(x, base_y)
    ctx.scale(r1 * 1.5, r1 * 0.28)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    set_col(ctx, "#7d8fc4", 0.35)
    ctx.fill()
    for (yy, rr) in ((y1, r1), (y2, r2), (y3, r3)):
        ctx.set_source(radial(x, yy, 0, rr, [(0, "#ffffff"), (0.6, "#eef3ff"), (1, "#a8b6e0")],
                              fx=x - rr * 0.35, fy=yy - rr * 0.4))
        ctx.arc(x, yy, rr, 0, TAU)
        ctx.fill_preserve()
        set_col(ctx, "#7d8cc0", 0.6)
        ctx.set_line_width(max(0.8, s * 0.006))
        ctx.stroke()
    # stick arms
    set_col(ctx, "#5a3a22")
    ctx.set_line_width(max(1.0, s * 0.018))
    for side in (-1, 1):
        ax = x + side * r2 * 0.9
        ctx.move_to(ax, y2 - r2 * 0.1)
        ex, ey = x + side * r2 * 2.4, y2 - r2 * 1.0
        ctx.line_to(ex, ey)
        ctx.move_to(x + side * r2 * 1.9, y2 - r2 * 0.7)
        ctx.line_to(x + side * r2 * 2.1, y2 - r2 * 1.25)
        ctx.stroke()
    # buttons
    for k in range(3):
        set_col(ctx, "#2a2a34")
        ctx.arc(x, y2 - r2 * 0.35 + k * r2 * 0.42, max(0.9, s * 0.014), 0, TAU)
        ctx.fill()
    # eyes, nose, smile
    set_col(ctx, "#1a1a22")
    for side in (-1, 1):
        ctx.arc(x + side * r3 * 0.35, y3 - r3 * 0.2, max(0.8, s * 0.013), 0, TAU)
        ctx.fill()
    ctx.move_to(x, y3 + r3 * 0.02)
    ctx.line_to(x + r3 * 0.95, y3 + r3 * 0.15)
    ctx.line_to(x, y3 + r3 * 0.24)
    ctx.close_path()
    set_col(ctx, "#f07a1a")
    ctx.fill()
    for k in range(5):
        a = math.pi * (0.25 + 0.5 * k / 4)
        ctx.arc(x + math.cos(a) * r3 * 0.55, y3 + r3 * 0.1 + math.sin(a) * r3 * 0.45,
                max(0.5, s * 0.008), 0, TAU)
        set_col(ctx, "#1a1a22")
        ctx.fill()
    # scarf
    c = rgb(scarf)
    ctx.save()
    ctx.translate(x, y3 + r3 * 0.85)
    ctx.scale(r3 * 1.05, r3 * 0.3)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    set_col(ctx, c)
    ctx.fill()
    ctx.move_to(x + r3 * 0.3, y3 + r3 * 0.9)
    ctx.line_to(x + r3 * 0.75, y3 + r3 * 2.1)
    ctx.line_to(x + r3 * 0.35, y3 + r3 * 2.2)
    ctx.line_to(x + r3 * 0.05, y3 + r3 * 1.0)
    ctx.close_path()
    set_col(ctx, mix(c, (0, 0, 0), 0.15))
    ctx.fill()
    # hat
    hw = r3 * 1.3
    fill_rect(ctx, x - hw, y3 - r3 * 0.85, hw * 2, r3 * 0.2, hat)
    fill_rect(ctx, x - hw * 0.62, y3 - r3 * 1.95, hw * 1.24, r3 * 1.15,
              linear(x - hw * 0.62, 0, x + hw * 0.62, 0,
                     [(0, mix(rgb(hat), (1, 1, 1), 0.2)), (1, hat)]))
    fill_rect(ctx, x - hw * 0.62, y3 - r3 * 1.05, hw * 1.24, r3 * 0.2, scarf)


def sky_night(ctx, w, h, stops=None):
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, 0, h, stops or [
        (0, "#060a22"), (0.55, "#17245a"), (1, "#3b4a8c")]))


@card("Árvore Iluminada")
def card_arvore(ctx, rng):
    w, h = CARD_W, CARD_H
    sky_night(ctx, w, h, [(0, "#080c28"), (0.6, "#18265e"), (1, "#2e3a78")])
    star_field(ctx, rng, w, 210, 150, 1.1)
    for (sx, sy, ss) in ((40, 40, 4), (300, 30, 5), (322, 120, 3.5), (22, 132, 3)):
        sparkle(ctx, sx, sy, ss, "#ffffff", 0.9)
    # distant snowy hill with a few lit windows
    hill(ctx, w, h, [(0, 222), (90, 208), (200, 220), (350, 204)],
         linear(0, 204, 0, 250, [(0, "#8a98cc"), (1, "#6a78b0")]))
    for (x, y) in ((30, 214), (52, 210), (292, 206), (318, 210)):
        silhouette_house(ctx, x - 8, y + 4, 16, 10, 7, "#2a3466", windows=[(0.35, 0.3, 4, 4)])
    # snow floor
    hill(ctx, w, h, [(0, 250), (110, 240), (230, 246), (350, 238)],
         linear(0, 236, 0, h, [(0, "#eef3ff"), (1, "#a9b9e2")]))
    for x, s in ((26, 74), (326, 84), (64, 50), (290, 58)):
        pine(ctx, x, 254, s, s * 0.55, dark="#1a3a5a", light="#2d5a7a", snow=0.85, tiers=4,
             trunk="#2a2a40")
    cx, base = 175, 266
    glow(ctx, cx, 160, 160, "#ffcc66", 0.25)
    ctx.save()
    ctx.translate(cx, base + 6)
    ctx.scale(120, 18)
    ctx.set_source(radial(0, 0, 0, 1, [(0, "#fff0c0", 0.85), (1, "#fff0c0", 0)]))
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.fill()
    ctx.restore()
    tiers = pine(ctx, cx, base, 224, 200, dark="#0a3a1e", light="#2f8c4c", snow=0.35,
                 tiers=6, trunk="#5a3420")
    # golden garlands
    for (top, bot, half) in tiers[1:]:
        y0 = top + (bot - top) * 0.55
        hw = half * 0.7
        ctx.move_to(cx - hw, y0 - 6)
        ctx.curve_to(cx - hw * 0.3, y0 + 10, cx + hw * 0.3, y0 + 10, cx + hw, y0 - 6)
        set_col(ctx, "#f2d06a", 0.8)
        ctx.set_line_width(1.6)
        ctx.stroke()
    # lights, then baubles
    for i, (top, bot, half) in enumerate(tiers):
        m = 3 + i * 2
        for k in range(m):
            u = (k + 0.5) / m
            y = top + (bot - top) * (0.3 + 0.4 * rng.random())
            span = (y - top) / (bot - top) * half * 0.8 + 4
            x = cx - span + 2 * span * u
            bulb(ctx, x, y, LIGHT_COLS[(i + k) % len(LIGHT_COLS)], True, r=1.9)
    cols = ["#d8203a", "#2a6ad8", "#f2b824", "#b03ad0", "#e8e8f0"]
    for i, (top, bot, half) in enumerate(tiers):
        n = 2 + i
        for k in range(n):
            u = (k + 0.5) / n
            x = cx - half * 0.78 + 1.56 * half * 0.78 * u + rng.uniform(-3, 3)
            y = bot - 7 - 3 * math.sin(math.pi * u)
            bauble(ctx, x, y, 4.4 + i * 0.4, cols[(i * 2 + k) % len(cols)], hang=2)
    # star
    sy = 44
    glow(ctx, cx, sy, 52, "#fff0b0", 0.8)
    set_col(ctx, "#fff6d0", 0.55)
    star_path(ctx, cx, sy, 44, 1.6, points=8)
    ctx.fill()
    set_col(ctx, "#fff6d0", 0.35)
    star_path(ctx, cx, sy, 28, 1.4, points=8, rot=-math.pi / 2 + math.pi / 8)
    ctx.fill()
    star_path(ctx, cx, sy, 16, 6.6)
    ctx.set_source(radial(cx, sy, 0, 16, [(0, "#ffffff"), (0.4, "#ffe680"), (1, "#e0a020")]))
    ctx.fill_preserve()
    set_col(ctx, "#8a5a08", 0.7)
    ctx.set_line_width(0.8)
    ctx.stroke()
    # gifts
    gift(ctx, cx - 96, base - 16, 38, 28, "#c8203a", "#ffd76a")
    gift(ctx, cx - 52, base - 4, 28, 20, "#2a6ad0", "#f4f4f4")
    gift(ctx, cx + 34, base - 18, 40, 30, "#1f8a4a", "#ff4a5a")
    gift(ctx, cx + 78, base - 2, 24, 18, "#f2c230", "#c8203a")
    gift(ctx, cx - 14, base + 4, 28, 16, "#8a3ad0", "#ffd76a")
    snowfall(ctx, rng, w, h, 140, 0.6, 2.2, 0.5, 0.95)
    vignette(ctx, w, h, 0.35)


@card("Boneco de Neve")
def card_boneco(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, 0, h, [(0, "#3a4f9a"), (0.5, "#8a8ed0"),
                                                     (0.75, "#e6b8d0"), (1, "#f4d8d8")]))
    star_field(ctx, rng, w, 120, 40, 1.0)
    glow(ctx, 280, 60, 90, "#fff4d8", 0.25)
    hill(ctx, w, h, [(0, 200), (100, 180), (210, 196), (350, 176)],
         linear(0, 170, 0, 230, [(0, "#c9d2f2"), (1, "#a4b0e0")]))
    for i in range(9):
        x = 10 + i * 42 + rng.uniform(-8, 8)
        s = rng.uniform(40, 70)
        pine(ctx, x, 205 + rng.uniform(-6, 6), s, s * 0.5, dark="#2a4470", light="#3f6090",
             snow=0.8, tiers=4, trunk="#2a2a44")
    hill(ctx, w, h, [(0, 232), (120, 222), (240, 232), (350, 218)],
         linear(0, 218, 0, h, [(0, "#ffffff"), (0.6, "#e3eaff"), (1, "#c2cff0")]))
    snowman(ctx, 170, 272, 190)
    # a little bird on the hat? keep a robin on the snow
    snowfall(ctx, rng, w, h, 160, 0.8, 2.6, 0.6, 1.0)
    vignette(ctx, w, h, 0.25)


@card("Enfeites Coloridos")
def card_enfeites(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, radial(w / 2, h / 2, 20, 260, [(0, "#8a1020"), (1, "#2a0408")]))
    bokeh(ctx, rng, w, h, 40, ["#ffd27a", "#ffffff", "#ff9a6a"], 5, 18, 0.22)
    # fir branch along the top
    ctx.set_line_width(3)
    set_col(ctx, "#3a2414")
    ctx.move_to(-10, 28)
    ctx.curve_to(100, 12, 240, 40, 360, 18)
    ctx.stroke()
    for i in range(260):
        t = rng.random()
        bx = -10 + 370 * t
        by = 28 + (12 - 28) * 3 * t * (1 - t) ** 2 + (40 - 28) * 3 * t * t * (1 - t) \
            + (18 - 28) * t ** 3
        a = rng.uniform(0, TAU)
        L = rng.uniform(8, 18)
        ctx.move_to(bx, by)
        ctx.line_to(bx + math.cos(a) * L, by + math.sin(a) * L * 0.8)
        set_col(ctx, mix(rgb("#0e4a26"), rgb("#3a9a56"), rng.random()))
        ctx.set_line_width(1.4)
        ctx.stroke()
    balls = [(60, 110, 34, "#d8203a", 70), (150, 160, 44, "#f2b824", 110),
             (252, 118, 36, "#2a6ad8", 78), (312, 190, 26, "#b03ad0", 150),
             (30, 205, 22, "#1f9a5a", 165)]
    for x, y, r, c, hang in balls:
        bauble(ctx, x, y, r, c, hang=y - r - 24)
        # painted band
        ctx.save()
        ctx.arc(x, y, r, 0, TAU)
        ctx.clip()
        set_col(ctx, "#ffffff", 0.75)
        ctx.set_line_width(r * 0.08)
        ctx.move_to(x - r, y + r * 0.1)
        ctx.curve_to(x - r * 0.4, y + r * 0.35, x + r * 0.4, y + r * 0.35, x + r, y + r * 0.1)
        ctx.stroke()
        for k in range(5):
            u = (k + 0.5) / 5
            sx = x - r + 2 * r * u
            sy = y + r * 0.1 + 0.55 * r * math.sin(math.pi * u) * 0.5 - r * 0.25
            set_col(ctx, "#fff4c0", 0.9)
            star_path(ctx, sx, sy, r * 0.1, r * 0.045)
            ctx.fill()
        ctx.restore()
    holly_sprig(ctx, 200, 26, 22, 0.2)
    for _ in range(14):
        sparkle(ctx, rng.uniform(0, w), rng.uniform(40, h), rng.uniform(3, 6), "#fff4d0", 0.9)
    vignette(ctx, w, h, 0.3)


@card("Estrela de Belém")
def card_estrela(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, 0, h, [(0, "#050818"), (0.45, "#1a1f55"),
                                                     (0.66, "#6a4a7a"), (0.8, "#d08a5a")]))
    star_field(ctx, rng, w, 220, 220, 1.1)
    sx, sy = 240, 78
    # light beam down to the town
    ctx.move_to(sx - 3, sy)
    ctx.line_to(sx + 3, sy)
    ctx.line_to(sx + 60, 250)
    ctx.line_to(sx - 60, 250)
    ctx.close_path()
    ctx.set_source(linear(0, sy, 0, 250, [(0, "#fff4c8", 0.5), (1, "#fff4c8", 0)]))
    ctx.fill()
    glow(ctx, sx, sy, 110, "#fff2c0", 0.4)
    glow(ctx, sx, sy, 36, "#ffffff", 0.9)
    set_col(ctx, "#fffbe8", 0.9)
    star_path(ctx, sx, sy, 120, 2.2, points=4, rot=-math.pi / 2)
    ctx.fill()
    set_col(ctx, "#fffbe8", 0.6)
    star_path(ctx, sx, sy, 48, 2.0, points=4, rot=-math.pi / 4)
    ctx.fill()
    # desert town silhouette
    dark = "#140c1e"
    hill(ctx, w, h, [(0, 250), (80, 236), (180, 246), (270, 232), (350, 244)], "#2a1830")
    set_col(ctx, dark)
    blocks = [(10, 40, 34), (46, 30, 48), (80, 44, 30), (130, 26, 56), (160, 40, 38),
              (205, 34, 44), (242, 46, 30), (290, 30, 50), (322, 40, 36)]
    for (x, bw, bh) in blocks:
        ctx.rectangle(x, 262 - bh, bw, bh + 40)
        ctx.fill()
    for (x, r) in ((63, 12), (143, 11), (222, 14), (305, 12)):
        ctx.arc(x, 262 - max(b[2] for b in blocks if b[0] <= x <= b[0] + b[1]), r, math.pi, 0)
        ctx.fill()
    for (x, y) in ((20, 240), (58, 226), (92, 236), (140, 218), (170, 232), (214, 230),
                   (255, 236), (300, 224), (332, 238), (112, 248), (186, 250)):
        glow(ctx, x + 3, y + 4, 9, "#ffc060", 0.5)
        fill_rect(ctx, x, y, 5, 8, "#ffcf7a")
    # palm trees
    for px, ph in ((110, 70), (330, 60)):
        set_col(ctx, dark)
        ctx.set_line_width(4)
        ctx.move_to(px, 262)
        ctx.curve_to(px + 4, 262 - ph * 0.5, px - 2, 262 - ph * 0.8, px + 3, 262 - ph)
        ctx.stroke()
        for a in (-2.6, -2.0, -1.3, -0.6, 0.0):
            ctx.move_to(px + 3, 262 - ph)
            ex = px + 3 + math.cos(a) * 26
            ey = 262 - ph + math.sin(a) * 14 + 10
            ctx.curve_to(px + 3 + math.cos(a) * 12, 262 - ph - 10, ex, ey - 8, ex, ey)
            ctx.set_line_width(3)
            ctx.stroke()
    fill_rect(ctx, 0, 280, w, 20, dark)


@card("Flor de Natal")
def card_flor(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, radial(w / 2, h / 2, 10, 240, [(0, "#fff8e6"), (0.7, "#f2e2c0"),
                                                              (1, "#d8c08a")]))
    for _ in range(30):
        snowflake(ctx, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(5, 11), "#e0c890",
                  0.45, rot=rng.uniform(0, 1))
    cx, cy = 175, 150

    def petal(L, Wd, a, c0, c1):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(a)
        ctx.move_to(0, 0)
        ctx.curve_to(L * 0.3, -Wd, L * 0.75, -Wd * 0.7, L, 0)
        ctx.curve_to(L * 0.75, Wd * 0.7, L * 0.3, Wd, 0, 0)
        ctx.close_path()
        ctx.set_source(linear(0, 0, L, 0, [(0, c1), (0.5, c0), (1, mix(rgb(c0), (0, 0, 0), 0.2))]))
        ctx.fill()
        set_col(ctx, mix(rgb(c1), (0, 0, 0), 0.2), 0.6)
        ctx.set_line_width(1)
        ctx.move_to(L * 0.05, 0)
        ctx.line_to(L * 0.9, 0)
        ctx.stroke()
        for s in (-1, 1):
            for t in (0.35, 0.6):
                ctx.move_to(L * t, 0)
                ctx.line_to(L * (t + 0.15), s * Wd * 0.45)
        ctx.set_line_width(0.6)
        ctx.stroke()
        ctx.restore()
    # green leaves
    for k in range(6):
        petal(140, 34, k * TAU / 6 + 0.5, "#2a7a3a", "#144a22")
    for k in range(7):
        petal(118, 34, k * TAU / 7 + 0.2, "#d8142a", "#8a0a18")
    for k in range(6):
        petal(80, 24, k * TAU / 6 + 0.55, "#f0283c", "#a00c1c")
    # yellow centre
    for k in range(9):
        a = k * TAU / 9
        x, y = cx + math.cos(a) * 8, cy + math.sin(a) * 8
        ctx.set_source(radial(x, y, 0, 4.5, [(0, "#fff8a0"), (0.6, "#d8c020"), (1, "#6a8a10")]))
        ctx.arc(x, y, 4.5, 0, TAU)
        ctx.fill()
    ctx.set_source(radial(cx, cy, 0, 4.5, [(0, "#fff8a0"), (1, "#c8a010")]))
    ctx.arc(cx, cy, 4.5, 0, TAU)
    ctx.fill()
    for _ in range(10):
        sparkle(ctx, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(3, 5), "#ffffff", 0.9)
    vignette(ctx, w, h, 0.18)


@card("Guirlanda Vermelha")
def card_guirlanda(ctx, rng):
    w, h = CARD_W, CARD_H
    # wooden door
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, w, 0, [(0, "#5a2a14"), (0.5, "#7a3a1c"), (1, "#4a200e")]))
    for i in range(8):
        x = i * 46 + 4
        fill_rect(ctx, x, 0, 2, h, "#3a1808")
        for _ in range(6):
            y = rng.uniform(0, h)
            set_col(ctx, "#9a5a30", 0.25)
            ctx.set_line_width(1)
            ctx.move_to(x + 4, y)
            ctx.curve_to(x + 16, y + 20, x + 30, y - 10, x + 42, y + 14)
            ctx.stroke()
    cx, cy, R = 175, 140, 92
    glow(ctx, cx, cy, 180, "#ffd27a", 0.2)
    set_col(ctx, "#000000", 0.35)
    ctx.arc(cx + 4, cy + 6, R + 26, 0, TAU)
    ctx.arc_negative(cx + 4, cy + 6, R - 26, TAU, 0)
    ctx.fill()
    # needles
    for _ in range(4600):
        a = rng.uniform(0, TAU)
        rr = R + max(-22, min(22, rng.gauss(0, 10)))
        x, y = cx + math.cos(a) * rr, cy + math.sin(a) * rr
        d = a + math.pi / 2 + rng.uniform(-0.9, 0.9)
        L = rng.uniform(7, 14)
        ctx.move_to(x, y)
        ctx.line_to(x + math.cos(d) * L, y + math.sin(d) * L)
        shade = 0.25 + 0.75 * (0.5 - 0.5 * math.sin(a + 0.8)) * rng.uniform(0.6, 1.0)
        set_col(ctx, mix(rgb("#0a3a1a"), rgb("#4aa060"), shade))
        ctx.set_line_width(1.9)
        ctx.stroke()
    # pine cones and berries
    for k in range(7):
        a = k * TAU / 7 + 0.3
        x, y = cx + math.cos(a) * R, cy + math.sin(a) * R
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(a)
        ctx.scale(9, 6)
        ctx.arc(0, 0, 1, 0, TAU)
        ctx.restore()
        ctx.set_source(radial(x, y, 0, 9, [(0, "#a8703a"), (1, "#4a2a10")]))
        ctx.fill()
    for k in range(18):
        a = k * TAU / 18 + rng.uniform(-0.1, 0.1)
        rr = R + rng.uniform(-14, 14)
        for j in range(3):
            berry(ctx, cx + math.cos(a) * rr + rng.uniform(-4, 4),
                  cy + math.sin(a) * rr + rng.uniform(-4, 4), 3.8)
    for k in range(10):
        a = k * TAU / 10 + 0.15
        sparkle(ctx, cx + math.cos(a) * (R + 8), cy + math.sin(a) * (R + 8), 4, "#fff2c0", 0.9)
    # big red bow at the bottom
    bx, by = cx, cy + R + 4
    for side in (-1, 1):
        ctx.move_to(bx, by)
        ctx.curve_to(bx + side * 10, by + 30, bx + side * 20, by + 50, bx + side * 30, by + 62)
        ctx.line_to(bx + side * 18, by + 64)
        ctx.curve_to(bx + side * 10, by + 48, bx + side * 4, by + 30, bx, by + 6)
        ctx.close_path()
        set_col(ctx, "#a00c1c")
        ctx.fill()
        ctx.move_to(bx, by)
        ctx.curve_to(bx + side * 30, by - 34, bx + side * 52, by - 10, bx + side * 40, by + 8)
        ctx.curve_to(bx + side * 30, by + 20, bx + side * 14, by + 8, bx, by)
        ctx.close_path()
        ctx.set_source(linear(bx, by - 20, bx + side * 45, by + 10,
                              [(0, "#ff4050"), (0.6, "#d0142a"), (1, "#800814")]))
        ctx.fill_preserve()
        set_col(ctx, "#5a0410", 0.7)
        ctx.set_line_width(1)
        ctx.stroke()
    ctx.save()
    ctx.translate(bx, by)
    ctx.scale(9, 8)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    ctx.set_source(radial(bx, by, 0, 9, [(0, "#ff6070"), (1, "#a00c1c")], fx=bx - 3, fy=by - 3))
    ctx.fill()
    vignette(ctx, w, h, 0.4)


@card("Presentes")
def card_presentes(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, 0, h, [(0, "#3a0a14"), (0.7, "#6a1a20"), (1, "#2a0a0a")]))
    bokeh(ctx, rng, w, 200, 40, ["#ffd27a", "#ffb070", "#fff0c0"], 6, 20, 0.3)
    # floor
    fill_rect(ctx, 0, 236, w, 64, linear(0, 236, 0, h, [(0, "#5a2a18"), (1, "#2a1008")]))
    glow(ctx, 175, 250, 200, "#ffb060", 0.2)
    gifts = [(40, 170, 80, 66, "#1f7a44", "#f2d06a"), (236, 150, 84, 86, "#2a5ac8", "#f2f2f2"),
             (120, 130, 104, 106, "#c8142a", "#f2d06a"), (92, 196, 58, 44, "#f2b824", "#c8142a"),
             (200, 200, 56, 40, "#8a2ac0", "#f2d06a"), (270, 110, 44, 38, "#e8e8f0", "#d0142a")]
    for (x, y, gw, gh, c, r) in gifts:
        set_col(ctx, "#000000", 0.3)
        ctx.save()
        ctx.translate(x + gw / 2, y + gh)
        ctx.scale(gw * 0.6, 5)
        ctx.arc(0, 0, 1, 0, TAU)
        ctx.restore()
        ctx.fill()
        gift(ctx, x, y, gw, gh, c, r)
    # gift tag
    ctx.save()
    ctx.translate(186, 196)
    ctx.rotate(0.25)
    fill_rect(ctx, 0, 0, 34, 18, "#fbf2d8")
    set_col(ctx, "#8a1020")
    ctx.select_font_face(TITLE_FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(11)
    ctx.move_to(5, 13)
    ctx.show_text("Para")
    ctx.restore()
    for _ in range(12):
        sparkle(ctx, rng.uniform(0, w), rng.uniform(0, 220), rng.uniform(3, 6), "#fff4d0", 0.9)
    vignette(ctx, w, h, 0.4)


def figure(ctx, x, base_y, hgt, col, head_cover=True, kneel=False, staff=False):
    """Robed figure seen as a silhouette."""
    set_col(ctx, col)
    top = base_y - hgt
    hr = hgt * 0.09
    hx, hy = x, top + hr
    if kneel:
        ctx.move_to(x - hgt * 0.18, base_y)
        ctx.curve_to(x - hgt * 0.22, base_y - hgt * 0.4, x - hgt * 0.1, top + hr * 2.2,
                     x, top + hr * 1.6)
        ctx.curve_to(x + hgt * 0.16, top + hr * 2.4, x + hgt * 0.2, base_y - hgt * 0.35,
                     x + hgt * 0.32, base_y)
    else:
        ctx.move_to(x - hgt * 0.2, base_y)
        ctx.curve_to(x - hgt * 0.14, base_y - hgt * 0.5, x - hgt * 0.12, top + hr * 2.4,
                     x, top + hr * 1.6)
        ctx.curve_to(x + hgt * 0.12, top + hr * 2.4, x + hgt * 0.14, base_y - hgt * 0.5,
                     x + hgt * 0.2, base_y)
    ctx.close_path()
    ctx.fill()
    ctx.arc(hx, hy, hr, 0, TAU)
    ctx.fill()
    if head_cover:
        ctx.move_to(hx - hr * 1.3, hy + hr * 2.2)
        ctx.curve_to(hx - hr * 1.6, hy - hr * 1.2, hx + hr * 1.6, hy - hr * 1.2,
                     hx + hr * 1.3, hy + hr * 2.2)
        ctx.close_path()
        ctx.fill()
    if staff:
        ctx.set_line_width(max(1.5, hgt * 0.025))
        ctx.move_to(x + hgt * 0.22, base_y)
        ctx.line_to(x + hgt * 0.22, top - hgt * 0.05)
        ctx.curve_to(x + hgt * 0.22, top - hgt * 0.14, x + hgt * 0.32, top - hgt * 0.14,
                     x + hgt * 0.32, top - hgt * 0.06)
        ctx.stroke()


@card("Presépio")
def card_presepio(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, 0, h, [(0, "#0a1038"), (0.45, "#2a3a7a"),
                                                     (0.75, "#c07a6a"), (1, "#f0b060")]))
    star_field(ctx, rng, w, 150, 120, 1.1)
    sx, sy = 175, 48
    glow(ctx, sx, sy, 90, "#fff2c0", 0.45)
    set_col(ctx, "#fffbe8", 0.9)
    star_path(ctx, sx, sy, 70, 1.8, points=4)
    ctx.fill()
    star_path(ctx, sx, sy, 26, 1.6, points=4, rot=-math.pi / 4)
    ctx.fill()
    glow(ctx, sx, sy, 14, "#ffffff", 1.0)
    # beam
    ctx.move_to(sx - 2, sy)
    ctx.line_to(sx + 2, sy)
    ctx.line_to(sx + 40, 150)
    ctx.line_to(sx - 40, 150)
    ctx.close_path()
    ctx.set_source(linear(0, sy, 0, 150, [(0, "#fff4c8", 0.45), (1, "#fff4c8", 0)]))
    ctx.fill()
    dark = "#120a18"
    hill(ctx, w, h, [(0, 262), (120, 250), (240, 258), (350, 246)], dark)
    # stable
    set_col(ctx, dark)
    ctx.move_to(80, 262)
    ctx.line_to(80, 170)
    ctx.line_to(60, 174)
    ctx.line_to(175, 118)
    ctx.line_to(290, 174)
    ctx.line_to(270, 170)
    ctx.line_to(270, 262)
    ctx.line_to(258, 262)
    ctx.line_to(258, 176)
    ctx.line_to(175, 134)
    ctx.line_to(92, 176)
    ctx.line_to(92, 262)
    ctx.close_path()
    ctx.fill()
    # warm light inside
    glow(ctx, 175, 235, 90, "#ffc070", 0.55)
    # figures
    figure(ctx, 130, 262, 78, dark, head_cover=True, kneel=True)
    figure(ctx, 222, 262, 100, dark, head_cover=True, staff=True)
    # manger
    set_col(ctx, dark)
    ctx.move_to(156, 240)
    ctx.line_to(194, 240)
    ctx.line_to(188, 252)
    ctx.line_to(162, 252)
    ctx.close_path()
    ctx.fill()
    ctx.set_line_width(2.5)
    ctx.move_to(160, 250)
    ctx.line_to(154, 262)
    ctx.move_to(190, 250)
    ctx.line_to(196, 262)
    ctx.stroke()
    glow(ctx, 175, 236, 22, "#fff4c0", 0.9)
    ctx.save()
    ctx.translate(175, 238)
    ctx.scale(10, 4)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    set_col(ctx, "#fff0c8")
    ctx.fill()
    # palm and sheep
    for (x, y) in ((40, 262), (305, 260)):
        ctx.save()
        ctx.translate(x, y - 8)
        ctx.scale(12, 8)
        ctx.arc(0, 0, 1, 0, TAU)
        ctx.restore()
        set_col(ctx, dark)
        ctx.fill()
        ctx.arc(x + 12, y - 12, 5, 0, TAU)
        ctx.fill()
        ctx.set_line_width(2)
        for lx in (-7, -2, 4, 8):
            ctx.move_to(x + lx, y - 4)
            ctx.line_to(x + lx, y + 2)
        ctx.stroke()
    fill_rect(ctx, 0, 262, w, 40, dark)


@card("Querubim Dourado")
def card_anjo(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, radial(w / 2, 120, 10, 260, [(0, "#2a3a8a"), (0.6, "#121a4a"),
                                                            (1, "#060820")]))
    star_field(ctx, rng, w, h, 160, 1.1)
    cx, cy = 175, 150
    glow(ctx, cx, cy - 20, 150, "#ffe6a0", 0.35)
    gold = [(0, "#fff6c8"), (0.45, "#f4c84a"), (1, "#a8701a")]

    def wing(side):
        ctx.save()
        ctx.translate(cx, cy - 40)
        ctx.scale(side, 1)
        ctx.move_to(0, 0)
        ctx.curve_to(30, -40, 90, -70, 128, -52)
        # feathered trailing edge
        pts = [(120, -30), (116, -8), (104, 12), (90, 30), (70, 46), (48, 56), (24, 52)]
        prev = (128, -52)
        for p in pts:
            ctx.curve_to(prev[0] + 8, prev[1] + 6, p[0] + 10, p[1] - 2, p[0], p[1])
            prev = p
        ctx.curve_to(12, 40, 4, 20, 0, 0)
        ctx.close_path()
        ctx.set_source(linear(0, -60, 120, 40, gold))
        ctx.fill_preserve()
        set_col(ctx, "#8a5a10", 0.7)
        ctx.set_line_width(1)
        ctx.stroke()
        set_col(ctx, "#8a5a10", 0.5)
        for k, (fx, fy) in enumerate(pts[:-1]):
            ctx.move_to(fx, fy)
            ctx.curve_to(fx * 0.7, fy * 0.6, fx * 0.4, fy * 0.3 - 8, 10, 4)
        ctx.stroke()
        ctx.restore()
    wing(-1)
    wing(1)
    # robe
    ctx.move_to(cx, cy - 62)
    ctx.curve_to(cx - 20, cy - 50, cx - 24, cy - 20, cx - 30, cy + 20)
    ctx.curve_to(cx - 40, cy + 70, cx - 56, cy + 110, cx - 64, cy + 128)
    ctx.curve_to(cx - 30, cy + 120, cx + 30, cy + 136, cx + 64, cy + 126)
    ctx.curve_to(cx + 56, cy + 110, cx + 40, cy + 70, cx + 30, cy + 20)
    ctx.curve_to(cx + 24, cy - 20, cx + 20, cy - 50, cx, cy - 62)
    ctx.close_path()
    ctx.set_source(linear(cx - 60, 0, cx + 60, 0, [(0, "#c08a2a"), (0.45, "#fff2c0"),
                                                   (1, "#b07a20")]))
    ctx.fill_preserve()
    set_col(ctx, "#8a5a10", 0.7)
    ctx.set_line_width(1)
    ctx.stroke()
    set_col(ctx, "#a8701a", 0.5)
    for dx in (-30, -12, 8, 26):
        ctx.move_to(cx + dx * 0.3, cy - 10)
        ctx.curve_to(cx + dx * 0.6, cy + 40, cx + dx * 1.2, cy + 80, cx + dx * 1.6, cy + 124)
    ctx.stroke()
    # arms joined in prayer
    ctx.move_to(cx - 22, cy - 34)
    ctx.curve_to(cx - 26, cy - 6, cx - 10, cy + 6, cx, cy - 4)
    ctx.curve_to(cx + 10, cy + 6, cx + 26, cy - 6, cx + 22, cy - 34)
    ctx.set_source(linear(cx - 20, 0, cx + 20, 0, [(0, "#c89030"), (0.5, "#ffe8a0"),
                                                   (1, "#c89030")]))
    ctx.set_line_width(9)
    ctx.stroke()
    ctx.move_to(cx, cy - 4)
    ctx.line_to(cx - 4, cy - 20)
    ctx.line_to(cx + 4, cy - 20)
    ctx.close_path()
    set_col(ctx, "#fde6c0")
    ctx.fill()
    # head, hair, halo
    hx, hy = cx, cy - 78
    ctx.save()
    ctx.translate(hx, hy - 16)
    ctx.scale(1, 0.32)
    ctx.arc(0, 0, 24, 0, TAU)
    ctx.restore()
    set_col(ctx, "#fff2b0", 0.95)
    ctx.set_line_width(3.5)
    ctx.stroke()
    glow(ctx, hx, hy - 16, 34, "#fff2b0", 0.35)
    ctx.arc(hx, hy + 2, 17, 0, TAU)
    ctx.set_source(radial(hx, hy + 2, 0, 17, [(0, "#f8d060"), (1, "#b07a18")]))
    ctx.fill()
    ctx.arc(hx, hy + 4, 13, 0, TAU)
    ctx.set_source(radial(hx, hy + 4, 0, 13, [(0, "#ffeede"), (1, "#f0c8a0")], fx=hx - 3,
                          fy=hy))
    ctx.fill()
    ctx.arc(hx, hy - 2, 14, math.pi * 1.05, math.pi * 1.95)
    set_col(ctx, "#e8b440")
    ctx.fill()
    set_col(ctx, "#6a4020")
    ctx.set_line_width(1.2)
    for side in (-1, 1):
        ctx.arc(hx + side * 5, hy + 5, 2.2, 0.2, math.pi - 0.2)
        ctx.stroke()
    set_col(ctx, "#e89090", 0.5)
    for side in (-1, 1):
        ctx.arc(hx + side * 8, hy + 9, 2.5, 0, TAU)
        ctx.fill()
    for _ in range(16):
        sparkle(ctx, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(2.5, 5.5), "#fff2c0", 0.9)


def bell(ctx, x, y, s, angle):
    """Golden bell hanging from (x, y), swinging by angle."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.move_to(-s * 0.12, 0)
    ctx.curve_to(-s * 0.42, 0, -s * 0.38, s * 0.55, -s * 0.45, s * 0.8)
    ctx.curve_to(-s * 0.5, s * 0.9, -s * 0.6, s * 0.95, -s * 0.58, s)
    ctx.line_to(s * 0.58, s)
    ctx.curve_to(s * 0.6, s * 0.95, s * 0.5, s * 0.9, s * 0.45, s * 0.8)
    ctx.curve_to(s * 0.38, s * 0.55, s * 0.42, 0, s * 0.12, 0)
    ctx.close_path()
    ctx.set_source(linear(-s * 0.6, 0, s * 0.6, 0, [(0, "#8a5a10"), (0.3, "#fff0a8"),
                                                    (0.55, "#f0b830"), (1, "#7a4a08")]))
    ctx.fill_preserve()
    set_col(ctx, "#5a3a08", 0.7)
    ctx.set_line_width(1)
    ctx.stroke()
    for yy in (s * 0.78, s * 0.86):
        ctx.move_to(-s * 0.46, yy)
        ctx.curve_to(-s * 0.2, yy + s * 0.04, s * 0.2, yy + s * 0.04, s * 0.46, yy)
        set_col(ctx, "#8a5a10", 0.6)
        ctx.stroke()
    ctx.save()
    ctx.translate(0, s)
    ctx.scale(s * 0.58, s * 0.09)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    set_col(ctx, "#5a3a08")
    ctx.fill()
    berry(ctx, s * 0.08, s * 1.07, s * 0.12, "#c8a030")
    ctx.restore()


@card("Sinos de Natal")
def card_sinos(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, radial(w / 2, h * 0.45, 10, 250, [(0, "#1f6a3a"), (0.7, "#0c3a1e"),
                                                                 (1, "#051a0c")]))
    for _ in range(24):
        snowflake(ctx, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(6, 14), "#ffffff",
                  rng.uniform(0.12, 0.3), rot=rng.uniform(0, 1))
    glow(ctx, 175, 150, 150, "#ffd27a", 0.22)
    # ribbon from the top
    for side in (-1, 1):
        ctx.move_to(175, 0)
        ctx.curve_to(175 + side * 10, 40, 175 + side * 30, 60, 175 + side * 56, 96)
        set_col(ctx, "#c8142a")
        ctx.set_line_width(6)
        ctx.stroke()
    bell(ctx, 119, 96, 118, 0.28)
    bell(ctx, 231, 96, 118, -0.22)
    # bow and holly on top
    holly_sprig(ctx, 175, 86, 40, 0)
    for side in (-1, 1):
        ctx.move_to(175, 82)
        ctx.curve_to(175 + side * 40, 50, 175 + side * 58, 84, 175 + side * 36, 96)
        ctx.curve_to(175 + side * 24, 102, 175 + side * 12, 90, 175, 82)
        ctx.close_path()
        ctx.set_source(linear(175, 60, 175 + side * 50, 100,
                              [(0, "#ff4a5a"), (0.6, "#d0142a"), (1, "#800814")]))
        ctx.fill()
        ctx.move_to(175, 84)
        ctx.line_to(175 + side * 20, 128)
        ctx.line_to(175 + side * 30, 124)
        ctx.close_path()
        set_col(ctx, "#a00c1c")
        ctx.fill()
    berry(ctx, 175, 84, 8, "#e0203a")
    for _ in range(14):
        sparkle(ctx, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(3, 6), "#fff4c0", 0.9)
    vignette(ctx, w, h, 0.35)


def reindeer(ctx, x, y, s, col, phase):
    set_col(ctx, col)
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(s * 0.5, s * 0.2)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    ctx.fill()
    ctx.set_line_width(max(1.0, s * 0.08))
    # neck and head
    ctx.move_to(x + s * 0.35, y - s * 0.05)
    ctx.line_to(x + s * 0.55, y - s * 0.4)
    ctx.stroke()
    ctx.save()
    ctx.translate(x + s * 0.62, y - s * 0.42)
    ctx.rotate(0.3)
    ctx.scale(s * 0.16, s * 0.08)
    ctx.arc(0, 0, 1, 0, TAU)
    ctx.restore()
    ctx.fill()
    ctx.set_line_width(max(0.7, s * 0.04))
    ctx.move_to(x + s * 0.52, y - s * 0.48)
    ctx.line_to(x + s * 0.45, y - s * 0.75)
    ctx.line_to(x + s * 0.35, y - s * 0.85)
    ctx.move_to(x + s * 0.45, y - s * 0.7)
    ctx.line_to(x + s * 0.58, y - s * 0.85)
    ctx.move_to(x + s * 0.48, y - s * 0.6)
    ctx.line_to(x + s * 0.35, y - s * 0.66)
    ctx.stroke()
    # legs in a gallop
    ctx.set_line_width(max(0.8, s * 0.06))
    for lx, a in ((-0.35, 0.9 + phase), (-0.25, 1.2 + phase), (0.25, 2.2 - phase),
                  (0.35, 2.5 - phase)):
        bx = x + s * lx
        ctx.move_to(bx, y + s * 0.1)
        ctx.line_to(bx + math.cos(a) * s * 0.45, y + s * 0.1 + math.sin(a) * s * 0.4)
    ctx.stroke()
    ctx.move_to(x - s * 0.48, y - s * 0.05)
    ctx.line_to(x - s * 0.6, y - s * 0.18)
    ctx.stroke()


@card("Trenó do Papai Noel")
def card_treno(ctx, rng):
    w, h = CARD_W, CARD_H
    sky_night(ctx, w, h, [(0, "#050a22"), (0.6, "#16245a"), (1, "#2c3c7c")])
    star_field(ctx, rng, w, 220, 160, 1.1, sparkles=5)
    mx, my, mr = 200, 120, 84
    glow(ctx, mx, my, mr * 2.2, "#cfd8ff", 0.3)
    ctx.set_source(radial(mx, my, 0, mr, [(0, "#fffbea"), (0.85, "#f4eccc"), (1, "#e2d8ae")],
                          fx=mx - 20, fy=my - 20))
    ctx.arc(mx, my, mr, 0, TAU)
    ctx.fill()
    for dx, dy, cr in ((-0.35, -0.25, 0.2), (0.3, 0.3, 0.14), (0.05, 0.5, 0.08),
                       (0.4, -0.35, 0.1), (-0.2, 0.35, 0.1)):
        set_col(ctx, "#dcd2a8", 0.55)
        ctx.arc(mx + dx * mr, my + dy * mr, cr * mr, 0, TAU)
        ctx.fill()
    sil = "#0e1430"
    # flight path sparkles
    for i in range(26):
        t = i / 25
        x = 40 + 100 * t + rng.uniform(-3, 3)
        y = 168 - 40 * t + rng.uniform(-3, 3)
        sparkle(ctx, x, y, rng.uniform(1.5, 3.2), "#fff2c0", 0.4 + 0.5 * t)
    # sleigh with Santa and sack
    ctx.save()
    ctx.translate(150, 128)
    ctx.rotate(-0.32)
    set_col(ctx, sil)
    ctx.move_to(-30, -10)
    ctx.curve_to(-32, 6, -20, 10, 20, 10)
    ctx.line_to(24, -6)
    ctx.line_to(6, -6)
    ctx.line_to(0, -2)
    ctx.line_to(-22, -2)
    ctx.curve_to(-24, -10, -28, -14, -30, -10)
    ctx.close_path()
    ctx.fill()
    ctx.set_line_width(2)
    ctx.move_to(-30, 16)
    ctx.line_to(26, 16)
    ctx.curve_to(34, 16, 36, 10, 32, 6)
    ctx.move_to(-18, 10)
    ctx.line_to(-18, 16)
    ctx.move_to(12, 10)
    ctx.line_to(12, 16)
    ctx.stroke()
    ctx.arc(-18, -10, 10, 0, TAU)
    ctx.fill()
    ctx.arc(6, -12, 6, 0, TAU)
    ctx.fill()
    ctx.move_to(2, -16)
    ctx.line_to(10, -28)
    ctx.line_to(14, -14)
    ctx.close_path()
    ctx.fill()
    ctx.set_line_width(1)
    ctx.move_to(26, 2)
    ctx.line_to(60, 2)
    ctx.stroke()
    ctx.restore()
    for i in range(4):
        reindeer(ctx, 196 + i * 30, 110 - i * 11, 20, sil, 0.4 * ((i % 2) * 2 - 1))
    set_col(ctx, sil)
    ctx.set_line_width(0.8)
    ctx.move_to(172, 122)
    ctx.line_to(300, 80)
    ctx.stroke()
    glow(ctx, 298, 74, 6, "#ff4040", 0.9)
    # rooftops
    hill(ctx, w, h, [(0, 250), (175, 240), (350, 248)],
         linear(0, 236, 0, h, [(0, "#dfe8ff"), (1, "#a8b8e0")]))
    roofs = [(0, 40, 40, 20), (36, 56, 60, 26), (96, 44, 36, 18), (234, 50, 56, 24),
             (288, 62, 44, 28)]
    for (x, hw, hh, rh) in roofs:
        silhouette_house(ctx, x, 262, hw, hh, rh, "#1a2048",
                         windows=[(0.25, 0.35, 6, 7), (0.6, 0.35, 6, 7)])
    for x, s in ((150, 56), (190, 70), (222, 46)):
        pine(ctx, x, 270, s, s * 0.5, dark="#13304a", light="#24506a", snow=0.85, tiers=4,
             trunk="#1a1a30")
    fill_rect(ctx, 0, 266, w, 40, linear(0, 266, 0, h, [(0, "#dfe8ff"), (1, "#a8b8e0")]))
    snowfall(ctx, rng, w, h, 90, 0.6, 2.0, 0.4, 0.9)


@card("Velas Acesas")
def card_velas(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, 0, h, [(0, "#140808"), (0.7, "#2a1208"),
                                                     (1, "#1a0a04")]))
    glow(ctx, 175, 130, 220, "#ff9a3a", 0.35)
    bokeh(ctx, rng, w, 180, 30, ["#ffb060", "#ffd890"], 6, 18, 0.2)
    # table with reflection
    fill_rect(ctx, 0, 240, w, 60, linear(0, 240, 0, h, [(0, "#4a2410"), (1, "#1a0a04")]))
    candles = [(110, 240, 30, 110, "#f2e6d0"), (175, 248, 34, 150, "#c8203a"),
               (240, 242, 30, 92, "#f2e6d0")]
    for (x, by, cw, ch, c) in candles:
        glow(ctx, x, by + 6, 40, "#ffb050", 0.25)
    for (x, by, cw, ch, c) in candles:
        candle(ctx, x, by, cw, ch, col=c, lit=1.0)
    # holly and baubles around the base
    for (x, y, s, a) in ((60, 250, 34, -0.3), (140, 262, 30, 0.5), (205, 264, 30, -0.4),
                         (290, 252, 34, 0.3)):
        holly_sprig(ctx, x, y, s, a)
    bauble(ctx, 82, 268, 13, "#f2b824")
    bauble(ctx, 268, 272, 12, "#2a6ad8")
    bauble(ctx, 176, 280, 10, "#f2b824")
    for _ in range(10):
        sparkle(ctx, rng.uniform(0, w), rng.uniform(0, 200), rng.uniform(2.5, 5), "#fff0c0", 0.8)
    vignette(ctx, w, h, 0.45)


@card("Vila de Inverno")
def card_vila(ctx, rng):
    w, h = CARD_W, CARD_H
    fill_rect(ctx, 0, 0, w, h, linear(0, 0, 0, h, [(0, "#1a2050"), (0.4, "#4a4a8a"),
                                                     (0.62, "#c08aa0"), (0.75, "#f0c0a0")]))
    star_field(ctx, rng, w, 100, 60, 1.0)
    moon(ctx, 290, 46, 16)
    hill(ctx, w, h, [(0, 150), (90, 124), (200, 146), (290, 118), (350, 136)],
         linear(0, 118, 0, 180, [(0, "#8a8ac0"), (1, "#6a6aa0")]))
    hill(ctx, w, h, [(0, 176), (120, 160), (250, 172), (350, 158)],
         linear(0, 158, 0, h, [(0, "#eef2ff"), (1, "#c0cced")]))
    for i in range(10):
        x = rng.uniform(0, w)
        s = rng.uniform(24, 40)
        pine(ctx, x, 172 + rng.uniform(-6, 4), s, s * 0.5, dark="#2a3a60", light="#3a5280",
             snow=0.8, tiers=3, trunk="#2a2a40")
    # church behind
    church(ctx, 200, 176, 34, 24, "#3a3060")
    # houses
    house(ctx, 30, 214, 60, 40, 26, wall="#9a4a34", roof="#3a2a44", lit=(1, 1))
    house(ctx, 250, 210, 64, 44, 28, wall="#3a5a8a", roof="#3a2a44", lit=(1, 0))
    house(ctx, 116, 198, 46, 30, 20, wall="#c89a4a", roof="#4a2a30", lit=(1, 1))
    pine(ctx, 104, 218, 60, 36, snow=0.85, tiers=4)
    pine(ctx, 330, 226, 80, 44, snow=0.85, tiers=4)
    pine(ctx, 222, 224, 50, 30, snow=0.85, tiers=4)
    # front snow and a winding lane with lanterns
    hill(ctx, w, h, [(0, 226), (175, 218), (350, 230)],
         linear(0, 218, 0, h, [(0, "#ffffff"), (1, "#c8d4f2")]))
    ctx.move_to(150, 218)
    ctx.curve_to(120, 250, 220, 262, 140, 300)
    ctx.line_to(230, 300)
    ctx.curve_to(280, 262, 160, 250, 178, 218)
    ctx.close_path()
    set_col(ctx, "#b0bde4", 0.5)
    ctx.fill()
    for (x, y, s) in ((110, 262, 40), (250, 252, 34)):
        set_col(ctx, "#20202a")
        ctx.set_line_width(2)
        ctx.move_to(x, y)
        ctx.line_to(x, y - s)
        ctx.stroke()
        glow(ctx, x, y - s - 4, 20, "#ffcf6a", 0.7)
        fill_rect(ctx, x - 3, y - s - 8, 6, 8, "#ffe6a0")
    snowman(ctx, 60, 276, 56)
    snowfall(ctx, rng, w, h, 130, 0.6, 2.2, 0.5, 0.95)


# ---------------------------------------------------------------- page tile

TILE = 240


def build_tile():
    """Pale snowflakes and little stars; wraps on every side so it tiles."""
    surf, ctx = new_canvas(TILE, TILE)
    fill_rect(ctx, 0, 0, TILE, TILE, "#fbf8f1")
    rng = random.Random(2412)
    items = []
    # stratified placement keeps the pattern even without visible rows
    cells = 4
    for i in range(cells):
        for j in range(cells):
            x = (i + rng.uniform(0.15, 0.85)) * TILE / cells
            y = (j + rng.uniform(0.15, 0.85)) * TILE / cells
            items.append(("flake" if (i + j) % 2 == 0 else "star", x, y,
                          rng.uniform(0, 1), rng.uniform(0.8, 1.2)))
    for _ in range(24):
        items.append(("dot", rng.uniform(0, TILE), rng.uniform(0, TILE), 0,
                      rng.uniform(0.8, 1.6)))
    for kind, x, y, rot, sc in items:
        for dx in (-TILE, 0, TILE):
            for dy in (-TILE, 0, TILE):
                px, py = x + dx, y + dy
                if kind == "flake":
                    snowflake(ctx, px, py, 13 * sc, "#b9cbe6", 0.55, lw=1.2, rot=rot)
                elif kind == "star":
                    set_col(ctx, "#ecd9a4", 0.6)
                    star_path(ctx, px, py, 7 * sc, 3 * sc, rot=-math.pi / 2 + rot * 0.5)
                    ctx.fill()
                else:
                    set_col(ctx, "#c9d6ec", 0.55)
                    ctx.arc(px, py, sc, 0, TAU)
                    ctx.fill()
    return to_image(surf)


# ---------------------------------------------------------------- output

def save_bmp(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.convert("RGB").save(path, "BMP")


def save_jpg(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.convert("RGB").save(path, "JPEG", quality=90, optimize=True,
                            progressive=False, subsampling=0)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..")),
                    help="repository root that receives assets/")
    ap.add_argument("--preview", help="also write PNG previews into this folder")
    ap.add_argument("--only", choices=["menu", "menu2x", "cards", "tile"], help="build one group")
    args = ap.parse_args()
    assets = os.path.join(args.out, "assets")
    prev = args.preview
    if prev:
        os.makedirs(prev, exist_ok=True)

    if args.only in (None, "menu"):
        inicio, strip, rest = build_menu()
        save_bmp(inicio, os.path.join(assets, "dados", "inicio.bmp"))
        save_bmp(strip, os.path.join(assets, "dados", "cartao.bmp"))
        if prev:
            inicio.save(os.path.join(prev, "inicio.png"))
            strip.save(os.path.join(prev, "cartao.png"))
            rest.save(os.path.join(prev, "inicio_final.png"))
    if args.only in (None, "menu2x"):
        inicio, strip, rest = build_menu(2)
        save_bmp(inicio, os.path.join(assets, "dados", "inicio@2x.bmp"))
        save_bmp(strip, os.path.join(assets, "dados", "cartao@2x.bmp"))
        if prev:
            inicio.save(os.path.join(prev, "inicio@2x.png"))
            rest.save(os.path.join(prev, "inicio_final@2x.png"))
    if args.only in (None, "cards"):
        for name, fn in CARDS:
            surf, ctx = new_canvas(CARD_W, CARD_H)
            fn(ctx, random.Random(seed_of(name)))
            img = to_image(surf)
            save_jpg(img, os.path.join(assets, "netimg", name + ".jpg"))
            if prev:
                img.save(os.path.join(prev, name.replace(" ", "_") + ".png"))
    if args.only in (None, "tile"):
        tile = build_tile()
        if tile is not None:
            save_jpg(tile, os.path.join(assets, "site", "fundo.jpg"))
            if prev:
                tile.save(os.path.join(prev, "fundo.png"))
                big = Image.new("RGB", (tile.width * 3, tile.height * 2))
                for i in range(3):
                    for j in range(2):
                        big.paste(tile, (i * tile.width, j * tile.height))
                big.save(os.path.join(prev, "fundo_tiled.png"))


if __name__ == "__main__":
    main()
