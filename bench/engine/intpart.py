import math, sys
def main():
    n = float(sys.argv[1])
    i, s = 0.0, 0.0
    while i < n:
        s = s + math.trunc(i / 7) + abs(3 - i)
        i = i + 1
    print('%.15g' % s)
main()
