-- Numeric for loops, while loops and arithmetic on locals.
local sum = 0
for i = 1, 3000000 do
  sum = sum + i * 2 - 1
end
local n, steps = 27, 0
for j = 1, 20000 do
  n = j
  while n > 1 do
    local half = math.floor(n / 2)
    if half * 2 == n then n = half else n = 3 * n + 1 end
    steps = steps + 1
  end
end
print(sum, steps)
