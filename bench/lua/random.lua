-- Pseudo-random numbers from a linear congruential generator in floating point.
local IM, IA, IC = 139968, 3877, 29573
local last = 42
local function gen_random(max)
  last = math.mod(last * IA + IC, IM)
  return max * last / IM
end
local r
for i = 1, 2000000 do r = gen_random(100) end
print(string.format("%.9f", r))
