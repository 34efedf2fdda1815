-- A while loop with a remainder, a division and comparisons: the same
-- algorithm as while_mod.vsrc.
local k = 0
local s = 0
while k < 3000000 do
  k = k + 1
  if k % 3 == 0 then
    s = s + k / 3
  else
    s = s - 1
  end
end
print(string.format("%.0f", s))
