local n = tonumber(arg[1])
local i, s = 0, 0
while i < n do
  local j = 0
  while j < 1000 do
    s = s + math.fmod(i * j, 3)
    j = j + 1
  end
  i = i + 1
end
print(string.format("%.15g", s))
