-- Summing a list through an automatic index: the same algorithm as
-- list_sum.vsrc (a list of 1000 numbers filled with 1 .. 1000, then summed
-- ten thousand times over with the index advancing and wrapping by itself).
local size = 1000
local e = {}
local index = 0
local k = 0
for _ = 1, size do
  k = k + 1
  e[index] = k
  index = index + 1
  if index >= size then index = 0 end
end
local s = 0
for _ = 1, size * 10000 do
  s = s + e[index]
  index = index + 1
  if index >= size then index = 0 end
end
print(string.format("%.0f", s))
