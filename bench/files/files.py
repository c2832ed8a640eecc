# The file work of bytes.tobs and lines.tobs in Python.
import sys, time

def bytes_bench(n):
    with open("bench_bytes.bin", "wb") as f:
        for i in range(n):
            f.write(bytes((i % 256,)))
    total = 0
    with open("bench_bytes.bin", "rb") as f:
        for i in range(n):
            total += f.read(1)[0]
    return total

def lines_bench(n):
    with open("bench_lines.txt", "w", newline="") as f:
        for i in range(n):
            f.write("123456789\r\n")
    chars = 0
    with open("bench_lines.txt", "r", newline="") as f:
        for i in range(n):
            chars += len(f.readline().rstrip("\r\n"))
    return chars

kind, n = sys.argv[1], int(sys.argv[2])
print(bytes_bench(n) if kind == "bytes" else lines_bench(n))
