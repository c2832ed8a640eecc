#!/usr/bin/env python3
"""Draws the art and makes the sounds of the examples (standard library
only). Every colour is a palette colour, so the images load unchanged.
Run it to remake them: python3 make_media.py"""
import math
import os
import random
import struct
import sys
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The runtime's palette, as the tests' scripts have it.
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "programs", "graphics", "media"))
from palette_rules import PALETTE  # noqa: E402

SHADOW = PALETTE[1]


def hue(h, shade=0):
    """Colour of hue h, shade 0 (brightest) to 5 (darkest)."""
    return PALETTE[2 + 6 * h + shade]


def grey(k):
    """Grey k: 0 white to 11 black."""
    return PALETTE[212 + k]


CLEAR = None           # transparent pixel
BLACK = grey(11)

# Colours of the garden.
GRASS, GRASS_DARK, GRASS_LIGHT = hue(14, 2), hue(14, 3), hue(14, 1)
LEAF, LEAF_DARK, LEAF_DEEP, LEAF_LIGHT = hue(13, 2), hue(13, 3), hue(13, 4), hue(14, 1)
BERRY, BERRY_DARK, SEED, WHITE = hue(0, 0), hue(0, 2), hue(9, 0), grey(0)
SKIN, HAT, HAT_DARK, BAND = hue(6, 0), hue(8, 0), hue(8, 2), hue(0, 1)
SHIRT, OVERALL, OVERALL_DARK, BOOT = hue(1, 0), hue(21, 1), hue(21, 2), hue(5, 4)
HAIR = hue(5, 3)
SHELL, SHELL_DARK = hue(0, 1), hue(0, 2)


class Image:
    def __init__(self, w, h, fill=CLEAR):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]   # top row first

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Columns x0..x1 and rows y0..y1, both ends included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c, only_clear=False):
        for y in range(self.h):
            for x in range(self.w):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                    if not only_clear or self.px[y][x] is CLEAR:
                        self.set(x, y, c)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] is not CLEAR:
                    self.set(ox + x, oy + y, other.px[y][x])

    def mirrored(self):
        m = Image(self.w, self.h)
        m.px = [row[::-1] for row in self.px]
        return m

    def turned_right(self):
        """A quarter turn clockwise."""
        t = Image(self.h, self.w)
        for y in range(self.h):
            for x in range(self.w):
                t.px[x][self.h - 1 - y] = self.px[y][x]
        return t


def write_png(name, img):
    def pixel(c):
        if c is CLEAR:
            return (0, 0, 0, 0)
        if c == 'shadow':
            return SHADOW + (255,)
        return c + (255,)
    raw = b''.join(b'\0' + bytes(v for c in row for v in pixel(c)) for row in img.px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', img.w, img.h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(png)


# Tiles ------------------------------------------------------------------

def grass():
    img = Image(32, 32, GRASS)
    # Tufts in fixed places, so that the tiles join into a lawn.
    for x, y in ((4, 6), (20, 3), (12, 14), (27, 17), (6, 24), (19, 27), (29, 9)):
        img.set(x, y, GRASS_DARK)
        img.set(x - 1, y - 1, GRASS_DARK)
        img.set(x + 1, y - 1, GRASS_DARK)
        img.set(x + 1, y - 2, GRASS_LIGHT)
    return img


def hedge():
    img = Image(32, 32, LEAF_DEEP)
    for cx, cy, r in ((8, 8, 7), (24, 8, 7), (16, 17, 8), (7, 25, 7), (25, 25, 7)):
        img.ellipse(cx, cy, r, r, LEAF_DARK)
        img.ellipse(cx - 1, cy - 1, r - 2.5, r - 2.5, LEAF)
        img.set(cx - 2, cy - 3, LEAF_LIGHT)
        img.set(cx - 3, cy - 2, LEAF_LIGHT)
    return img


def berry():
    img = grass()
    img.ellipse(15.5, 18, 7, 8, BERRY_DARK)
    img.ellipse(15, 17.5, 6, 7, BERRY)
    for x, y in ((12, 15), (17, 14), (14, 19), (19, 19), (16, 23), (11, 21)):
        img.set(x, y, SEED)
    img.set(12, 12, WHITE)
    img.set(13, 12, WHITE)
    img.set(12, 13, WHITE)
    # Leaves on top.
    img.rect(11, 9, 20, 10, LEAF)
    img.rect(14, 8, 17, 8, LEAF)
    img.rect(15, 5, 16, 7, LEAF_DARK)
    return img


# The gardener: 3 phases (standing, left foot, right foot) across,
# 4 directions (right, up, left, down) down the sheet.

def gardener_frame(direction, phase):
    img = Image(32, 32)
    img.ellipse(15.5, 29.5, 8, 2, 'shadow')
    lift = {0: (0, 0), 1: (2, 0), 2: (0, 2)}[phase]   # rows each leg is lifted
    if direction in ('down', 'up'):
        for leg, x0 in enumerate((11, 17)):
            bottom = 28 - lift[leg]
            img.rect(x0, 22, x0 + 3, bottom - 2, OVERALL_DARK)
            img.rect(x0 - (1 if leg == 0 else 0), bottom - 1, x0 + 3 + (1 if leg == 1 else 0), bottom, BOOT)
        img.rect(9, 13, 22, 17, SHIRT)               # shoulders and arms
        img.rect(9, 18, 10, 20, SKIN)                # hands
        img.rect(21, 18, 22, 20, SKIN)
        img.rect(11, 14, 20, 22, OVERALL)
        if direction == 'down':
            img.rect(13, 14, 13, 15, OVERALL_DARK)   # straps
            img.rect(18, 14, 18, 15, OVERALL_DARK)
            img.rect(11, 6, 20, 12, SKIN)            # face
            img.set(13, 9, BLACK)
            img.set(18, 9, BLACK)
            img.rect(15, 11, 16, 11, BAND)           # mouth
        else:
            img.rect(11, 6, 20, 12, HAIR)
        img.ellipse(15.5, 5, 8.5, 2, HAT_DARK)       # brim
        img.rect(11, 1, 20, 4, HAT)                  # crown
        img.rect(11, 4, 20, 4, BAND)
    else:  # right; left is its mirror
        # Feet together, a long stride, a short one with the back foot up.
        swing = {0: (0, 0), 1: (-3, 3), 2: (-1, 1)}[phase]
        for leg, x0 in enumerate((13, 16)):
            x = x0 + swing[leg]
            up = 2 if phase == 2 and leg == 0 else 0
            img.rect(x, 22, x + 3, 26 - up, OVERALL_DARK)
            img.rect(x, 27 - up, x + 5, 28 - up, BOOT)
        img.rect(12, 13, 20, 17, SHIRT)
        img.rect(12, 14, 19, 22, OVERALL)
        img.rect(15, 15, 18, 19, SHIRT)              # arm
        img.rect(17, 19, 18, 20, SKIN)
        img.rect(12, 6, 20, 12, SKIN)
        img.rect(12, 6, 14, 12, HAIR)
        img.set(18, 9, BLACK)
        img.rect(21, 9, 21, 10, SKIN)                # nose
        img.ellipse(16.5, 5, 8.5, 2, HAT_DARK)
        img.rect(12, 1, 20, 4, HAT)
        img.rect(12, 4, 20, 4, BAND)
    return img


def gardener():
    sheet = Image(96, 128)
    for row, direction in enumerate(('right', 'up', 'left', 'down')):
        for phase in range(3):
            frame = gardener_frame('right' if direction == 'left' else direction, phase)
            if direction == 'left':
                frame = frame.mirrored()
            sheet.paste(frame, 32 * phase, 32 * row)
    return sheet


# The beetle, seen from above: 3 phases (resting, legs one way, the other)
# across, the same 4 directions down.

def beetle_up(phase):
    img = Image(32, 32)
    img.ellipse(17.5, 19.5, 9, 10, 'shadow')
    shift = (0, -2, 2)[phase]
    for k, y in enumerate((12, 17, 22)):
        s = shift if k != 1 else -shift
        img.rect(2, y + s, 9, y + s, BLACK)
        img.rect(22, y - s, 29, y - s, BLACK)
    img.rect(12, 1, 12, 4, BLACK)                    # feelers
    img.rect(19, 1, 19, 4, BLACK)
    img.ellipse(15.5, 7, 5, 4, BLACK)                # head
    img.ellipse(15.5, 18, 9, 10, SHELL_DARK)
    img.ellipse(15.5, 18, 8, 9, SHELL)
    img.rect(15, 9, 16, 27, BLACK)                   # the line between the wings
    for x, y in ((11, 13), (20, 13), (10, 20), (21, 20), (12, 24), (19, 24)):
        img.rect(x - 1, y - 1, x + 1, y + 1, BLACK)
    img.set(11, 10, WHITE)
    return img


def beetle():
    sheet = Image(96, 128)
    for phase in range(3):
        up = beetle_up(phase)
        right = up.turned_right()
        down = right.turned_right()
        left = down.turned_right()
        for row, frame in enumerate((right, up, left, down)):
            sheet.paste(frame, 32 * phase, 32 * row)
    return sheet


# A flower for the sprite example, a stone for the input example, on grass

def flower():
    img = grass()
    img.rect(15, 16, 16, 28, LEAF_DARK)
    img.ellipse(11, 22, 4, 2, LEAF)
    for dx, dy in ((0, -5), (5, 0), (0, 5), (-5, 0)):
        img.ellipse(15.5 + dx, 11.5 + dy, 3.5, 3.5, hue(31, 0))
    img.ellipse(15.5, 11.5, 2.5, 2.5, hue(9, 0))
    return img


def stone():
    img = grass()
    img.ellipse(17, 19, 12, 9, 'shadow')
    img.ellipse(15, 17, 12, 9, grey(6))
    img.ellipse(13, 15, 8, 5, grey(4))
    img.set(10, 13, grey(1))
    img.set(11, 13, grey(1))
    return img


# Sounds -----------------------------------------------------------------

def crate():
    """The texture of the 3D example: six crate sides of 32 x 32 side by
    side, three across and two down, as a cube takes its sides from a
    texture: planks across, a frame, a diagonal brace and nails."""
    wood, dark, light, nail = hue(5, 1), hue(5, 3), hue(6, 1), grey(8)
    img = Image(96, 64, wood)
    for ox in range(0, 96, 32):
        for oy in range(0, 64, 32):
            for y in range(oy + 7, oy + 32, 6):
                img.rect(ox, y, ox + 31, y, dark)
                img.set(ox + (y * 7) % 23 + 5, y + 2, light)
            img.rect(ox, oy, ox + 31, oy + 2, dark), img.rect(ox, oy + 29, ox + 31, oy + 31, dark)
            img.rect(ox, oy, ox + 2, oy + 31, dark), img.rect(ox + 29, oy, ox + 31, oy + 31, dark)
            for i in range(3, 29):
                img.rect(ox + i - 1, oy + i, ox + i + 1, oy + i, dark)
            for x, y in ((1, 1), (30, 1), (1, 30), (30, 30)):
                img.set(ox + x, oy + y, nail)
    return img


def write_wav(name, samples, rate=22050):
    with wave.open(os.path.join(HERE, name), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b''.join(struct.pack('<h', max(-32767, min(32767, round(s)))) for s in samples))


def step_sound():
    """A soft thud: a low tone and a little noise, quickly dying away."""
    rng = random.Random(7)
    n = int(22050 * 0.06)
    return [(9000 * math.sin(2 * math.pi * 110 * i / 22050) + 2500 * (rng.random() - 0.5))
            * math.exp(-i / 300) for i in range(n)]


def pick_sound():
    """A bell: two notes, each with a fading overtone."""
    out = []
    for freq, length in ((1319, 0.08), (1760, 0.16)):
        n = int(22050 * length)
        out += [(9000 * math.sin(2 * math.pi * freq * i / 22050) + 3000 * math.sin(2 * math.pi * 2 * freq * i / 22050))
                * math.exp(-i / (n / 3)) for i in range(n)]
    return out


# Music ------------------------------------------------------------------

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def write_midi(name, tracks, division):
    chunks = b''
    for events in tracks:
        events = sorted(events, key=lambda e: e[0])
        body, now = b'', 0
        for t, e in events:
            body += vlq(t - now) + e
            now = t
        body += vlq(0) + b'\xff\x2f\x00'
        chunks += b'MTrk' + struct.pack('>I', len(body)) + body
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks), division) + chunks)


def tune():
    """A garden waltz: 8 bars of 3/4 at 150 bpm (9.6 s), a flute over
    plucked strings and a soft bass, in C major and A minor."""
    q = 96
    melody = [76, 79, 81, 79, 76, 74, 72, 74, 76, 74, 72, 69, 71, 72, 74, 72]
    chords = [(48, 55, 64), (48, 55, 64), (45, 52, 60), (45, 52, 60),
              (41, 48, 57), (43, 50, 59), (48, 55, 64), (48, 55, 64)]
    # The last bar ends with a marker, so the song lasts its 8 bars.
    tempo = [(0, b'\xff\x51\x03' + (400000).to_bytes(3, 'big')), (0, b'\xff\x03\x0bGarden walk'),
             (8 * 3 * q, b'\xff\x06\x03end')]
    music = [(0, b'\xc0\x49'), (0, b'\xc1\x2d'), (0, b'\xc2\x20')]

    def note(t, ch, pitch, length, velocity):
        music.append((t, bytes([0x90 | ch, pitch, velocity])))
        music.append((t + length, bytes([0x80 | ch, pitch, 0])))

    for bar, chord in enumerate(chords):
        start = bar * 3 * q
        note(start, 2, chord[0] - 12, 3 * q - 8, 80)
        for beat in (1, 2):
            for p in chord[1:]:
                note(start + beat * q, 1, p, q // 2, 60)
        for k in range(2):
            note(start + k * 3 * q // 2, 0, melody[2 * bar + k], 3 * q // 2 - 6, 90)
    return [tempo, music], q


def main():
    write_png('grass.png', grass())
    write_png('hedge.png', hedge())
    write_png('berry.png', berry())
    write_png('gardener.png', gardener())
    write_png('beetle.png', beetle())
    write_png('flower.png', flower())
    write_png('stone.png', stone())
    write_png('crate.png', crate())
    write_wav('step.wav', step_sound())
    write_wav('pick.wav', pick_sound())
    tracks, division = tune()
    write_midi('tune.mid', tracks, division)


if __name__ == '__main__':
    main()
