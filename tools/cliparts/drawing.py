"""Drawing description shared by the metafile writer and the raster preview.

A Drawing is a list of operations in integer logical units (origin top-left,
y down).  to_wmf() turns it into metafile bytes; to_png() paints the same
operations with cairo, following the GDI rules (fill then outline, arcs run
counter-clockwise on the screen from the start radial to the end radial).
"""

import math

from wmfwriter import WmfWriter, PS_NULL, PS_SOLID


def rgb(h):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16))


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def darker(c, t=0.35):
    return mix(c, (0, 0, 0), t)


def lighter(c, t=0.35):
    return mix(c, (255, 255, 255), t)


# -- geometry helpers -------------------------------------------------------

def bez(p0, p1, p2, p3, n=10, first=True):
    out = []
    for i in range(0 if first else 1, n + 1):
        t = i / n
        u = 1 - t
        x = u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0]
        y = u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]
        out.append((x, y))
    return out


def path(start, *segs, n=10):
    """Chain of cubic segments: each seg is (c1, c2, end)."""
    pts = [start]
    cur = start
    for c1, c2, end in segs:
        pts += bez(cur, c1, c2, end, n, first=False)
        cur = end
    return pts


def rotate(pts, ang_deg, cx=0.0, cy=0.0):
    a = math.radians(ang_deg)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca)
            for x, y in pts]


def move(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def scale(pts, sx, sy=None, cx=0.0, cy=0.0):
    if sy is None:
        sy = sx
    return [(cx + (x - cx) * sx, cy + (y - cy) * sy) for x, y in pts]


def mirror_x(pts, cx):
    return [(2 * cx - x, y) for x, y in reversed(pts)]


def place(pts, x, y, ang=0.0, s=1.0, sy=None):
    """Scale about the origin, rotate, then move to (x, y)."""
    return move(rotate(scale(pts, s, sy), ang), x, y)


def star(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, r, n, rot=-90.0, ry=None):
    ry = r if ry is None else ry
    return [(cx + r * math.cos(math.radians(rot + i * 360.0 / n)),
             cy + ry * math.sin(math.radians(rot + i * 360.0 / n))) for i in range(n)]


def arc_pts(cx, cy, rx, ry, a0, a1, n=16):
    """Points on an ellipse; angles in degrees, screen convention (y down)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def leaf(length, width, n=8, tip_bias=0.5):
    """Pointed leaf from the base (0,0) to the tip (0,-length)."""
    right = []
    for i in range(1, n):
        t = i / n
        w = width / 2 * math.sin(math.pi * t ** (tip_bias / 0.5 * 0.7 + 0.3)) ** 0.9
        right.append((w, -length * t))
    left = [(-x, y) for x, y in reversed(right)]
    return [(0, 0)] + right + [(0, -length)] + left


def holly_leaf(length, width, spikes=3):
    """Spiky holly leaf from the base (0,0) to the tip (0,-length)."""
    right = []
    for i in range(spikes + 1):
        t0 = (i + 0.0) / (spikes + 1)
        t1 = (i + 1.0) / (spikes + 1)
        tm = (t0 + t1) / 2
        wm = width / 2 * math.sin(math.pi * tm) * 0.78
        right.append((wm, -length * tm))
        if i < spikes:
            ws = width / 2 * math.sin(math.pi * t1) * 1.12
            right.append((ws, -length * t1 - length * 0.03))
    left = [(-x, y) for x, y in reversed(right)]
    return [(0, 0)] + right + [(0, -length * 1.04)] + left


def resample(pts, step):
    """Points spaced evenly along a polyline."""
    out = [pts[0]]
    carry = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        seg = math.hypot(x1 - x0, y1 - y0)
        pos = step - carry
        while pos <= seg:
            t = pos / seg
            out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
            pos += step
        carry = (carry + seg) % step
    if math.hypot(out[-1][0] - pts[-1][0], out[-1][1] - pts[-1][1]) > step * 0.3:
        out.append(pts[-1])
    return out


def thick_line(pts, w0, w1=None):
    """Polygon around a centre line, width going from w0 to w1."""
    if w1 is None:
        w1 = w0
    n = len(pts)
    left, right = [], []
    for i, (x, y) in enumerate(pts):
        if i == 0:
            dx, dy = pts[1][0] - x, pts[1][1] - y
        elif i == n - 1:
            dx, dy = x - pts[i - 1][0], y - pts[i - 1][1]
        else:
            dx, dy = pts[i + 1][0] - pts[i - 1][0], pts[i + 1][1] - pts[i - 1][1]
        ln = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / ln, dx / ln
        w = (w0 + (w1 - w0) * i / max(1, n - 1)) / 2
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    return left, right


def ribbon(pts, w0, w1=None):
    left, right = thick_line(pts, w0, w1)
    return left + list(reversed(right))


def bumpy_circle(cx, cy, r, bumps, depth, rot=0.0, ry=None, per=4):
    ry = r if ry is None else ry
    pts = []
    n = bumps * per
    for i in range(n):
        a = math.radians(rot + i * 360.0 / n)
        k = 1 + depth * abs(math.sin(math.pi * i / per))
        pts.append((cx + r * k * math.cos(a), cy + ry * k * math.sin(a)))
    return pts


# -- the drawing ------------------------------------------------------------

class Drawing:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.ops = []

    # state
    def _state(self, fill, line, w):
        if line is None:
            self.ops.append(("pen", PS_NULL, 0, (0, 0, 0)))
        else:
            self.ops.append(("pen", PS_SOLID, w, tuple(line)))
        self.ops.append(("brush", None if fill is None else tuple(fill)))

    @staticmethod
    def _ip(pts):
        return [(int(round(x)), int(round(y))) for x, y in pts]

    def poly(self, pts, fill, line=None, w=0):
        self._state(fill, line, w)
        self.ops.append(("polygon", self._ip(pts)))

    def polys(self, list_of_pts, fill, line=None, w=0):
        self._state(fill, line, w)
        self.ops.append(("polypolygon", [self._ip(p) for p in list_of_pts]))

    def lines(self, pts, color, w):
        self.ops.append(("pen", PS_SOLID, w, tuple(color)))
        self.ops.append(("polyline", self._ip(pts)))

    def segment(self, x0, y0, x1, y1, color, w):
        self.ops.append(("pen", PS_SOLID, w, tuple(color)))
        self.ops.append(("moveto", int(round(x0)), int(round(y0))))
        self.ops.append(("lineto", int(round(x1)), int(round(y1))))

    def ell(self, cx, cy, rx, ry, fill, line=None, w=0):
        self._state(fill, line, w)
        self.ops.append(("ellipse", self._ip([(cx - rx, cy - ry), (cx + rx, cy + ry)])))

    def circle(self, cx, cy, r, fill, line=None, w=0):
        self.ell(cx, cy, r, r, fill, line, w)

    def rect(self, l, t, r, b, fill, line=None, w=0):
        self._state(fill, line, w)
        self.ops.append(("rectangle", self._ip([(l, t), (r, b)])))

    def rrect(self, l, t, r, b, rw, rh, fill, line=None, w=0):
        self._state(fill, line, w)
        self.ops.append(("roundrect", self._ip([(l, t), (r, b), (rw, rh)])))

    def _arcop(self, kind, cx, cy, rx, ry, a_start, a_end, fill, line, w):
        """Angles in degrees, counter-clockwise on screen (0 = east, 90 = north)."""
        if kind != "arc":
            self._state(fill, line, w)
        else:
            self.ops.append(("pen", PS_SOLID, w, tuple(line)))
        # radial end points on the ellipse itself, inside the picture's bounds
        xs = cx + rx * math.cos(math.radians(a_start))
        ys = cy - ry * math.sin(math.radians(a_start))
        xe = cx + rx * math.cos(math.radians(a_end))
        ye = cy - ry * math.sin(math.radians(a_end))
        self.ops.append((kind, self._ip([(cx - rx, cy - ry), (cx + rx, cy + ry),
                                         (xs, ys), (xe, ye)])))

    def arc(self, cx, cy, rx, ry, a0, a1, line, w):
        self._arcop("arc", cx, cy, rx, ry, a0, a1, None, line, w)

    def pie(self, cx, cy, rx, ry, a0, a1, fill, line=None, w=0):
        self._arcop("pie", cx, cy, rx, ry, a0, a1, fill, line, w)

    def chord(self, cx, cy, rx, ry, a0, a1, fill, line=None, w=0):
        self._arcop("chord", cx, cy, rx, ry, a0, a1, fill, line, w)

    # -- output ------------------------------------------------------------
    def to_wmf(self, inch=1440):
        wr = WmfWriter(self.width, self.height, inch)
        for op in self.ops:
            k = op[0]
            if k == "pen":
                wr.pen(op[3], op[2], op[1])
            elif k == "brush":
                wr.brush(op[1])
            elif k == "polygon":
                wr.polygon(op[1])
            elif k == "polypolygon":
                wr.polypolygon(op[1])
            elif k == "polyline":
                wr.polyline(op[1])
            elif k == "moveto":
                wr.moveto(op[1], op[2])
            elif k == "lineto":
                wr.lineto(op[1], op[2])
            elif k == "ellipse":
                (l, t), (r, b) = op[1]
                wr.ellipse(l, t, r, b)
            elif k == "rectangle":
                (l, t), (r, b) = op[1]
                wr.rectangle(l, t, r, b)
            elif k == "roundrect":
                (l, t), (r, b), (w, h) = op[1]
                wr.roundrect(l, t, r, b, w, h)
            elif k in ("arc", "pie", "chord"):
                (l, t), (r, b), (xs, ys), (xe, ye) = op[1]
                getattr(wr, k)(l, t, r, b, xs, ys, xe, ye)
            else:
                raise ValueError(k)
        return wr.bytes()

    def to_png(self, filename, pw, ph, background=(255, 255, 255)):
        import cairo
        surf = cairo.ImageSurface(cairo.FORMAT_RGB24, pw, ph)
        cr = cairo.Context(surf)
        cr.set_source_rgb(*[c / 255 for c in background])
        cr.paint()
        sx, sy = pw / self.width, ph / self.height
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_fill_rule(cairo.FILL_RULE_WINDING)
        pen = None
        brush = None
        cur = (0, 0)

        def finish(fill=True):
            if fill and brush is not None:
                cr.set_source_rgb(*[c / 255 for c in brush])
                cr.fill_preserve()
            if pen is not None:
                cr.set_source_rgb(*[c / 255 for c in pen[1]])
                cr.set_line_width(max(1.0, pen[0] * sx))
                cr.stroke()
            cr.new_path()

        def user(x, y):
            return x * sx, y * sy

        def ellipse_path(l, t, r, b, a0=None, a1=None, mode=None):
            cx, cy = (l + r) / 2 * sx, (t + b) / 2 * sy
            rx, ry = max(0.01, abs(r - l) / 2 * sx), max(0.01, abs(b - t) / 2 * sy)
            cr.save()
            cr.translate(cx, cy)
            cr.scale(rx, ry)
            if a0 is None:
                cr.arc(0, 0, 1, 0, 2 * math.pi)
                cr.close_path()
            else:
                if mode == "pie":
                    cr.move_to(0, 0)
                cr.arc_negative(0, 0, 1, a0, a1)
                if mode in ("pie", "chord"):
                    cr.close_path()
            cr.restore()

        for op in self.ops:
            k = op[0]
            if k == "pen":
                pen = None if op[1] == PS_NULL else (op[2], op[3])
            elif k == "brush":
                brush = op[1]
            elif k in ("polygon", "polyline"):
                pts = op[1]
                cr.move_to(*user(*pts[0]))
                for p in pts[1:]:
                    cr.line_to(*user(*p))
                if k == "polygon":
                    cr.close_path()
                finish(k == "polygon")
            elif k == "polypolygon":
                for pts in op[1]:
                    cr.move_to(*user(*pts[0]))
                    for p in pts[1:]:
                        cr.line_to(*user(*p))
                    cr.close_path()
                finish()
            elif k == "moveto":
                cur = (op[1], op[2])
            elif k == "lineto":
                cr.move_to(*user(*cur))
                cur = (op[1], op[2])
                cr.line_to(*user(*cur))
                finish(False)
            elif k == "ellipse":
                (l, t), (r, b) = op[1]
                ellipse_path(l, t, r, b)
                finish()
            elif k == "rectangle":
                (l, t), (r, b) = op[1]
                cr.rectangle(l * sx, t * sy, (r - l) * sx, (b - t) * sy)
                finish()
            elif k == "roundrect":
                (l, t), (r, b), (w, h) = op[1]
                rx, ry = w / 2, h / 2
                cr.new_sub_path()
                for (cx, cy, a) in ((r - rx, t + ry, -90), (r - rx, b - ry, 0),
                                    (l + rx, b - ry, 90), (l + rx, t + ry, 180)):
                    cr.save()
                    cr.translate(cx * sx, cy * sy)
                    cr.scale(rx * sx, ry * sy)
                    cr.arc(0, 0, 1, math.radians(a), math.radians(a + 90))
                    cr.restore()
                cr.close_path()
                finish()
            elif k in ("arc", "pie", "chord"):
                (l, t), (r, b), (xs, ys), (xe, ye) = op[1]
                cx, cy = (l + r) / 2, (t + b) / 2
                rx, ry = (r - l) / 2, (b - t) / 2
                a0 = math.atan2((ys - cy) / ry, (xs - cx) / rx)
                a1 = math.atan2((ye - cy) / ry, (xe - cx) / rx)
                ellipse_path(l, t, r, b, a0, a1, k)
                finish(k != "arc")
        surf.write_to_png(filename)
