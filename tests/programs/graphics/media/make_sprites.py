#!/usr/bin/env python3
"""Writes the sprite files sprite_files.tobs reads and, into
sprite_files.expect/, the sprite files it must write, worked out here from
the rules of the sprite file and of the image codec's encoder (which
determine every byte). Run it to remake them."""
import os
import struct

from palette_rules import PALETTE, nearest

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECT = os.path.join(HERE, '..', 'sprite_files.expect')


class Bits:
    """Control words of 16 bits from bit 0 up, each followed by the literal
    bytes of the codes that start in it."""

    def __init__(self):
        self.out = bytearray()
        self.word = 0
        self.used = 0
        self.queue = bytearray()

    def put(self, value, n):
        for i in range(n):
            if self.used == 16:
                self.out += struct.pack('<H', self.word) + self.queue
                self.word, self.used, self.queue = 0, 0, bytearray()
            self.word |= (value >> i & 1) << self.used
            self.used += 1

    def literal(self, byte):
        self.put(0, 1)
        self.queue.append(byte)

    def finish(self):
        if self.used:
            self.out += struct.pack('<H', self.word) + self.queue
        return bytes(self.out)


def run(bits, r, above):
    short, long_ = (0b011, 0b111) if above else (0b001, 0b101)   # 1 1 0 / 1 0 0, then 1 x 1
    while r:
        if r == 1:
            bits.put(short, 3)
            return
        v = 0 if r >= 22 else min(r, 7)
        bits.put(long_ | v << 3, 6)
        r -= 22 if v == 0 else v


def compress(px, row):
    n = len(px)
    if not (1 < row <= n):
        row = n
    bits = Bits()
    if not n:
        return b''
    bits.literal(px[0])
    i, codes = 1, 1
    while i < n:
        left = 0
        while i + left < n and px[i + left] == px[i - 1]:
            left += 1
        if codes < row:
            if left:
                run(bits, left, False)
                i += left
            else:
                if i >= 2 and px[i] == px[i - 2]:
                    bits.put(0b001101, 6)   # 1 0 1 1 0 0
                else:
                    bits.literal(px[i])
                i += 1
            codes += 1
            continue
        up = 0
        while i + up < n and px[i + up] == px[i + up - row]:
            up += 1
        if left == 0 and up == 0:
            if px[i] == px[i - 2]:
                bits.put(0b001101, 6)
            elif px[i] == px[i - row + 1]:
                bits.put(0b001111, 6)       # 1 1 1 1 0 0
            else:
                bits.literal(px[i])
            i += 1
        elif left >= up:
            run(bits, left, False)
            i += left
        else:
            run(bits, up, True)
            i += up
        codes += 1
    return bits.finish()


def sprite_file(phases, directions, rest, width, height, delay, level, steps, pictures):
    """As the runtime writes them: 224 colours, one compressed stream."""
    header = b'TSPR' + struct.pack('<iiiHHiidHH', phases, directions, rest, width, height, delay, level, steps, 224, 1)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    stream = compress([p for pic in pictures for p in pic], width)
    return header + table + struct.pack('<I', len(stream)) + stream


def raw_sprite_file(phases, directions, rest, width, height, delay, level, steps, table, pictures):
    header = b'TSPR' + struct.pack('<iiiHHiidHH', phases, directions, rest, width, height, delay, level, steps,
                                   len(table), 0)
    return header + b''.join(bytes((b, g, r, 0)) for r, g, b in table) + bytes(p for pic in pictures for p in pic)


def hero_pictures():
    """The frames of hero.png (5 x 4, phases across, directions down),
    direction-major, each bottom row first."""
    sheet = list(open(os.path.join(HERE, 'hero.indices'), 'rb').read())   # 10 x 12, top first
    pics = []
    for d in range(3):
        for p in range(2):
            rows = [sheet[(4 * d + y) * 10 + 5 * p:(4 * d + y) * 10 + 5 * p + 5] for y in range(4)]
            pics.append([v for r in reversed(rows) for v in r])
    return pics


def main():
    os.makedirs(EXPECT, exist_ok=True)
    hero = sprite_file(2, 3, 1, 5, 4, 110, 5, 8.5, hero_pictures())
    for name in ('hero.tsp', 'back.tsp'):
        open(os.path.join(EXPECT, name), 'wb').write(hero)

    # 16 colours, stored raw: entry 0 becomes transparent, entry 1 (one
    # unit off the shadow colour) only its nearest colour, not shadow;
    # indices beyond the table black.
    table = [PALETTE[1], (98, 30, 111)] + [PALETTE[2 + 13 * i] for i in range(12)] + [(200, 100, 40), (10, 20, 30)]
    pics = [[(3 * x + 5 * y + k) % 18 for y in range(3) for x in range(7)] for k in range(2)]
    open(os.path.join(HERE, 'small16.tsp'), 'wb').write(
        raw_sprite_file(1, 2, 1, 7, 3, 0, -7, 0.25, table, pics))
    def imported(i):
        if i == 0:
            return 0
        if i >= 16:
            return 223
        if table[i] == PALETTE[0]:
            return 0
        if table[i] == PALETTE[1]:
            return 1
        return nearest(table[i])
    open(os.path.join(EXPECT, 'small16_read.tsp'), 'wb').write(
        sprite_file(1, 2, 1, 7, 3, 0, -7, 0.25, [[imported(i) for i in p] for p in pics]))

    # Refused: cut off in the stream (behind three other bytes), and a
    # delay past an hour.
    open(os.path.join(HERE, 'cut.tsp'), 'wb').write(b'xyz' + hero[:-3])
    slow = bytearray(hero)
    slow[20:24] = struct.pack('<i', 3600001)
    open(os.path.join(HERE, 'slow.tsp'), 'wb').write(bytes(slow))


main()
