local function g(a, b, c) return a * b - c / 2 end
local n = tonumber(arg[1])
local i, s = 0, 0
while i < n do
  s = s + g(i, 2, s)
  i = i + 1
end
print(string.format("%.15g", s))
