#!/usr/bin/env python3
"""Writes a photo-like 1920 x 1080 image as PPM: smooth gradients and soft
shapes with per-pixel noise, the kind of content a camera gives.
Usage: make_photo.py OUT.ppm"""
import math
import random
import sys

W, H = 1920, 1080
random.seed(7)
noise = [random.randint(-12, 12) for _ in range(4099)]
out = bytearray(f'P6\n{W} {H}\n255\n'.encode())
row = bytearray(3 * W)
k = 0
for y in range(H):
    sy = math.sin(y / 97.0)
    for x in range(W):
        base = 110 + 60 * math.sin(x / 150.0 + sy) + 40 * math.cos((x + y) / 211.0)
        n = noise[k % 4099]
        k += 7
        r = base + 50 * math.sin(y / 60.0) + n
        g = base * 0.8 + 30 + n
        b = 255 - base * 0.7 + noise[(k + 11) % 4099]
        row[3 * x] = min(255, max(0, int(r)))
        row[3 * x + 1] = min(255, max(0, int(g)))
        row[3 * x + 2] = min(255, max(0, int(b)))
    out += row
open(sys.argv[1], 'wb').write(out)
