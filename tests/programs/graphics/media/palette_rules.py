"""The palette and its colour rules, shared by the scripts that make the
graphics tests' files and what the runtime must make of them."""
import functools

BASES = [(255, 0, 0), (255, 72, 72), (255, 116, 116), (255, 166, 158), (255, 220, 210), (255, 114, 0),
         (255, 198, 150), (255, 182, 0), (255, 192, 96), (255, 255, 0), (255, 255, 128), (255, 255, 192),
         (178, 255, 0), (0, 255, 0), (128, 255, 128), (192, 255, 192), (0, 255, 146), (138, 255, 222),
         (0, 255, 255), (0, 186, 255), (124, 222, 255), (0, 128, 255), (0, 0, 255), (72, 80, 255),
         (128, 144, 255), (154, 192, 255), (210, 238, 255), (114, 0, 255), (174, 0, 255), (198, 162, 255),
         (255, 0, 255), (255, 128, 255), (255, 0, 138), (255, 128, 192), (255, 186, 210)]
PALETTE = [(149, 34, 140), (97, 30, 111)]
for b in BASES:
    PALETTE.append(b)
    PALETTE += [tuple(c * f // 256 for c in b) for f in (216, 176, 132, 88, 44)]
PALETTE += [((2805 - 255 * k) // 11,) * 3 for k in range(12)]


def cell(c):
    return (c[0] >> 2, c[1] >> 2, c[2] >> 2)


@functools.lru_cache(maxsize=None)
def nearest(c):
    for i in range(2, 224):
        if cell(PALETTE[i]) == cell(c):
            return i
    centre = [4 * (v >> 2) + 2 for v in c]
    return min(range(2, 224), key=lambda i: (sum(abs(a - b) for a, b in zip(centre, PALETTE[i])), i))


def index_of(rgba):
    if rgba[3] < 128 or rgba[:3] == PALETTE[0]:
        return 0
    if rgba[:3] == PALETTE[1]:
        return 1
    return nearest(rgba[:3])




def shadow(i):
    """The index one step darker."""
    if i < 2 or i > 223:
        return 223
    if i >= 212:
        return min(i + 2, 223)
    return 223 if (i - 2) % 6 == 5 else i + 1
