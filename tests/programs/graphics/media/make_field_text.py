#!/usr/bin/env python3
"""Works out, into field_text.expect/ and field_text_hostile.expect/, the
screenshots field_text.tobs and field_text_hostile.tobs must give: each text placed by the rules of field text (line height, start
point turned about the given corner, the spacing at the default height,
centring), its glyphs rasterised here with FreeType's monochrome renderer
from Python on the Liberation faces, and painted over the background.
Needs python3-freetype. Run it to remake the image."""
import ctypes
import math
import os
import struct

import freetype
import freetype.raw as ft

from make_media import write_png
from palette_rules import PALETTE, nearest

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 480, 320
FULL = PALETTE + [(0, 0, 0)] * 32
FONTS = '/usr/share/fonts/truetype/liberation2'
FACES = {(False, False): 'Sans', (True, False): 'Serif', (False, True): 'Mono'}
COEFFICIENTS = {(False, False): 0.4, (True, False): 0.37, (False, True): 0.58}


def colour(number):
    n = int(round(number)) & 0xFFFFFFFF
    return nearest((n & 255, (n >> 8) & 255, (n >> 16) & 255))


def mulfix(a, b):
    p = a * b
    return -((-p + 0x8000) >> 16) if p < 0 else (p + 0x8000) >> 16


def os2_table(path):
    """xAvgCharWidth, yStrikeoutSize, yStrikeoutPosition from the OS/2 table."""
    data = open(path, 'rb').read()
    count = struct.unpack('>H', data[4:6])[0]
    for i in range(count):
        tag, _, offset, _ = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
        if tag == b'OS/2':
            avg = struct.unpack('>h', data[offset + 2:offset + 4])[0]
            size, pos = struct.unpack('>hh', data[offset + 26:offset + 30])
            return avg, size, pos
    raise SystemExit('no OS/2 table in ' + path)


class Font:
    """A face at a cell height, an average width (0 natural) and a turn in
    tenths of a degree."""

    def __init__(self, serif, fixed, bold, italic, cell, width_factor, angle):
        style = ('Bold' if bold else '') + ('Italic' if italic else '')
        self.path = '%s/Liberation%s-%s.ttf' % (FONTS, FACES[(serif, fixed)], style or 'Regular')
        self.face = freetype.Face(self.path)
        face = self.face
        coefficient = COEFFICIENTS[(serif, fixed)]
        if fixed and italic:
            coefficient *= 0.9
        if bold:
            coefficient *= 0.9 if fixed else 1.06
        upem, asc, desc = face.units_per_EM, face.ascender, -face.descender
        height26 = max(1, (cell * 64 * upem * 2 + asc + desc) // (2 * (asc + desc)))
        width = round(coefficient * abs(width_factor) * cell - 0.1)
        avg, strike_size, strike_pos = os2_table(self.path)
        width26 = 0
        if width >= 1:
            width26 = (width * 64 * upem * 2 + avg) // (2 * avg)
        face.set_char_size(width26, height26, 72, 72)
        tenths = round(angle / math.pi * 1800) % 3600
        self.turned = tenths != 0
        a = tenths * (math.pi / 1800)
        self.cos = round(math.cos(a) * 65536) if self.turned else 65536
        self.sin = round(math.sin(a) * 65536) if self.turned else 0
        self.ascent = (2 * cell * asc + asc + desc) // (2 * (asc + desc))
        y_scale = face.size.y_scale
        self.ul_rows = max(1, (mulfix(face.underline_thickness, y_scale) + 32) >> 6)
        self.ul_top = ((-mulfix(face.underline_position, y_scale) + 32) >> 6) - self.ul_rows // 2
        self.so_rows = max(1, (mulfix(strike_size, y_scale) + 32) >> 6)
        self.so_top = -((mulfix(strike_pos, y_scale) + 32) >> 6)

    def advance(self, ch):
        self.face.load_char(ch, freetype.FT_LOAD_DEFAULT | freetype.FT_LOAD_TARGET_MONO)
        return self.face.glyph.advance.x

    def width(self, text):
        return (sum(self.advance(ch) for ch in text) + 32) >> 6

    def draw(self, ink, text, left, top, underline=False, strike=False):
        """Sets ink[(x, row)] for the glyphs of a line whose cell has its top
        left corner at (left, top); rows count down from the top."""
        ox = left * 64 + mulfix(self.ascent * 64, self.sin)
        oy = top * 64 + mulfix(self.ascent * 64, self.cos)
        px, py, along = ox, oy, 0
        for ch in text:
            adv = self.advance(ch)
            slot = self.face.glyph._FT_GlyphSlot.contents
            if self.turned:
                m = ft.FT_Matrix(self.cos, -self.sin, self.sin, self.cos)
                ft.FT_Outline_Transform(ctypes.byref(slot.outline), ctypes.byref(m))
            ft.FT_Outline_Translate(ctypes.byref(slot.outline), px & 63, -(py & 63))
            self.face.glyph.render(freetype.FT_RENDER_MODE_MONO)
            b = self.face.glyph.bitmap
            x0 = (px >> 6) + self.face.glyph.bitmap_left
            y0 = (py >> 6) - self.face.glyph.bitmap_top
            buf = b.buffer
            for r in range(b.rows):
                for c in range(b.width):
                    if buf[r * b.pitch + (c >> 3)] & (0x80 >> (c & 7)):
                        ink.add((x0 + c, y0 + r))
            along += adv
            px += mulfix(adv, self.cos)
            py -= mulfix(adv, self.sin)
        length = (along + 32) >> 6
        assert not self.turned or not (underline or strike)
        for on, top_row, rows in ((underline, self.ul_top, self.ul_rows), (strike, self.so_top, self.so_rows)):
            if on:
                for row in range(rows):
                    for x in range(length):
                        ink.add(((ox >> 6) + x, (oy >> 6) + top_row + row))


class Field:
    def __init__(self):
        self.p = [223] * (W * H)  # rows bottom first
        self.box = 0

    def fill(self, c, x1, y1, x2, y2):
        for y in range(max(min(y1, y2), 0), min(max(y1, y2), H)):
            for x in range(max(min(x1, x2), 0), min(max(x1, x2), W)):
                self.p[y * W + x] = c

    def text(self, text, number=16777215, x=0, y=0, angle=0, height=0, width=0, bold=False, italic=False,
             underline=False, strike=False, serif=False, fixed=False):
        x, y = round(x * 32), round(y * 32)
        u = int(abs(height * 32)) or 16
        font = Font(serif, fixed, bold, italic, u, width, angle)
        left = math.trunc(x - u * math.sin(angle))
        top = math.trunc(H - y - u * math.cos(angle))
        step, drop = u, 0
        if u == 16 and angle == 0 and abs(width) in (0, 1) and not (italic or underline or strike or serif):
            step, drop = {(True, True): (15, 1), (True, False): (16, 0), (False, True): (10, 6),
                          (False, False): (13, 3)}[(bold, fixed)]
        top += drop
        ink = set()
        for line in text.split('\r\n'):
            c = 0
            if self.box >= 1:
                c = max((self.box - font.width(line)) // 2, 0)
            font.draw(ink, line, left + c, top, underline, strike)
            top += step
        index = colour(number)
        for gx, row in ink:
            if 0 <= gx < W and 0 <= row < H:
                self.p[(H - 1 - row) * W + gx] = index


def main():
    f = Field()
    f.text('Ag Hello\r\nWorld|', 16777215, 0.25, 9)
    f.text('Bold Mono\r\nline two', 65535, 5, 9, 0, 0, 1, bold=True, fixed=True)
    f.text('Bold only\r\nline two', 65280, 10, 9, 0, 0, 1, bold=True)
    f.text('Mono only\r\nline two', 16776960, 0.25, 7.5, 0, 0, 1, fixed=True)
    f.box = 5 * 32
    f.text('a line much wider than its box\r\nab\r\n\r\ncentred', 16711935, 5, 7.5)
    f.box = 0
    f.text('Turned text', 255, 1, 1, 0.6, 0.75)
    f.text('Strokes', 33023, 6, 3, 0, 1, 0, italic=True, underline=True, strike=True, serif=True)
    f.fill(colour(16711680), 9 * 32, 16, 14 * 32, 80)
    f.text('Kept', 16777215, 9.5, 1, 0, 0.6, 1.5)
    save(f, 'field_text')
    # Whatever the hostile draws in black did, only the last text shows.
    f = Field()
    f.text('ok', 16777215, 1, 1)
    save(f, 'field_text_hostile')


def save(f, name):
    rows = [[FULL[f.p[y * W + x]] + (255,) for x in range(W)] for y in range(H - 1, -1, -1)]
    out = os.path.join(HERE, '..', name + '.expect')
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, name + '.png'), W, H, rows)
    os.remove(os.path.join(out, name + '.indices'))


if __name__ == '__main__':
    main()
