#!/usr/bin/env python3
"""Draws the park's small pictures into assets/textures/ as PNG files (pure Python, no libraries).

Surfaces: concrete_slabs.png (one 32 m floor tile: 8 x 8 slabs with joints), ramp_plywood.png
(one metre of ramp face across its width: sheets and grain). Touch controls: the stick's base and
knob, and round buttons with a symbol and a caption in a 5 x 7 pixel font. A fixed-seed noise
makes every run give the same bytes. Usage: python3 assets/textures/make_textures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.dirname(os.path.abspath(__file__))


class Noise:
    """A linear congruential generator: the same values on every machine."""

    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s / 0x7FFFFFFF


def write_png(name, w, h, px):
    """px: list of rows, each a list of (r, g, b, a) 0..255."""
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def clamp(x):
    return max(0, min(255, int(round(x))))


def concrete():
    n, size = Noise(7), 512
    slab = size // 8
    px = []
    for y in range(size):
        row = []
        for x in range(size):
            v = 176 + (n.next() - 0.5) * 18
            # Slight tone per slab so the floor reads as slabs at a distance.
            v += ((x // slab) * 7 + (y // slab) * 13) % 5 * 3 - 6
            jx, jy = x % slab, y % slab
            if jx < 2 or jy < 2:
                v -= 55
            row.append((clamp(v), clamp(v - 2), clamp(v - 6), 255))
        px.append(row)
    write_png("concrete_slabs.png", size, size, px)


def plywood():
    n, w, h = Noise(11), 128, 128
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            grain = math.sin(y * 0.35 + math.sin(x * 0.05) * 3.0) * 8
            v = 200 + grain + (n.next() - 0.5) * 10
            r, g, b = v, v * 0.82, v * 0.58
            if y < 2 or x in (0, 1, 63, 64, 127):  # sheet joints
                r, g, b = r * 0.6, g * 0.6, b * 0.6
            row.append((clamp(r), clamp(g), clamp(b), 255))
        px.append(row)
    write_png("ramp_plywood.png", w, h, px)


FONT = {  # 5 x 7 glyphs, rows top to bottom
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    " ": ["00000"] * 7,
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]

    def blend(self, x, y, c, cover):
        if not (0 <= x < self.size and 0 <= y < self.size) or cover <= 0:
            return
        r, g, b, a = self.px[y][x]
        sa = c[3] / 255 * min(1.0, cover)
        da = a / 255
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        mix = lambda s, d: (s * sa + d * da * (1 - sa)) / oa
        self.px[y][x] = (clamp(mix(c[0], r)), clamp(mix(c[1], g)), clamp(mix(c[2], b)), clamp(oa * 255))

    def disc(self, cx, cy, rad, c, ring=None):
        """A filled disc (or a ring `ring` px wide), anti-aliased by 4 x 4 samples."""
        for y in range(int(cy - rad - 2), int(cy + rad + 3)):
            for x in range(int(cx - rad - 2), int(cx + rad + 3)):
                hit = 0
                for sy in range(4):
                    for sx in range(4):
                        d = math.hypot(x + (sx + 0.5) / 4 - cx, y + (sy + 0.5) / 4 - cy)
                        if d <= rad and (ring is None or d >= rad - ring):
                            hit += 1
                self.blend(x, y, c, hit / 16)

    def poly(self, pts, c):
        """A filled convex polygon (either winding)."""
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
            for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
                hit = 0
                for sy in range(4):
                    for sx in range(4):
                        px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                        sides = set()
                        for i in range(len(pts)):
                            ax, ay = pts[i]
                            bx, by = pts[(i + 1) % len(pts)]
                            sides.add((bx - ax) * (py - ay) - (by - ay) * (px - ax) >= 0)
                        hit += len(sides) == 1
                self.blend(x, y, c, hit / 16)

    def text(self, s, cy, scale, c):
        wide = len(s) * 6 * scale - scale
        x0 = (self.size - wide) // 2
        for i, ch in enumerate(s):
            for gy, row in enumerate(FONT[ch]):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        for yy in range(scale):
                            for xx in range(scale):
                                self.blend(x0 + (i * 6 + gx) * scale + xx, cy + gy * scale + yy, c, 1)

    def save(self, name):
        write_png(name, self.size, self.size, self.px)


WHITE = (255, 255, 255, 255)


def button(name, fill, caption, symbol=None):
    s = 128
    c = Canvas(s)
    c.disc(s / 2, s / 2, 60, (fill[0], fill[1], fill[2], 200))
    c.disc(s / 2, s / 2, 60, WHITE, ring=5)
    if symbol:
        symbol(c)
        c.text(caption, 84, 2, WHITE)
    else:
        c.text(caption, 57 - (3 if len(caption) > 4 else 0), 3 if len(caption) <= 4 else 2, WHITE)
    c.save(name)


def chevrons(c):
    # Each chevron is two convex strokes.
    for dx in (-14, 8):
        c.poly([(44 + dx, 30), (58 + dx, 30), (76 + dx, 52), (62 + dx, 52)], WHITE)
        c.poly([(62 + dx, 52), (76 + dx, 52), (58 + dx, 74), (44 + dx, 74)], WHITE)


def up_arrow(c):
    c.poly([(64, 22), (92, 52), (36, 52)], WHITE)
    c.poly([(54, 51), (74, 51), (74, 76), (54, 76)], WHITE)


def touch():
    base = Canvas(256)
    base.disc(128, 128, 124, (20, 24, 32, 110))
    base.disc(128, 128, 124, WHITE, ring=6)
    for a in range(4):  # direction marks
        t = a * math.pi / 2
        cx, cy = 128 + math.cos(t) * 100, 128 + math.sin(t) * 100
        ox, oy = math.cos(t), math.sin(t)
        px, py = -oy, ox
        base.poly([(cx + ox * 12, cy + oy * 12), (cx - ox * 6 + px * 12, cy - oy * 6 + py * 12),
                   (cx - ox * 6 - px * 12, cy - oy * 6 - py * 12)], (255, 255, 255, 190))
    base.save("touch_stick_base.png")
    knob = Canvas(128)
    knob.disc(64, 64, 60, (235, 240, 250, 230))
    knob.disc(64, 64, 60, (90, 100, 120, 255), ring=4)
    knob.save("touch_stick_knob.png")
    button("touch_pedal.png", (40, 170, 70), "PEDAL", chevrons)
    button("touch_jump.png", (40, 110, 210), "JUMP", up_arrow)
    button("touch_bar.png", (210, 120, 30), "BAR")
    button("touch_whip.png", (200, 50, 60), "WHIP")
    button("touch_nohand.png", (130, 60, 190), "NO HAND")
    button("touch_table.png", (30, 150, 160), "TABLE")


if __name__ == "__main__":
    concrete()
    plywood()
    touch()
