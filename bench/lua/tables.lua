-- Table insertion and reading: array part, hash part with string keys.
local t = {}
for i = 1, 300000 do
  table.insert(t, i)
end
local sum = 0
for r = 1, 5 do
  for i = 1, table.getn(t) do
    sum = sum + t[i]
  end
end
local h = {}
for i = 1, 100000 do
  h["k" .. i] = i
end
local hs = 0
for i = 1, 100000 do
  hs = hs + h["k" .. i]
end
print(sum, hs)
