-- Calls of closures with upvalues, varied argument counts and multiple results.
local function counter()
  local c = 0
  return function(step) c = c + step; return c end
end
local function pair(a, b) return b, a end
local function three(a, b, c) return a + b + c end
local total = 0
for r = 1, 20 do
  local inc = counter()
  for i = 1, 50000 do
    local x, y = pair(i, inc(1))
    total = total + three(x, y, 1) - three(y, x, 1)
    total = total + inc(0) - i
  end
end
print(total)
