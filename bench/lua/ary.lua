-- Array copy and accumulation, backwards, many times.
local n = 300000
local x, y = {}, {}
for i = 1, n do x[i] = i; y[i] = 0 end
for k = 1, 10 do
  for j = n, 1, -1 do y[j] = y[j] + x[j] end
end
print(y[1], y[n])
