local n = tonumber(arg[1])
local i, s = 0, 0
while i < n do
  s = s + math.sqrt(i) + math.sin(i) + i ^ 1.5
  i = i + 1
end
print(string.format("%.15g", s))
