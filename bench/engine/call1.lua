local function f(x) return x * 2 + 1 end
local n = tonumber(arg[1])
local i, s = 0, 0
while i < n do
  s = s + f(i)
  i = i + 1
end
print(string.format("%.15g", s))
