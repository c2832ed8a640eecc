#!/usr/bin/env python3
"""Writes the 3D scene test programs and what they must give.

Each case is a list of steps. A step writes its lines of program text and
applies itself to a model of the scene kept here with numpy: the object
table with its free list, transforms composed as matrices (world = local @
parent world, the view as the inverse of the camera's world), the shapes
built from their rules, materials, lights and texture sizes. The model
never looks at the runtime's output.

    python3 make_expected.py      # rewrites NAME.tobs, .opts, .out, .expect/
"""
import math
import os
import re

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
f32 = np.float32


def F(v):
    s = "%.4f" % float(v)
    return "0.0000" if s == "-0.0000" else s


def colour_floats(c):
    c = max(int(c), 0)
    return [f32((c & 255) / 255.0), f32(((c >> 8) & 255) / 255.0), f32(((c >> 16) & 255) / 255.0)]


def normalise_angle(a):
    a = math.fmod(a, 2 * math.pi)
    if a < 0:
        a += 2 * math.pi
    h = a * (360 / math.pi)
    w = round(h)
    if abs(h - w) < 0.02:
        a = w * (math.pi / 360)
    if a >= 2 * math.pi:
        a -= 2 * math.pi
    return a


def rot(axis, a):
    s, c = math.sin(a), math.cos(a)
    if axis == 0:
        return np.array([[1, 0, 0], [0, c, s], [0, -s, c]])
    if axis == 1:
        return np.array([[c, 0, -s], [0, 1, 0], [s, 0, c]])
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])


ORDERS = [(0, 1, 2), (0, 2, 1), (1, 0, 2), (1, 2, 0), (2, 0, 1), (2, 1, 0)]


class Obj:
    def __init__(self):
        self.kind = 0
        self.parent = 0
        self.children = []
        self.visible = 1
        self.scale = [1.0, 1.0, 1.0]
        self.angle = [0.0, 0.0, 0.0]
        self.trans = [0.0, 0.0, 0.0]
        self.order = 0
        self.mesh = None  # (positions, normals, uv, faces) as arrays
        self.wrap = (0, 0)
        self.material = 0
        self.texture = -1
        self.colour_mode = 0
        self.diffuse, self.ambient, self.emissive, self.specular = 0xFFFFFF, -1, 0, 0
        self.power = 0.0
        self.light = -1
        self.blend = (0, 1, 0)
        self.sorted = 0
        self.alpha_test = (0, 0)
        self.alpha_ref = 0.0
        self.transparency = 1
        self.culling = 1
        self.colours = None

    def local(self):
        m = np.diag([self.scale[0], self.scale[1], self.scale[2]]).astype(float)
        for axis in ORDERS[self.order]:
            if self.angle[axis] != 0:
                m = m @ rot(axis, self.angle[axis])
        out = np.eye(4)
        out[:3, :3] = m
        out[3, :3] = self.trans
        return out.astype(f32)


class Scene:
    def __init__(self):
        self.objects = {}
        self.free = list(range(63, -1, -1))
        self.capacity = 64
        self.materials = []
        self.lights = []
        self.textures = []  # [count, picture]
        self.current = 1
        self.splits, self.upper, self.lower = 4, True, True
        self.back, self.back_picture, self.ambient = 0, -1, 0x404040
        self.fog, self.fog_mode, self.vertex_fog = -1, 1, 0
        self.fog_values = [0.0, 20.0, 0.1]
        self.reduction = 1.0
        self.add_material([1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0])
        self.create()
        cam = self.create()
        self.objects[cam].kind = 1
        self.objects[cam].trans[2] = -5.0
        light = self.create()
        o = self.objects[light]
        o.kind = 4
        o.light = self.create_light(light)
        self.lights[o.light]["type"] = 3
        o.angle[0] = o.angle[1] = math.pi / 4

    # The table.
    def create(self):
        if not self.free:
            old = self.capacity
            self.capacity *= 2
            self.free = list(range(self.capacity - 1, old - 1, -1))
        i = self.free.pop()
        o = Obj()
        self.objects[i] = o
        if i == 0:
            o.parent = -1
        else:
            self.objects[0].children.insert(0, i)
        return i

    def valid(self, i):
        return i in self.objects

    def subtree(self, i, top):
        while i >= 0:
            if i == top:
                return True
            i = self.objects[i].parent
        return False

    def link(self, parent, child):
        if not self.valid(parent) or not self.valid(child) or child == 0 or child == parent:
            return
        if self.objects[child].parent == parent or self.subtree(parent, child):
            return
        self.objects[self.objects[child].parent].children.remove(child)
        self.objects[parent].children.insert(0, child)
        self.objects[child].parent = parent

    def delete(self, i):
        if not self.valid(i):
            return
        while self.objects[i].children:
            self.delete(self.objects[i].children[0])
        o = self.objects.pop(i)
        if o.texture >= 0:
            self.release_texture(o.texture)
        if o.light >= 0:
            self.lights[o.light]["used"] = 0
            self.lights[o.light]["enabled"] = 0
        if o.parent >= 0:
            self.objects[o.parent].children.remove(i)
        self.free.append(i)

    def clone(self, i):
        n = self.create()
        src = self.objects[i]
        o = self.objects[n]
        keep = (o.parent, o.children)
        o.__dict__.update({k: (list(v) if isinstance(v, list) else v) for k, v in src.__dict__.items()})
        o.parent, o.children = keep[0], []
        if src.light >= 0:
            li = self.create_light(n)
            self.lights[li] = dict(self.lights[src.light], owner=n)
            o.light = li
        if o.texture >= 0:
            self.textures[o.texture][0] += 1
        return n

    def clone_tree(self, i):
        if not self.valid(i) or i <= 1:
            return self.create()
        top = self.clone(i)

        def walk(src, dst):
            for c in self.objects[src].children:
                cc = self.clone(c)
                self.link(dst, cc)
                walk(c, cc)

        walk(i, top)
        return top

    # Matrices, computed from scratch.
    def world(self, i):
        o = self.objects[i]
        if o.parent == 0:
            return o.local()
        return (o.local().astype(float) @ self.world(o.parent).astype(float)).astype(f32)

    def view(self):
        return np.linalg.inv(self.world(1).astype(float)).astype(f32)

    # Surfaces.
    def add_material(self, m):
        m = [f32(x) for x in m]
        for k, old in enumerate(self.materials):
            if all(np.float32(a).tobytes() == np.float32(b).tobytes() for a, b in zip(old, m)):
                return k
        self.materials.append(m)
        return len(self.materials) - 1

    def build_material(self, o):
        m = list(self.materials[o.material])
        m[0:3] = colour_floats(o.diffuse)
        m[3] = f32(0)
        m[4:8] = m[0:4] if o.ambient < 0 else colour_floats(o.ambient) + [m[7]]
        m[8:11] = colour_floats(o.specular)
        m[12:15] = colour_floats(o.emissive)
        m[16] = f32(o.power)
        o.material = self.add_material(m)

    def create_light(self, owner):
        l = dict(used=1, enabled=1, type=1, colour=0xFFFFFF, diffuse=[1, 1, 1], range=1e6, att=[1.0, 0.0, 0.0],
                 inner=math.pi / 4, outer=0.0, owner=owner, block_att=[1, 0, 0], block_inner=math.pi / 4,
                 block_outer=math.pi / 4)
        for k, old in enumerate(self.lights):
            if not old["used"]:
                self.lights[k] = l
                return k
        self.lights.append(l)
        return len(self.lights) - 1

    def recompute_light(self, l):
        l["diffuse"] = colour_floats(l["colour"])
        l["block_inner"] = l["inner"]
        l["block_outer"] = max(l["inner"], l["outer"])
        l["block_att"] = list(l["att"]) if any(l["att"]) else [1, 0, 0]

    def add_texture(self, picture):
        if picture is None:
            return -1
        for k, t in enumerate(self.textures):
            if t[0] > 0 and t[1] is picture:
                t[0] += 1
                return k
        for k, t in enumerate(self.textures):
            if t[0] == 0:
                self.textures[k] = [2, picture, self.reduction]
                return k
        self.textures.append([2, picture, self.reduction])
        return len(self.textures) - 1

    def release_texture(self, k):
        if k < 0 or self.textures[k][0] == 0:
            return
        self.textures[k][0] -= 1
        if self.textures[k][0] == 1 and not self.textures[k][1].held:
            self.textures[k] = [0, None, 1.0]

    # The dump of --scene-out.
    def dump(self):
        out = ["current %d" % self.current, "  view"]
        out += ["    " + " ".join(F(x) for x in row) for row in self.view()]
        for i in sorted(self.objects):
            o = self.objects[i]
            out.append("object %d kind %d parent %d visible %d material %d texture %d colour mode %d light %d "
                       "blend %d %d %d sorted %d alpha test %d %d culling %d" %
                       ((i, o.kind, o.parent, o.visible, o.material, o.texture, o.colour_mode, o.light) + o.blend +
                        (o.sorted,) + o.alpha_test + (o.culling,)))
            if i == 0:
                continue
            for name, m in (("local", o.local()), ("world", self.world(i))):
                out.append("  " + name)
                out += ["    " + " ".join(F(x) for x in row) for row in m]
            if o.mesh is not None and len(o.mesh[0]):
                out += mesh_text(o)
        out.append("materials %d" % len(self.materials))
        for k, m in enumerate(self.materials):
            out.append("  m%d " % k + " ".join(F(x) for x in m))
        out.append("lights %d" % len(self.lights))
        for k, l in enumerate(self.lights):
            w = self.world(l["owner"]) if l["used"] and l["owner"] in self.objects else None
            pos = w[3, :3] if w is not None else [0, 0, 0]
            d = w[2, :3] if w is not None else [0, 0, 1]
            vals = list(l["diffuse"]) + list(pos) + list(d) + [l["range"], 1] + list(l["block_att"]) + [
                l["block_inner"], l["block_outer"]]
            out.append("  l%d used %d enabled %d type %d owner %d " % (k, l["used"], l["enabled"], l["type"],
                                                                       l["owner"]) + " ".join(F(f32(x)) for x in vals))
        out.append("textures %d" % len(self.textures))
        for k, t in enumerate(self.textures):
            if t[0] == 0:
                out.append("  t%d count 0" % k)
                continue
            p = t[1]
            w, h = texture_size(p.w, p.h, t[2])
            levels, texels = 1, []
            lw, lh = w, h
            while True:
                texels.append(p.texel)
                if lw == 1 and lh == 1:
                    break
                lw, lh = max(1, lw // 2), max(1, lh // 2)
                levels += 1
            out.append("  t%d count %d picture %dx%d image %dx%d levels %d %s" %
                       (k, t[0], p.w, p.h, w, h, levels, " ".join(texels)))
        amb = self.ambient
        packed = 0xFF000000 | (amb & 255) << 16 | (amb & 0xFF00) | (amb >> 16 & 255)
        out.append("scene back %d picture %d ambient %d %08X fog %d mode %d vertex %d %s %s %s reduction %s" %
                   (self.back, self.back_picture, amb, packed, self.fog, self.fog_mode, self.vertex_fog,
                    F(self.fog_values[0]), F(self.fog_values[1]), F(self.fog_values[2]), F(self.reduction)))
        return "\n".join(out) + "\n"


def texture_size(pw, ph, reduction):
    w = max(1, round(pw / reduction))
    h = max(1, round(ph / reduction))

    def pow2(s):
        least, p = (3 * s + 2) // 4, 1
        while p < least:
            p *= 2
        return p

    w, h = pow2(w), pow2(h)
    w, h = min(w, 32768), min(h, 32768)
    while w * h > 1 << 24:
        if w >= h:
            w //= 2
        else:
            h //= 2
    return w, h


def mesh_text(o):
    pos, nrm, uv, faces = o.mesh
    n, nf = len(pos), len(faces)
    out = ["  mesh %d vertices %d faces wrap %d %d" % (n, nf, o.wrap[0], o.wrap[1])]
    pos, nrm, uv = (np.asarray(a, dtype=f32) for a in (pos, nrm, uv))
    if n <= 200:
        for i in range(n):
            out.append("   v%d " % i + " ".join(F(x) for x in list(pos[i]) + list(nrm[i]) + list(uv[i])))
        for k, f in enumerate(faces):
            out.append("   f%d %d %d %d" % (k, f[0], f[1], f[2]))
    else:
        sums = [pos[:, c].astype(float).sum() for c in range(3)] + [nrm[:, c].astype(float).sum() for c in range(3)]
        sums += [uv[:, c].astype(float).sum() for c in range(2)]
        out.append("   sums " + " ".join(F(s) for s in sums) + " faces %d" % int(np.asarray(faces).sum()))
    if o.colours is not None:
        out.append("   colours key %d " % o.colours[0] + " ".join("%08X" % c for c in o.colours[1][:8]))
    return out


# Shapes, from their rules.
def unit(v):
    v = np.asarray(v, dtype=float)
    n = np.linalg.norm(v)
    return v / n if n else np.array([0.0, 0.0, 1.0])


def quad_mesh(quads):
    pos, nrm, uv, faces = [], [], [], []
    for corners, normal, (u0, v0, u1, v1) in quads:
        b = len(pos)
        pos += corners
        nrm += [normal] * 4
        uv += [(u0, v0), (u1, v0), (u0, v1), (u1, v1)]
        faces += [(b, b + 1, b + 2), (b + 2, b + 1, b + 3)]
    return pos, nrm, uv, faces


WALL = [(-.5, .5, 0), (.5, .5, 0), (-.5, -.5, 0), (.5, -.5, 0)]


def wall():
    return quad_mesh([(WALL, (0, 0, -1), (0, 0, 1, 1))]), (0, 0)


def triangle():
    return ([(-.5, -.5, 0), (0, .5, 0), (.5, -.5, 0)], [(0, 0, -1)] * 3, [(0, 1), (.5, 0), (1, 1)], [(0, 1, 2)]), (0, 0)


def cross():
    q = [(WALL, (0, 0, -1)),
         ([(0, .5, -.5), (0, .5, .5), (0, -.5, -.5), (0, -.5, .5)], (1, 0, 0)),
         ([(.5, .5, 0), (-.5, .5, 0), (.5, -.5, 0), (-.5, -.5, 0)], (0, 0, 1)),
         ([(0, .5, .5), (0, .5, -.5), (0, -.5, .5), (0, -.5, -.5)], (-1, 0, 0))]
    return quad_mesh([(c, n, (0, 0, 1, 1)) for c, n in q]), (0, 0)


def cube(upper, lower):
    h = .5
    sides = [
        ("top", [(-h, h, h), (h, h, h), (-h, h, -h), (h, h, -h)], (0, 1, 0), (2 / 3, .5)),
        ("front", [(-h, h, -h), (h, h, -h), (-h, -h, -h), (h, -h, -h)], (0, 0, -1), (0, .5)),
        ("back", [(h, h, h), (-h, h, h), (h, -h, h), (-h, -h, h)], (0, 0, 1), (0, 0)),
        ("left", [(-h, h, h), (-h, h, -h), (-h, -h, h), (-h, -h, -h)], (-1, 0, 0), (1 / 3, 0)),
        ("right", [(h, h, -h), (h, h, h), (h, -h, -h), (h, -h, h)], (1, 0, 0), (1 / 3, .5)),
        ("bottom", [(-h, -h, -h), (h, -h, -h), (-h, -h, h), (h, -h, h)], (0, -1, 0), (2 / 3, 0)),
    ]
    quads = [(c, n, (u, v, u + 1 / 3, v + .5)) for name, c, n, (u, v) in sides
             if not (name == "top" and not upper) and not (name == "bottom" and not lower)]
    return quad_mesh(quads), (0, 0)


def fold(d):
    return abs(math.remainder(d, 2 * math.pi))


def mean_angle(a, b):
    return a + math.remainder(b - a, 2 * math.pi) / 2


def revolution(p, splits, around, smooth_all):
    """p: (y, r) points. Returns the mesh or None (an empty object)."""
    n = len(p)
    dirs, lens, prev = [], [], 0.0
    for i in range(n - 1):
        dy, dr = p[i + 1][0] - p[i][0], p[i + 1][1] - p[i][1]
        ln = math.hypot(dy, dr)
        d = prev if ln == 0 else math.atan2(dy, dr)
        dirs.append(d)
        lens.append(ln)
        prev = d
    total = sum(lens)
    if n < 2 or not total > 0 or math.isinf(total):
        return None
    closed = abs(p[0][1] - p[-1][1]) + abs(p[0][0] - p[-1][0]) < 0.0001
    thr = 1.1 if splits == 3 else 1.4 if splits == 2 else 0.8
    never = splits == 2 and n == 3 and p[0][1] == 0 and p[2][1] == 0
    step = math.pi / around
    pos, nrm, uv, faces = [], [], [], []
    last_ring, last_axis, walked = None, False, 0.0
    for i, (y, r) in enumerate(p):
        axis = r == 0
        first, last = i == 0, i == n - 1
        before = 0 if first else dirs[i - 1]
        after = 0 if last else dirs[i]
        if first or last:
            bend = math.pi / 2 if closed or not axis else fold(2 * (after if first else before))
        else:
            bend = fold(after - before)
        smooth = smooth_all or closed or (bend < thr and not never)
        if first or last:
            own = (after if first else before) + math.pi / 2
            if closed:
                normals = [mean_angle(dirs[-1] + math.pi / 2, dirs[0] + math.pi / 2)]
            elif axis and smooth:
                normals = [mean_angle(own, math.pi - own)]
            else:
                normals = [own]
        elif smooth:
            normals = [mean_angle(before + math.pi / 2, after + math.pi / 2)]
        else:
            normals = [before + math.pi / 2, after + math.pi / 2]
        start = (step if axis else 0) if i % 2 == 0 else step / 2
        count = 2 * around if axis else 2 * around + 1
        first_ring = len(pos)
        for nn in normals:
            for j in range(count):
                a = start + j * step
                pos.append((-r * math.sin(a), y, r * math.cos(a)))
                nrm.append((-math.cos(nn) * math.sin(a), math.sin(nn), math.cos(nn) * math.cos(a)))
                uv.append((a / (2 * math.pi), walked / total))
        if last_ring is not None and not (last_axis and axis):
            A, B = last_ring, first_ring
            for k in range(2 * around):
                if last_axis:
                    faces.append((B + k, A + k, B + k + 1))
                elif axis:
                    faces.append((A + k, A + k + 1, B + k))
                elif i % 2 == 1:
                    faces += [(A + k, A + k + 1, B + k), (B + k, A + k + 1, B + k + 1)]
                else:
                    faces += [(A + k, A + k + 1, B + k + 1), (B + k, A + k, B + k + 1)]
        last_ring = first_ring + (len(normals) - 1) * count
        last_axis = axis
        if not last:
            walked += lens[i]
    if len(pos) > 65536:
        return None
    return (pos, nrm, uv, faces), (1, 0)


def line(p, a, b, steps):
    for k in range(steps + 1):
        q = b if k == steps else (a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps)
        if p and p[-1] == q:
            continue
        p.append(q)


def sphere(s):
    p = [(.5, 0.0)] + [(.5 * math.cos(k * math.pi / s), .5 * math.sin(k * math.pi / s)) for k in range(1, s)]
    return revolution(p + [(-.5, 0.0)], s, s, True)


def hemisphere(s, lower):
    m = (s + 1) // 2
    p = [(.5, 0.0)] + [(.5 * math.cos(k * math.pi / 2 / m), .5 * math.sin(k * math.pi / 2 / m)) for k in range(1, m)]
    p.append((0.0, .5))
    if lower:
        p.append((0.0, 0.0))
    return revolution(p, s, s, False)


def cylinder(s, upper, lower):
    p = []
    if upper:
        line(p, (.5, 0.0), (.5, .5), s // 20 + 1)
    line(p, (.5, .5), (-.5, .5), s // 8 + 1)
    if lower:
        line(p, (-.5, .5), (-.5, 0.0), s // 20 + 1)
    return revolution(p, s, s, False)


def cone(s, lower):
    p = []
    line(p, (.5, 0.0), (-.5, .5), s // 8 + 1)
    if lower:
        line(p, (-.5, .5), (-.5, 0.0), s // 20 + 1)
    return revolution(p, s, s, False)


def torus(s, t):
    h = t / 2
    if not h >= 0.0001:
        return None
    around = s + int(min(round(s / h * 0.1), 2 * s))
    p = [(h * math.sin(k * math.pi / s), .5 - h * math.cos(k * math.pi / s)) for k in range(2 * s)]
    return revolution(p + [p[0]], s, around, True)


def disc(s):
    p = []
    line(p, (0.0, 0.0), (0.0, .5), s // 16 + 1)
    got = revolution(p, s, s, False)
    (pos, nrm, uv, faces), _ = got
    uv = [(x + .5, .5 - z) for (x, y, z) in pos]
    pos = [(x, z, 0.0) for (x, y, z) in pos]
    return (pos, [(0, 0, -1)] * len(pos), uv, faces), (0, 0)


def rotary(text, s):
    p = []
    for ln in text.split("\n"):
        ln = ln.strip(" \t;")
        if not ln or len(p) >= 300:
            continue
        parts = [x for x in ln.replace(";", " ").replace("\t", " ").split(" ") if x]
        p.append((parse_number(parts[0]), parse_number(parts[1]) if len(parts) > 1 else 0.0))
    return revolution(p, s, s, False)


def parse_number(text):
    """The longest leading number, 0 without one."""
    m = re.match(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", text)
    return float(m.group(0)) if m else 0.0


def check_winding(mesh):
    """Every face turns its front (clockwise seen from it) to its normals."""
    pos, nrm, _, faces = mesh
    for f in faces:
        a, b, c = (np.asarray(pos[k], dtype=float) for k in f)
        g = np.cross(b - a, c - a)
        if np.linalg.norm(g) < 1e-9:
            continue
        if np.dot(g, sum(np.asarray(nrm[k], dtype=float) for k in f)) <= 0:
            raise SystemExit("a face turns its back to its normals: %r" % (f,))


# Program text.
class Program:
    def __init__(self, comment):
        self.comment = comment
        self.decls = []
        self.lines = []
        self.out = []

    def number(self, name):
        self.decls.append("    number %s" % name)

    def emit(self, node, depth):
        pad = "  " * depth
        if isinstance(node, tuple):
            self.lines.append(pad + node[0])
            for child in node[1:]:
                self.emit(child, depth + 1)
        elif isinstance(node, str):
            self.lines.append(pad + node)
        else:
            self.lines.append(pad + repr(node))

    def code(self, *nodes):
        for n in nodes:
            self.emit(n, 2)

    def show(self, label, expr, value):
        self.code(("print", ("concat", '"%s "' % label, ("to_text", expr), "crlf")))
        self.out.append("%s %s\r\n" % (label, value))

    def write(self, name, scene):
        text = "".join("# %s\n" % c for c in self.comment) + "main\n  local\n" + "\n".join(self.decls) + \
            "\n  code\n    console\n" + "\n".join(self.lines) + "\n"
        open(os.path.join(HERE, name + ".tobs"), "w").write(text)
        open(os.path.join(HERE, name + ".opts"), "w").write("--scene-out\nscene.txt\n")
        open(os.path.join(HERE, name + ".out"), "w", newline="").write("".join(self.out))
        os.makedirs(os.path.join(HERE, name + ".expect"), exist_ok=True)
        open(os.path.join(HERE, name + ".expect", "scene.txt"), "w").write(scene.dump())


def num_text(v):
    """A number as to_text writes it, for the short values printed here."""
    if v == int(v):
        return str(int(v))
    return ("%.15g" % v)


def transforms():
    pr = Program(["Transforms, parent chains, the camera's view, linking, deleting and cloning;",
                  "expected output from make_expected.py."])
    s = Scene()

    def new(var, element="d3d_empty"):
        pr.number(var)
        pr.code(("$" + var, element))
        i = s.create()
        s.current = i
        return i

    def select(var, i):
        pr.code(("d3d_object_id", "$" + var))
        s.current = i

    def setv(element, value, apply):
        pr.code((element, value))
        apply(value)

    ids = {}

    def prop(name, axis, value, kind):
        o = s.objects[s.current]
        if kind == "scale":
            pr.code(("d3d_scale_" + "xyz"[axis], value))
            o.scale[axis] = float(value) or 1.0
        elif kind == "rotate":
            pr.code(("d3d_rotate_" + "xyz"[axis], value))
            o.angle[axis] = normalise_angle(value)
        else:
            pr.code(("d3d_trans_" + "xyz"[axis], value))
            o.trans[axis] = float(value)

    # A table of transforms in each rotation order.
    for order in range(6):
        name = "t%d" % order
        ids[name] = new(name)
        for axis, v in enumerate((2, 0, 3)):
            prop(name, axis, v, "scale")
        for axis, v in enumerate((0.3, -0.2, 7.1)):
            prop(name, axis, v, "rotate")
        for axis, v in enumerate((1, -2, 0.5)):
            prop(name, axis, v, "trans")
        pr.code(("d3d_order", order))
        s.objects[ids[name]].order = order
    pr.show("scale y of 0", ("d3d_scale_y",), 1)
    pr.show("order", ("d3d_order",), 5)
    # Angles: normalised into 0..2pi, whole degrees land exactly.
    prop(name, 2, 0.5 + 2 * math.pi, "rotate")
    pr.show("angle z", ("d3d_rotate_z",), num_text(float("%.15g" % normalise_angle(0.5 + 2 * math.pi))))
    prop(name, 2, 7.1, "rotate")
    pr.code(("d3d_order", 9))
    s.objects[ids["t5"]].order = 0
    pr.show("order 9", ("d3d_order",), 0)
    # A chain of three below a turned parent.
    ids["p"] = new("p")
    prop("p", 0, 1, "trans")
    prop("p", 1, math.radians(90), "rotate")
    ids["c"] = new("c")
    prop("c", 2, 2, "trans")
    prop("c", 0, math.radians(30), "rotate")
    ids["g"] = new("g", "d3d_wall")
    s.objects[ids["g"]].kind = 2
    s.objects[ids["g"]].mesh, s.objects[ids["g"]].wrap = wall()
    prop("g", 0, 2, "scale")
    prop("g", 1, 0.5, "trans")
    select("p", ids["p"])
    pr.code(("d3d_link", "$c"))
    s.link(ids["p"], ids["c"])
    select("c", ids["c"])
    pr.code(("d3d_link", "$g"))
    s.link(ids["c"], ids["g"])
    # A cycle is refused: p below its own grandchild.
    select("g", ids["g"])
    pr.code(("d3d_link", "$p", 0))
    s.link(ids["g"], ids["p"])
    s.link(ids["g"], 0)
    # The camera below a moved and turned group, itself tilted.
    ids["rig"] = new("rig")
    prop("rig", 1, 1.5, "trans")
    prop("rig", 2, -1, "trans")
    prop("rig", 1, 0.5, "rotate")
    prop("rig", 0, 2, "scale")
    pr.code(("d3d_link", 1))
    s.link(ids["rig"], 1)
    pr.code(("d3d_object_id", 1))
    s.current = 1
    prop("cam", 0, 0.25, "rotate")
    prop("cam", 2, 0.5, "rotate")
    pr.code(("d3d_order", 4))
    s.objects[1].order = 4
    # The root's own transform is not applied to its children.
    pr.code(("d3d_object_id", 0))
    s.current = 0
    prop("root", 0, 5, "trans")
    prop("root", 1, 1, "rotate")
    # Deleting frees the subtree; the ids come back last freed first.
    ids["d1"] = new("d1")
    ids["d2"] = new("d2")
    select("d1", ids["d1"])
    pr.code(("d3d_link", "$d2"))
    s.link(ids["d1"], ids["d2"])
    pr.code(("d3d_delete", "$d1", 0, 1))
    s.delete(ids["d1"])
    ids["n1"] = new("n1")
    pr.show("reused", "$n1", ids["n1"])
    ids["n2"] = new("n2")
    pr.show("reused", "$n2", ids["n2"])
    pr.code(("d3d_delete", "$n1", "$n2"))
    s.delete(ids["n1"])
    s.delete(ids["n2"])
    # A clone of the chain, children and all, at the root.
    pr.number("k")
    pr.code(("$k", ("d3d_clone", "$p")))
    k = s.clone_tree(ids["p"])
    s.current = k
    pr.show("clone", "$k", k)
    prop("k", 2, -3, "trans")
    pr.show("clone of the camera", ("d3d_clone", 1), s.create())
    s.current = len(s.objects) and max(s.objects)
    # Invalid ids: readers give their defaults.
    pr.code(("d3d_object_id", 999))
    s.current = -1
    pr.show("current", ("d3d_object_id",), -1)
    pr.show("scale x", ("d3d_scale_x",), 1)
    pr.show("trans z", ("d3d_trans_z",), 0)
    pr.code(("d3d_trans_z", 4))
    pr.code(("d3d_object_id", "$k"))
    s.current = k
    pr.show("trans z", ("d3d_trans_z",), -3)
    pr.write("transforms", s)


def shapes():
    pr = Program(["Every shape with its switches and segment counts, and the bounds of both;",
                  "expected output from make_expected.py."])
    s = Scene()
    steps = []

    def shape(element, built, operand=None):
        name = "s%d" % len(steps)
        pr.number(name)
        pr.code(("$" + name, (element, operand) if operand is not None else (element,)))
        i = s.create()
        s.current = i
        o = s.objects[i]
        if built is not None:
            (o.mesh, o.wrap) = built
            o.kind = 2
            check_winding(o.mesh)
        steps.append(i)
        return i

    def switch(element, on):
        pr.code((element, "true" if on else "false"))

    def splits(n, expect):
        pr.code(("d3d_splits", n))
        s.splits = expect

    shape("d3d_wall", wall())
    shape("d3d_triangle", triangle())
    shape("d3d_cross", cross(), "$picture")
    o = s.objects[steps[-1]]
    o.texture = s.add_texture(PICTURE)
    o.colour_mode = 2
    s.build_material(o)
    o.alpha_ref, o.alpha_test = 0.5, (1, 128)
    shape("d3d_cube", cube(True, True))
    switch("d3d_upper", False)
    switch("d3d_lower", False)
    shape("d3d_cube", cube(False, False))
    shape("d3d_cylinder", cylinder(4, False, False))
    shape("d3d_hemisphere", hemisphere(4, False))
    shape("d3d_cone", cone(4, False))
    switch("d3d_upper", True)
    switch("d3d_lower", True)
    shape("d3d_sphere", sphere(4))
    shape("d3d_hemisphere", hemisphere(4, True))
    shape("d3d_cylinder", cylinder(4, True, True))
    shape("d3d_cone", cone(4, True))
    shape("d3d_torus", torus(4, 0.5), 0.5)
    shape("d3d_circle", disc(4))
    shape("d3d_rotary", rotary("0.5 0\n0.25;0.4\n\n-0.5\t0.25\n-0.5", 4), '"0.5 0\\n0.25;0.4\\n\\n-0.5\\t0.25\\n-0.5"')
    splits(3, 3)
    shape("d3d_sphere", sphere(3))
    shape("d3d_cone", cone(3, True))
    splits(2, 2)
    shape("d3d_rotary", rotary("0.5 0\n0 0.5\n-0.5 0", 2), '"0.5 0\\n0 0.5\\n-0.5 0"')
    shape("d3d_hemisphere", hemisphere(2, True))
    splits(5, 5)
    shape("d3d_hemisphere", hemisphere(5, True))
    splits(1, 4)
    pr.show("splits 1", ("d3d_splits",), 4)
    splits(500, 100)
    pr.show("splits 500", ("d3d_splits",), 100)
    shape("d3d_sphere", sphere(100))
    shape("d3d_cylinder", cylinder(100, True, True))
    shape("d3d_torus", torus(100, 0.1), 0.1)
    splits(40, 40)
    shape("d3d_circle", disc(40))
    # Bounds: a torus too thin or not a number, profiles of one point or of
    # no length, and one of 300 points that needs more than 65536 vertices.
    splits(4, 4)
    shape("d3d_torus", None, 0.0001)
    shape("d3d_torus", None, "nan")
    shape("d3d_torus", None, -1)
    shape("d3d_rotary", None, '"0.5 0.5"')
    shape("d3d_rotary", None, '"0.5 0.5\\n0.5 0.5"')
    shape("d3d_rotary", None, '"1e999 1\\n1 1"')
    pr.number("i")
    pr.decls.append("    text profile")
    pr.code(("while", ("while_cond", ("<", "$i", 400)),
             ("while_body", ("$profile", ("concat", "$profile", ("to_text", "$i"), '" "', ("to_text", ("mod", "$i", 2)), "crlf")),
              ("$i", ("+", "$i", 1)))))
    splits(100, 100)
    shape("d3d_rotary", None, "$profile")
    splits(2, 2)
    text = "".join("%d %d\n" % (i, i % 2) for i in range(400))
    shape("d3d_rotary", rotary(text, 2), "$profile")
    pr.decls.append("    picture picture = fill 212 100x60")
    pr.write("shapes", s)


def texture_map(s, o, method=0, kind=0, origin=(0, 0, 0), rz=0.0, rx=0.0, ry=0.0, ou=-0.5, ov=-0.5, su=1.0, sv=1.0):
    """Texture coordinates (method 0) or colours sampled from the texture
    (1 per vertex, 2 per face) from a projection; vertices split where faces
    need different values."""
    pos, nrm, uv, faces = (list(map(tuple, a)) for a in o.mesh)
    if method != 0 and o.texture < 0:
        return
    texel = int(s.textures[o.texture][1].texel, 16) if method else None
    # p' = (p - origin) Ry Rx Rz with the maps of the rules.
    def frame(p):
        x, y, z = (p[i] - origin[i] for i in range(3))
        x, z = x * math.cos(ry) - z * math.sin(ry), x * math.sin(ry) + z * math.cos(ry)
        y, z = y * math.cos(rx) + z * math.sin(rx), -y * math.sin(rx) + z * math.cos(rx)
        x, y = x * math.cos(rz) + y * math.sin(rz), -x * math.sin(rz) + y * math.cos(rz)
        return x, y, z
    clamp = lambda a: min(max(a, -0.499), 0.499)
    colours = [0] * len(pos)
    written = [False] * len(pos)
    new_faces = []
    for f in faces:
        f = list(f)
        us, vs, axis = [], [], []
        for k in f:
            x, y, z = frame(pos[k])
            axis.append(abs(x) + abs(z) < 0.001)
            if kind == 0:
                us.append(x), vs.append(y)
            else:
                us.append(clamp(math.atan2(x, -z) / (2 * math.pi)))
                vs.append(y if kind == 1 else clamp(math.atan2(y, math.hypot(x, z)) / math.pi))
        if kind != 0:
            def on_axis():
                for j in range(3):
                    if axis[j]:
                        us[j] = (us[(j + 1) % 3] + us[(j + 2) % 3]) / 2
            on_axis()
            for a, b in ((1, 0), (2, 0), (2, 1)):
                if abs(us[a] - us[b]) > 0.5:
                    us[a if us[a] < us[b] else b] += 1
            on_axis()
        uu = [u * su - ou for u in us]
        vv = [ov - v * sv for v in vs]
        for j, k in enumerate(f):
            want = (f32(uu[j]), f32(vv[j])) if method == 0 else texel
            have = uv[k] if method == 0 else colours[k]
            if written[k] and have != want:
                pos.append(pos[k]), nrm.append(nrm[k]), uv.append(uv[k]), colours.append(colours[k])
                written.append(False)
                k = len(pos) - 1
                f[j] = k
            written[k] = True
            if method == 0:
                uv[k] = want
            else:
                colours[k] = want
        new_faces.append(tuple(f))
    o.mesh = (pos, nrm, uv, new_faces)
    if method == 0:
        o.wrap = (1, 1)
    else:
        s.release_texture(o.texture)
        o.texture = -1
        o.colour_mode = 0
        o.colours = (-1, colours)


def surfaces():
    pr = Program(["Materials shared by colours, blending codes, lights, fog and background,",
                  "textures from pictures and texture mapping; expected output from make_expected.py."])
    s = Scene()
    white = Pic(100, 60, "FFFFFFFF", held=True)
    pr.decls.append("    picture fill = fill 212 100x60")
    pr.decls.append("    picture white")
    pr.decls.append("    picture square = fill 212 64x64")
    pr.decls.append("    picture clear = fill 0 8x8")
    pr.decls.append("    picture shade = fill 1 4x2")
    pr.decls.append("    picture none")

    def new(var, element="d3d_wall", built=None):
        pr.number(var)
        pr.code(("$" + var, (element,)))
        i = s.create()
        s.current = i
        o = s.objects[i]
        if element == "d3d_light":
            o.kind = 4
            o.light = s.create_light(i)
        elif element != "d3d_empty":
            o.kind = 2
            o.mesh, o.wrap = built or wall()
        return i

    def colour(element, value, field, stored):
        pr.code((element, value))
        o = s.objects[s.current]
        setattr(o, field, stored)
        o.colour_mode = 2
        s.build_material(o)

    # Equal colours share a material; ambient -1 follows the colour.
    a = new("a")
    colour("d3d_color", 0x3366CC, "diffuse", 0x3366CC)
    colour("d3d_specular", 0x808080, "specular", 0x808080)
    colour("d3d_power", 200, "power", 128.0)
    pr.show("power", ("d3d_power",), 128)
    b = new("b")
    colour("d3d_power", 128, "power", 128.0)
    colour("d3d_specular", 0x808080, "specular", 0x808080)
    colour("d3d_color", 0x3366CC, "diffuse", 0x3366CC)
    colour("d3d_ambient", -5, "ambient", -1)
    pr.show("ambient", ("d3d_ambient",), -1)
    colour("d3d_emissive", -3, "emissive", 0)
    colour("d3d_ambient", 0x010203, "ambient", 0x010203)
    pr.code(("d3d_color", -2))
    s.objects[b].colour_mode = 1
    pr.show("colour", ("d3d_color",), -2)
    pr.code(("d3d_color", -1))
    s.objects[b].colour_mode = 0
    pr.show("colour", ("d3d_color",), -1)
    # Blending codes: 100, 35, 150 (as 1), 6; then alpha references.
    for code in (100, 35, 150, 6):
        pr.code(("d3d_transparent", code))
    s.objects[b].transparency, s.objects[b].blend, s.objects[b].sorted = 6, (1, 6, 0), 1
    pr.show("transparent", ("d3d_transparent",), 6)
    for ref in (0.5, 2, 0):
        pr.code(("d3d_alpharef", ref))
    pr.show("alpharef", ("d3d_alpharef",), 0)
    # Lights.
    li = new("li", "d3d_light")
    l = s.lights[s.objects[li].light]
    pr.code(("d3d_light_color", 0x00FF80))
    l["colour"] = 0x00FF80
    s.recompute_light(l)
    pr.code(("d3d_light_type", 5))
    pr.show("type", ("d3d_light_type",), 1)
    pr.code(("d3d_light_type", 2))
    l["type"] = 2
    pr.code(("d3d_light_inner", 1))
    pr.code(("d3d_light_outer", 0.5))
    l["inner"], l["outer"] = normalise_angle(1), normalise_angle(0.5)
    s.recompute_light(l)
    pr.code(("d3d_light_outer", 5))
    l["outer"] = math.pi
    s.recompute_light(l)
    pr.code(("d3d_light_att0", 0))
    l["att"][0] = 0.0
    s.recompute_light(l)
    pr.code(("d3d_light_range", -3))
    l["range"] = 0.0
    pr.show("range", ("d3d_light_range",), 0)
    pr.code(("d3d_trans_y", 3), ("d3d_rotate_x", 0.5))
    s.objects[li].trans[1] = 3.0
    s.objects[li].angle[0] = 0.5
    pr.number("lc")
    pr.code(("$lc", ("d3d_clone", "$li")))
    lc = s.clone_tree(li)
    s.current = lc
    pr.code(("d3d_light_att1", 0.25), ("d3d_visible", "false"))
    l2 = s.lights[s.objects[lc].light]
    l2["att"] = [0.0, 0.25, 0.0]
    s.recompute_light(l2)
    l2["enabled"] = 0
    s.objects[lc].visible = 0
    pr.show("att0", ("d3d_light_att0",), 0)
    pr.code(("d3d_object_id", "$a"))
    s.current = a
    pr.show("not a light", ("d3d_light_type",), 3)
    pr.code(("d3d_delete", 2))
    s.delete(2)
    # Scene settings.
    for element, value in (("d3d_back_color", 0x102030), ("d3d_fog_start", 5), ("d3d_fog_mode", 6),
                           ("d3d_ambient_light", 0x203040), ("d3d_reduction", 5000)):
        pr.code((element, value))
    s.back, s.fog, s.fog_values[0], s.fog_mode, s.vertex_fog, s.ambient = 0x102030, 0x102030, 5.0, 2, 1, 0x203040
    s.reduction = 1000.0
    pr.show("fog mode", ("d3d_fog_mode",), 6)
    pr.code(("d3d_fog_mode", 9), ("d3d_reduction", 0.5))
    s.fog_mode, s.vertex_fog, s.reduction = 1, 0, 1.0
    pr.show("reduction", ("d3d_reduction",), 1)
    # Textures: sizes for a driver that needs powers of two, holes and
    # shadows, sharing and freeing of entries.
    pr.code(("$white", ("e689", "$fill")))
    t1 = new("t1")
    pr.code(("d3d_texture", "$white"))
    s.objects[t1].texture = s.add_texture(white)
    t2 = new("t2", "d3d_cube", cube(True, True))
    pr.code(("d3d_texture", "$white"))
    s.objects[t2].texture = s.add_texture(white)
    pr.show("width", ("e687", ("d3d_texture",)), num_text(100 / 32))
    pr.code(("d3d_object_id", "$t1"), ("d3d_texture", "$none"))
    s.current = t1
    s.release_texture(s.objects[t1].texture)
    s.objects[t1].texture = -1
    pr.code(("d3d_delete", "$t2"))
    white.held = True
    s.delete(t2)
    # The entry stays while the program holds the picture, and goes with it.
    pr.code(("$white", "$none"))
    white.held = False
    s.textures[0] = [0, None, 1.0]
    t3 = new("t3")
    pr.code(("d3d_reduction", 4), ("d3d_texture", "$square"))
    s.reduction = 4.0
    s.objects[t3].texture = s.add_texture(Pic(64, 64, "FFFFFFFF"))
    pr.code(("d3d_reduction", 1))
    s.reduction = 1.0
    t4 = new("t4")
    pr.code(("d3d_texture", "$clear"))
    s.objects[t4].texture = s.add_texture(Pic(8, 8, "00000000"))
    pr.code(("d3d_back_picture", "$shade"))
    s.back_picture = s.add_texture(Pic(4, 2, "FF000000"))
    # Texture mapping: planar on a wall, cylindrical on a sphere (split
    # along the seam), colours sampled from the texture.
    pr.code(("d3d_object_id", "$t3"), ("d3d_textmap",))
    s.current = t3
    texture_map(s, s.objects[t3])
    pr.number("sp")
    pr.code(("$sp", ("d3d_sphere",)))
    sp = s.create()
    s.current = sp
    s.objects[sp].kind = 2
    s.objects[sp].mesh, s.objects[sp].wrap = sphere(4)
    pr.code(("d3d_textmap", ("d3d_textmap_type", 1), ("d3d_textmap_oy", 0.25), ("d3d_textmap_su", 2),
             ("d3d_textmap_rx", 0.1)))
    texture_map(s, s.objects[sp], kind=1, origin=(0, 0.25, 0), su=2.0, rx=0.1)
    pr.code(("d3d_texture", "$square"))
    s.objects[sp].texture = s.add_texture(s.textures[s.objects[t3].texture][1])
    pr.code(("d3d_textmap", 1, 2))
    texture_map(s, s.objects[sp], method=1, kind=2)
    pr.number("cu")
    pr.code(("$cu", ("d3d_cube",)), ("d3d_texture", "$clear"), ("d3d_textmap", 2))
    cu = s.create()
    s.current = cu
    s.objects[cu].kind = 2
    s.objects[cu].mesh, s.objects[cu].wrap = cube(True, True)
    s.objects[cu].texture = s.add_texture(s.textures[s.objects[t4].texture][1])
    texture_map(s, s.objects[cu], method=2)
    pr.write("surfaces", s)


class Pic:
    def __init__(self, w, h, texel, held=True):
        self.w, self.h, self.texel, self.held = w, h, texel, held


PICTURE = Pic(100, 60, "FFFFFFFF")


def main():
    transforms()
    shapes()
    surfaces()


if __name__ == "__main__":
    main()
