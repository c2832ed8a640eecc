#!/usr/bin/env python3
"""Writes the hills of examples/walk3d.tobs (its map record), the walk the
test takes (walk3d.input) and the camera positions and heights the example
must print (walk3d.expect/prints.txt), the heights worked out with the
terrain rules of tests/programs/terrain3d/make_expected.py.

    python3 make_walk3d.py
"""
import base64
import math
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "walk3d.tobs")
sys.path.insert(0, os.path.join(HERE, "..", "programs", "terrain3d"))
import make_expected as terrain  # noqa: E402

W = H = 8
ROW = [0, 120, 300, 520, 700, 520, 300, 120]
COLUMN = [0, 80, 200, 340, 200, 80, 0, 0]
# Scale of the terrain, eye height above the ground, step.
SCALE = (16.0, 3.0, 16.0)
EYE, STEP = 0.5, 0.5
START = (0.0, -4.0)
KEYS = ["UP"] * 6 + ["RIGHT"] * 5 + ["DOWN"] * 3 + ["LEFT"] * 12 + ["UP"] * 10 + ["RIGHT"] * 3 + ["ESC"]


def squares():
    out = []
    for y in range(H):
        for x in range(W):
            h = ROW[x] // 2 + COLUMN[y]
            out.append((0 if h < 250 else 1 if h < 450 else 2, h))
    return out


def main():
    sq = squares()
    record = base64.b64encode(struct.pack("<ii", W, H) + b"".join(struct.pack("<iI", i, p) for i, p in sq))
    text = open(EXAMPLE).read()
    text = re.sub(r'map hills = bytes "[^"]*"', 'map hills = bytes "%s"' % record.decode(), text)
    open(EXAMPLE, "w").write(text)

    grid = terrain.map_grid(W, H, sq)
    t = [W, H, terrain.stored(W, H, grid), [0.0, 0.0, 0.0], list(SCALE)]
    x, z = START
    lines = []

    def where():
        height = terrain.level(t, x, z) + EYE
        lines.append("at %s %s height %d\r\n" % (terrain.num(x), terrain.num(z), math.trunc(height * 1000 + 0.5)))

    where()
    script = ["# The walk of make_walk3d.py: a key every other tick, Esc at the end."]
    for k, key in enumerate(KEYS):
        script.append("%d key press %s" % (4 + 2 * k, key))
        if key == "ESC":
            break
        dx, dz = {"LEFT": (-STEP, 0), "RIGHT": (STEP, 0), "UP": (0, STEP), "DOWN": (0, -STEP)}[key]
        x, z = x + dx, z + dz
        where()
    open(os.path.join(HERE, "walk3d.input"), "w").write("\n".join(script) + "\n")
    os.makedirs(os.path.join(HERE, "walk3d.expect"), exist_ok=True)
    open(os.path.join(HERE, "walk3d.expect", "prints.txt"), "w", newline="").write("".join(lines))
    open(os.path.join(HERE, "walk3d.opts"), "w").write("--print-out\nprints.txt\n")
    open(os.path.join(HERE, "walk3d.out"), "w").write("")


if __name__ == "__main__":
    main()
