#!/usr/bin/env python3
"""Writes the source pictures of pictures.tobs and, into pictures.expect/,
the bitmaps its transforms must give, worked out here from the rules of
mirroring, masking, resizing (nearest pixel and the Mitchell-Netravali
cubic with error diffusion), brightness and rotation. Run it to remake them.

Pictures here are (width, height, pixels) with the pixels bottom row first,
as the runtime keeps them."""
import math
import os
import struct

from make_media import write_png
from palette_rules import PALETTE, nearest

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECT = os.path.join(HERE, '..', 'pictures.expect')
FULL = PALETTE + [(0, 0, 0)] * 32


def png_of(path, pic):
    """A PNG whose colours read back to the picture's indices."""
    w, h, px = pic
    rows = []
    for y in reversed(range(h)):
        rows.append([(0, 0, 0, 0) if i == 0 else FULL[i] + (255,) for i in px[y * w:(y + 1) * w]])
    write_png(path, w, h, rows)


def bitmap(name, pic):
    """An uncompressed 8-bit bitmap of the indices (the test compares pixels)."""
    w, h, px = pic
    stride = (w + 3) // 4 * 4
    data = b''.join(bytes(px[y * w:(y + 1) * w]) + b'\0' * (stride - w) for y in range(h))
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in FULL)
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(data), 0, 0, 256, 0)
    offset = 14 + 40 + len(table)
    with open(os.path.join(EXPECT, name), 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + header + table + data)


def mirror_x(pic):
    w, h, px = pic
    return w, h, [px[y * w + w - 1 - x] for y in range(h) for x in range(w)]


def mirror_y(pic):
    w, h, px = pic
    return w, h, [px[(h - 1 - y) * w + x] for y in range(h) for x in range(w)]


def mask(pic, m):
    w, h, px = pic
    mw, mh, mp = m
    return w, h, [0 if y >= mh or x >= mw or mp[y * mw + x] == 0 else px[y * w + x] for y in range(h) for x in range(w)]


def expand(pic):
    out = []
    for i in pic[2]:
        if i == 0:
            out.append([0, 0, 0, 255, 0])
        elif i == 1:
            out.append([0, 0, 0, 0, 255])
        else:
            r, g, b = FULL[i]
            out.append([b, g, r, 0, 0])
    return pic[0], pic[1], out


def collapse(img, dither):
    w, h, px = img
    out = []
    err = [[0, 0, 0] for _ in range(w + 2)]  # column x at x + 1
    for y in range(h):
        for x in range(w):
            p = px[y * w + x]
            if p[3] > 128 or p[3] + p[4] > 128:
                out.append(0 if p[3] > 128 else 1)
                err[x + 1] = [0, 0, 0]
                continue
            if not dither:
                out.append(nearest((p[2], p[1], p[0])))
                continue
            v = []
            for c in range(3):
                s = err[x][c] + err[x + 1][c] + err[x + 2][c]
                adj = p[c] - int(5 * s / 8)   # cut toward zero
                v.append(min(255, max(0, adj)))
            i = nearest((v[2], v[1], v[0]))
            r, g, b = FULL[i]
            err[x + 1] = [b - v[0], g - v[1], r - v[2]]
            out.append(i)
    return w, h, out


def mitchell(t):
    t = abs(t)
    if t < 1:
        return (7 * t * t * t - 12 * t * t + 16.0 / 3) / 6
    if t < 2:
        return (-7.0 / 3 * t * t * t + 12 * t * t - 20 * t + 32.0 / 3) / 6
    return 0


def weights(length, n):
    s = n / length
    e = 1 / s if s < 1 else 1
    support = 2 * e + 0.0000001
    out = []
    for i in range(n):
        c = i / s
        lo = max(0, round(c - support))
        hi = min(length - 1, round(c + support))
        ws = [mitchell((k - c) / e) / e for k in range(lo, hi + 1)]
        total = 0
        for x in ws:
            total += x
        if total != 0 and total != 1:
            ws = [x / total for x in ws]
        out.append((lo, ws))
    return out


def store(sums):
    p = sums[3] + sums[4]
    lift = math.sqrt(1 / (1 - p / 255)) if 0.0001 < p < 254 else 1
    byte = lambda v: min(255, max(0, round(v)))
    return [byte(sums[0] * lift), byte(sums[1] * lift), byte(sums[2] * lift), byte(sums[3]), byte(sums[4])]


def pass_x(img, n):
    w, h, px = img
    out = []
    for y in range(h):
        for lo, ws in weights(w, n):
            sums = [0.0] * 5
            for k, wk in enumerate(ws):
                src = px[y * w + lo + k]
                for c in range(5):
                    sums[c] += wk * src[c]
            out.append(store(sums))
    return n, h, out


def pass_y(img, n):
    w, h, px = img
    out = []
    for lo, ws in weights(h, n):
        for x in range(w):
            sums = [0.0] * 5
            for k, wk in enumerate(ws):
                src = px[(lo + k) * w + x]
                for c in range(5):
                    sums[c] += wk * src[c]
            out.append(store(sums))
    return w, n, out


def resample(img, w, h):
    if h < img[1]:
        img = pass_y(img, h)
    if w != img[0]:
        img = pass_x(img, w)
    if h != img[1]:
        img = pass_y(img, h)
    return img


def scale(pic, w, h, smooth=False, dither=False):
    W, H, px = pic
    if (w, h) == (W, H):
        return pic
    if smooth:
        return collapse(resample(expand(pic), w, h), dither)
    return w, h, [px[min(y * H // h, H - 1) * W + min(x * W // w, W - 1)] for y in range(h) for x in range(w)]


def resize(pic, width, height, smooth=False, dither=False):
    W, H = pic[0], pic[1]
    no_w, no_h = abs(width) > 32768, abs(height) > 32768
    if no_w:
        width = max(-32768, min(32768, round(height * W / H)))
    if no_h:
        height = max(-32768, min(32768, round(width * H / W)))
    w, h = abs(width), abs(height)
    if width < 0 and w > W:
        pic = mirror_x(pic)
    if height < 0 and h > H:
        pic = mirror_y(pic)
    out = scale(pic, w, h, smooth, dither)
    if width < 0 and w <= W:
        out = mirror_x(out)
    if height < 0 and h <= H:
        out = mirror_y(out)
    return out


def brighten(pic, factor, smooth):
    f = min(abs(factor), 1000)
    if smooth:
        w, h, px = expand(pic)
        px = [[min(255, round(f * p[0])), min(255, round(f * p[1])), min(255, round(f * p[2])), p[3], p[4]] for p in px]
        return collapse((w, h, px), True)
    def one(i):
        if i < 2:
            return i
        if i >= 224:
            return 223
        r, g, b = (min(255, round(f * v)) for v in FULL[i])
        return nearest((r, g, b))
    return pic[0], pic[1], [one(i) for i in pic[2]]


def rotate(pic, angle, smooth=False, dither=False):
    while angle < 0:
        angle += 256 * math.pi
    m = math.fmod(angle, 2 * math.pi)
    W, H, px = pic
    if m < 0.0001:
        return pic
    if abs(m - math.pi / 2) < 0.0001:
        return H, W, [px[(H - 1 - j) * W + k] for k in range(W) for j in range(H)]
    if abs(m - math.pi) < 0.0001:
        return W, H, px[::-1]
    if abs(m - 3 * math.pi / 2) < 0.0001:
        return H, W, [px[j * W + W - 1 - k] for k in range(W) for j in range(H)]
    if smooth:
        pic = scale(pic, 2 * W, 2 * H)
        W, H, px = pic
    phi = math.atan2(H, W)
    rho = math.sqrt(W * W + H * H)
    q = math.floor(m / (math.pi / 2))
    if q == 0:
        fw, fh = rho * math.cos(m - phi) + 0.4, rho * math.sin(m + phi) + 0.4
    elif q == 1:
        fw, fh = 0.4 - rho * math.cos(m + phi), rho * math.sin(m - phi) + 0.4
    elif q == 2:
        fw, fh = 0.4 - rho * math.cos(m - phi), 0.4 - rho * math.sin(m + phi)
    else:
        fw, fh = rho * math.cos(m + phi) + 0.4, 0.4 - rho * math.sin(m - phi)
    w = max(1, min(32768, round(fw)))
    h = max(1, min(32768, round(fh)))
    out = []
    for y in range(h):
        for x in range(w):
            dx, dy = x - w // 2, y - h // 2
            theta = math.atan2(dy, dx) - m
            r = math.sqrt(dx * dx + dy * dy)
            sx, sy = round(r * math.cos(theta)) + W // 2, round(r * math.sin(theta)) + H // 2
            out.append(px[sy * W + sx] if 0 <= sx < W and 0 <= sy < H else 0)
    result = (w, h, out)
    if smooth:
        return scale(result, (w + 1) // 2, (h + 1) // 2, True, dither)
    return result


def patch():
    """13 x 7: colours across the palette, a transparent and a shadow pixel
    here and there."""
    w, h = 13, 7
    px = [2 + (x * 17 + y * 29) % 222 for y in range(h) for x in range(w)]
    for i in (0, 15, 40, 90):
        px[i] = 0
    for i in (5, 33, 77):
        px[i] = 1
    return w, h, px


def half_clear():
    """16 x 8, the left half transparent, the right a ramp of reds."""
    w, h = 16, 8
    return w, h, [0 if x < 8 else 2 + (x + y) % 6 for y in range(h) for x in range(w)]


def icon_of(index_file):
    rows = list(open(os.path.join(HERE, index_file), 'rb').read())
    return 32, 32, [rows[(31 - y) * 32 + x] for y in range(32) for x in range(32)]


def main():
    os.makedirs(EXPECT, exist_ok=True)
    p = patch()
    png_of(os.path.join(HERE, 'patch.png'), p)
    png_of(os.path.join(HERE, 'half_clear.png'), half_clear())
    ball = icon_of('ball.indices')
    bitmap('original.bmp', p)
    bitmap('mirror.bmp', mirror_x(p))
    bitmap('flip.bmp', mirror_y(p))
    bitmap('mirror_twice.bmp', mirror_x(mirror_x(p)))
    bitmap('flip_twice.bmp', mirror_y(mirror_y(p)))
    small_mask = (5, 3, [(x + y) % 3 for y in range(3) for x in range(5)])
    png_of(os.path.join(HERE, 'small_mask.png'), small_mask)
    bitmap('mask.bmp', mask(p, small_mask))
    bitmap('ball.bmp', ball)
    bitmap('near_up.bmp', resize(p, 32, 16))
    bitmap('near_down.bmp', resize(p, 5, 3))
    bitmap('same.bmp', resize(p, 13, 7, True, True))
    bitmap('one.bmp', resize(p, 1, 1))
    bitmap('one_smooth.bmp', resize(p, 1, 1, True))
    two_balls = (64, 32, [ball[2][(y * 32 + x % 32)] if x < 32 else 2 for y in range(32) for x in range(64)])
    bitmap('proportional.bmp', resize(two_balls, -32, 1 << 31))
    bitmap('smooth_up.bmp', resize(p, 20, 11, True))
    bitmap('smooth_down.bmp', resize(p, 6, 4, True, True))
    bitmap('smooth_mirrored.bmp', resize(p, -26, -3, True, False))
    bitmap('half_clear.bmp', resize(half_clear(), 24, 12, True))
    bitmap('bright2.bmp', brighten(p, -2, False))
    bitmap('bright_half.bmp', brighten(p, 0.5, True))
    bitmap('quarter.bmp', rotate(p, math.pi / 2))
    bitmap('half_turn.bmp', rotate(p, math.pi))
    bitmap('three_quarters.bmp', rotate(p, -math.pi / 2))
    bitmap('tiny_turn.bmp', rotate(p, 0.00005))
    bitmap('turn.bmp', rotate(p, 0.5))
    bitmap('turn_smooth.bmp', rotate(p, 2.5, True, True))


main()
