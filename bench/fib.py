# Recursive Fibonacci through a function: the same algorithm as fib.vsrc.
def fib(n):
    if n == 0 or n == 1:
        r = n
    else:
        r = fib(n - 1) + fib(n - 2)
    return r


print("%.0f" % fib(32.0))
