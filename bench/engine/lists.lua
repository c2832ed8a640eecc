local passes = tonumber(arg[1])
local values, index = {}, 0
for k = 0, 999 do values[k] = k end
local total = 0
for p = 1, passes do
  for j = 1, 1000 do
    total = total + values[index]
    index = (index + 1) % 1000
  end
end
print(string.format("%.15g", total))
