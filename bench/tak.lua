-- A recursive function of three parameters whose arguments are calls: the
-- same algorithm as tak.vsrc.
local function tak(x, y, z)
  local r
  if y < x then
    r = tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
  else
    r = z
  end
  return r
end
print(string.format("%.0f", tak(24, 16, 8)))
