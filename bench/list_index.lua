-- A list filled and summed by index: the same algorithm as list_index.vsrc.
local e = {}
local k = 0
for _ = 1, 1000 do
  e[k] = k * 3 + 1
  k = k + 1
end
local s = 0
for _ = 1, 3000 do
  k = 0
  for _ = 1, 1000 do
    s = s + e[k]
    k = k + 1
  end
end
print(string.format("%.0f", s))
