# The text work of texts_bench.cpp in Python.
import sys, time

APPENDS, NUMBERS = 20000, 1000000
t0 = time.perf_counter()
built = ""
for i in range(APPENDS):
    built = built + "abc"
t1 = time.perf_counter()
texts = [repr(i * 0.37) for i in range(1, NUMBERS + 1)]
total = sum(len(t) for t in texts)
t2 = time.perf_counter()
s = 0.0
for t in texts:
    s += float(t)
t3 = time.perf_counter()
print("concat %.3f\nformat %.3f\nparse %.3f" % ((t1 - t0) * 1e3, (t2 - t1) * 1e3, (t3 - t2) * 1e3))
print("check", len(built), total, s, file=sys.stderr)
