-- Recursive Fibonacci through a function: the same algorithm as fib.vsrc.
local function fib(n)
  local r
  if n == 0 or n == 1 then
    r = n
  else
    r = fib(n - 1) + fib(n - 2)
  end
  return r
end
print(string.format("%.0f", fib(32)))
