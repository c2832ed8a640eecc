#!/usr/bin/env python3
"""Writes the picture files the picture reader's tests read, and beside each
the palette indices it must become, worked out here from the rules alone:

- 1- and 4-bit colour tables map each colour to the palette (the transparent
  and shadow colours exactly to 0 and 1, indices beyond the colours used to
  223); 8-bit pixels take their table colour, and 16-, 24- and 32-bit pixels
  their own colour, diffused to the palette: per column an error (blue,
  green, red) of the pixel last converted in it, each channel adjusted by
  trunc(5 * (left + this + right) / 8) of the errors of the pixel just done
  on the left and of this and the next column of the row before, clamped,
  the nearest palette entry taken, its error stored; the transparent and
  shadow colours exactly give 0 and 1 and a zero error. Rows bottom first.
- Run-length streams are built here code by code, and the pixels each code
  paints are recorded as it is written; pixels no code paints are colour 0.
- Video frames are 16-bit 5-5-5, rows bottom first padded to 4 bytes, bytes
  a chunk lacks are 0.

reads.txt lists every read: file, start position, the indices file (or -
when the read must fail), width, height, and the position after it.
jpegs.txt lists JPEG files with the source pixels (PPM or PGM) they were
encoded from; remaking them needs cjpeg (libjpeg-turbo-progs).

Run it in this folder to remake everything. Python standard library only."""
import math
import os
import struct
import subprocess
import sys

# The palette, shared with the graphics tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'programs', 'graphics',
                                'media'))
from palette_rules import PALETTE  # noqa: E402

TRANSPARENT, SHADOW = PALETTE[0], PALETTE[1]
BLACK = 223

OWN_CELL = {}
for i in range(2, 224):
    OWN_CELL[tuple(v >> 2 for v in PALETTE[i])] = i
NEAREST = {}


def nearest(rgb):
    """The nearest-colour table's cell: a palette colour's own cell holds it;
    any other cell the entry 2-223 of the least sum of channel differences
    to the cell's centre, the lower index on a tie."""
    cell = tuple(v >> 2 for v in rgb)
    if cell not in NEAREST:
        if cell in OWN_CELL:
            NEAREST[cell] = OWN_CELL[cell]
        else:
            centre = [4 * v + 2 for v in cell]
            NEAREST[cell] = min(range(2, 224), key=lambda i: (sum(abs(a - b) for a, b in zip(centre, PALETTE[i])), i))
    return NEAREST[cell]


def imported(rgb):
    if rgb == TRANSPARENT:
        return 0
    if rgb == SHADOW:
        return 1
    return nearest(rgb)


def trunc_div8(n):
    return -((-n) // 8) if n < 0 else n // 8


def diffuse(rows):
    """rows: bottom first, each a list of (r, g, b) colours; the indices,
    bottom row first, flat."""
    width = len(rows[0])
    errors = [(0, 0, 0)] * (width + 2)  # column x at x + 1; the ends stay zero
    out = []
    for row in rows:
        for x, rgb in enumerate(row):
            if rgb == TRANSPARENT or rgb == SHADOW:
                out.append(0 if rgb == TRANSPARENT else 1)
                errors[x + 1] = (0, 0, 0)
                continue
            adjusted = []
            for c in range(3):
                total = errors[x][c] + errors[x + 1][c] + errors[x + 2][c]
                adjusted.append(min(255, max(0, rgb[c] - trunc_div8(5 * total))))
            index = nearest(tuple(adjusted))
            errors[x + 1] = tuple(PALETTE[index][c] - adjusted[c] for c in range(3))
            out.append(index)
    return out


def widen5(c):
    return c * 8 + c // 4


def colour_of_555(v):
    return (widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31))


# ---------------------------------------------------------------- bitmaps

def info_header(width, height, bits, compression, image_size, used, size=40):
    h = struct.pack('<IiiHHIIiiII', size, width, height, 1, bits, compression, image_size, 2835, 2835, used, 0)
    return h + b'\0' * (size - 40)


def bitmap_file(info, table, pixels, gap=b''):
    offset = 14 + len(info) + len(table) + len(gap)
    data = info + table + gap + pixels
    return b'BM' + struct.pack('<IHHI', 14 + len(data), 0, 0, offset) + data


def pack_rows(rows, bits, top_down):
    """rows bottom first, each a list of pixel values; file rows padded."""
    out = b''
    for row in (rows[::-1] if top_down else rows):
        if bits == 1:
            line = bytes(sum(row[8 * i + k] << (7 - k) for k in range(8) if 8 * i + k < len(row))
                         for i in range((len(row) + 7) // 8))
        elif bits == 4:
            line = bytes(row[i] << 4 | (row[i + 1] if i + 1 < len(row) else 0) for i in range(0, len(row), 2))
        elif bits == 8:
            line = bytes(row)
        elif bits == 16:
            line = b''.join(struct.pack('<H', v) for v in row)
        elif bits == 24:
            line = b''.join(bytes((b, g, r)) for r, g, b in row)
        else:
            line = b''.join(struct.pack('<I', v) for v in row)
        out += line + b'\0' * (-len(line) % 4)
    return out


def table_bytes(colours):
    return b''.join(bytes((b, g, r, 0)) for r, g, b in colours)


def indexed_expect(rows, bits, colours):
    if bits < 8:
        return [imported(colours[v]) if v < len(colours) else BLACK for row in rows for v in row]
    return diffuse([[colours[v] if v < len(colours) else (0, 0, 0) for v in row] for row in rows])


def indexed_bitmap(width, height, bits, colours, used, top_down, pixel):
    """pixel(x, y): the value at column x of storage row y (bottom first)."""
    rows = [[pixel(x, y) for x in range(width)] for y in range(height)]
    data = pack_rows(rows, bits, top_down)
    info = info_header(width, -height if top_down else height, bits, 0, len(data), used)
    return bitmap_file(info, table_bytes(colours), data), indexed_expect(rows, bits, colours)


def true_bitmap(width, height, bits, colour, top_down=False, gap=b'', used_table=()):
    """colour(x, y): (r, g, b) of storage row y; 16 bits keep the top 5 bits."""
    rgbs = [[colour(x, y) for x in range(width)] for y in range(height)]
    if bits == 16:
        values = [[(r >> 3) << 10 | (g >> 3) << 5 | b >> 3 for r, g, b in row] for row in rgbs]
        rgbs = [[colour_of_555(v) for v in row] for row in values]
        data = pack_rows(values, 16, top_down)
    elif bits == 32:
        data = pack_rows([[0xAB000000 | r << 16 | g << 8 | b for r, g, b in row] for row in rgbs], 32, top_down)
    else:
        data = pack_rows(rgbs, 24, top_down)
    info = info_header(width, -height if top_down else height, bits, 0, len(data), len(used_table))
    return bitmap_file(info, table_bytes(used_table), data, gap), diffuse(rgbs)


def bitfield_bitmap(width, height, bits, masks, colour, top_down, header_size):
    """Pixels of three bit fields (red, green, blue masks); each field is
    widened by repeating its bits."""
    def field(value, mask):
        shift = (mask & -mask).bit_length() - 1
        n = bin(mask).count('1')
        c = (value & mask) >> shift
        if n >= 8:
            return c >> (n - 8)
        out, have = c << (8 - n), n
        while have < 8:
            out |= out >> n
            have += n
        return out & 255

    values = []
    for y in range(height):
        row = []
        for x in range(width):
            r, g, b = colour(x, y)
            v = 0
            for c, m in zip((r, g, b), masks):
                n = bin(m).count('1')
                shift = (m & -m).bit_length() - 1
                v |= (c >> (8 - n) if n <= 8 else c << (n - 8)) << shift
            row.append(v)
        values.append(row)
    rgbs = [[tuple(field(v, m) for m in masks) for v in row] for row in values]
    data = pack_rows(values, bits, top_down)
    info = info_header(width, -height if top_down else height, bits, 3, len(data), 0, header_size)
    mask_bytes = struct.pack('<III', *masks)
    if header_size == 40:
        info += mask_bytes
    else:
        info = info[:40] + mask_bytes + info[52:]
    return bitmap_file(info, b'', data), diffuse(rgbs)


class Runs:
    """A run-length stream written code by code; `values` records what each
    code paints (rows bottom first, pixels beyond a row's end dropped)."""

    def __init__(self, width, height, four):
        self.width, self.height, self.four = width, height, four
        self.values = [[0] * width for _ in range(height)]
        self.x = self.y = 0
        self.out = bytearray()

    def paint(self, v):
        if self.x < self.width and self.y < self.height:
            self.values[self.y][self.x] = v
        self.x += 1

    def run(self, n, value):
        self.out += bytes((n, value))
        for k in range(n):
            self.paint((value >> 4 if k % 2 == 0 else value & 15) if self.four else value)

    def absolute(self, values):
        self.out += bytes((0, len(values)))
        if self.four:
            data = bytes(values[i] << 4 | (values[i + 1] if i + 1 < len(values) else 0)
                         for i in range(0, len(values), 2))
        else:
            data = bytes(values)
        self.out += data + b'\0' * (len(data) % 2)
        for v in values:
            self.paint(v)

    def end_of_line(self):
        self.out += b'\0\0'
        self.x, self.y = 0, self.y + 1

    def delta(self, dx, dy):
        self.out += bytes((0, 2, dx, dy))
        self.x, self.y = self.x + dx, self.y + dy

    def end_of_bitmap(self):
        self.out += b'\0\1'


def rle_bitmap(runs, bits, colours, used):
    info = info_header(runs.width, runs.height, bits, 1 if bits == 8 else 2, len(runs.out), used)
    return bitmap_file(info, table_bytes(colours), bytes(runs.out)), indexed_expect(runs.values, bits, colours)


def rle8_case():
    colours = [PALETTE[(37 * i) % 224] for i in range(20)]
    colours[4], colours[9], colours[11] = TRANSPARENT, SHADOW, (98, 30, 111)
    r = Runs(13, 8, False)
    r.run(5, 7), r.absolute([1, 2, 3]), r.run(5, 9), r.end_of_line()        # odd absolute run, padded
    r.absolute(list(range(10, 20))), r.run(3, 4), r.end_of_line()            # even absolute run
    r.run(20, 5), r.end_of_line()                                             # beyond the row's end
    r.run(2, 1), r.delta(3, 1), r.run(4, 8), r.end_of_line()                 # a skip to the next row
    r.absolute([25, 30, 19, 0]), r.run(1, 11), r.end_of_line()               # indices beyond the colours
    r.run(255, 6), r.run(255, 2), r.end_of_line()
    r.absolute([3, 3, 3, 3, 17]), r.end_of_bitmap()                          # rest of the picture skipped
    return rle_bitmap(r, 8, colours, 20)


def rle4_case():
    colours = [PALETTE[2 + 17 * i] for i in range(14)] + [TRANSPARENT, SHADOW]
    r = Runs(11, 7, True)
    r.run(5, 0x3A), r.absolute([1, 2, 3, 4, 5]), r.run(1, 0xF0), r.end_of_line()  # 5 nibbles: 3 bytes, padded
    r.absolute([14, 15, 6]), r.run(8, 0x77), r.end_of_line()                       # 3 nibbles: 2 bytes
    r.run(30, 0x12), r.end_of_line()
    r.delta(4, 2), r.run(3, 0xE9), r.end_of_line()
    r.absolute([9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15]), r.end_of_bitmap()
    return rle_bitmap(r, 4, colours, 16)


def scrambled_table():
    table = [PALETTE[(7 * i + 3) % 224] if i < 180 else (i, (3 * i) % 256, 255 - i) for i in range(256)]
    table[10], table[20], table[30] = TRANSPARENT, SHADOW, (150, 34, 140)
    return table


def smooth(w, h):
    return lambda x, y: ((x * 255) // max(1, w - 1), (y * 255) // max(1, h - 1), (x * 37 + y * 91) % 256)


def with_specials(colour):
    def pick(x, y):
        if (x + 2 * y) % 7 == 3:
            return TRANSPARENT
        if (x + 2 * y) % 7 == 5:
            return SHADOW
        if (x + y) % 5 == 1:
            return (150, 34, 140)  # one unit off the transparent colour
        return colour(x, y)
    return pick


def bitmaps():
    """(name, file bytes, expected indices or None, width, height)."""
    two = [TRANSPARENT, (10, 200, 30)]
    sixteen = [PALETTE[2 + 13 * i] for i in range(14)] + [SHADOW, (200, 100, 40)]
    cases = [
        ('plain1_9x5.bmp', *indexed_bitmap(9, 5, 1, two, 0, False, lambda x, y: (x + y) % 2), 9, 5),
        ('plain1_top_33x3.bmp', *indexed_bitmap(33, 3, 1, [(0, 0, 0), (255, 255, 255)], 2, True,
                                                 lambda x, y: int(x % 3 == y)), 33, 3),
        ('plain4_7x6.bmp', *indexed_bitmap(7, 6, 4, sixteen, 0, False, lambda x, y: (x * 3 + y) % 16), 7, 6),
        ('plain4_used5_11x4.bmp', *indexed_bitmap(11, 4, 4, sixteen[:5], 5, False, lambda x, y: (x + 4 * y) % 16),
         11, 4),
        ('plain8_19x7.bmp', *indexed_bitmap(19, 7, 8, scrambled_table(), 0, False, lambda x, y: (x * 13 + y * 29) % 256),
         19, 7),
        ('plain8_used20_top_10x9.bmp', *indexed_bitmap(10, 9, 8, scrambled_table()[:20], 20, True,
                                                        lambda x, y: (x + 3 * y) % 26), 10, 9),
        ('rle8_13x8.bmp', *rle8_case(), 13, 8),
        ('rle4_11x7.bmp', *rle4_case(), 11, 7),
        ('plain16_5x4.bmp', *true_bitmap(5, 4, 16, smooth(5, 4)), 5, 4),
        ('plain16_top_13x3.bmp', *true_bitmap(13, 3, 16, smooth(13, 3), True), 13, 3),
        ('fields16_565_9x4.bmp', *bitfield_bitmap(9, 4, 16, (0xF800, 0x07E0, 0x001F), smooth(9, 4), False, 40), 9, 4),
        ('plain24_1x1.bmp', *true_bitmap(1, 1, 24, lambda x, y: (200, 100, 40)), 1, 1),
        ('plain24_7x5.bmp', *true_bitmap(7, 5, 24, with_specials(smooth(7, 5))), 7, 5),
        ('plain24_top_6x4.bmp', *true_bitmap(6, 4, 24, with_specials(smooth(6, 4)), True), 6, 4),
        ('plain24_gap_5x3.bmp', *true_bitmap(5, 3, 24, smooth(5, 3), gap=b'gap!' * 5), 5, 3),
        ('plain24_table_4x4.bmp', *true_bitmap(4, 4, 24, smooth(4, 4), used_table=[(1, 2, 3), (4, 5, 6)]), 4, 4),
        ('plain32_6x5.bmp', *true_bitmap(6, 5, 32, with_specials(smooth(6, 5))), 6, 5),
        ('fields32_v5_top_7x3.bmp', *bitfield_bitmap(7, 3, 32, (0xFF0000, 0xFF00, 0xFF), with_specials(smooth(7, 3)),
                                                     True, 124), 7, 3),
        ('fields32_10bit_3x2.bmp', *bitfield_bitmap(3, 2, 32, (0x3FF00000, 0xFFC00, 0x3FF), smooth(3, 2), False, 56),
         3, 2),
    ]
    return cases


def broken_bitmaps():
    good = true_bitmap(7, 5, 24, smooth(7, 5))[0]

    def patched(data, at, fmt, value):
        b = bytearray(data)
        struct.pack_into(fmt, b, at, value)
        return bytes(b)

    def claim(width, height, bits, compression):
        info = info_header(width, height, bits, compression, 0, 0)
        table = table_bytes([(0, 0, 0)] * (256 if bits == 8 else 0))
        body = bitmap_file(info, table, b'')
        return body + b'\0\0' * ((1024 - len(body)) // 2)

    rle_cut = Runs(8, 2, False)
    rle_cut.run(3, 1)
    cut_stream = bytes(rle_cut.out) + bytes((0, 7, 1, 2, 3))  # an absolute run of 7 with 3 bytes left
    info = info_header(8, 2, 8, 1, len(cut_stream), 2)
    rle_cut_file = bitmap_file(info, table_bytes([(0, 0, 0), (255, 0, 0)]), cut_stream)
    return [
        ('cut.bmp', good[:len(good) - 9]),                                    # file size beyond the bytes
        ('short_size.bmp', patched(good, 2, '<I', 14 + 40 + 20)),              # file size cuts the pixels
        ('bad_planes.bmp', patched(good, 14 + 12, '<H', 2)),
        ('bad_width.bmp', patched(good, 14 + 4, '<i', 0)),
        ('bad_height.bmp', patched(good, 14 + 8, '<i', 0)),
        ('bad_bits.bmp', patched(good, 14 + 14, '<H', 2)),
        ('core_header.bmp', patched(good, 14, '<I', 12)),
        ('rle4_with_24_bits.bmp', patched(good, 14 + 16, '<I', 2)),
        ('huge_claim.bmp', claim(100000, 100000, 24, 0)),
        ('huge_rle.bmp', claim(32768, 32768, 8, 1)),
        ('big_plain.bmp', claim(20000, 20000, 24, 0)),
        ('colours300.bmp', patched(indexed_bitmap(4, 4, 8, [(1, 1, 1)] * 256, 0, False, lambda x, y: 0)[0],
                                   14 + 32, '<I', 300)),
        ('rle_cut.bmp', rle_cut_file),
        ('top_down_rle.bmp', patched(rle8_case()[0], 14 + 8, '<i', -8)),
        ('not_a_picture.txt', b'This is a text file, not a picture.\r\n' * 4),
        ('wave.wav', b'RIFF' + struct.pack('<I', 36) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 1, 1, 8000, 8000, 1, 8)
         + b'data' + struct.pack('<I', 0)),
    ]


# ---------------------------------------------------------------- video

def chunk(tag, data):
    return tag + struct.pack('<I', len(data)) + data + b'\0' * (len(data) % 2)


def riff_list(kind, data):
    return chunk(b'LIST', kind + data)


def movie(width, height, frames, junk_between=True):
    """An uncompressed 16-bit video file; frames are 00db chunk payloads."""
    main = struct.pack('<IIIIIIIIII', 40000, 0, 0, 0x10, len(frames), 0, 1, 0, width, height) + b'\0' * 16
    stream = chunk(b'strh', b'vids' + b'\0' * 52) + chunk(b'strf', struct.pack(
        '<IiiHHIIiiII', 40, width, height, 1, 16, 0, 0, 0, 0, 0, 0))
    header = riff_list(b'hdrl', chunk(b'avih', main) + riff_list(b'strl', stream))
    movi = b''
    offsets = []
    base = 12 + len(header) + len(chunk(b'JUNK', b'x' * 21)) + 12  # where the movie data starts
    for k, f in enumerate(frames):
        if junk_between:
            movi += chunk(b'JUNK', b'j' * (3 + k))
        movi += chunk(b'00db', f)
        offsets.append(base + len(movi))
    index = chunk(b'idx1', b'\0' * 16 * len(frames))
    body = b'AVI ' + header + chunk(b'JUNK', b'x' * 21) + riff_list(b'movi', movi) + index
    return b'RIFF' + struct.pack('<I', len(body)) + body, offsets


def frame_of(width, height, value, length=None):
    """A frame's payload and its expected indices; `length` cuts it short."""
    stride = (2 * width + 3) // 4 * 4
    data = b''.join(b''.join(struct.pack('<H', value(x, y)) for x in range(width)) + b'\0' * (stride - 2 * width)
                    for y in range(height))
    if length is not None:
        data = data[:length]
    full = data + b'\0' * (stride * height - len(data))
    rows = [[colour_of_555(struct.unpack_from('<H', full, y * stride + 2 * x)[0]) for x in range(width)]
            for y in range(height)]
    return data, diffuse(rows)


# ---------------------------------------------------------------- writing

def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


def main():
    reads = []
    for name, data, expect, width, height in bitmaps():
        write(name, data)
        write(name[:-4] + '.indices', bytes(expect))
        reads.append((name, 0, name[:-4] + '.indices', width, height, len(data)))
    for name, data in broken_bitmaps():
        write(name, data)
        reads.append((name, 0, '-', 0, 0, 0))

    # Two bitmaps one after the other, then nothing.
    first, second = open('plain24_7x5.bmp', 'rb').read(), open('plain4_7x6.bmp', 'rb').read()
    write('pair.bin', first + second)
    reads += [('pair.bin', 0, 'plain24_7x5.indices', 7, 5, len(first)),
              ('pair.bin', len(first), 'plain4_7x6.indices', 7, 6, len(first) + len(second)),
              ('pair.bin', len(first) + len(second), '-', 0, 0, len(first) + len(second))]
    # A bitmap behind five other bytes.
    write('behind.bin', b'12345' + first)
    reads += [('behind.bin', 5, 'plain24_7x5.indices', 7, 5, 5 + len(first)),
              ('behind.bin', 3, '-', 0, 0, 3)]

    # Three frames with junk between; the last one short. Reads after the
    # first go on from where the one before left off.
    frames = [frame_of(7, 5, lambda x, y: (x * 4) << 10 | (y * 7) << 5 | (31 - x * 4)),
              frame_of(7, 5, lambda x, y: (31 - y * 6) << 10 | (x * 5) << 5 | 15),
              frame_of(7, 5, lambda x, y: (x + y) << 10 | 31 << 5 | (x * y) % 32, length=37)]
    data, ends = movie(7, 5, [f for f, _ in frames])
    write('movie.avi', data)
    at = 0
    for k, (_, expect) in enumerate(frames):
        write(f'movie_frame{k + 1}.indices', bytes(expect))
        reads.append(('movie.avi', at, f'movie_frame{k + 1}.indices', 7, 5, ends[k]))
        at = ends[k]
    reads.append(('movie.avi', at, '-', 0, 0, at))
    # A frame size below 5 is no video; neither is a missing movie list.
    write('movie_narrow.avi', movie(4, 5, [frame_of(4, 5, lambda x, y: 0)[0]])[0])
    reads.append(('movie_narrow.avi', 0, '-', 0, 0, 0))
    no_movi = movie(7, 5, [])[0].replace(b'movi', b'mova')
    write('movie_no_data.avi', no_movi)
    reads.append(('movie_no_data.avi', 0, '-', 0, 0, 0))
    # Larger frames: the size of this file becomes the current frame size.
    big = frame_of(9, 6, lambda x, y: (x * 3) << 10 | (y * 5) << 5 | 7)
    data, ends = movie(9, 6, [big[0], big[0]], junk_between=False)
    write('movie_9x6.avi', data)
    write('movie_9x6.indices', bytes(big[1]))
    reads += [('movie_9x6.avi', 0, 'movie_9x6.indices', 9, 6, ends[0]),
              ('movie_9x6.avi', ends[0], 'movie_9x6.indices', 9, 6, ends[1])]

    with open('reads.txt', 'w') as f:
        f.write('# file start indices width height end\n')
        for r in reads:
            f.write(' '.join(str(v) for v in r) + '\n')
    jpegs()


# ---------------------------------------------------------------- JPEG

def jpegs():
    """Smooth images of odd sizes in each subsampling, and grey ones, from
    sources written here as PPM and PGM and encoded with cjpeg."""
    cases = []
    for w, h in ((1, 1), (7, 5), (33, 17), (64, 48), (101, 67)):
        for mode in ('444', '422', '420', 'grey'):
            if (w, h) == (1, 1) and mode != '444':
                continue
            cases.append((w, h, mode, False))
    cases.append((45, 29, '420', True))  # progressive
    lines = []
    for w, h, mode, progressive in cases:
        name = f'jpeg_{mode}_{w}x{h}' + ('_progressive' if progressive else '')
        grey = mode == 'grey'
        pixels = bytearray()
        for y in range(h):
            for x in range(w):
                r = int(127.5 + 100 * math.sin(x / 9.0 + y / 23.0))
                g = int(127.5 + 90 * math.cos(y / 11.0 - x / 31.0))
                b = int(127.5 + 80 * math.sin((x - y) / 17.0))
                pixels += bytes((r,)) if grey else bytes((r, g, b))
        source = name + ('.pgm' if grey else '.ppm')
        write(source, f'P{5 if grey else 6}\n{w} {h}\n255\n'.encode() + bytes(pixels))
        args = ['cjpeg', '-quality', '100', '-outfile', name + '.jpg']
        if grey:
            args.append('-grayscale')
        else:
            args += ['-sample', {'444': '1x1', '422': '2x1', '420': '2x2'}[mode]]
        if progressive:
            args.append('-progressive')
        subprocess.run(args + [source], check=True)
        lines.append(f'{name}.jpg {source}\n')
    with open('jpegs.txt', 'w') as f:
        f.write('# JPEG file, the source it was encoded from\n')
        f.writelines(lines)


if __name__ == '__main__':
    main()
