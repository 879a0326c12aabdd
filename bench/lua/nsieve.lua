-- Sieve of Eratosthenes over boolean arrays of three sizes.
local function nsieve(m)
  local flags = {}
  for i = 2, m do flags[i] = true end
  local count = 0
  for i = 2, m do
    if flags[i] then
      for k = i + i, m, i do flags[k] = false end
      count = count + 1
    end
  end
  return count
end
for i = 0, 2 do
  local m = 10000 * math.pow(2, 6 - i)
  print(string.format("Primes up to %8d %8d", m, nsieve(m)))
end
