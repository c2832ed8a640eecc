#!/usr/bin/env python3
"""Writes the images the graphics test programs import, and beside each the
palette indices it must become (top row first), worked out here from the
palette's rules: alpha below 128 and the transparent colour exactly are
index 0, the shadow colour exactly is 1,
every other colour the nearest palette entry 2-223 of the colour's cell
(least sum of channel differences to the cell's centre, the lower index on
a tie; a palette colour's own cell holds it). Run it to remake them."""
import struct
import zlib

BASES = [(255, 0, 0), (255, 72, 72), (255, 116, 116), (255, 166, 158), (255, 220, 210), (255, 114, 0),
         (255, 198, 150), (255, 182, 0), (255, 192, 96), (255, 255, 0), (255, 255, 128), (255, 255, 192),
         (178, 255, 0), (0, 255, 0), (128, 255, 128), (192, 255, 192), (0, 255, 146), (138, 255, 222),
         (0, 255, 255), (0, 186, 255), (124, 222, 255), (0, 128, 255), (0, 0, 255), (72, 80, 255),
         (128, 144, 255), (154, 192, 255), (210, 238, 255), (114, 0, 255), (174, 0, 255), (198, 162, 255),
         (255, 0, 255), (255, 128, 255), (255, 0, 138), (255, 128, 192), (255, 186, 210)]
PALETTE = [(149, 34, 140), (97, 30, 111)]
for b in BASES:
    PALETTE.append(b)
    PALETTE += [tuple(c * f // 256 for c in b) for f in (216, 176, 132, 88, 44)]
PALETTE += [((2805 - 255 * k) // 11,) * 3 for k in range(12)]


def cell(c):
    return (c[0] >> 2, c[1] >> 2, c[2] >> 2)


def nearest(c):
    for i in range(2, 224):
        if cell(PALETTE[i]) == cell(c):
            return i
    centre = [4 * (v >> 2) + 2 for v in c]
    return min(range(2, 224), key=lambda i: (sum(abs(a - b) for a, b in zip(centre, PALETTE[i])), i))


def index_of(rgba):
    if rgba[3] < 128 or rgba[:3] == PALETTE[0]:
        return 0
    if rgba[:3] == PALETTE[1]:
        return 1
    return nearest(rgba[:3])


def write_png(path, width, height, rows):
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in rows)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)
    open(path[:-4] + '.indices', 'wb').write(bytes(index_of(px) for row in rows for px in row))


def write_bmp(path, width, height, rows, bits, top_down=False):
    """A Windows bitmap: 24 bits, or 8 bits with the image's own colours as
    its colour table; rows bottom first unless top_down."""
    order = rows if top_down else rows[::-1]
    table = b''
    if bits == 8:
        colours = sorted({px[:3] for row in rows for px in row})
        table = b''.join(bytes((b, g, r, 0)) for r, g, b in colours)
        lines = [bytes(colours.index(px[:3]) for px in row) for row in order]
    else:
        lines = [b''.join(bytes((px[2], px[1], px[0])) for px in row) for row in order]
    lines = [line + b'\0' * (-len(line) % 4) for line in lines]
    data = b''.join(lines)
    header = struct.pack('<IiiHHIIiiII', 40, width, -height if top_down else height, 1, bits, 0, len(data), 0, 0,
                         len(table) // 4, 0)
    offset = 14 + len(header) + len(table)
    open(path, 'wb').write(b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + header + table + data)
    open(path[:-4] + '.indices', 'wb').write(bytes(index_of(px) for row in rows for px in row))


def ball():
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            inside = (x - 15.5) ** 2 + (y - 15.5) ** 2 <= 12 ** 2
            row.append(PALETTE[20] + (255,) if inside else (0, 0, 0, 0))
        rows.append(row)
    rows[15][16] = (200, 100, 40, 255)   # the middle pixel: a colour off the palette
    rows[0][0] = PALETTE[1] + (255,)     # shadow
    rows[0][1] = (98, 30, 111, 255)      # one unit off the shadow colour
    rows[0][2] = PALETTE[0] + (200,)     # the transparent colour, opaque
    rows[0][3] = (255, 255, 255, 127)    # transparent by alpha
    return rows


def sky():
    return [[(x * 8 % 256, y * 16 % 256, 200, 255) for x in range(40)] for y in range(10)]


def sheet():
    # Two phases across, three directions down, frames of 5 x 4 pixels.
    return [[PALETTE[2 + 6 * (y // 4) + (x // 5)] + (255,) for x in range(10)] for y in range(12)]


write_png('ball.png', 32, 32, ball())
write_png('sky.png', 40, 10, sky())
write_png('hero.png', 10, 12, sheet())
# Odd widths, so that rows are padded to whole words.
write_bmp('tiles24.bmp', 7, 3, [[(x * 40, y * 100, 255 - x * 30, 255) for x in range(7)] for y in range(3)], 24)
write_bmp('tiles8.bmp', 5, 4, [[PALETTE[1 + x + 6 * y] + (255,) for x in range(5)] for y in range(4)], 8, True)
print('middle pixel of ball.png: index', index_of(ball()[15][16]), 'colour',
      PALETTE[index_of(ball()[15][16])])
