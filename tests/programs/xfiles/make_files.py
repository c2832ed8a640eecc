#!/usr/bin/env python3
"""Writes one scene as X files in every form into media/: text (scene.x),
binary with 32- and 64-bit floats (scene_bin.x, scene_bin64.x), and both
compressed with MSZIP (scene_tzip.x, scene_bzip.x); the texture bitmaps
they name; and figures.txt, the figures of the scene computed here from the
same description: triangles, world bounds, materials and textures."""
import math
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))
media = os.path.join(here, 'media')


def matrix(scale, angles, translation):
    """Row-vector matrix: scale, then rotations about x, y, z, then the move."""
    def rx(a):
        c, s = math.cos(a), math.sin(a)
        return [[1, 0, 0], [0, c, s], [0, -s, c]]

    def ry(a):
        c, s = math.cos(a), math.sin(a)
        return [[c, 0, -s], [0, 1, 0], [s, 0, c]]

    def rz(a):
        c, s = math.cos(a), math.sin(a)
        return [[c, s, 0], [-s, c, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    m = [[scale[0], 0, 0], [0, scale[1], 0], [0, 0, scale[2]]]
    for r in (rx(angles[0]), ry(angles[1]), rz(angles[2])):
        m = mul(m, r)
    rows = [m[0] + [0], m[1] + [0], m[2] + [0], list(translation) + [1]]
    return [round(v, 6) for row in rows for v in row]


RED = dict(name='Red', face=(1.0, 0.0, 0.0, 1.0), power=12.0, specular=(0.5, 0.5, 0.5), emissive=(0.0, 0.0, 0.0),
           texture='wood.bmp')
BLUE = dict(name='Blue', face=(0.0, 0.25, 1.0, 0.5), power=4.0, specular=(0.0, 0.0, 0.0), emissive=(0.1, 0.2, 0.3),
            texture=None)
GREEN = dict(name='Green', face=(0.0, 1.0, 0.0, 1.0), power=1.0, specular=(0.0, 0.0, 0.0), emissive=(0.0, 0.0, 0.0),
             texture='stone.bmp')

# A house: a square wall (one four-sided face) under a roof triangle, two
# materials, normals and texture coordinates.
HOUSE = dict(
    name='House',
    positions=[(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0), (1, 3, 0)],
    faces=[(0, 3, 2, 1), (3, 4, 2)],
    normals=[(0, 0, -1), (0, 0.6, -0.8)],
    normal_faces=[(0, 0, 0, 0), (1, 1, 1)],
    coords=[(0, 1), (1, 1), (1, 0), (0, 0), (0.5, -0.5)],
    materials=[RED, 'Blue'],  # a name: a reference to a material at the top level
    face_materials=[0, 1],
    colours=None,
)
# A pyramid with vertex colours and one material.
PYRAMID = dict(
    name='Pyramid',
    positions=[(-1, 0, -1), (1, 0, -1), (1, 0, 1), (-1, 0, 1), (0, 1.5, 0)],
    faces=[(0, 1, 2, 3), (0, 4, 1), (1, 4, 2), (2, 4, 3), (3, 4, 0)],
    normals=None,
    coords=None,
    materials=[GREEN],
    face_materials=[0, 0, 0, 0, 0],
    colours=[(0, (1, 0, 0, 1)), (1, (1, 1, 0, 1)), (2, (0, 1, 1, 1)), (3, (1, 1, 1, 1)), (4, (0, 0, 1, 1))],
)
# A floor of 40 x 40 vertices, large enough for several compressed blocks.
GRID = dict(
    name='Floor',
    positions=[(x * 0.25, 0, z * 0.25) for z in range(40) for x in range(40)],
    faces=[(z * 40 + x, (z + 1) * 40 + x, (z + 1) * 40 + x + 1, z * 40 + x + 1) for z in range(39) for x in range(39)],
    normals=None,
    coords=None,
    materials=['Blue'],
    face_materials=[0] * (39 * 39),
    colours=None,
)
SCENE = dict(
    name='Body', matrix=matrix((2, 2, 2), (0, 0, math.pi / 2), (1, 2, 3)), meshes=[HOUSE],
    frames=[dict(name='Arm', matrix=matrix((1, 0.5, 1), (math.pi / 6, 0, 0), (0, 4, -1)), meshes=[PYRAMID],
                 frames=[]),
            dict(name='Ground', matrix=matrix((1, 1, 1), (0, 0, 0), (-5, -1, -5)), meshes=[GRID], frames=[])])


# ---- text form

def fmt(v):
    return ('%.6f' % v).rstrip('0').rstrip('.') if v != int(v) else '%d.000000' % v


def text_material(m, pad):
    out = [pad + 'Material %s {' % m['name'],
           pad + ' %s;;' % ';'.join(fmt(c) for c in m['face']),
           pad + ' %s;' % fmt(m['power']),
           pad + ' %s;;' % ';'.join(fmt(c) for c in m['specular']),
           pad + ' %s;;' % ';'.join(fmt(c) for c in m['emissive'])]
    if m['texture']:
        out.append(pad + ' TextureFilename { "%s"; }' % m['texture'])
    out.append(pad + '}')
    return out


def text_mesh(mesh, pad):
    out = [pad + 'Mesh %s {' % mesh['name'], pad + ' %d;' % len(mesh['positions'])]
    out += [pad + ' %s;%s' % (';'.join(fmt(c) for c in p), ',' if i + 1 < len(mesh['positions']) else ';')
            for i, p in enumerate(mesh['positions'])]
    out.append(pad + ' %d;' % len(mesh['faces']))
    out += [pad + ' %d;%s;%s' % (len(f), ','.join(map(str, f)), ',' if i + 1 < len(mesh['faces']) else ';')
            for i, f in enumerate(mesh['faces'])]
    if mesh['normals']:
        out.append(pad + ' MeshNormals { %d;' % len(mesh['normals']))
        out += [pad + '  %s;%s' % (';'.join(fmt(c) for c in n), ',' if i + 1 < len(mesh['normals']) else ';')
                for i, n in enumerate(mesh['normals'])]
        out.append(pad + '  %d;' % len(mesh['normal_faces']))
        out += [pad + '  %d;%s;%s' % (len(f), ','.join(map(str, f)), ',' if i + 1 < len(mesh['normal_faces']) else ';')
                for i, f in enumerate(mesh['normal_faces'])]
        out.append(pad + ' }')
    if mesh['coords']:
        out.append(pad + ' MeshTextureCoords { %d;' % len(mesh['coords']))
        out += [pad + '  %s;%s' % (';'.join(fmt(c) for c in t), ',' if i + 1 < len(mesh['coords']) else ';')
                for i, t in enumerate(mesh['coords'])]
        out.append(pad + ' }')
    if mesh['colours']:
        out.append(pad + ' MeshVertexColors { %d;' % len(mesh['colours']))
        out += [pad + '  %d;%s;;%s' % (i, ';'.join(fmt(c) for c in rgba), ',' if k + 1 < len(mesh['colours']) else ';')
                for k, (i, rgba) in enumerate(mesh['colours'])]
        out.append(pad + ' }')
    out.append(pad + ' MeshMaterialList { %d; %d; %s;' % (len(mesh['materials']), len(mesh['face_materials']),
                                                          ','.join(map(str, mesh['face_materials']))))
    for m in mesh['materials']:
        out += ['%s  { %s }' % (pad, m)] if isinstance(m, str) else text_material(m, pad + '  ')
    out.append(pad + ' }')
    out.append(pad + '}')
    return out


def text_frame(f, pad):
    out = [pad + 'Frame %s {' % f['name'],
           pad + ' FrameTransformMatrix { %s;; }' % ','.join(fmt(v) for v in f['matrix'])]
    for m in f['meshes']:
        out += text_mesh(m, pad + ' ')
    for c in f['frames']:
        out += text_frame(c, pad + ' ')
    out.append(pad + '}')
    return out


def text_file():
    lines = ['xof 0302txt 0032', '# written by make_files.py', 'template Vector {', ' <3d82ab5e-62da-11cf-ab39-0020af71e433>',
             ' FLOAT x; FLOAT y; FLOAT z;', '}', 'Header { 1; 0; 1; }']
    lines += text_material(BLUE, '')
    lines += text_frame(SCENE, '')
    lines += ['AnimationSet Walk {', ' Animation { { Body } AnimationKey { 0; 1; 0; 4; 1.0, 0.0, 0.0, 0.0;;; } }', '}']
    return ('\n'.join(lines) + '\n').encode()


# ---- binary form

def tok(t):
    return struct.pack('<H', t)


def b_name(s):
    return tok(1) + struct.pack('<I', len(s)) + s.encode()


def b_string(s):
    return tok(2) + struct.pack('<I', len(s)) + s.encode() + tok(20)


def b_ints(values):
    return tok(6) + struct.pack('<I', len(values)) + struct.pack('<%dI' % len(values), *values)


def b_floats(values, bits):
    return tok(7) + struct.pack('<I', len(values)) + struct.pack('<%d%s' % (len(values), 'd' if bits == 64 else 'f'),
                                                                  *values)


def b_object(template, name, body):
    return b_name(template) + (b_name(name) if name else b'') + tok(10) + body + tok(11)


def b_material(m, bits):
    body = b_floats(list(m['face']) + [m['power']] + list(m['specular']) + list(m['emissive']), bits)
    if m['texture']:
        body += b_object('TextureFilename', None, b_string(m['texture']))
    return b_object('Material', m['name'], body)


def b_faces(faces):
    out = [len(faces)]
    for f in faces:
        out += [len(f)] + list(f)
    return out


def b_mesh(mesh, bits):
    body = b_ints([len(mesh['positions'])]) + b_floats([c for p in mesh['positions'] for c in p], bits)
    body += b_ints(b_faces(mesh['faces']))
    if mesh['normals']:
        body += b_object('MeshNormals', None, b_ints([len(mesh['normals'])]) +
                         b_floats([c for n in mesh['normals'] for c in n], bits) + b_ints(b_faces(mesh['normal_faces'])))
    if mesh['coords']:
        body += b_object('MeshTextureCoords', None, b_ints([len(mesh['coords'])]) +
                         b_floats([c for t in mesh['coords'] for c in t], bits))
    if mesh['colours']:
        inner = b_ints([len(mesh['colours'])])
        for i, rgba in mesh['colours']:
            inner += b_ints([i]) + b_floats(list(rgba), bits)
        body += b_object('MeshVertexColors', None, inner)
    inner = b_ints([len(mesh['materials']), len(mesh['face_materials'])] + mesh['face_materials'])
    for m in mesh['materials']:
        inner += tok(10) + b_name(m) + tok(11) if isinstance(m, str) else b_material(m, bits)
    body += b_object('MeshMaterialList', None, inner)
    return b_object('Mesh', mesh['name'], body)


def b_frame(f, bits):
    body = b_object('FrameTransformMatrix', None, b_floats(f['matrix'], bits))
    for m in f['meshes']:
        body += b_mesh(m, bits)
    for c in f['frames']:
        body += b_frame(c, bits)
    return b_object('Frame', f['name'], body)


def binary_file(bits):
    head = b'xof 0302bin 00%d' % bits
    template = tok(31) + b_name('Vector') + tok(10) + tok(5) + bytes(16) + tok(42) + b_name('x') + tok(20) + tok(11)
    anim = b_object('AnimationSet', 'Walk', b_object('Animation', None, tok(10) + b_name('Body') + tok(11)))
    return head + template + b_object('Header', None, b_ints([1, 0, 1])) + b_material(BLUE, bits) + \
        b_frame(SCENE, bits) + anim


def compressed(plain, kind):
    """The content after the 16-byte header in MSZIP blocks of 32 KiB."""
    content = plain[16:]
    out = bytearray(b'xof 0302' + kind + plain[12:16] + struct.pack('<I', len(plain)))
    for at in range(0, len(content), 32768):
        block = content[at:at + 32768]
        previous = content[max(0, at - 32768):at]
        c = zlib.compressobj(9, zlib.DEFLATED, -15, zdict=previous) if previous else \
            zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = b'CK' + c.compress(block) + c.flush()
        out += struct.pack('<HH', len(block), len(packed)) + packed
    return bytes(out)


# ---- textures and figures

def bmp(width, height, colour):
    row = bytes(colour) * width
    row += bytes((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def mat_mul(a, b):
    return [sum(a[i * 4 + k] * b[k * 4 + j] for k in range(4)) for i in range(4) for j in range(4)]


def figures():
    lines = []
    tris = 0
    lo, hi = [math.inf] * 3, [-math.inf] * 3
    materials = set()

    def walk(f, parent):
        nonlocal tris
        world = mat_mul(f['matrix'], parent)
        for m in f['meshes']:
            tris += sum(len(face) - 2 for face in m['faces'])
            for p in m['positions']:
                for c in range(3):
                    v = sum(([*p, 1][k]) * world[k * 4 + c] for k in range(4))
                    lo[c], hi[c] = min(lo[c], v), max(hi[c], v)
            for mat in m['materials']:
                mat = BLUE if mat == 'Blue' else mat
                values = list(mat['face']) + [mat['power']] + list(mat['specular']) + list(mat['emissive'])
                materials.add('material ' + ' '.join('%.3f' % v for v in values) + ' texture ' +
                              (mat['texture'] or '-'))
        for c in f['frames']:
            walk(c, world)

    walk(SCENE, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])
    lines.append('triangles %d' % tris)
    lines.append('bounds ' + ' '.join('%.3f' % (v + 0.0) for v in lo + hi))
    lines += sorted(materials)
    return '\n'.join(lines) + '\n'


def main():
    os.makedirs(media, exist_ok=True)
    text = text_file()
    files = {'scene.x': text, 'scene_bin.x': binary_file(32), 'scene_bin64.x': binary_file(64),
             'scene_tzip.x': compressed(text, b'tzip'), 'scene_bzip.x': compressed(binary_file(32), b'bzip'),
             'wood.bmp': bmp(4, 2, (0, 64, 128)), 'stone.bmp': bmp(2, 2, (128, 128, 128)),
             'figures.txt': figures().encode()}
    for name, data in files.items():
        with open(os.path.join(media, name), 'wb') as f:
            f.write(data)


main()
