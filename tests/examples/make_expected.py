#!/usr/bin/env python3
"""Works out what the examples must show, from the rules and not from the
runtime: the screenshots their tests compare (icons of the squares, sprite
frames at the squares where the sprites stand still, shapes drawn by the
drawing rules, the palette's colours and its shadow rule), the record the
game writes, and the game's input script of a winning walk.
Run it to remake NAME.expect/ here: python3 make_expected.py"""
import math
import os
import struct
import sys
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MEDIA = os.path.join(HERE, '..', '..', 'examples', 'media')

# The palette and its shadow rule, shared with the graphics tests.
sys.path.insert(0, os.path.join(HERE, '..', 'programs', 'graphics', 'media'))
from palette_rules import PALETTE, shadow  # noqa: E402

INDEX = {c: i for i, c in reversed(list(enumerate(PALETTE))) if i >= 2}


# Images: lists of rows of palette indices, top row first.

def read_png(name):
    """The palette indices of one of the examples' images; its colours are
    palette colours exactly (alpha 0 transparent, the shadow colour)."""
    data = open(os.path.join(MEDIA, name), 'rb').read()
    pos, idat, header = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack_from('>I4s', data, pos)
        if kind == b'IHDR':
            header = struct.unpack_from('>IIBBBBB', data, pos + 8)
        elif kind == b'IDAT':
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    w, h, depth, colour = header[:4]
    assert depth == 8 and colour == 6, name
    raw, stride, rows, prev = zlib.decompress(idat), 4 * w, [], bytearray(4 * w)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            p = a + b - c
            line[i] = (line[i] + (0, a, b, (a + b) // 2,
                                  a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c)
                                  else b if abs(p - b) <= abs(p - c) else c)[f]) & 255
        rows.append([0 if line[x + 3] < 128 else 1 if tuple(line[x:x + 3]) == PALETTE[1]
                     else INDEX[tuple(line[x:x + 3])] for x in range(0, stride, 4)])
        prev = line
    return rows


def frames(name, phases, directions):
    """Sprite frames [direction][phase]: phases across the sheet,
    directions down it."""
    sheet = read_png(name)
    fw, fh = len(sheet[0]) // phases, len(sheet) // directions
    return [[[row[p * fw:(p + 1) * fw] for row in sheet[d * fh:(d + 1) * fh]] for p in range(phases)]
            for d in range(directions)]


def write_png(path, rows):
    raw = b''.join(b'\0' + b''.join(bytes(PALETTE[i] if i < 224 else (0, 0, 0)) for i in row) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(png)


class Field:
    """The field in squares; row 0 of squares is the bottom row."""

    def __init__(self, w, h, background=223):
        self.w, self.h = w, h
        self.px = [[background] * (32 * w) for _ in range(32 * h)]   # top row first

    def put(self, image, left, bottom):
        """An image with its lower left corner at pixel (left, bottom):
        index 0 lets through, index 1 darkens."""
        top = 32 * self.h - bottom - len(image)
        for r, row in enumerate(image):
            for c, p in enumerate(row):
                y, x = top + r, left + c
                if 0 <= y < len(self.px) and 0 <= x < len(self.px[0]) and p != 0:
                    self.px[y][x] = shadow(self.px[y][x]) if p == 1 else p

    def icons(self, icon_at):
        for sy in range(self.h):
            for sx in range(self.w):
                self.put(icon_at(sx, sy), 32 * sx, 32 * sy)

    def sprites(self, standing):
        """Sprites standing on squares: (frame, x, y, level). Lower levels
        first; within a level the one higher up first, the lower in front."""
        for frame, x, y, level in sorted(standing, key=lambda s: (s[3], -s[2])):
            self.put(frame, 32 * x, 32 * y)


# Directions of the examples' sprites: 4, counted counter-clockwise from
# the right.
RIGHT, UP, LEFT, DOWN = range(4)
MOVES = {'L': (-1, 0), 'U': (0, 1), 'R': (1, 0), 'D': (0, -1)}
FACING = {'L': LEFT, 'U': UP, 'R': RIGHT, 'D': DOWN}


# The game ----------------------------------------------------------------

PLAN = ["o..#.....#..o",
        ".#.#.###.#.#.",
        ".#o..#o#..o#.",
        ".###.....###.",
        "o....#B#....o",
        ".###.....###.",
        ".#o..#o#..o#.",
        ".#.#.###.#.#.",
        "G..#.....#..o"]
W, H = 13, 9
# A walk that picks every berry without meeting the beetle (found by
# trying walks against the beetle's rule: each time it stands it steps
# toward the gardener along the longer distance, else the shorter, else
# sideways, not back unless it must; 10 ticks a square to his 4).
ROUTE = 'RRUUDDLLUUUUUUUURRDDRRDRRUDDDDURRDRRDDRRUUUUUUUULLDD'
FIRST_KEY, KEY_GAP = 20, 4


def plan_at(x, y):
    return PLAN[H - 1 - y][x] if 0 <= x < W and 0 <= y < H else '#'


def find(ch):
    return next((x, y) for y in range(H) for x in range(W) if plan_at(x, y) == ch)


def garden_scene(picked, sprites):
    grass, hedge, berry = read_png('grass.png'), read_png('hedge.png'), read_png('berry.png')
    f = Field(W, H)
    f.icons(lambda x, y: hedge if plan_at(x, y) == '#' else
            berry if plan_at(x, y) == 'o' and (x, y) not in picked else grass)
    f.sprites(sprites)
    return f.px


def garden():
    gardener, beetle = frames('gardener.png', 3, 4), frames('beetle.png', 3, 4)
    berries = sum(row.count('o') for row in PLAN)
    start_line = f'Pick all {berries} berries! Arrow keys walk, Esc ends.'
    g0, b0 = find('G'), find('B')
    # Before the first step both stand at their starts facing down; the
    # beetle (level 2) is drawn over the gardener (level 1).
    start = garden_scene(set(), [(gardener[DOWN][0], *g0, 1), (beetle[DOWN][0], *b0, 2)])

    # Winning: each step that is not into a hedge shows the score; each
    # berry reached shows it again; the last one wins and the beetle goes.
    record, picked, steps = [start_line], set(), 0
    x, y = g0
    for key in ROUTE:
        dx, dy = MOVES[key]
        assert plan_at(x + dx, y + dy) != '#', 'the walk runs into a hedge'
        x, y, steps, facing = x + dx, y + dy, steps + 1, FACING[key]
        record.append(f'Berries: {len(picked)} of {berries}    Steps: {steps}')
        if plan_at(x, y) == 'o' and (x, y) not in picked:
            picked.add((x, y))
            record.append(f'Berries: {len(picked)} of {berries}    Steps: {steps}')
    assert len(picked) == berries, 'the walk misses berries'
    record.append(f'You picked all {berries} berries in {steps} steps! Space plays again.')
    record.append(start_line)
    won = garden_scene(picked, [(gardener[facing][0], x, y, 1)])
    last = FIRST_KEY + KEY_GAP * (len(ROUTE) - 1)
    keys = [f'{FIRST_KEY + KEY_GAP * i} key press {dict(L="LEFT", U="UP", R="RIGHT", D="DOWN")[k]}'
            for i, k in enumerate(ROUTE)]
    with open(os.path.join(HERE, 'garden-win.input'), 'w') as f:
        f.write('# The walk of make_expected.py, a key every 4 ticks (a square takes 4);\n'
                '# then a new round, and Esc.\n' + '\n'.join(keys) + '\n'
                f'{last + 40} key press SPACE\n{last + 60} key press ESCAPE\n')
    with open(os.path.join(HERE, 'garden-win.opts'), 'w') as f:
        f.write(f'--screenshot-at\n15:start.png\n--screenshot-at\n{last + 30}:won.png\n'
                f'--screenshot-at\n{last + 55}:again.png\n')
    expect = os.path.join(HERE, 'garden-win.expect')
    write_png(os.path.join(expect, 'start.png'), start)
    write_png(os.path.join(expect, 'won.png'), won)
    write_png(os.path.join(expect, 'again.png'), start)
    with open(os.path.join(expect, 'record.txt'), 'w', newline='') as f:
        f.write(''.join(line + '\r\n' for line in record))

    # Caught (garden-caught.input): a step left into the field's edge only
    # turns him and wakes nobody; one step right to (1, 0) wakes the
    # beetle, which comes down from (6, 4) by (6, 3) (5, 3) (4, 3) (4, 2)
    # (3, 2) (2, 2) (2, 1) (2, 0) and catches him on its way to (1, 0),
    # which it still reaches: there both stand, the beetle facing left.
    expect = os.path.join(HERE, 'garden-caught.expect')
    write_png(os.path.join(expect, 'turned.png'),
              garden_scene(set(), [(gardener[LEFT][0], *g0, 1), (beetle[DOWN][0], *b0, 2)]))
    write_png(os.path.join(expect, 'caught.png'),
              garden_scene(set(), [(gardener[RIGHT][0], 1, 0, 1), (beetle[LEFT][0], 1, 0, 2)]))
    # The sound: the step (at half volume) alone, long before the catch
    # plays three falling tones at 0.3.
    with wave.open(os.path.join(MEDIA, 'step.wav')) as w:
        step = list(struct.unpack('<%dh' % w.getnframes(), w.readframes(w.getnframes())))
    write_wav(os.path.join(expect, 'sound.wav'),
              session(step, 0.5) + session(tone(392, 0.2) + tone(330, 0.2) + tone(262, 0.5), 0.3))
    with open(os.path.join(expect, 'record.txt'), 'w', newline='') as f:
        f.write(''.join(line + '\r\n' for line in (
            start_line, f'Berries: 0 of {berries}    Steps: 1',
            f'The beetle caught you with 0 of {berries} berries! Space tries again.', start_line)))


# Sound: what the device is sent, by the mixer's rules, for sounds of
# 22050 samples a second, 16-bit mono, played one at a time with balance
# 0 and speed 1: both sides take round(0.8 x volume x sample), in blocks
# of 4096 frames; each opening of the device gets at least 3 blocks.

def tone(f, d):
    g = max(1, round(d * f))
    n = round(g / f * 22050)
    return [round(32767 * math.sin(2 * math.pi * f * (n - i) / 22050)) for i in range(n)]


def session(samples, volume):
    gain = 0.8 * volume
    frames = [max(-32767, min(32767, round(gain * v))) for v in samples]
    frames += [0] * (max(3 * 4096, -(-len(frames) // 4096) * 4096) - len(frames))
    return b''.join(struct.pack('<hh', v, v) for v in frames)


def write_wav(path, data):
    with wave.open(path, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(data)


# The sprite example: 7 x 5 squares; the gardener walks the edge planting a
# flower on every square of it and ends where he began, facing right after
# four left turns; the beetle has crawled from (1, 2) to (5, 2).

def sprites():
    grass, flower = read_png('grass.png'), read_png('flower.png')
    gardener, beetle = frames('gardener.png', 3, 4), frames('beetle.png', 3, 4)
    f = Field(7, 5)
    f.icons(lambda x, y: flower if x in (0, 6) or y in (0, 4) else grass)
    f.sprites([(gardener[RIGHT][0], 0, 0, 1), (beetle[RIGHT][0], 5, 2, 1)])
    write_png(os.path.join(HERE, 'sprites.expect', 'end.png'), f.px)


# The input example (stones.input): stones clicked onto (3, 2), (1, 0) and
# (6, 4), and onto (5, 4) and off again; the gardener turned right against
# the stone at (1, 0), walked up, right, right, up to (2, 2) and turned
# right against the stone at (3, 2).

def stones():
    grass, stone = read_png('grass.png'), read_png('stone.png')
    gardener = frames('gardener.png', 3, 4)
    f = Field(8, 6)
    f.icons(lambda x, y: stone if (x, y) in ((3, 2), (1, 0), (6, 4)) else grass)
    f.sprites([(gardener[RIGHT][0], 2, 2, 1)])
    write_png(os.path.join(HERE, 'stones.expect', 'end.png'), f.px)


# The drawing example, by the drawing rules, on a field of clear icons
# (so the drawing layer is what shows). Pixel coordinates count from the
# bottom left; every position there is a whole number of pixels.

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = {}                       # (x, y) -> index; black elsewhere

    def get(self, x, y):
        return self.px.get((x, y), 223)

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[(x, y)] = c

    def rows(self):
        return [[self.get(x, y) for x in range(self.w)] for y in reversed(range(self.h))]

    def filled_rectangle(self, c, x1, y1, x2, y2):
        """Right and top edges left out."""
        for y in range(max(min(y1, y2), 0), min(max(y1, y2), self.h)):
            for x in range(max(min(x1, x2), 0), min(max(x1, x2), self.w)):
                self.set(x, y, c)

    def dot(self, c, w, x, y):
        """A pen dot: the table's shapes below 10, a disc from 10."""
        if w == 1:
            self.set(x, y, c)
        elif w == 8:
            spans = {-3: (-1, 2), -2: (-2, 3), -1: (-3, 4), 0: (-3, 4), 1: (-3, 4), 2: (-3, 4), 3: (-2, 3), 4: (-1, 2)}
            for dy, (a, b) in spans.items():
                for dx in range(a, b + 1):
                    self.set(x + dx, y + dy, c)
        else:
            assert w >= 10
            for py in range(y - (w - 1) // 2, y + w // 2 + 1):
                for px in range(x - (w - 1) // 2, x + w // 2 + 1):
                    if (2 * (px - x)) ** 2 + (2 * (py - y)) ** 2 <= w * w:
                        self.set(px, py, c)

    def straight_line(self, c, x1, y1, x2, y2):
        """Width 1, along one axis: every pixel from end to end."""
        assert x1 == x2 or y1 == y2
        for y in range(min(y1, y2), max(y1, y2) + 1):
            for x in range(min(x1, x2), max(x1, x2) + 1):
                self.set(x, y, c)

    def outline(self, c, x1, y1, x2, y2):
        """Width 1: rows y1 and y2 from x1 to x2, columns x1 and x2."""
        for x in range(x1, x2 + 1):
            self.set(x, y1, c)
            self.set(x, y2, c)
        for y in range(y1, y2 + 1):
            self.set(x1, y, c)
            self.set(x2, y, c)

    def flood(self, c, x, y):
        old = self.get(x, y)
        todo = [(x, y)]
        while todo:
            x, y = todo.pop()
            if 0 <= x < self.w and 0 <= y < self.h and self.get(x, y) == old:
                self.set(x, y, c)
                todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]

    def triangle(self, c, *corners):
        (xa, ya), (xb, yb), (xc, yc) = sorted(zip(corners[::2], corners[1::2]), key=lambda p: p[1])

        def edge(x0, y0, x1, y1, y):
            n, d = (x1 - x0) * (y - y0), y1 - y0
            return x0 + (abs(n) // abs(d)) * (1 if (n < 0) == (d < 0) else -1)   # toward zero
        for y in range(max(ya, 0), min(yc, self.h - 1) + 1):
            if y < yb:
                ends = edge(xa, ya, xc, yc, y), edge(xa, ya, xb, yb, y)
            elif yb == yc:
                ends = xb, xc                  # the top row spans the two top corners
            else:
                ends = edge(xa, ya, xc, yc, y), edge(xb, yb, xc, yc, y)
            for x in range(max(min(ends), 0), min(max(ends), self.w - 1) + 1):
                self.set(x, y, c)


def drawing():
    d = Canvas(320, 224)
    sky, lawn, sun, black, wall, roof, wood, glass, leaves, pink = 152, 88, 56, 223, 26, 4, 35, 122, 82, 188
    d.filled_rectangle(sky, 0, 48, 320, 224)
    d.filled_rectangle(lawn, 0, 0, 320, 48)
    d.dot(sun, 48, 272, 184)                   # radius 0.75: 48 pixels across
    d.outline(black, 64, 48, 176, 128)
    d.flood(wall, 96, 80)
    d.triangle(roof, 48, 128, 192, 128, 120, 184)
    d.filled_rectangle(wood, 104, 48, 128, 96)
    d.filled_rectangle(glass, 144, 80, 168, 104)
    d.straight_line(black, 156, 80, 156, 104)
    d.straight_line(black, 144, 92, 168, 92)
    d.filled_rectangle(wood, 232, 48, 248, 96)
    d.dot(leaves, 56, 240, 112)
    for colour, x, y in ((pink, 32, 24), (pink, 48, 16), (sun, 208, 24), (pink, 288, 16)):
        d.dot(colour, 8, x, y)
    write_png(os.path.join(HERE, 'drawing.expect', 'end.png'), d.rows())


if __name__ == '__main__':
    garden()
    sprites()
    stones()
    drawing()
