import math, sys
def main():
    n = float(sys.argv[1])
    i, s = 0.0, 0.0
    while i < n:
        j = 0.0
        while j < 1000:
            s = s + math.fmod(i * j, 3)
            j = j + 1
        i = i + 1
    print('%.15g' % s)
main()
