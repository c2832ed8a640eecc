#!/usr/bin/env python3
"""Writes the sounds the audio test programs read, and what each conversion
must make of them, worked out here from the rules of the conversions
(not by the runtime). Run it to remake them."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECT = os.path.join(HERE, '..', 'conversions.expect')


def wav(path, rate, channels, bits, samples):
    """A canonical PCM WAV file: 8-bit samples unsigned, 16-bit signed."""
    data = bytes(samples) if bits == 8 else b''.join(struct.pack('<h', s) for s in samples)
    frame = bits // 8 * channels
    header = b'RIFF' + struct.pack('<I', len(data) + 36) + b'WAVEfmt ' + struct.pack(
        '<IHHIIHH', 16, 1, channels, rate, frame * rate, frame, bits) + b'data' + struct.pack('<I', len(data))
    open(path, 'wb').write(header + data)


def to8(s16):
    return [min(255, (s + 32896) >> 8) for s in s16]


def to16(s8):
    return [b * 256 - 32768 for b in s8]


def stereo(s):
    return [v for x in s for v in (x, x)]


def mono16(s):
    return [int((s[2 * i] + s[2 * i + 1]) / 2) for i in range(len(s) // 2)]


def mono8(s):
    return [(s[2 * i] + s[2 * i + 1] + i % 2) // 2 for i in range(len(s) // 2)]


def speed(s, channels, width, x):
    """The sound at factor x: frames linearly interpolated in their own
    representation."""
    x = min(100, max(0.01, x))
    frames = len(s) // channels
    size = round(len(s) * width / x) // (channels * width)
    out = []
    for i in range(size):
        p = x * i
        k = min(math.floor(p), frames - 1)
        k1 = min(k + 1, frames - 1)
        for c in range(channels):
            a, b = s[k * channels + c], s[k1 * channels + c]
            out.append(a + round((b - a) * (p - k)))
    return out


def tone(f, d):
    d = min(3600, max(0, d))
    f = min(11025, max(1, abs(f)))
    g = max(1, round(d * f))
    n = round(g / f * 22050)
    return [round(32767 * math.sin(2 * math.pi * f * (n - i) / 22050)) for i in range(n)]


# Inputs: 16-bit mono at 22050 with the edge values of 8-bit conversion,
# and 8-bit stereo at 11025.
a16m = [-32768, 0, 32639, 32640, 32767, -3, 1000, -1000, 12345, -257, 255, 0, 7, -7] * 3
a8s = [1, 2, 0, 255, 128, 128, 17, 200, 255, 254, 3, 4, 100, 101] * 3
a16s = [-3, 0, 4, 5, -32768, 32767, -1, -2, 1000, -999]
wav(os.path.join(HERE, 'a16m.wav'), 22050, 1, 16, a16m)
wav(os.path.join(HERE, 'a8s.wav'), 11025, 2, 8, a8s)
wav(os.path.join(HERE, 'a16s.wav'), 44100, 2, 16, a16s)

os.makedirs(EXPECT, exist_ok=True)
expect = lambda name, rate, channels, bits, s: wav(os.path.join(EXPECT, name), rate, channels, bits, s)
expect('to8.wav', 22050, 1, 8, to8(a16m))
expect('to16.wav', 11025, 2, 16, to16(a8s))
expect('stereo.wav', 22050, 2, 16, stereo(a16m))
expect('mono8.wav', 11025, 1, 8, mono8(a8s))
expect('mono16.wav', 44100, 1, 16, mono16(a16s))
expect('down.wav', 11025, 1, 16, speed(a16m, 1, 2, 22050 / 11025))
expect('up.wav', 44100, 1, 16, speed(a16m, 1, 2, 22050 / 44100))
expect('speed.wav', 11025, 2, 8, speed(a8s, 2, 1, 1.5))
expect('slow.wav', 44100, 2, 16, speed(a16s, 2, 2, 0.3))
# 8-bit stereo 11025 then 16-bit mono 22050: both 16-bit stereo at 22050.
expect('concat.wav', 22050, 2, 16, speed(to16(a8s), 2, 2, 11025 / 22050) + stereo(a16m))
expect('tone.wav', 22050, 1, 16, tone(440, 0.01))
expect('tone0.wav', 22050, 1, 16, tone(0, 0))
expect('tone_high.wav', 22050, 1, 16, tone(-20000, 0.002))


# A standard MIDI file of one track (two notes), the same wrapped as RMID,
# and a WAV file cut off in its data.
track = bytes([0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0x90, 64, 100, 96, 0x80, 64, 0, 0, 0xFF, 0x2F, 0])
midi = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', len(track)) + track
open(os.path.join(HERE, 'tune.mid'), 'wb').write(midi)
open(os.path.join(HERE, 'tune.rmi'), 'wb').write(b'RIFF' + struct.pack('<I', len(midi) + 12) + b'RMIDdata' +
                                                 struct.pack('<I', len(midi)) + midi)
whole = open(os.path.join(HERE, 'a16m.wav'), 'rb').read()
open(os.path.join(HERE, 'cut.wav'), 'wb').write(whole[:60])
