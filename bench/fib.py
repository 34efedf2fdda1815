# Recursive Fibonacci through a function: the same algorithm as fib.vsrc.
def fib(n):
    r = n
    if 1 < n:
        r = fib(n - 1) + fib(n - 2)
    return r


print("%.0f" % fib(32.0))
