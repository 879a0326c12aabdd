-- Hash tables keyed by strings made from numbers, and lookups that hit and miss.
local n = 60000
local hash = {}
for i = 1, n do hash[string.format("%x", i)] = i end
local c = 0
for i = n, 1, -1 do
  if hash[tostring(i)] then c = c + 1 end
end
local h1, h2 = {}, {}
for i = 0, 9999 do h1["foo_" .. i] = i end
for r = 1, 20 do
  for k, v in pairs(h1) do h2[k] = (h2[k] or 0) + v end
end
print(c, h1["foo_1"], h1["foo_9999"], h2["foo_1"], h2["foo_9999"])
