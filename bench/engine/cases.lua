local n = tonumber(arg[1])
local i, s = 0, 0
while i < n do
  local m, t = math.fmod(i, 5)
  if m == 0 then t = "zero" elseif m == 1 then t = "one" elseif m == 2 then t = "two" else t = "many" end
  if t == "one" then s = s + 1 elseif t == "two" then s = s + 2 else s = s + 3 end
  i = i + 1
end
print(string.format("%.15g", s))
