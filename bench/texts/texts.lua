-- The text work of texts_bench.cpp in Lua.
local APPENDS, NUMBERS = 20000, 1000000
local clock = os.clock
local t0 = clock()
local built = ""
for i = 1, APPENDS do built = built .. "abc" end
local t1 = clock()
local texts, total = {}, 0
for i = 1, NUMBERS do
  local t = tostring(i * 0.37)
  texts[i] = t
  total = total + #t
end
local t2 = clock()
local s = 0.0
for i = 1, NUMBERS do s = s + tonumber(texts[i]) end
local t3 = clock()
print(string.format("concat %.3f\nformat %.3f\nparse %.3f", (t1 - t0) * 1e3, (t2 - t1) * 1e3, (t3 - t2) * 1e3))
io.stderr:write(string.format("check %d %d %.6g\n", #built, total, s))
