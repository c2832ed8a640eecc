import math, sys
def main():
    n = float(sys.argv[1])
    i, s = 0.0, 0.0
    while i < n:
        s = s + math.sqrt(i) + math.sin(i) + i ** 1.5
        i = i + 1
    print('%.15g' % s)
main()
