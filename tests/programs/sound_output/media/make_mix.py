#!/usr/bin/env python3
"""Writes the sounds the sound-output test programs play and, into
NAME.expect/, the WAV file of every block the device is sent, mixed here
by the rules of the mixer (not by the runtime). Run it to remake them."""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'audio', 'media'))
from make_sounds import tone, wav  # noqa: E402

BLOCK = 4096
ENDLESS = 1 << 30


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def noise(n, seed, lo, hi):
    out = []
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(lo + seed % (hi - lo + 1))
    return out


class Sound:
    def __init__(self, rate, channels, bits, samples):
        self.rate, self.channels, self.bits = rate, channels, bits
        self.data = bytes(samples) if bits == 8 else b''.join(struct.pack('<h', s) for s in samples)


class Channel:
    def __init__(self, s, volume=1.0, balance=0.0, speed=1.0, repeats=1):
        self.s = s
        self.end = len(s.data)
        fb = s.channels * s.bits // 8
        self.fb = fb
        b = clamp(balance, -10.0, 10.0)
        left, right = clamp(0.8 - 0.2 * b, -1.0, 1.0), clamp(0.8 + 0.2 * b, -1.0, 1.0)
        self.gl, self.gr = left * volume, right * volume
        self.step = clamp(float(s.rate) * fb * speed / 22050, -self.end, self.end)
        self.offset = clamp((right - left) * self.step * 20, -self.end, self.end)
        self.start = -abs(self.offset) if self.step >= 0 else abs(self.offset) + self.end - fb
        self.position = self.start
        r = round(repeats)
        self.repeats = ENDLESS if r < 1 else r
        self.active = True

    def sample(self, p):
        if p < 0:
            return None
        width = self.s.bits // 8
        if p + width > self.end:
            return None
        if width == 2:
            return struct.unpack_from('<h', self.s.data, p)[0]
        return (self.s.data[p] - 128) * 256

    def mix(self, out):
        s = self.s
        mask = (~3 if s.channels == 2 else ~1) if s.bits == 16 else (~1 if s.channels == 2 else ~0)
        second = s.bits // 8 if s.channels == 2 else 0
        f = 0
        while f < BLOCK:
            lp = round(self.position - self.offset) & mask
            rp = (round(self.position + self.offset) & mask) + second
            sl, sr = self.sample(lp), self.sample(rp)
            if sl is None and sr is None:
                self.repeats -= 1
                if self.repeats < 1:
                    self.active = False
                    return
                self.position = self.start
                continue
            if sl is not None:
                out[2 * f] = clamp(out[2 * f] + round(self.gl * sl), -32767, 32767)
            if sr is not None:
                out[2 * f + 1] = clamp(out[2 * f + 1] + round(self.gr * sr), -32767, 32767)
            self.position += self.step
            f += 1


def session(channels):
    """The blocks of one opening of the device: the first tick fills all
    three; later ticks one each while a channel plays."""
    blocks = []
    while len(blocks) < 3 or any(c.active for c in channels):
        out = [0] * (2 * BLOCK)
        for c in channels:
            if c.active:
                c.mix(out)
        blocks.append(out)
    return [v for b in blocks for v in b]


def write_out(name, samples):
    folder = os.path.join(HERE, '..', name + '.expect')
    os.makedirs(folder, exist_ok=True)
    wav(os.path.join(folder, 'out.wav'), 22050, 2, 16, samples)


def main():
    m16 = Sound(22050, 1, 16, noise(5000, 1, -20000, 20000))
    s8 = Sound(11025, 2, 8, noise(2 * 3000, 2, 0, 255))
    s16 = Sound(44100, 2, 16, noise(2 * 7000, 3, -30000, 30000))
    wav(os.path.join(HERE, 'm16.wav'), 22050, 1, 16, [v for v in struct.unpack('<%dh' % 5000, m16.data)])
    wav(os.path.join(HERE, 's8.wav'), 11025, 2, 8, list(s8.data))
    wav(os.path.join(HERE, 's16.wav'), 44100, 2, 16, list(struct.unpack('<%dh' % 14000, s16.data)))

    # mix_basic: one sound; two with volume and balance; speeds 2 and -1;
    # two repeats; a loud sum clipped. Each plays out before the next.
    out = []
    out += session([Channel(m16)])
    out += session([Channel(s8, 0.5, -1), Channel(m16, 1, 10)])
    out += session([Channel(s16, 1, 0.5, 2), Channel(m16, 1, 0, -1)])
    out += session([Channel(s8, 1, 0, 1, 2)])
    out += session([Channel(s16, 3, 0), Channel(m16, 3, -0.5)])
    write_out('mix_basic', out)

    # mix_channels: 32 tones of different lengths, then a 33rd that takes
    # the channel of the shortest.
    tones = [Sound(22050, 1, 16, tone(440 + 20 * k, 0.05 + 0.01 * k)) for k in range(32)]
    chans = [Channel(t, 0.1, (k % 5) - 2) for k, t in enumerate(tones)]
    chans[0] = Channel(Sound(22050, 1, 16, tone(1000, 0.3)), 0.5, 0)
    write_out('mix_channels', session(chans))


if __name__ == '__main__':
    main()
