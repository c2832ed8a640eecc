n = tonumber(arg[1])
i, s = 0, 0
while i < n do
  s = s + i * 2
  i = i + 1
end
print(string.format("%.15g", s))
