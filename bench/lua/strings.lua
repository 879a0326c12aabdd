-- String building: concatenation in a loop, table.concat, string.format and string.rep.
local s = ""
for i = 1, 20000 do
  s = s .. "x"
end
local parts = {}
for i = 1, 200000 do
  parts[i] = string.format("%d:%s", i, "v")
end
local joined = table.concat(parts, ",")
local total = 0
for i = 1, 2000 do
  total = total + string.len(string.rep("ab", i))
end
print(string.len(s), string.len(joined), total)
