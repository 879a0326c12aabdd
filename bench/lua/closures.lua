-- Creating and calling closures that capture upvalues.
local function counter()
  local n = 0
  return function(step)
    n = n + step
    return n
  end
end
local total = 0
for i = 1, 600000 do
  local c = counter()
  c(1)
  total = total + c(i)
end
local adders = {}
for i = 1, 100 do
  local k = i  -- a fresh local per iteration in both 5.0 and 5.1
  adders[i] = function(x) return x + k end
end
local acc = 0
for r = 1, 30000 do
  for i = 1, 100 do
    acc = adders[i](acc) - i
  end
end
print(total, acc)
