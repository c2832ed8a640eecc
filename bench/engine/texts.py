import sys
n = int(sys.argv[1])
t = ""
for i in range(n):
    t = t + "abc"
found = 0
for i in range(n // 10):
    found += t.find("abd")
print(len(t), found)
