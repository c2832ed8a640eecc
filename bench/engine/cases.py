import math, sys
def main():
    n = float(sys.argv[1])
    i, s = 0.0, 0.0
    while i < n:
        m = math.fmod(i, 5)
        if m == 0: t = "zero"
        elif m == 1: t = "one"
        elif m == 2: t = "two"
        else: t = "many"
        if t == "one": s = s + 1
        elif t == "two": s = s + 2
        else: s = s + 3
        i = i + 1
    print('%.15g' % s)
main()
