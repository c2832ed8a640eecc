#!/usr/bin/env python3
"""Writes the sprite images of field_scene.tobs and, into
field_scene.expect/, the screenshots it must give, worked out here from the
rules of composing the field: the background with pictures drawn on it,
the icons over it (transparent pixels let it show, shadow pixels darken
it), sprites under the icons (negative levels) and over them, the lower of
two sprites of one level in front, indicator bars, the clip rectangle.
Run it to remake them. Images here are bottom row first."""
import math
import os

from make_media import write_png
from palette_rules import PALETTE, shadow

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECT = os.path.join(HERE, '..', 'field_scene.expect')
WALK = os.path.join(HERE, '..', 'sprite_walk.expect')
FULL = PALETTE + [(0, 0, 0)] * 32


def read_indices(name, w, h):
    top_first = list(open(os.path.join(HERE, name), 'rb').read())
    return [top_first[(h - 1 - y) * w + x] for y in range(h) for x in range(w)]


def blob(colour, mark):
    """40 x 40: a disc with a shadow ring, transparent corners, and a mark
    near its top right so that its orientation shows."""
    px = []
    for y in range(40):
        for x in range(40):
            r = math.hypot(x - 19.5, y - 19.5)
            px.append(colour if r <= 15 else 1 if r <= 18 else 0)
    for y in range(30, 34):
        for x in range(26, 30):
            px[y * 40 + x] = mark
    return px


def png_of(name, w, h, px):
    rows = [[(0, 0, 0, 0) if i == 0 else FULL[i] + (255,) for i in px[(h - 1 - y) * w:(h - y) * w]] for y in range(h)]
    write_png(os.path.join(HERE, name), w, h, rows)


class Field:
    def __init__(self, sw, sh):
        self.w, self.h = sw * 32, sh * 32
        self.sw, self.sh = sw, sh
        self.background = [223] * (self.w * self.h)

    def draw_picture(self, pic, pw, ph, x, y, sx, sy, w, h):
        sx, sy = min(max(sx, 0), pw), min(max(sy, 0), ph)
        w, h = min(w, pw - sx), min(h, ph - sy)
        if x < 0:
            sx, w, x = sx - x, w + x, 0
        if y < 0:
            sy, h, y = sy - y, h + y, 0
        w, h = min(w, self.w - x), min(h, self.h - y)
        for r in range(h):
            for c in range(w):
                p = pic[(sy + r) * pw + sx + c]
                at = (y + r) * self.w + x + c
                if p == 1:
                    self.background[at] = shadow(self.background[at])
                elif p != 0:
                    self.background[at] = p

    def compose(self, icons, sprites, clip):
        """icons: (x, y) -> 32 x 32 pixels; sprites: (pixels, w, h, px, py,
        level, y, indicator) in the order the program made them."""
        comp = self.background[:]
        def blend(at, p):
            if p == 1:
                comp[at] = shadow(comp[at])
            elif p != 0:
                comp[at] = p
        def draw_sprite(s):
            pic, w, h, px, py, level, y, value = s
            cl, cb, cr, ct = clip if clip else (0, 0, self.w, self.h)
            cl, cr = sorted((cl, cr))
            cb, ct = sorted((cb, ct))
            cl, cr = min(max(cl, 0), self.w), min(max(cr, 0), self.w)
            cb, ct = min(max(cb, 0), self.h), min(max(ct, 0), self.h)
            x0, x1, y0, y1 = max(px, cl), min(px + w, cr), max(py, cb), min(py + h, ct)
            if x0 >= x1 or y0 >= y1:
                return
            for yy in range(y0, y1):
                for xx in range(x0, x1):
                    blend(yy * self.w + xx, pic[(yy - py) * w + xx - px])
            n = x1 - x0
            if value > -1 and n > 2 and y1 - y0 > 4:
                for xx in range(x0, x1):
                    comp[y0 * self.w + xx] = 212
                for yy in range(y0, y1):
                    comp[yy * self.w + x0] = comp[yy * self.w + x1 - 1] = 212
                filled = n if value >= 1 else 0 if value <= 0 else round(value * n)
                colour = 80 if value >= 0.5 else 56 if value >= 0.25 else 2
                for yy in range(y1 - 3, y1):
                    for xx in range(x0, x1):
                        comp[yy * self.w + xx] = colour if xx - x0 < filled else 223
        # The queue: level descending, then y ascending, each new one after
        # its equals; drawn from its end.
        queue = []
        for s in sprites:
            k = 0
            while k < len(queue) and (queue[k][5] > s[5] or (queue[k][5] == s[5] and queue[k][6] <= s[6])):
                k += 1
            queue.insert(k, s)
        for s in reversed(queue):
            if s[5] < 0:
                draw_sprite(s)
        for sy in range(self.sh):
            for sx in range(self.sw):
                icon = icons(sx, sy)
                for r in range(32):
                    for c in range(32):
                        blend((sy * 32 + r) * self.w + sx * 32 + c, icon[r * 32 + c])
        for s in reversed(queue):
            if s[5] >= 0:
                draw_sprite(s)
        return comp

    def png(self, name, comp, folder=EXPECT):
        path = os.path.join(folder, name)
        png_of(path, self.w, self.h, comp)
        os.remove(path[:-4] + '.indices')


def main():
    os.makedirs(EXPECT, exist_ok=True)
    green, blue = blob(80, 2), blob(134, 212)
    png_of('blob.png', 40, 40, green)
    png_of('blob2.png', 40, 40, blue)
    ball = read_indices('ball.indices', 32, 32)
    icons = [ball, [2] * 1024, [0] * 1024, [1] * 1024]
    sky = read_indices('sky.indices', 40, 10)
    patch = read_indices('patch.indices', 13, 7)

    f = Field(6, 4)
    f.draw_picture(sky, 40, 10, 40, 40, 0, 0, 64, 32)
    f.draw_picture(patch, 13, 7, 72, 48, 0, 0, 32, 32)
    sprites = [(green, 40, 40, 32, 32, 5, 1.0, 0.7), (blue, 40, 40, 48, 24, 5, 0.75, 0.3),
               (green, 40, 40, 112, 48, -1, 1.5, 0.1)]
    grid = lambda x, y: icons[(x + y) % 4]
    f.png('scene.png', f.compose(grid, sprites, None))
    clip = (32, 16, 128, 96)
    f.png('clipped.png', f.compose(grid, sprites, clip))
    small = Field(4, 3)
    small.png('resized.png', small.compose(lambda x, y: ball, sprites, clip))
    # The square under sprite a (its target, (1, 1)) takes the red icon.
    small.png('changed.png', small.compose(lambda x, y: icons[1] if (x, y) == (1, 1) else ball, sprites, clip))

    walk()


def walker_frame(phase, direction):
    sheet = list(open(os.path.join(HERE, 'walker.indices'), 'rb').read())   # 16 x 32, top first
    rows = [sheet[(4 * direction + r) * 16 + 4 * phase:(4 * direction + r) * 16 + 4 * phase + 4] for r in range(4)]
    return [p for row in reversed(rows) for p in row]


def walk():
    """Sprite 0 walks right at 4 steps a square: a step and a walking phase
    (1, 2, 3, 1, ...) each tick; sprite 1 rests at (1, 2) going through its
    three rest phases (1, 2, 0, ...)."""
    os.makedirs(WALK, exist_ok=True)
    clear = [0] * 1024
    for tick in (3, 6):
        a = (walker_frame((tick - 1) % 3 + 1, 0), 4, 4, round(tick * 0.25 * 32), 0, 0, tick * 0.25, -1)
        b = (walker_frame(tick % 3, 0), 4, 4, 32, 64, 0, 2, -1)
        f = Field(5, 3)
        f.png(f'walk{tick}.png', f.compose(lambda x, y: clear, [a, b], None), WALK)


main()
