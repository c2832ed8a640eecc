local n = tonumber(arg[1])
local i, s = 0, 0
while i < n do
  s = s + (i / 7 >= 0 and math.floor(i / 7) or math.ceil(i / 7)) + math.abs(3 - i)
  i = i + 1
end
print(string.format("%.15g", s))
