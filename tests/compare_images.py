#!/usr/bin/env python3
"""compare_images.py WANT GOT: exits 0 when two images have the same size
and the same colour at every pixel, however they are encoded: 8-bit
Windows bitmaps (uncompressed or RLE8) and 8-bit PNG files (grey, RGB,
RGBA or palette); else says where they differ. Rows are compared bottom
first."""
import struct
import sys
import zlib


def decode_png(data):
    pos, chunks = 8, {}
    idat = b''
    while pos < len(data):
        n, kind = struct.unpack_from('>I4s', data, pos)
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IDAT':
            idat += body
        else:
            chunks.setdefault(kind, body)
        pos += 12 + n
    w, h, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', chunks[b'IHDR'])
    if depth != 8 or interlace:
        raise ValueError(f'{depth}-bit or interlaced PNG')
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    palette = chunks.get(b'PLTE', b'')
    px = []
    for row in reversed(rows):
        for x in range(w):
            v = row[x * channels:(x + 1) * channels]
            if colour == 3:
                px.append(tuple(palette[3 * v[0]:3 * v[0] + 3]))
            elif colour in (0, 4):
                px.append((v[0],) * 3)
            else:
                px.append(tuple(v[:3]))
    return w, h, px


def decode(path):
    data = open(path, 'rb').read()
    if data[:8] == b'\x89PNG\r\n\x1a\n':
        return decode_png(data)
    if data[:2] != b'BM':
        raise ValueError('not a bitmap')
    offset = struct.unpack_from('<I', data, 10)[0]
    size, w, h, planes, bits, compression = struct.unpack_from('<IiiHHI', data, 14)
    used = struct.unpack_from('<I', data, 46)[0] or 256
    if bits != 8 or compression not in (0, 1):
        raise ValueError(f'{bits} bits, compression {compression}')
    table = [tuple(data[14 + size + 4 * i:14 + size + 4 * i + 3]) for i in range(used)]
    px = [None] * (w * h)
    if compression == 0:
        stride = (w + 3) // 4 * 4
        for y in range(h):
            for x in range(w):
                px[y * w + x] = data[offset + y * stride + x]
    else:
        i, x, y = offset, 0, 0
        while True:
            n, c = data[i], data[i + 1]
            i += 2
            if n:
                for _ in range(n):
                    px[y * w + x] = c
                    x += 1
            elif c == 0:
                if x != w and x != 0:
                    raise ValueError(f'row {y} ends at {x} of {w}')
                x, y = 0, y + 1
            elif c == 1:
                break
            elif c == 2:
                x, y = x + data[i], y + data[i + 1]
                i += 2
            else:
                for k in range(c):
                    px[y * w + x] = data[i + k]
                    x += 1
                i += c + (c & 1)
    return w, h, [table[p][::-1] if p is not None and p < len(table) else None for p in px]


want, got = decode(sys.argv[1]), decode(sys.argv[2])
if want[:2] != got[:2]:
    sys.exit(f'size {got[0]} x {got[1]}, expected {want[0]} x {want[1]}')
bad = [i for i, (a, b) in enumerate(zip(want[2], got[2])) if a != b]
if bad:
    w = want[0]
    sys.exit(f'{len(bad)} pixels differ, first at x {bad[0] % w}, row {bad[0] // w} from the bottom: '
             f'{got[2][bad[0]]}, expected {want[2][bad[0]]}')
