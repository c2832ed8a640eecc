#!/usr/bin/env python3
"""Writes the images the graphics test programs import, and beside each the
palette indices it must become (top row first), worked out here from the
palette's rules: alpha below 128 and the transparent colour exactly are
index 0, the shadow colour exactly is 1,
every other colour the nearest palette entry 2-223 of the colour's cell
(least sum of channel differences to the cell's centre, the lower index on
a tie; a palette colour's own cell holds it). Run it to remake them."""
import os
import struct
import zlib

from palette_rules import PALETTE, cell, nearest, index_of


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




# Icon files. Indices of icons are listed top row first, as the .indices
# files; icon files hold rows bottom first.
ICON_EXPECT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'icons.expect')


def icon_file_of(indices):
    """The 2238-byte icon file of an icon: one 32 x 32 256-colour image,
    colour 0 all zero, 1 to 255 the palette (224 up black), pixels bottom
    row first, then the mask of the transparent pixels."""
    rows = [indices[32 * y:32 * y + 32] for y in range(32)][::-1]
    table = b'\0' * 4 + b''.join(bytes((b, g, r, 0)) for r, g, b in (PALETTE + [(0, 0, 0)] * 32)[1:])
    mask = b''.join(bytes(sum(0x80 >> k for k in range(8) if row[8 * i + k] == 0) for i in range(4)) for row in rows)
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 8, 0, 1024, 0, 0, 0, 0)
    data = header + table + b''.join(bytes(r) for r in rows) + mask
    return struct.pack('<HHHBBBBHHII', 0, 1, 1, 32, 32, 0, 0, 0, 0, len(data), 22) + data


def foreign_icon_file(images):
    """An icon file as other programs write it: per image (side, bits,
    colour table, colour indices top row first, mask bits top row first)."""
    out = []
    for side, bits, table, pixels, mask in images:
        rows = [pixels[side * y:side * y + side] for y in range(side)][::-1]
        mrows = [mask[side * y:side * y + side] for y in range(side)][::-1]
        if bits == 8:
            image = b''.join(bytes(r) for r in rows)
        else:
            image = b''.join(bytes(r[i] << 4 | r[i + 1] for i in range(0, side, 2)) for r in rows)
        mask_bytes = b''
        for r in mrows:
            line = bytes(sum(0x80 >> k for k in range(8) if r[8 * i + k]) for i in range(side // 8))
            mask_bytes += line + b'\0' * (-len(line) % 4)
        colours = b''.join(bytes((b, g, r, 0)) for r, g, b in table)
        header = struct.pack('<IiiHHIIiiII', 40, side, 2 * side, 1, bits, 0, len(image) + len(mask_bytes), 0, 0, 0, 0)
        out.append((side, 0 if bits == 8 else 16, header + colours + image + mask_bytes))
    directory = b''
    offset = 6 + 16 * len(out)
    for side, count, data in out:
        directory += struct.pack('<BBBBHHII', side, side, count, 0, 1, 8 if count == 0 else 4, len(data), offset)
        offset += len(data)
    return struct.pack('<HHH', 0, 1, len(out)) + directory + b''.join(d for _, _, d in out)


def true_colour_icon_file(images):
    """An icon file of 24- or 32-bit images, as icon editors write them
    today: per image (side, bits, pixels (r, g, b, alpha) top row first,
    mask bits top row first)."""
    out = []
    for side, bits, pixels, mask in images:
        rows = [pixels[side * y:side * y + side] for y in range(side)][::-1]
        mrows = [mask[side * y:side * y + side] for y in range(side)][::-1]
        image = b''
        for r in rows:
            line = b''.join(bytes((b, g, red, a))[:bits // 8] for red, g, b, a in r)
            image += line + b'\0' * (-len(line) % 4)
        mask_bytes = b''
        for r in mrows:
            line = bytes(sum(0x80 >> k for k in range(8) if r[8 * i + k]) for i in range(side // 8))
            mask_bytes += line + b'\0' * (-len(line) % 4)
        header = struct.pack('<IiiHHIIiiII', 40, side, 2 * side, 1, bits, 0, len(image) + len(mask_bytes), 0, 0, 0, 0)
        out.append((side, bits, header + image + mask_bytes))
    directory = b''
    offset = 6 + 16 * len(out)
    for side, bits, data in out:
        directory += struct.pack('<BBBBHHII', side, side, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return struct.pack('<HHH', 0, 1, len(out)) + directory + b''.join(d for _, _, d in out)


def imported(rgb):
    """A foreign colour as an icon file's colour table brings it in."""
    if rgb == PALETTE[0]:
        return 0
    if rgb == PALETTE[1]:
        return 1
    return nearest(rgb)


def doubled(side16):
    return [side16[16 * (y // 2) + x // 2] for y in range(32) for x in range(32)]


def icon_files():
    os.makedirs(ICON_EXPECT, exist_ok=True)
    def expect(name, indices):
        open(os.path.join(ICON_EXPECT, name), 'wb').write(icon_file_of(indices))

    # Every palette colour: written and read back, each is its own.
    rows = [[(0, 0, 0, 0) if i == 0 else PALETTE[i] + (255,) for i in ((32 * y + x) % 224 for x in range(32))]
            for y in range(32)]
    write_png('all_colours.png', 32, 32, rows)
    colours = [(32 * y + x) % 224 for y in range(32) for x in range(32)]
    expect('red.ico', [2] * 1024)
    expect('colours.ico', colours)
    expect('colours_again.ico', colours)
    ball_indices = list(open('ball.indices', 'rb').read())
    expect('ball.ico', ball_indices)
    expect('ball_again.ico', ball_indices)
    expect('empty.ico', [0] * 1024)

    # A 256-colour table in a foreign order with colours off the palette,
    # the transparent and the shadow colour among them.
    table = [PALETTE[(7 * i) % 224] if i < 200 else (i, 255 - i, 100) for i in range(256)]
    table[3], table[4] = PALETTE[0], PALETTE[1]
    small = [(16 * y + 3 * x) % 256 for y in range(16) for x in range(16)]
    small_mask = [(x + y) % 3 == 0 for y in range(16) for x in range(16)]  # not used for 16 x 16
    open('small256.ico', 'wb').write(foreign_icon_file([(16, 8, table, small, small_mask)]))
    expect('small256_read.ico', doubled([imported(table[c]) for c in small]))

    # 16 colours: a 16 x 16 image first, then the 32 x 32 one that wins.
    table16 = [PALETTE[2 + 13 * i] for i in range(13)] + [(200, 100, 40), PALETTE[1], (10, 20, 30)]
    big = [(x // 2 + y) % 16 for y in range(32) for x in range(32)]
    big_mask = [x < 4 and y < 8 for y in range(32) for x in range(32)]
    little = [(x + y) % 16 for y in range(16) for x in range(16)]
    open('mixed16.ico', 'wb').write(foreign_icon_file([(16, 4, table16, little, [False] * 256),
                                                      (32, 4, table16, big, big_mask)]))
    expect('mixed16_read.ico', [0 if m else imported(table16[c]) for c, m in zip(big, big_mask)])

    # 32 bits: alpha below 128 is transparent, whatever the mask says; a
    # 16 x 16 image before it loses. Palette colours, colours off it, the
    # transparent and the shadow colour exactly.
    def colour(x, y):
        k = (x + 3 * y) % 7
        return PALETTE[2 + (5 * x + 11 * y) % 222] if k < 4 else (17 * x % 256, 40 + 6 * y, 200) if k < 5 else \
            PALETTE[1] if k < 6 else PALETTE[0]
    alpha = [(0, 127, 128, 255)[(x // 8 + y) % 4] for y in range(32) for x in range(32)]
    pixels = [colour(x, y) + (alpha[32 * y + x],) for y in range(32) for x in range(32)]
    crossed = [(x + y) % 2 == 0 for y in range(32) for x in range(32)]
    little = [(255, 0, 0, 255)] * 256
    open('alpha32.ico', 'wb').write(true_colour_icon_file([(16, 32, little, [False] * 256),
                                                          (32, 32, pixels, crossed)]))
    expect('alpha32_read.ico', [0 if p[3] < 128 else imported(p[:3]) for p in pixels])
    # 24 bits: the mask makes pixels transparent, as in 256-colour images.
    opaque = [p[:3] + (255,) for p in pixels]
    open('rgb24.ico', 'wb').write(true_colour_icon_file([(32, 24, opaque, crossed)]))
    expect('rgb24_read.ico', [0 if m else imported(p[:3]) for p, m in zip(opaque, crossed)])

    # Cut off inside the image, behind five bytes of something else.
    open('cut.ico', 'wb').write(b'abcde' + icon_file_of([2] * 1024)[:2000])
    # Two icon files one after the other.
    open('pair.ico', 'wb').write(icon_file_of([2] * 1024) + icon_file_of(ball_indices))
    expect('pair_first.ico', [2] * 1024)
    expect('pair_second.ico', ball_indices)


def walker():
    # Four phases across, eight directions down, frames of 4 x 4 pixels.
    return [[PALETTE[2 + 6 * (y // 4 % 35) + (x // 4)] + (255,) for x in range(16)] for y in range(32)]


def main():
    write_png('ball.png', 32, 32, ball())
    write_png('walker.png', 16, 32, walker())
    write_png('sky.png', 40, 10, sky())
    write_png('hero.png', 10, 12, sheet())
    # Odd widths, so that rows are padded to whole words.
    write_bmp('tiles24.bmp', 7, 3, [[(x * 40, y * 100, 255 - x * 30, 255) for x in range(7)] for y in range(3)], 24)
    write_bmp('tiles8.bmp', 5, 4, [[PALETTE[1 + x + 6 * y] + (255,) for x in range(5)] for y in range(4)], 8, True)
    icon_files()
    print('middle pixel of ball.png: index', index_of(ball()[15][16]), 'colour',
          PALETTE[index_of(ball()[15][16])])


if __name__ == '__main__':
    main()
