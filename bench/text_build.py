# Building a long text by appending: the same algorithm as text_build.vsrc.
t = ""
for _ in range(50000):
    t = t + "ab"
print(len(t))
