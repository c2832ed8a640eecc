import sys
passes = int(sys.argv[1])
values = list(range(1000))
index = 0
total = 0
for p in range(passes):
    for j in range(1000):
        total += values[index]
        index = (index + 1) % 1000
print(total)
