# Counting loop with arithmetic: the same algorithm as count.vsrc.
s = 0.0
i = 0.0
for _ in range(10000000):
    i = i + 1
    s = s + i * 2 - 1
print("%.0f" % s)
