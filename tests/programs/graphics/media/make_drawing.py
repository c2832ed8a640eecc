#!/usr/bin/env python3
"""Works out, into drawing.expect/, the screenshot drawing.tobs must give:
its commands drawn by the rules of the pen on a black background under
clear icons. Coordinates here are pixels with y upward. Run it to remake
the image."""
import math
import os

from make_media import write_png
from palette_rules import PALETTE, nearest

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 480, 320
FULL = PALETTE + [(0, 0, 0)] * 32
DOTS = {
    1: [(0, 0, 0, 0)], 2: [(0, 1, 0, 1)], 3: [(-1, 1, -1, 1)],
    4: [(-1, -1, 0, 1), (0, 1, -1, 2), (2, 2, 0, 1)],
    5: [(-2, -2, -1, 1), (-1, 1, -2, 2), (2, 2, -1, 1)],
    6: [(-2, -2, -1, 2), (-1, 2, -2, 3), (3, 3, -1, 2)],
    7: [(-3, -3, -1, 1), (-2, -2, -2, 2), (-1, 1, -3, 3), (2, 2, -2, 2), (3, 3, -1, 1)],
    8: [(-3, -3, -1, 2), (-2, -2, -2, 3), (-1, 2, -3, 4), (3, 3, -2, 3), (4, 4, -1, 2)],
    9: [(-4, -4, -2, 2), (-3, -3, -3, 3), (-2, 2, -4, 4), (3, 3, -3, 3), (4, 4, -2, 2)],
}


def px(squares):
    """Squares to pixels: times 32, ties to even; out of range as the
    processor converts it."""
    v = squares * 32
    if not math.isfinite(v) or abs(v) > 2147483647:
        return -2147483648
    return round(v)


def colour(number):
    n = int(number) & 0xFFFFFFFF
    return nearest((n & 255, (n >> 8) & 255, (n >> 16) & 255))


class Field:
    def __init__(self):
        self.p = [223] * (W * H)

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.p[y * W + x] = c

    def get(self, x, y):
        return self.p[y * W + x]

    def dot_pixels(self, w, x, y):
        w = min(w, 20000)
        if w <= 0:
            return
        if w < 10:
            for dy0, dy1, dx0, dx1 in DOTS[w]:
                for dy in range(dy0, dy1 + 1):
                    for dx in range(dx0, dx1 + 1):
                        yield x + dx, y + dy
            return
        for py in range(y - (w - 1) // 2, y + w // 2 + 1):
            for qx in range(x - (w - 1) // 2, x + w // 2 + 1):
                if (2 * (qx - x)) ** 2 + (2 * (py - y)) ** 2 <= w * w:
                    yield qx, py

    def dot(self, c, w, x, y):
        for qx, qy in self.dot_pixels(w, x, y):
            self.put(qx, qy, c)

    def line(self, c, w, x1, y1, x2, y2):
        if w <= 0:
            return
        if x1 > x2:
            x1, y1, x2, y2 = x2, y2, x1, y1
        along_x = x2 - x1 >= abs(y2 - y1)
        if along_x:
            m0, m1, n0, n1 = x1, x2, y1, y2
        else:
            m0, m1, n0, n1 = (y1, y2, x1, x2) if y1 <= y2 else (y2, y1, x2, x1)
        slope = 0 if m1 == m0 else (n1 - n0) / (m1 - m0)
        strokes = int(w * math.sqrt(1 + slope * slope) + 0.4)
        for i in range(strokes):
            o = i - (strokes - 1) // 2
            shift = math.floor(-o * 0.7 * slope + 0.5)
            size = W if along_x else H
            for m in range(max(m0 + shift, 0), min(m1 + shift, size - 1) + 1):
                n = math.floor(n0 + (m - m0) * slope + 0.5) + o
                if along_x:
                    self.put(m, n, c)
                else:
                    self.put(n, m, c)
        self.dot(c, w, x1, y1)
        self.dot(c, w, x2, y2)

    def rectangle(self, c, w, x1, y1, x2, y2):
        x1, x2 = sorted((x1, x2))
        y1, y2 = sorted((y1, y2))
        back = (w - 1) // 2
        for i in range(w):
            for x in range(x1, x2 + 1):
                self.put(x, y1 + i - back, c)
                self.put(x, y2 + i - back, c)
            for y in range(y1, y2 + 1):
                self.put(x1 + i - back, y, c)
                self.put(x2 + i - back, y, c)
        for x, y in ((x1, y1), (x2, y1), (x1, y2), (x2, y2)):
            self.dot(c, w, x, y)

    def fill_rectangle(self, c, x1, y1, x2, y2):
        x1, x2 = sorted(min(max(v, 0), W) for v in (x1, x2))
        y1, y2 = sorted(min(max(v, 0), H) for v in (y1, y2))
        for y in range(y1, y2):
            for x in range(x1, x2):
                self.put(x, y, c)

    def flood(self, c, x, y):
        if not (0 <= x < W and 0 <= y < H):
            return
        region = self.get(x, y)
        if region == c:
            return
        todo = [(x, y)]
        while todo:
            x, y = todo.pop()
            if 0 <= x < W and 0 <= y < H and self.get(x, y) == region:
                self.put(x, y, c)
                todo += [(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)]

    def triangle(self, c, *v):
        a, b, t = sorted(zip(v[0::2], v[1::2]), key=lambda p: p[1])

        def edge(p, q, y):
            if q[1] == p[1]:
                return q[0]
            num = (q[0] - p[0]) * (y - p[1])
            den = q[1] - p[1]
            return p[0] + int(num / den) if abs(num) < 2 ** 52 else p[0] + (abs(num) // den) * (1 if num >= 0 else -1)

        for y in range(max(a[1], 0), min(t[1], H - 1) + 1):
            if y == t[1] and b[1] == t[1]:
                p, q = b[0], t[0]
            else:
                p = edge(a, t, y)
                q = edge(a, b, y) if y < b[1] else edge(b, t, y)
            for x in range(min(p, q), max(p, q) + 1):
                self.put(x, y, c)

    def circle(self, c, t, x, y, radius):
        outer = min(math.trunc((32 * radius + 0.2) * 2), 20000)
        ring = t - 0.4
        r = outer / 2 - ring / 2
        if r < 0.5:
            ring -= 0.5 - r
            r = 0.5
        while ring > 0:
            for n in range(int(0.72 * r + 0.8), -1, -1):
                if r * r - n * n < 0:
                    continue
                f = int(math.sqrt(r * r - n * n) + 0.5)
                for sx in (1, -1):
                    for sy in (1, -1):
                        self.put(x + sx * n, y + sy * f, c)
                        self.put(x + sx * f, y + sy * n, c)
            ring -= 0.7
            r += 0.7

    def sphere(self, c, d, x, y):
        if d <= 0:
            return
        if 2 <= c <= 211:
            k = (c - 2) % 6
            shades = [c + i for i in range(6 - k)] + [223]
        else:
            shades = list(range(c, 224))
        hx, hy = x - d // 4, y + d // 4
        for qx, qy in self.dot_pixels(d, x, y):
            if not (0 <= qx < W and 0 <= qy < H):
                continue
            dist = math.sqrt((2 * (qx - hx)) ** 2 + (2 * (qy - hy)) ** 2)
            a = int(dist * (len(shades) * 2.2 / d))
            n = a // 4
            odd_x, odd_y = qx % 2 == 1, qy % 2 == 1
            if a % 4 == 1 and odd_x and odd_y:
                n += 1
            elif a % 4 == 2 and odd_x != odd_y:
                n += 1
            elif a % 4 == 3 and (odd_x or odd_y):
                n += 1
            self.put(qx, qy, shades[min(n, len(shades) - 1)])


def main():
    WHITE, YELLOW, GREEN, BLUE = 16777215, 65535, 65280, 16711680
    GREY, RED, MAGENTA, CYAN, ORANGE = 8421504, 255, 16711935, 16776960, 33023
    f = Field()
    f.dot(colour(WHITE), 3, 0, 0)
    for i in range(10):
        f.dot(colour(YELLOW), i + 1, px(0.5 + i * 0.75), px(9.5))
    f.fill_rectangle(colour(GREEN), px(1), px(7), px(2), px(8))
    f.flood(colour(GREEN), px(1.5), px(7.5))
    f.rectangle(colour(BLUE), 3, px(3), px(6), px(6), px(8.5))
    f.flood(colour(GREY), px(4), px(7))
    f.sphere(colour(RED), 64, px(2), px(3.5))
    ends = [(13, 6), (11, 8), (9, 8), (7, 6), (7, 4), (9, 2), (11, 2), (13, 4)]
    for (x, y), c in zip(ends, [WHITE, YELLOW, GREEN, BLUE, RED, MAGENTA, CYAN, ORANGE]):
        f.line(colour(c), 1, px(10), px(5), px(x), px(y))
    f.line(colour(CYAN), 5, px(4), px(1), px(8), px(2.5))
    f.triangle(colour(MAGENTA), px(12), px(7), px(14.5), px(9.5), px(16), px(6))
    f.circle(colour(CYAN), 2, px(14), px(1), 1.5)
    f.dot(colour(ORANGE), 32, px(0), px(5))
    f.line(colour(WHITE), 1, px(1), px(1), px(-1e300), px(-1e300))
    rows = [[FULL[f.p[y * W + x]] + (255,) for x in range(W)] for y in range(H - 1, -1, -1)]
    out = os.path.join(HERE, '..', 'drawing.expect')
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, 'drawing.png'), W, H, rows)
    os.remove(os.path.join(out, 'drawing.indices'))


if __name__ == '__main__':
    main()
