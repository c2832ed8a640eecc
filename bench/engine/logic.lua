local n = tonumber(arg[1])
local i, s = 0, 0
while i < n do
  if (math.fmod(i, 3) == 0 and i > 5) or math.fmod(i, 7) == 1 then s = s + 1 end
  i = i + 1
end
print(string.format("%.15g", s))
