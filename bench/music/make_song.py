#!/usr/bin/env python3
"""Writes a 60-second General MIDI song for the music benchmark into the
file given: 120 bpm, drums, bass, piano chords and a string pad, so that
the synthesiser keeps a dozen or more voices busy."""
import struct
import sys


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    events.sort(key=lambda e: e[0])
    body, now = b"", 0
    for t, e in events:
        body += vlq(t - now) + e
        now = t
    body += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


Q = 480
BARS = 30  # two seconds each at 120 bpm
chords = [(48, 52, 55, 60), (45, 48, 52, 57), (41, 45, 48, 53), (43, 47, 50, 55)]


def note(events, t, ch, pitch, length, velocity=90):
    events.append((t, bytes([0x90 | ch, pitch, velocity])))
    events.append((t + length, bytes([0x80 | ch, pitch, 0])))


def main():
    tempo = [(0, b"\xff\x51\x03" + (500000).to_bytes(3, "big")), (BARS * 4 * Q, b"\xff\x01\x03end")]
    music = [(0, b"\xc0\x00"), (0, b"\xc1\x21"), (0, b"\xc2\x30")]
    for bar in range(BARS):
        start = bar * 4 * Q
        chord = chords[bar % 4]
        for beat in range(4):
            for p in chord:
                note(music, start + beat * Q, 0, p + 12, Q - 20, 70)
            note(music, start + beat * Q, 1, chord[0] - 12, Q // 2, 100)
            note(music, start + beat * Q + Q // 2, 1, chord[2] - 12, Q // 2, 90)
            note(music, start + beat * Q, 9, 36 if beat % 2 == 0 else 38, Q // 4, 110)
            for eighth in range(2):
                note(music, start + beat * Q + eighth * Q // 2, 9, 42, Q // 8, 80)
        for p in chord:
            note(music, start, 2, p + 24, 4 * Q - 10, 60)
    data = b"MThd" + struct.pack(">IHHH", 6, 1, 2, Q) + track(tempo) + track(music)
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
