local n = tonumber(arg[1])
local t = ""
for i = 1, n do t = t .. "abc" end
local found = 0
for i = 1, math.floor(n / 10) do
  local p = string.find(t, "abd", 1, true)
  found = found + (p and p - 1 or -1)
end
print(#t .. " " .. found)
