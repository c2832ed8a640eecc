import sys
n = int(sys.argv[1])
chars = 0
for i in range(1, n + 1):
    chars += len("%.15g" % (i * 0.37))
print(chars)
