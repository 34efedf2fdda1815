# A list filled and summed by index: the same algorithm as list_index.vsrc.
e = [0.0] * 1000
k = 0
for _ in range(1000):
    e[k] = k * 3.0 + 1
    k = k + 1
s = 0.0
for _ in range(3000):
    k = 0
    for _ in range(1000):
        s = s + e[k]
        k = k + 1
print("%.0f" % s)
