# A text built from formatted numbers and characters: the same algorithm as
# text_pieces.vsrc.
t = ""
k = 0
for _ in range(30000):
    k = k + 1
    t = t + "%d" % (k % 1000) + chr(65 + k % 26)
print(len(t))
