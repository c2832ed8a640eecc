local n = tonumber(arg[1])
local chars = 0
for i = 1, n do chars = chars + #string.format("%.15g", i * 0.37) end
print(chars)
