#!/usr/bin/env python3
"""Works out final_drawing.expect/end.png: a 64 x 32 field, black (palette
index 223) under clear icons, its left square filled with palette colour
152. Run it to remake the image."""
import os
import struct
import zlib

from palette_rules import PALETTE

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 64, 32
rows = [[PALETTE[152] if x < 32 else PALETTE[223] for x in range(W)] for _ in range(H)]
raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in rows)


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
open(os.path.join(HERE, '..', 'final_drawing.expect', 'end.png'), 'wb').write(png)
