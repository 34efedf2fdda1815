-- Summing a list through an automatic index: the same algorithm as
-- list_sum.vsrc (a list of 1000 numbers, each 1 .. 1000, summed 10000 times
-- with the index advancing by itself and wrapping at the end).
local size = 1000
local e = {}
for k = 0, size - 1 do e[k] = k + 1 end
local index = 0
local s = 0
for _ = 1, size * 10000 do
  s = s + e[index]
  index = index + 1
  if index >= size then index = 0 end
end
print(string.format("%.0f", s))
