"""Small writer of placeable Windows metafiles (16-bit WMF records).

Only the handful of records that plain vector clip-art needs: mapping,
pens, brushes, polygons, polylines, ellipses, rectangles and arcs.
Object slots follow GDI rules: a created object takes the lowest free
slot of the table and DELETEOBJECT frees it again.
"""

import struct

# Record function numbers.
META_EOF = 0x0000
META_SETBKMODE = 0x0102
META_SETMAPMODE = 0x0103
META_SETPOLYFILLMODE = 0x0106
META_SETWINDOWORG = 0x020B
META_SETWINDOWEXT = 0x020C
META_LINETO = 0x0213
META_MOVETO = 0x0214
META_SELECTOBJECT = 0x012D
META_DELETEOBJECT = 0x01F0
META_CREATEPENINDIRECT = 0x02FA
META_CREATEBRUSHINDIRECT = 0x02FC
META_POLYGON = 0x0324
META_POLYLINE = 0x0325
META_ELLIPSE = 0x0418
META_RECTANGLE = 0x041B
META_POLYPOLYGON = 0x0538
META_ROUNDRECT = 0x061C
META_ARC = 0x0817
META_PIE = 0x081A
META_CHORD = 0x0830

MM_ANISOTROPIC = 8
TRANSPARENT = 1
ALTERNATE = 1
WINDING = 2

PS_SOLID = 0
PS_NULL = 5
BS_SOLID = 0
BS_NULL = 1

PLACEABLE_KEY = 0x9AC6CDD7


def _i16(v):
    v = int(round(v))
    if not -32768 <= v <= 32767:
        raise ValueError("coordinate out of 16-bit range: %d" % v)
    return v


def _colorref(rgb):
    r, g, b = rgb
    return r | (g << 8) | (b << 16)


class WmfWriter:
    """Collects records; bytes() gives the whole placeable metafile."""

    def __init__(self, width, height, inch=1440):
        self.width = width
        self.height = height
        self.inch = inch
        self.records = []
        self.slots = []          # True where a slot holds a live object
        self.max_slots = 0
        self.pen_key = None
        self.pen_slot = None
        self.brush_key = None
        self.brush_slot = None
        self._record(META_SETMAPMODE, [MM_ANISOTROPIC])
        self._record(META_SETWINDOWORG, [0, 0])
        self._record(META_SETWINDOWEXT, [_i16(height), _i16(width)])
        self._record(META_SETBKMODE, [TRANSPARENT])
        self._record(META_SETPOLYFILLMODE, [WINDING])

    # -- raw records -------------------------------------------------
    def _record(self, function, words, raw=b""):
        body = b"".join(struct.pack("<h", w) if w < 0x8000 else struct.pack("<H", w)
                        for w in words) + raw
        if len(body) % 2:
            body += b"\0"
        size = 3 + len(body) // 2
        self.records.append(struct.pack("<IH", size, function) + body)

    def _new_slot(self):
        for i, used in enumerate(self.slots):
            if not used:
                self.slots[i] = True
                return i
        self.slots.append(True)
        self.max_slots = max(self.max_slots, len(self.slots))
        return len(self.slots) - 1

    def _delete(self, slot):
        self._record(META_DELETEOBJECT, [slot])
        self.slots[slot] = False

    # -- objects -----------------------------------------------------
    def pen(self, color, width=0, style=PS_SOLID):
        if style == PS_NULL:
            key = (PS_NULL,)
        else:
            key = (style, int(round(width)), tuple(color))
        if key == self.pen_key:
            return
        slot = self._new_slot()
        c = _colorref(color if style != PS_NULL else (0, 0, 0))
        w = 0 if style == PS_NULL else _i16(width)
        self._record(META_CREATEPENINDIRECT, [style, w, 0],
                     struct.pack("<I", c))
        self._record(META_SELECTOBJECT, [slot])
        if self.pen_slot is not None:
            self._delete(self.pen_slot)
        self.pen_key, self.pen_slot = key, slot

    def brush(self, color):
        key = None if color is None else tuple(color)
        if self.brush_slot is not None and key == self.brush_key:
            return
        slot = self._new_slot()
        if color is None:
            data = struct.pack("<HIH", BS_NULL, 0, 0)
        else:
            data = struct.pack("<HIH", BS_SOLID, _colorref(color), 0)
        self._record(META_CREATEBRUSHINDIRECT, [], data)
        self._record(META_SELECTOBJECT, [slot])
        if self.brush_slot is not None:
            self._delete(self.brush_slot)
        self.brush_key, self.brush_slot = key, slot

    # -- drawing -----------------------------------------------------
    @staticmethod
    def _points(pts):
        out = []
        for x, y in pts:
            out += [_i16(x), _i16(y)]
        return out

    def polygon(self, pts):
        self._record(META_POLYGON, [len(pts)] + self._points(pts))

    def polyline(self, pts):
        self._record(META_POLYLINE, [len(pts)] + self._points(pts))

    def polypolygon(self, polys):
        words = [len(polys)] + [len(p) for p in polys]
        for p in polys:
            words += self._points(p)
        self._record(META_POLYPOLYGON, words)

    def ellipse(self, l, t, r, b):
        self._record(META_ELLIPSE, [_i16(b), _i16(r), _i16(t), _i16(l)])

    def rectangle(self, l, t, r, b):
        self._record(META_RECTANGLE, [_i16(b), _i16(r), _i16(t), _i16(l)])

    def roundrect(self, l, t, r, b, w, h):
        self._record(META_ROUNDRECT, [_i16(h), _i16(w), _i16(b), _i16(r),
                                      _i16(t), _i16(l)])

    def _arcish(self, function, l, t, r, b, xs, ys, xe, ye):
        self._record(function, [_i16(ye), _i16(xe), _i16(ys), _i16(xs),
                                _i16(b), _i16(r), _i16(t), _i16(l)])

    def arc(self, *a):
        self._arcish(META_ARC, *a)

    def pie(self, *a):
        self._arcish(META_PIE, *a)

    def chord(self, *a):
        self._arcish(META_CHORD, *a)

    def moveto(self, x, y):
        self._record(META_MOVETO, [_i16(y), _i16(x)])

    def lineto(self, x, y):
        self._record(META_LINETO, [_i16(y), _i16(x)])

    # -- output ------------------------------------------------------
    def bytes(self):
        recs = list(self.records)
        # Leave the object table empty at the end, as tidy writers do.
        for slot in (self.pen_slot, self.brush_slot):
            if slot is not None:
                recs.append(struct.pack("<IHH", 4, META_DELETEOBJECT, slot))
        recs.append(struct.pack("<IH", 3, META_EOF))
        body = b"".join(recs)
        max_rec = max(len(r) // 2 for r in recs)
        total_words = 9 + len(body) // 2
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, total_words,
                             max(1, self.max_slots), max_rec, 0)
        words = struct.unpack("<10H", struct.pack(
            "<IHhhhhHI", PLACEABLE_KEY, 0, 0, 0, _i16(self.width),
            _i16(self.height), self.inch, 0))
        checksum = 0
        for w in words:
            checksum ^= w
        placeable = struct.pack("<IHhhhhHIH", PLACEABLE_KEY, 0, 0, 0,
                                _i16(self.width), _i16(self.height),
                                self.inch, 0, checksum)
        return placeable + header + body
