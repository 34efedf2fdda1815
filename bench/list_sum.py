# Summing a list through an automatic index: the same algorithm as
# list_sum.vsrc (a list of 1000 numbers filled with 1 .. 1000, then summed
# ten thousand times over with the index advancing and wrapping by itself).
size = 1000
e = [0.0] * size
index = 0
k = 0.0
for _ in range(size):
    k = k + 1
    e[index] = k
    index = index + 1
    if index >= size:
        index = 0
s = 0.0
for _ in range(size * 10000):
    s = s + e[index]
    index = index + 1
    if index >= size:
        index = 0
print("%.0f" % s)
