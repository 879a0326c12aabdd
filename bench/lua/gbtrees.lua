-- Binary trees as records with named fields, with a long-lived array of trees beside them.
local function make(depth)
  if depth <= 0 then return {left = false, right = false} end
  return {left = make(depth - 1), right = make(depth - 1)}
end
local function count(t)
  if not t.left then return 1 end
  return 1 + count(t.left) + count(t.right)
end
local longLived = {}
for i = 1, 100 do longLived[i] = make(8) end
local total = 0
for d = 4, 14, 2 do
  local iters = math.pow(2, 16 - d)
  for i = 1, iters do total = total + count(make(d)) end
end
local kept = 0
for i = 1, 100 do kept = kept + count(longLived[i]) end
print(total, kept)
