import math, sys
def main():
    n = float(sys.argv[1])
    i, s = 0.0, 0.0
    while i < n:
        if (math.fmod(i, 3) == 0 and i > 5) or math.fmod(i, 7) == 1: s = s + 1
        i = i + 1
    print('%.15g' % s)
main()
