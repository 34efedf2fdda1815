-- Counting loop with arithmetic: the same algorithm as count.vsrc.
local s = 0
local i = 0
for _ = 1, 10000000 do
  i = i + 1
  s = s + i * 2 - 1
end
print(string.format("%.0f", s))
