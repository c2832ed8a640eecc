#!/usr/bin/env python3
"""Writes the sound of mixer_master.tobs and, into mixer_master.expect/, the
WAV the device is sent: the wave mixer's blocks of the sound played once
(mixed by the rules in sound_output/media/make_mix.py), then scaled by the
mixer lines: master volume 0.5, the wave line's right channel at 0.25."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'sound_output', 'media'))
from make_mix import Channel, Sound, noise, session, wav  # noqa: E402


def main():
    m16 = Sound(22050, 1, 16, noise(5000, 1, -20000, 20000))
    wav(os.path.join(HERE, 'm16.wav'), 22050, 1, 16, list(struct.unpack('<%dh' % 5000, m16.data)))
    full = session([Channel(m16)])
    gains = (0.5 * 1.0, 0.5 * 0.25)
    out = [max(-32768, min(32767, round(v * gains[i % 2]))) for i, v in enumerate(full)]
    folder = os.path.join(HERE, '..', 'mixer_master.expect')
    os.makedirs(folder, exist_ok=True)
    wav(os.path.join(folder, 'out.wav'), 22050, 2, 16, out)


if __name__ == '__main__':
    main()
