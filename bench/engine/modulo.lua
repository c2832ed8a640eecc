local n = tonumber(arg[1])
local i, s = 0, 0
while i < n do
  s = s + math.fmod(i * 3 + 1, 7)
  i = i + 1
end
print(string.format("%.15g", s))
