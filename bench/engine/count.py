import sys
n = int(sys.argv[1])
i = s = 0
while i < n:
    s = s + i * 2
    i = i + 1
print(s)
