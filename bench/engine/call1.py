import math, sys
def f(x):
    return x * 2 + 1
def main():
    n = float(sys.argv[1])
    i, s = 0.0, 0.0
    while i < n:
        s = s + f(i)
        i = i + 1
    print('%.15g' % s)
main()
