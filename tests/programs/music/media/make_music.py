#!/usr/bin/env python3
"""Writes the MIDI files of the music tests. Their lengths follow from the
tempo maps written here:
  song.mid    format 1, 480 ticks a quarter: 4 quarters at 120 bpm (2 s),
              then 4 at 240 bpm (1 s): 3.0 s; a tempo track and a piano track
  short.mid   format 0, 96 ticks a quarter, 1 quarter at 60 bpm: 1.0 s
  smpte.mid   format 0, 25 frames of 40 ticks: 100 ticks = 0.1 s, 15 of
              them: 1.5 s
  rmid.rmi    short.mid inside a RIFF RMID file: 1.0 s
"""
import struct


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    body = b"".join(vlq(d) + e for d, e in events) + vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(fmt, division, tracks):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(tracks)


def tempo(us):
    return b"\xff\x51\x03" + us.to_bytes(3, "big")


def notes(program, pitches, ticks, channel=0, velocity=100):
    ev = [(0, bytes([0xC0 | channel, program]))]
    for p in pitches:
        ev.append((0, bytes([0x90 | channel, p, velocity])))
        ev.append((ticks, bytes([0x80 | channel, p, 0])))
    return ev


song = smf(1, 480, [
    track([(0, tempo(500000)), (4 * 480, tempo(250000)), (4 * 480, b"\xff\x01\x03end")]),
    track(notes(0, [60, 62, 64, 65, 67, 69, 71, 72], 480)),
])
short = smf(0, 96, [track([(0, tempo(1000000))] + notes(73, [72], 96))])
# -25 frames a second, 40 ticks a frame.
smpte = smf(0, (256 - 25) << 8 | 40, [track(notes(19, [48, 55], 750))])
rmid = b"RIFF" + struct.pack("<I", 4 + 8 + len(short)) + b"RMID" + b"data" + struct.pack("<I", len(short)) + short

for name, data in [("song.mid", song), ("short.mid", short), ("smpte.mid", smpte), ("rmid.rmi", rmid)]:
    with open(name, "wb") as f:
        f.write(data)
