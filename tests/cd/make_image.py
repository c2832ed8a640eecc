#!/usr/bin/env python3
"""Writes a 12-track CD image, disc.bin and disc.cue, into the folder given.
Track k (1 ... 12) holds (5 + k) * 75 + 3k sectors of 588 frames: 5 + k
seconds and 40k ms. The tracks are silent except track 3, whose samples at
22050 Hz are a pattern from the frame number, each written twice at 44100
Hz, so that the runtime's 22050 Hz stream carries them unchanged; the
pattern is also written as track3.raw (22050 Hz stereo, 16 bits).
With a second argument, the sheets that lie (missing BIN, tracks past the
end of the file, huge indexes, indexes out of order) are written too."""
import os
import struct
import sys

SECTOR = 2352
FRAMES = 588


def sectors(k):
    return (5 + k) * 75 + 3 * k


def pattern(n):
    out = bytearray()
    for i in range(n):
        left = (i * 37 % 2000) - 1000
        right = -((i * 91) % 3000) + 1500
        out += struct.pack('<hh', left, right)
    return bytes(out)


def msf(sector):
    return '%02d:%02d:%02d' % (sector // 4500, sector // 75 % 60, sector % 75)


def main():
    folder = sys.argv[1]
    cue = ['FILE "disc.bin" BINARY']
    at = 0
    with open(os.path.join(folder, 'disc.bin'), 'wb') as f:
        for k in range(1, 13):
            cue.append('  TRACK %02d AUDIO' % k)
            cue.append('    INDEX 01 ' + msf(at))
            n = sectors(k)
            if k == 3:
                half = pattern(n * FRAMES // 2)
                data = bytearray()
                for i in range(0, len(half), 4):
                    data += half[i:i + 4] * 2
                f.write(data)
                with open(os.path.join(folder, 'track3.raw'), 'wb') as raw:
                    raw.write(half)
            else:
                f.write(bytes(n * SECTOR))
            at += n
    with open(os.path.join(folder, 'disc.cue'), 'w') as f:
        f.write('\r\n'.join(cue) + '\r\n')
    if len(sys.argv) > 2:
        lies = {
            'missing.cue': 'FILE "nothing.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n',
            'past_end.cue': 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
                            '  TRACK 02 AUDIO\n    INDEX 01 99:00:00\n',
            'huge.cue': 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 9999999999:00:00\n',
            'backwards.cue': 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n'
                             '  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n',
            'no_tracks.cue': 'FILE "disc.bin" BINARY\n',
        }
        for name, text in lies.items():
            with open(os.path.join(folder, name), 'w') as f:
                f.write(text)


if __name__ == '__main__':
    main()
