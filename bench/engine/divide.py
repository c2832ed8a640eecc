import math, sys
def main():
    n = float(sys.argv[1])
    i, s = 0.0, 0.0
    while i < n:
        s = s + (i / 7 - i / 3)
        i = i + 1
    print('%.15g' % s)
main()
