#!/usr/bin/env python3
"""render_test.py TOBIK: runs small 3D programs headless (virtual time, the
software rasteriser) and checks their screenshots against a model of the
view's rules computed here with numpy: object matrices from the scene
model of tests/programs/scene3d, the view as the inverse of the camera,
the projection (near * (a + 1), near * (1/a + 1), w = z), and the view
rectangle in field squares. Silhouettes must match within a pixel, flat
colours exactly, blended and fogged colours within 2 steps. The model
never looks at the runtime's output."""
import base64
import math
import os
import subprocess
import sys
import tempfile

import struct
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "programs", "scene3d"))
sys.path.insert(0, os.path.join(HERE, ".."))
import make_expected as M  # noqa: E402

FIELD_W, FIELD_H = 480, 320
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


# ---- the model

def projection(front, back, aspect, opengl):
    near, far = min(abs(front), abs(back)), max(abs(front), abs(back))
    near = max(near, 1 / 128)
    far = max(far, near + 1 / 128)
    n2 = near / 2 if opengl else near / 4
    p = np.zeros((4, 4))
    p[0, 0] = near * (aspect + 1)
    p[1, 1] = near * (1 / aspect + 1)
    p[2, 3] = 1
    p[2, 2] = far / (far - n2)
    p[3, 2] = -n2 * far / (far - n2)
    return p


def camera_view(obj=None):
    cam = obj or M.Obj()
    if obj is None:
        cam.trans[2] = -5.0
    return np.linalg.inv(cam.local().astype(float))


def obj(trans=(0, 0, 0), angle=(0, 0, 0), scale=(1, 1, 1)):
    o = M.Obj()
    o.trans = [float(v) for v in trans]
    o.angle = [M.normalise_angle(a) for a in angle]
    o.scale = [float(v) for v in scale]
    return o


class View:
    """The view rectangle in field squares, as the field pixels it covers."""

    def __init__(self, x=-100, y=-100, w=2000000, h=2000000):
        px = lambda v: int(round(v * 32))
        x, y, w, h = max(px(x), 0), max(px(y), 0), max(px(w), 0), max(px(h), 0)
        x, y = min(x, FIELD_W), min(y, FIELD_H)
        w, h = min(w, FIELD_W - x), min(h, FIELD_H - y)
        self.left, self.top, self.w, self.h = x, FIELD_H - y - h, w, h


def screen_triangles(positions, faces, world, view, v, opengl=True, front=1, back=100):
    """Each face as pixel coordinates (x right, y down, field pixels)."""
    p = projection(front, back, v.h / v.w, opengl)
    pts = np.hstack([np.array(positions, float), np.ones((len(positions), 1))])
    clip = pts @ world.astype(float) @ view @ p
    ndc = clip[:, :3] / clip[:, 3:4]
    sx = v.left + (ndc[:, 0] + 1) / 2 * v.w
    sy = v.top + (1 - ndc[:, 1]) / 2 * v.h
    return [np.array([[sx[i], sy[i]] for i in f]) for f in faces], clip[:, 3]


def winding_seen(tri):
    """Positive: counter-clockwise as the viewer sees it (y up)."""
    (x0, y0), (x1, y1), (x2, y2) = tri
    return -((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0))


def coverage(tris):
    ys, xs = np.mgrid[0:FIELD_H, 0:FIELD_W] + 0.5
    mask = np.zeros((FIELD_H, FIELD_W), bool)
    for t in tris:
        (x0, y0), (x1, y1), (x2, y2) = t
        e0 = (x1 - x0) * (ys - y0) - (y1 - y0) * (xs - x0)
        e1 = (x2 - x1) * (ys - y1) - (y2 - y1) * (xs - x1)
        e2 = (x0 - x2) * (ys - y2) - (y0 - y2) * (xs - x2)
        mask |= ((e0 >= 0) & (e1 >= 0) & (e2 >= 0)) | ((e0 <= 0) & (e1 <= 0) & (e2 <= 0))
    return mask


def near_edge(mask):
    """Pixels with a neighbour (8 around) on the other side of the silhouette."""
    out = np.zeros_like(mask)
    padded = np.pad(mask, 1, mode="edge")
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            out |= padded[1 + dy:1 + dy + FIELD_H, 1 + dx:1 + dx + FIELD_W] != mask
    return out


# ---- running programs

def read_png(path):
    """An 8-bit RGB PNG as rows from the top."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack_from(">I4s", data, pos)
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack_from(">IIBB", data, pos + 8)
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    assert depth == 8 and colour == 2, "an 8-bit RGB image"
    raw = np.frombuffer(zlib.decompress(idat), np.uint8).reshape(h, w * 3 + 1)
    out = np.zeros((h, w * 3), np.int32)
    prev = np.zeros(w * 3, np.int32)
    for y in range(h):
        f, line = raw[y, 0], raw[y, 1:].astype(np.int32)
        if f == 0:
            cur = line
        elif f == 2:
            cur = (line + prev) & 255
        else:
            cur = np.zeros(w * 3, np.int32)
            for i in range(w * 3):
                a = cur[i - 3] if i >= 3 else 0
                b = prev[i]
                c = prev[i - 3] if i >= 3 else 0
                if f == 1:
                    p = a
                elif f == 3:
                    p = (a + b) // 2
                else:
                    pa, pb, pc = abs(a + b - c - a), abs(a + b - c - b), abs(a + b - c - c)
                    p = a if pa <= pb and pa <= pc else b if pb <= pc else c
                cur[i] = (line[i] + p) & 255
        out[y] = cur
        prev = cur
    return out.reshape(h, w, 3)


def run(tobik, name, body, ticks=3, globals_=""):
    text = globals_ + "main\n  local\n    number o\n  code\n" + "".join("    " + line + "\n" for line in body.splitlines())
    text += "    wait\n" * ticks
    work = tempfile.mkdtemp(prefix="render3d-")
    path = os.path.join(work, name + ".tobs")
    with open(path, "w") as f:
        f.write(text)
    shot = os.path.join(work, name + ".png")
    r = subprocess.run([tobik, "run", "--headless", "--virtual-time", "--screenshot", shot, path],
                       cwd=work, capture_output=True, text=True)
    if r.returncode != 0 or not os.path.exists(shot):
        failures.append(name + ": the run failed: " + r.stderr)
        print("FAIL:", name, r.stderr)
        return None
    return read_png(shot)


def lines(*items):
    return "\n".join(items)


def element(name, *operands):
    out = [name]
    for v in operands:
        out.append("  " + str(v))
    return "\n".join(out)


def colour_rgb(c):
    return np.array([c & 255, (c >> 8) & 255, (c >> 16) & 255])


def silhouette_case(img, mask, colour, back, name):
    want = np.where(mask[..., None], colour, back)
    wrong = np.any(img != want, axis=2) & ~near_edge(mask)
    check(not wrong.any(), "%s: %d pixels off the silhouette, first at %s" %
          (name, wrong.sum(), tuple(np.argwhere(wrong)[0][::-1]) if wrong.any() else None))


# ---- cases

def flat_cube(tobik, driver):
    # A cube turned on two axes, unlit and flat coloured, in a view that
    # covers part of the field: the field shows around it.
    name = "flat_cube_%d" % driver
    colour, back = 0x20C0F0, 0x402010
    v = View(2, 1, 10, 8)
    body = lines(element("d3d_driver", driver), element("d3d_back_color", back), element("d3d_lighting", "false"),
                 "$o\n  d3d_cube", element("d3d_color", colour), element("d3d_rotate_y", 0.6),
                 element("d3d_rotate_x", 0.4), element("d3d_trans_x", 0.3),
                 "d3d_view\n  2\n  1\n  10\n  8")
    img = run(tobik, name, body)
    if img is None:
        return
    o = obj((0.3, 0, 0), (0.4, 0.6, 0))
    (pos, nrm, uv, faces), _ = M.cube(True, True)
    tris, _ = screen_triangles(pos, faces, o.local(), camera_view(), v, opengl=driver in (1, 2))
    mask = coverage(tris)
    inside = np.zeros((FIELD_H, FIELD_W), bool)
    inside[v.top:v.top + v.h, v.left:v.left + v.w] = True
    want_back = np.where(inside[..., None], colour_rgb(back), 0)
    want = np.where(mask[..., None], colour_rgb(colour), want_back)
    wrong = np.any(img != want, axis=2) & ~near_edge(mask) & ~near_edge(inside)
    check(not wrong.any(), "%s: %d pixels differ, first at %s" %
          (name, wrong.sum(), tuple(np.argwhere(wrong)[0][::-1]) if wrong.any() else None))
    cx, cy = np.mean(np.argwhere(mask), axis=0)[::-1].astype(int)
    check(np.array_equal(img[cy, cx], colour_rgb(colour)), "%s: colour at the centre %s" % (name, img[cy, cx]))
    # The field outside the view is the field's own (black).
    check(not img[:v.top].any() and not img[:, :v.left].any(), name + ": the field around the view")


def culling(tobik):
    # Four walls: facing the camera or turned away, with culling 1 and 2
    # and none; what shows follows the winding as the viewer sees it.
    name = "culling"
    cases = [(-1.5, 0.0, 1), (-0.5, math.pi, 1), (0.5, 0.0, 2), (1.5, math.pi, 2), (0.0, math.pi, 0)]
    body = [element("d3d_driver", 2), element("d3d_lighting", "false")]
    objs = []
    for i, (x, turn, cull) in enumerate(cases):
        y = -1.2 if cull == 0 else 0.6
        body += ["$o\n  d3d_wall", element("d3d_color", 0xFFFFFF), element("d3d_culling", cull),
                 element("d3d_trans_x", x), element("d3d_trans_y", y), element("d3d_scale_x", 0.8),
                 element("d3d_scale_y", 0.8), element("d3d_rotate_y", turn)]
        objs.append((obj((x, y, 0), (0, turn, 0), (0.8, 0.8, 1)), cull))
    img = run(tobik, name, lines(*body))
    if img is None:
        return
    (pos, nrm, uv, faces), _ = M.wall()
    shown = []
    for o, cull in objs:
        tris, _ = screen_triangles(pos, faces, o.local(), camera_view(), View())
        for t in tris:
            ccw = winding_seen(t) > 0
            if cull == 0 or (cull == 1 and not ccw) or (cull == 2 and ccw):
                shown.append(t)
    # Turned walls of culling 1 and facing walls of culling 2 are gone.
    check(len(shown) == 6, "culling: the model shows %d triangles, not 6" % len(shown))
    silhouette_case(img, coverage(shown), np.array([255, 255, 255]), np.array([0, 0, 0]), name)


def transparency(tobik, driver):
    # An opaque wall far back, listed last; two blended walls (code 21:
    # one and source colour) before it, the near one first in the tree.
    # Right: opaque, then far to near, each on what is drawn behind it.
    name = "transparency_%d" % driver
    back_wall, far_c, near_c = 0x333333, 0x331A66, 0x4D804D
    body = [element("d3d_driver", driver), element("d3d_lighting", "false")]
    for x, z, c, code in [(0.6, 1.0, near_c, 21), (-0.15, 2.0, far_c, 21), (0.0, 4.0, back_wall, 1)]:
        body += ["$o\n  d3d_wall", element("d3d_color", c), element("d3d_transparent", code),
                 element("d3d_trans_x", x), element("d3d_trans_z", z), element("d3d_scale_x", 2),
                 element("d3d_scale_y", 2)]
    img = run(tobik, name, lines(*body))
    if img is None:
        return
    f = lambda c: colour_rgb(c) / 255.0
    o_, fa, ne = f(back_wall), f(far_c), f(near_c)
    behind = np.minimum(fa + fa * o_, 1)
    want = np.round(np.minimum(ne + ne * behind, 1) * 255)
    # The centre of the field: all three walls overlap there.
    got = img[FIELD_H // 2, FIELD_W // 2]
    check(np.all(np.abs(got - want) <= 2), "%s: blended colour %s, model %s" % (name, got, want))
    # Where only the far blended wall lies over the opaque one.
    v = View()
    (pos, nrm, uv, faces), _ = M.wall()
    far_tris, _ = screen_triangles(pos, faces, obj((-0.15, 0, 2.0), scale=(2, 2, 1)).local(), camera_view(), v)
    near_tris, _ = screen_triangles(pos, faces, obj((0.6, 0, 1.0), scale=(2, 2, 1)).local(), camera_view(), v)
    back_tris, _ = screen_triangles(pos, faces, obj((0, 0, 4.0), scale=(2, 2, 1)).local(), camera_view(), v)
    back_mask = coverage(back_tris)
    only_far = (coverage(far_tris) & ~coverage(near_tris) & ~near_edge(coverage(near_tris)) & back_mask &
                ~near_edge(back_mask) & ~near_edge(coverage(far_tris)))
    y, x = np.argwhere(only_far)[len(np.argwhere(only_far)) // 2]
    want_far = np.round(behind * 255)
    check(np.all(np.abs(img[y, x] - want_far) <= 2), "%s: far wall alone %s, model %s" % (name, img[y, x], want_far))


def fog(tobik):
    # Linear fog over unlit walls at three distances: the colour moves to
    # the fog's by (end - distance) / (end - start).
    name = "fog"
    fog_c, wall_c, start, end = 0x808080, 0x0000FF, 2.0, 12.0
    body = [element("d3d_driver", 2), element("d3d_lighting", "false"), element("d3d_fog_color", fog_c),
            element("d3d_fog_mode", 0), element("d3d_fog_start", start), element("d3d_fog_end", end)]
    walls = [(-1.2, 0.0), (0.0, 4.0), (1.2, 2.0)]  # x, z: eye distances 5, 9, 7
    for x, z in walls:
        body += ["$o\n  d3d_wall", element("d3d_color", wall_c), element("d3d_trans_x", x), element("d3d_trans_z", z)]
    img = run(tobik, name, lines(*body))
    if img is None:
        return
    v = View()
    (pos, nrm, uv, faces), _ = M.wall()
    for x, z in walls:
        tris, _ = screen_triangles(pos, faces, obj((x, 0, z)).local(), camera_view(), v)
        cx, cy = np.mean(np.vstack(tris), axis=0).astype(int)
        d = z + 5
        k = min(max((end - d) / (end - start), 0), 1)
        want = np.round(k * colour_rgb(wall_c) + (1 - k) * colour_rgb(fog_c))
        got = img[cy, cx]
        check(np.all(np.abs(got - want) <= 2), "fog at distance %g: %s, model %s" % (d, got, want))


def wireframe(tobik):
    # d3d_solid off: the edges of the two triangles of a wall are drawn,
    # the inside is not.
    name = "wireframe"
    body = [element("d3d_driver", 2), element("d3d_lighting", "false"), element("d3d_solid", "false"),
            "$o\n  d3d_wall", element("d3d_color", 0x00FF00), element("d3d_scale_x", 3), element("d3d_scale_y", 2)]
    img = run(tobik, name, lines(*body))
    if img is None:
        return
    (pos, nrm, uv, faces), _ = M.wall()
    tris, _ = screen_triangles(pos, faces, obj(scale=(3, 2, 1)).local(), camera_view(), View())
    lit = np.any(img != 0, axis=2)
    mask = coverage(tris)
    # Every edge: lit within a pixel of points along it.
    edges = set()
    for t in tris:
        for a, b in ((0, 1), (1, 2), (2, 0)):
            edges.add((tuple(np.round(t[a], 3)), tuple(np.round(t[b], 3))))
    missing = 0
    for a, b in edges:
        for s in np.linspace(0.05, 0.95, 19):
            x, y = np.array(a) + s * (np.array(b) - np.array(a))
            xi, yi = int(x), int(y)
            if not lit[max(yi - 1, 0):yi + 2, max(xi - 1, 0):xi + 2].any():
                missing += 1
    check(missing == 0, "wireframe: %d points of edges not drawn" % missing)
    # Far from every edge: nothing, inside and outside.
    far = np.ones_like(lit)
    for a, b in edges:
        a, b = np.array(a), np.array(b)
        ys, xs = np.mgrid[0:FIELD_H, 0:FIELD_W] + 0.5
        d = b - a
        s = np.clip(((xs - a[0]) * d[0] + (ys - a[1]) * d[1]) / (d @ d), 0, 1)
        dist = np.hypot(xs - (a[0] + s * d[0]), ys - (a[1] + s * d[1]))
        far &= dist > 2
    check(not (lit & far).any(), "wireframe: %d pixels lit away from the edges" % (lit & far).sum())
    check(mask[FIELD_H // 2, FIELD_W // 2] and not lit[FIELD_H // 2 - 5, FIELD_W // 2 - 40],
          "wireframe: the inside is empty")


def terrain_positions(w, h, heights):
    """A terrain's quads: the stored grid has the last row first and each
    row's first value again at its end, so it joins when repeated."""
    stored = [heights[h - 1 if r == 0 else r - 1] + [heights[h - 1 if r == 0 else r - 1][0]] for r in range(h + 1)]
    pos, faces = [], []
    for r in range(h):
        for c in range(w):
            x0, x1 = -0.5 + c / w, -0.5 + (c + 1) / w
            z0, z1 = -0.5 + r / h, -0.5 + (r + 1) / h
            b = len(pos)
            for gc, gr, x, z in ((c, r, x0, z0), (c, r + 1, x0, z1), (c + 1, r + 1, x1, z1), (c + 1, r, x1, z0)):
                pos.append((x, stored[gr][gc], z))
            faces += [(b, b + 1, b + 2), (b, b + 2, b + 3)]
    return pos, faces


def terrain(tobik):
    # Hills from a map's square parameters, untextured and unlit, seen from
    # above and behind: the ground's outline against the sky (the horizon
    # of its far edge and the relief), the ground's colour inside it.
    w, h = 4, 3
    params = [0, 250, 1023, 120, 600, 40, 900, 300, 0, 750, 500, 1000]
    heights = [[float(np.float32((params[r * w + c] & 1023) * 0.001)) for c in range(w)] for r in range(h)]
    record = struct.pack("<ii", w, h) + b"".join(struct.pack("<iI", 0, p) for p in params)
    # The program's first map is the field: a plain one of the usual size.
    field = struct.pack("<ii", 15, 10) + struct.pack("<iI", 0, 0) * 150
    globals_ = ("global\n  icon c0 = fill 2\n  picture none\n  map field = bytes \"%s\"\n"
                "  map ground = bytes \"%s\"\n" % (base64.b64encode(field).decode(), base64.b64encode(record).decode()))
    colour, back = 0x30A050, 0xF0C080
    body = lines("$o\n  d3d_terrain_map\n    $ground", element("d3d_texture", "$none"),
                 element("d3d_lighting", "false"), element("d3d_back_color", back), element("d3d_color", colour),
                 element("d3d_scale_x", 4), element("d3d_scale_y", 1.5), element("d3d_scale_z", 4),
                 element("d3d_object_id", 1), element("d3d_trans_y", 2.5), element("d3d_rotate_x", 0.45),
                 "d3d_view")
    img = run(tobik, "terrain", body, globals_=globals_)
    if img is None:
        return
    pos, faces = terrain_positions(w, h, heights)
    cam = obj((0, 2.5, -5), (0.45, 0, 0))
    tris, _ = screen_triangles(pos, faces, obj(scale=(4, 1.5, 4)).local(), camera_view(cam), View())
    # Culling 1 (the default): faces wound counter-clockwise as seen are
    # left out, as where a steep slope turns away from the camera.
    shown = [t for t in tris if winding_seen(t) <= 0]
    check(len(shown) < len(tris), "terrain: the model turns a face away")
    mask = coverage(shown)
    silhouette_case(img, mask, colour_rgb(colour), colour_rgb(back), "terrain")
    # The sky above the far edge, the ground below the near one.
    rows = np.where(mask.any(axis=1))[0]
    check(rows.size and rows[0] > 0 and rows[-1] < FIELD_H - 1, "terrain: the ground lies inside the view")
    if rows.size:
        check(np.array_equal(img[max(rows[0] - 3, 0), FIELD_W // 2], colour_rgb(back)), "terrain: sky above")
        cx, cy = np.mean(np.argwhere(mask), axis=0)[::-1].astype(int)
        check(np.array_equal(img[cy, cx], colour_rgb(colour)), "terrain: the ground's colour")


def main():
    tobik = os.path.abspath(sys.argv[1])
    flat_cube(tobik, 2)
    flat_cube(tobik, 8)
    culling(tobik)
    transparency(tobik, 2)
    transparency(tobik, 8)
    fog(tobik)
    wireframe(tobik)
    terrain(tobik)
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)
    print("all 3D render checks passed")


if __name__ == "__main__":
    main()
