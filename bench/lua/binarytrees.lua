-- Binary trees: allocation and collection of many small tables (depth 14).
local function bottomUp(depth)
  if depth == 0 then return {} end
  depth = depth - 1
  return {bottomUp(depth), bottomUp(depth)}
end
local function check(tree)
  if tree[1] then
    return 1 + check(tree[1]) + check(tree[2])
  end
  return 1
end
local maxDepth = 14
local stretch = bottomUp(maxDepth + 1)
print("stretch tree of depth " .. (maxDepth + 1) .. "\t check: " .. check(stretch))
local longLived = bottomUp(maxDepth)
local depth = 4
while depth <= maxDepth do
  local iterations = 1
  for i = 1, maxDepth - depth + 4 do iterations = iterations * 2 end
  local c = 0
  for i = 1, iterations do
    c = c + check(bottomUp(depth))
  end
  print(iterations .. "\t trees of depth " .. depth .. "\t check: " .. c)
  depth = depth + 2
end
print("long lived tree of depth " .. maxDepth .. "\t check: " .. check(longLived))
