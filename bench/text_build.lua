-- Building a long text by appending: the same algorithm as text_build.vsrc.
local t = ""
for _ = 1, 50000 do
  t = t .. "ab"
end
print(#t)
