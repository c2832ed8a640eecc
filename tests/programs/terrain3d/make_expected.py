#!/usr/bin/env python3
"""Writes the terrain test programs, their media and what they must give.

Terrains are worked out here from their rules: the height grid of a map
(number field 1 / 1000) or of a picture (tiled by 8 pixels, smoothed to a
quarter with the Mitchell-Netravali cubic, red + green + blue / 765), the
stored grid with its copied row and column, one quad per cell with the
corner normals averaged across the cells around it, texture coordinates,
the icon sheet with borders from the most frequent neighbours, and the
bilinear height lookup. The scene model of ../scene3d and the picture
rules of ../graphics/media are reused; nothing is read from the runtime.

    python3 make_expected.py
"""
import base64
import math
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scene3d"))
sys.path.insert(0, os.path.join(HERE, "..", "graphics", "media"))
import make_expected as scene3d  # noqa: E402
from make_transforms import png_of, expand, resample, FULL  # noqa: E402
from palette_rules import nearest  # noqa: E402

f32 = np.float32
MEDIA = os.path.join(HERE, "media")
# Indices whose palette colour reads back as the same index.
EXACT = [i for i in range(2, 224) if nearest(FULL[i]) == i]


# ---- Terrains.
def limit(w, h, texels=65536):
    cells = min(max(texels, 2048), 65536) // 4
    w, h = max(w, 1), max(h, 1)
    if w * h <= cells:
        return w, h
    lw = int(math.sqrt(cells))
    return min(w, lw), min(h, cells // lw)


def stored(w, h, grid):
    """(h + 1) rows of w + 1: the last row first, each row's first value again at its end."""
    s = np.zeros((h + 1, w + 1), dtype=f32)
    for r in range(h + 1):
        row = grid[h - 1 if r == 0 else r - 1]
        s[r, :w] = row
        s[r, w] = row[0]
    return s


def terrain_mesh(w, h, grid, cell_uv=None):
    S = stored(w, h, grid).astype(float)
    pos, nrm, uv, faces = [], [], [], []

    def normal(c, r):
        c, r = c % w, r % h
        left, behind = (c - 1) % w, (r - 1) % h
        sx = ((S[r, c + 1] - S[r, c]) + (S[r, left + 1] - S[r, left])) / 2 / h
        sz = ((S[r + 1, c] - S[r, c]) + (S[behind + 1, c] - S[behind, c])) / 2 / w
        raw = np.array([f32(-sx), f32(1.0 / (w * h)), f32(-sz)], dtype=float)
        return list(f32(raw / np.linalg.norm(raw)))

    for r in range(h):
        for c in range(w):
            x0, x1 = -0.5 + c / w, -0.5 + (c + 1) / w
            z0, z1 = -0.5 + r / h, -0.5 + (r + 1) / h
            b = len(pos)
            for (gc, gr, x, z) in ((c, r, x0, z0), (c, r + 1, x0, z1), (c + 1, r + 1, x1, z1), (c + 1, r, x1, z0)):
                pos.append((f32(x), f32(S[gr, gc]), f32(z)))
                nrm.append(normal(gc, gr))
            if cell_uv is None:
                u0, v0 = 0.25 * (c % 4), 1 - 0.25 * (r % 4)
                u1, v1 = u0 + 0.25, v0 - 0.25
                uv += [(u0, v0), (u0, v1), (u1, v1), (u1, v0)]
            else:
                uv += cell_uv[r * w + c]
            faces += [(b, b + 1, b + 2), (b, b + 2, b + 3)]
    return (pos, nrm, uv, faces), S


def level(terrain, x, z):
    """The height lookup; terrain = (w, h, S, translation, scale)."""
    if terrain is None:
        return 0.0
    w, h, S, t, s = terrain

    def cell(v, n):
        v = v * n
        if not v > 0:
            v = 0.0
        if v >= n:
            return n - 1, 1.0
        i = min(int(v), n - 1)
        return i, v - i

    c, fx = cell((x - t[0]) / s[0] + 0.5, w)
    r, fz = cell((z - t[2]) / s[2] + 0.5, h)
    near = float(S[r, c]) * (1 - fx) + float(S[r, c + 1]) * fx
    far = float(S[r + 1, c]) * (1 - fx) + float(S[r + 1, c + 1]) * fx
    return (near * (1 - fz) + far * fz) * s[1] + t[1]


def map_grid(w, h, squares):
    return [[f32((squares[y * w + x][1] & 1023) * 0.001) for x in range(w)] for y in range(h)]


def picture_grid(pic):
    pw, ph, px = pic
    full = (max(pw // 2, 1), max(ph // 2, 1))
    w, h = limit(*full)
    if w < full[0]:
        pw = 2 * w
    if h < full[1]:
        ph = 2 * h
    src = [px[y * pic[0] + x] for y in range(ph) for x in range(pw)]
    big = [src[((y - 8) % ph) * pw + (x - 8) % pw] for y in range(ph + 16) for x in range(pw + 16)]
    small = resample(expand((pw + 16, ph + 16, big)), w + 8, h + 8)
    sw = small[0]
    return w, h, [[f32(sum(small[2][(r + 4) * sw + c + 4][:3]) / 765.0) for c in range(w)] for r in range(h)]


DIRECTIONS = [(1, 0), (1, -1), (0, -1), (-1, -1), (-1, 0), (-1, 1), (0, 1), (1, 1)]


def sheet(w, h, squares, icons):
    """The texture sheet (side, pixels bottom row first) and each cell's tile."""
    order, tile = [], []
    for y in range(h):
        for x in range(w):
            k = squares[y * w + x][0]
            if k not in order:
                order.append(k)
            tile.append(order.index(k))
    n = len(order)
    side = 64
    while (side // 40) ** 2 < n:
        side *= 2
    per = side // 40
    px = [223] * (side * side)

    def put(t, icon, dx, dy):
        ox, oy = (t % per) * 40, (t // per) * 40
        xs = range(0, 4) if dx < 0 else range(4, 36) if dx == 0 else range(36, 40)
        ys = range(0, 4) if dy < 0 else range(4, 36) if dy == 0 else range(36, 40)
        for y in ys:
            for x in xs:
                px[(oy + y) * side + ox + x] = icon[(y - 4 - 32 * dy) * 32 + x - 4 - 32 * dx]

    for t, k in enumerate(order):
        put(t, icons[k], 0, 0)
    for dx, dy in DIRECTIONS:
        for t in range(n):
            counts, first = {}, {}
            i = 0
            for y in range(h):
                for x in range(w):
                    if tile[y * w + x] == t:
                        b = tile[((y + dy) % h) * w + (x + dx) % w]
                        counts[b] = counts.get(b, 0) + 1
                        first.setdefault(b, i)
                    i += 1
            best = min(counts, key=lambda b: (-counts[b], first[b]))
            put(t, icons[order[best]], dx, dy)
    cell_uv = []
    for t in tile:
        left, bottom = (t % per) * 40 + 4, (t // per) * 40 + 4
        u0, u1 = left / side, (left + 32) / side
        v0, v1 = 1 - bottom / side, 1 - (bottom + 32) / side
        cell_uv.append([(u0, v0), (u0, v1), (u1, v1), (u1, v0)])
    return side, px, cell_uv


# ---- Media.
def icon_pixels(k):
    return [EXACT[(x * 7 + y * 3 + k * 61) % len(EXACT)] for y in range(32) for x in range(32)]


def map_record(w, h, squares):
    data = struct.pack("<ii", w, h) + b"".join(struct.pack("<iI", i, p) for i, p in squares)
    return base64.b64encode(data).decode()


def picture_pixels(w, h, seed):
    return [EXACT[(x * x * 5 + y * 11 + x * y * seed) % len(EXACT)] for y in range(h) for x in range(w)]


def write_bitmap(path, side, px):
    stride = (side + 3) // 4 * 4
    data = b"".join(bytes(px[y * side:(y + 1) * side]) + b"\0" * (stride - side) for y in range(side))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in FULL)
    header = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 0, len(data), 0, 0, 256, 0)
    offset = 14 + 40 + len(table)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + table + data)


# ---- Program text.
def show(label, value):
    """A line of the program printing label and the value to 6 decimals, and what it prints."""
    code = ("print", ("concat", '"%s "' % label,
                      ("to_text", ("-", ("trunc", ("+", ("*", value[0], "1000000"), "1000000000.5")), "1000000000")),
                      "crlf"))
    v = value[1]
    return code, "%s %d\r\n" % (label, math.trunc(v * 1000000 + 1000000000.5) - 1000000000)


class Text:
    def __init__(self, comment, globals_):
        self.lines = ["# " + c for c in comment] + ["global"] + ["  " + g for g in globals_]
        self.locals = []
        self.code = []
        self.out = []

    def emit(self, node, depth=2):
        if isinstance(node, tuple):
            self.code.append("  " * depth + node[0])
            for child in node[1:]:
                self.emit(child, depth + 1)
        else:
            self.code.append("  " * depth + str(node))

    def do(self, *nodes):
        for n in nodes:
            self.emit(n)

    def show(self, label, expr, value):
        code, out = show(label, (expr, value))
        self.emit(code)
        self.out.append(out)

    def write(self, name, opts=None):
        text = "\n".join(self.lines + ["main", "  local"] + ["    " + l for l in self.locals] +
                         ["  code", "    console"] + self.code) + "\n"
        open(os.path.join(HERE, name + ".tobs"), "w").write(text)
        open(os.path.join(HERE, name + ".out"), "w", newline="").write("".join(self.out))
        if opts:
            open(os.path.join(HERE, name + ".opts"), "w").write(opts)


def num(v):
    return repr(v) if v != int(v) else str(int(v))


MAP_W, MAP_H = 4, 3
# (icon, parameter): heights in number field 1; the flags above it must not count.
MAP_SQUARES = [(0, 0), (1, 250), (0, 1023), (2, 500 | 1 << 31),
               (1, 120), (1, 800 | 7 << 10), (2, 60), (0, 330),
               (2, 999), (0, 40), (1, 700), (1, 5)]
HILLS = (9, 7, picture_pixels(9, 7, 3))


def media():
    os.makedirs(MEDIA, exist_ok=True)
    icons = [icon_pixels(k) for k in range(3)]
    for k, px in enumerate(icons):
        png_of(os.path.join(MEDIA, "icon%d.png" % k), (32, 32, px))
    png_of(os.path.join(MEDIA, "hills.png"), HILLS)
    return icons


TEN = [(k, 10 * k) for k in range(3)] + [(3 + k, 0) for k in range(7)]
GLOBALS = ['icon c%d = fill %d' % (k, EXACT[k * 9]) for k in range(7)] + [
           'map ten = bytes "%s"' % map_record(5, 2, TEN)]
GLOBALS = ['icon i0 = file "media/icon0.png"', 'icon i1 = file "media/icon1.png"',
           'icon i2 = file "media/icon2.png"', 'map ground = bytes "%s"' % map_record(MAP_W, MAP_H, MAP_SQUARES),
           'picture hills = file "media/hills.png"', "picture none"] + GLOBALS


def at(x, z):
    return ("d3d_level", ("d3d_level_x", num(x)), ("d3d_level_y", num(z)))


def levels():
    t = Text(["Heights of terrains at sample points, at and beyond their edges, scaled and moved,",
              "under the camera when operands are left out; the current terrain after making,",
              "choosing, cloning and deleting; expected output from make_expected.py."], GLOBALS)
    t.locals = ["number m", "number p", "number c"]
    grid = map_grid(MAP_W, MAP_H, MAP_SQUARES)
    S_map = stored(MAP_W, MAP_H, grid)
    pw, ph, pgrid = picture_grid(HILLS)
    S_pic = stored(pw, ph, pgrid)
    cam = [0.0, 0.0, -5.0]
    t.show("none", at(0.1, 0.1), 0.0)
    t.do(("$m", ("d3d_terrain_map", "$ground")))
    terrain = [MAP_W, MAP_H, S_map, [0.0, 0.0, 0.0], [1.0, 1.0, 1.0]]
    points = [(0, 0), (-0.5, -0.5), (0.5, 0.5), (-3, 2), (0.37, -0.21), (0.49999, 0.1), (0.1, 0.9),
              (-0.125, 0.1666), (0.25, -0.5), (-0.4, 0.45)]
    for k, (x, z) in enumerate(points):
        t.show("map%d" % k, at(x, z), level(terrain, x, z))
    for element, axis, v in (("d3d_scale_x", 0, 8), ("d3d_scale_y", 1, 2), ("d3d_scale_z", 2, 6)):
        t.do((element, num(v)))
        terrain[4][axis] = float(v)
    for element, axis, v in (("d3d_trans_x", 0, 1), ("d3d_trans_y", 1, -0.5), ("d3d_trans_z", 2, 2)):
        t.do((element, num(v)))
        terrain[3][axis] = float(v)
    for k, (x, z) in enumerate([(1, 2), (-3, -1), (5, 5), (2.7, 0.3), (-1.9, 4.4), (4.999, 3.9)]):
        t.show("moved%d" % k, at(x, z), level(terrain, x, z))
    # The camera: operands left out take its x and z.
    t.show("camera", ("d3d_level",), level(terrain, cam[0], cam[2]))
    t.do(("d3d_object_id", "1"), ("d3d_trans_x", "2.3"), ("d3d_trans_z", "1.1"))
    cam[0], cam[2] = 2.3, 1.1
    t.show("under", ("d3d_level",), level(terrain, cam[0], cam[2]))
    t.show("x_given", ("d3d_level", ("d3d_level_x", "-0.6")), level(terrain, -0.6, cam[2]))
    t.show("z_given", ("d3d_level", ("d3d_level_y", "3.3")), level(terrain, cam[0], 3.3))
    # A new terrain is the current one.
    t.do(("$p", ("d3d_terrain", "$hills")))
    pic = [pw, ph, S_pic, [0.0, 0.0, 0.0], [1.0, 1.0, 1.0]]
    for k, (x, z) in enumerate([(0, 0), (-0.5, -0.5), (0.5, 0.5), (0.3, -0.2), (-0.11, 0.41), (0.24, 0.49)]):
        t.show("picture%d" % k, at(x, z), level(pic, x, z))
    # Choosing an object that is a terrain makes it the current terrain;
    # one that is not leaves the terrain.
    t.do(("d3d_object_id", "$m"))
    t.show("chosen", ("d3d_level",), level(terrain, cam[0], cam[2]))
    t.do(("d3d_object_id", "1"))
    t.show("camera_chosen", ("d3d_level",), level(terrain, cam[0], cam[2]))
    # A clone of a terrain is the current terrain.
    t.do(("$c", ("d3d_clone", "$m")), ("d3d_trans_y", "5"))
    clone = [MAP_W, MAP_H, S_map, [1.0, 5.0, 2.0], [8.0, 2.0, 6.0]]
    t.show("clone", ("d3d_level",), level(clone, cam[0], cam[2]))
    t.do(("d3d_delete", "$c"))
    t.show("deleted", ("d3d_level",), 0.0)
    t.do(("d3d_object_id", "$p"))
    t.show("picture_again", at(0.3, -0.2), level(pic, 0.3, -0.2))
    # Far outside: the edge cells.
    for k, (x, z) in enumerate([(1e300, -1e300), (-1e300, 1e300)]):
        t.show("far%d" % k, at(x, z), level(pic, x, z))
    # A picture of one pixel gives one cell.
    dot = (1, 1, [EXACT[40]])
    t.locals.append("picture dot = fill %d 1x1" % EXACT[40])
    t.do(("$c", ("d3d_terrain", "$dot")))
    dw, dh, dgrid = picture_grid(dot)
    t.show("dot", at(0.2, 0.3), level([dw, dh, stored(dw, dh, dgrid), [0.0] * 3, [1.0] * 3], 0.2, 0.3))
    # Too large for the driver: 300 x 300 squares become the first 128 x 128;
    # one icon needs the smallest sheet.
    t.locals += ["map wide = map 300 300 fill $i0", "picture strip = fill 5 16384x6"]
    t.do(("$c", ("d3d_terrain_map", "$wide")))
    t.show("wide", at(0.49, 0.49), 0.0)
    t.show("wide_sheet", ("picture_width", ("d3d_texture",)), 64 / 32)
    # 8192 x 3 cells: 128 x 3 of the picture's first 256 x 6 pixels.
    t.do(("$c", ("d3d_terrain", "$strip")))
    sw, sh, sgrid = picture_grid((256, 6, [5] * 1536))
    t.show("strip", at(0.3, 0.1), level([sw, sh, stored(sw, sh, sgrid), [0.0] * 3, [1.0] * 3], 0.3, 0.1))
    # Ten icons: tiles of 40 pixels, six a row on a sheet of 256.
    t.do(("$c", ("d3d_terrain_map", "$ten")))
    t.show("ten_sheet", ("picture_width", ("d3d_texture",)), 256 / 32)
    # Vector length and direction.
    for k, (x, y) in enumerate([(3, 4), (-1, 0), (0, -2), (1, -1), (0, 0)]):
        t.show("length%d" % k, ("d3d_length", ("vector_x", num(x)), ("vector_y", num(y))), math.hypot(x, y))
        a = math.atan2(y, x)
        t.show("angle%d" % k, ("d3d_angle", ("vector_x", num(x)), ("vector_y", num(y))),
               a + 2 * math.pi if a < 0 else a)
    t.write("levels")


def meshes(icons):
    t = Text(["Terrain meshes of a map and of a picture (positions, corner normals, texture",
              "coordinates, wrap, colour mode), the map's icon sheet written as a bitmap, a",
              "terrain cut to the driver's size, and the edge cases of blending, alpha test,",
              "segments, light types and deleting the root and camera; expected output and",
              "files from make_expected.py."], GLOBALS)
    t.locals = ["number m", "number p", "number b", "number w", "number k", "picture sheet",
                "picture big = fill 212 400x200"]
    s = scene3d.Scene()

    def new_object(mesh, wrap):
        i = s.create()
        s.current = i
        o = s.objects[i]
        o.kind = 2
        o.mesh, o.wrap = mesh, wrap
        return i, o

    # The map terrain and its sheet.
    side, px, cell_uv = sheet(MAP_W, MAP_H, MAP_SQUARES, icons)
    write_bitmap(os.path.join(HERE, "meshes.expect", "sheet.bmp"), side, px)
    mesh, _ = terrain_mesh(MAP_W, MAP_H, map_grid(MAP_W, MAP_H, MAP_SQUARES), cell_uv)
    t.do(("$m", ("d3d_terrain_map", "$ground")))
    m, o = new_object(mesh, (0, 0))
    o.colour_mode = 2
    s.build_material(o)
    t.do(("$sheet", ("d3d_texture",)), ("output_file", '"sheet.bmp"'), ("e478", "$sheet"))
    t.show("sheet_squares", ("picture_width", "$sheet"), side / 32)
    # Taking the texture away frees the sheet once nothing else holds it.
    t.do(("d3d_texture", "$none"), ("$sheet", "$none"))
    s.textures.append([0, None, 1.0])

    # The picture terrain; its texture wraps.
    pw, ph, pgrid = picture_grid(HILLS)
    mesh, _ = terrain_mesh(pw, ph, pgrid)
    t.do(("$p", ("d3d_terrain", "$hills")))
    p, o = new_object(mesh, (1, 1))
    t.show("hills_squares", ("picture_width", ("d3d_texture",)), 9 / 32)
    t.do(("d3d_texture", "$none"), ("$hills", "$none"))
    # 400 x 200 pixels would be 200 x 100 cells, four vertices each: more than
    # the driver's 65536 texels, so 128 x 100. One colour smooths to itself:
    # every height (255 + 255 + 255) / 765.
    w, h = limit(200, 100)
    mesh, _ = terrain_mesh(w, h, [[f32(1.0)] * w for _ in range(h)])
    t.do(("$b", ("d3d_terrain", "$big")))
    b, o = new_object(mesh, (1, 1))
    o.texture = s.add_texture(scene3d.Pic(400, 200, "FFFFFFFF", held=True))

    # Blending codes and the alpha test on walls.
    def wall(var):
        t.do(("$" + var, ("d3d_wall",)))
        return new_object(*scene3d.wall())[1]

    o = wall("w")
    t.do(("d3d_transparent", "100"))
    o.blend, o.sorted, o.transparency = (1, 10, 0), 1, 100
    t.show("transparent100", ("d3d_transparent",), 100)
    o = wall("w")
    t.do(("d3d_transparent", "23"), ("d3d_transparent", "150"))
    t.show("transparent150", ("d3d_transparent",), 1)
    o = wall("w")
    t.do(("d3d_transparent", "6"))
    o.blend, o.sorted, o.transparency = (1, 6, 0), 1, 6
    o = wall("w")
    t.do(("d3d_alpharef", "0.5"), ("d3d_alpharef", "0"))
    t.show("alpharef", ("d3d_alpharef",), 0)
    o = wall("w")
    t.do(("d3d_alpharef", "0.3"))
    o.alpha_test, o.alpha_ref = (1, 76), 0.3
    # Segments.
    for v, want in ((1, 4), (500, 100), (7, 7)):
        t.do(("d3d_splits", str(v)))
        t.show("splits%d" % v, ("d3d_splits",), want)
    # Light types outside 1..3 are ignored.
    t.do(("$k", ("d3d_light",)), ("d3d_light_type", "2"), ("d3d_light_type", "5"))
    k = s.create()
    s.current = k
    s.objects[k].kind = 4
    s.objects[k].light = s.create_light(k)
    s.lights[s.objects[k].light]["type"] = 2
    t.show("light_type", ("d3d_light_type",), 2)
    # The root and the camera stay.
    t.do(("d3d_delete", "0", "1", "$w"))
    s.delete(max(i for i in s.objects if s.objects[i].kind == 2))
    t.do(("d3d_object_id", "1"))
    s.current = 1
    t.show("camera", ("d3d_object_id",), 1)
    t.write("meshes", "--scene-out\nscene.txt\n")
    open(os.path.join(HERE, "meshes.expect", "scene.txt"), "w").write(s.dump())


def main():
    os.makedirs(os.path.join(HERE, "meshes.expect"), exist_ok=True)
    icons = media()
    levels()
    meshes(icons)


if __name__ == "__main__":
    main()
