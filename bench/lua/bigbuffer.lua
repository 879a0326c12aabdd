-- Long results built through the string buffer: gsub turning 50 MB into 200 MB, and a text of
-- uneven pieces grown from 20 MB to 70 MB.
local r = string.gsub(string.rep("a", 50000000), "a", "bbbb")
local parts, x = {}, 12345
for i = 1, 200003 do
    x = math.mod(x * 1103515245 + 12345, 2147483648)
    parts[i] = math.mod(x, 7) < 3 and "a" or "c"
end
local uneven, n = string.gsub(string.rep(table.concat(parts), 100), "a", "bbbbbb")
print(string.len(r), string.len(uneven), n)
