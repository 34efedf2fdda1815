-- A text built from formatted numbers and characters: the same algorithm as
-- text_pieces.vsrc.
local t = ""
local k = 0
for _ = 1, 30000 do
  k = k + 1
  t = t .. string.format("%d", k % 1000) .. string.char(65 + k % 26)
end
print(#t)
