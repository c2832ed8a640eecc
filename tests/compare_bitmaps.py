#!/usr/bin/env python3
"""compare_bitmaps.py WANT GOT: exits 0 when two 8-bit Windows bitmaps
(uncompressed or RLE8) have the same size and the same colour at every
pixel, whichever runs encode them; else says where they differ."""
import struct
import sys


def decode(path):
    data = open(path, 'rb').read()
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
    return w, h, [table[p] if p is not None and p < len(table) else None for p in px]


want, got = decode(sys.argv[1]), decode(sys.argv[2])
if want[:2] != got[:2]:
    sys.exit(f'size {got[0]} x {got[1]}, expected {want[0]} x {want[1]}')
bad = [i for i, (a, b) in enumerate(zip(want[2], got[2])) if a != b]
if bad:
    w = want[0]
    sys.exit(f'{len(bad)} pixels differ, first at x {bad[0] % w}, row {bad[0] // w} from the bottom: '
             f'{got[2][bad[0]]}, expected {want[2][bad[0]]}')
