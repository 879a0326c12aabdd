-- String building: many small pieces appended by concatenation and joined by table.concat.
local n = 60000
local buf = {}
for i = 1, n do table.insert(buf, "hello\n") end
local s = table.concat(buf)
local t = ""
for i = 1, 6000 do t = t .. "ab" .. i end
local u = ""
for i = 1, 3000 do u = u .. string.sub(s, 1, 10) end
print(string.len(s), string.len(t), string.len(u))
