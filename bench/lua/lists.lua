-- Lists in tables: insertion and removal at both ends, reversal and comparison.
local SIZE = 10000
local function test()
  local l1 = {}
  for i = 1, SIZE do l1[i] = i end
  local l2 = {}
  for i = 1, SIZE do l2[i] = l1[i] end
  local l3 = {}
  while table.getn(l2) > 0 do table.insert(l3, table.remove(l2, 1) ) end
  while table.getn(l3) > 0 do table.insert(l2, table.remove(l3)) end
  local n = table.getn(l1)
  for i = 1, math.floor(n / 2) do l1[i], l1[n - i + 1] = l1[n - i + 1], l1[i] end
  if l1[1] ~= SIZE then return 0 end
  for i = 1, n do if l1[i] ~= l2[n - i + 1] then return 0 end end
  return n
end
local r = 0
for i = 1, 4 do r = test() end
print(r)
