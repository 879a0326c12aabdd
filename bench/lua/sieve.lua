-- The old sieve: a fresh flags table for each of many rounds.
local count = 0
for iter = 1, 150 do
  local flags = {}
  for i = 2, 8192 do flags[i] = true end
  count = 0
  for i = 2, 8192 do
    if flags[i] then
      local k = i + i
      while k <= 8192 do flags[k] = false; k = k + i end
      count = count + 1
    end
  end
end
print(count)
