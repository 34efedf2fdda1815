# Summing a list through an automatic index: the same algorithm as
# list_sum.vsrc (a list of 1000 numbers, each 1 .. 1000, summed 10000 times
# with the index advancing by itself and wrapping at the end).
size = 1000
e = [float(k + 1) for k in range(size)]
index = 0
s = 0.0
for _ in range(size * 10000):
    s = s + e[index]
    index = index + 1
    if index >= size:
        index = 0
print("%.0f" % s)
