# A recursive function of three parameters whose arguments are calls: the
# same algorithm as tak.vsrc.
def tak(x, y, z):
    if y < x:
        r = tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
    else:
        r = z
    return r


print("%.0f" % tak(24.0, 16.0, 8.0))
