# A while loop with a remainder, a division and comparisons: the same
# algorithm as while_mod.vsrc.
k = 0.0
s = 0.0
while k < 3000000:
    k = k + 1
    if k % 3 == 0:
        s = s + k / 3
    else:
        s = s - 1
print("%.0f" % s)
