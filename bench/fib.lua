-- Recursive Fibonacci through a function: the same algorithm as fib.vsrc.
local function fib(n)
  local r = n
  if 1 < n then
    r = fib(n - 1) + fib(n - 2)
  end
  return r
end
print(string.format("%.0f", fib(32)))
