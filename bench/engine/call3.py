import math, sys
def g(a, b, c):
    return a * b - c / 2
def main():
    n = float(sys.argv[1])
    i, s = 0.0, 0.0
    while i < n:
        s = s + g(i, 2, s)
        i = i + 1
    print('%.15g' % s)
main()
