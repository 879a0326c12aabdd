-- k-nucleotide: frequencies of substrings of a generated sequence counted in hash tables.
local last = 7
local letters = {"A", "C", "G", "T"}
local parts = {}
for i = 1, 60000 do
  last = math.mod(last * 3877 + 29573, 139968)
  parts[i] = letters[math.floor(last * 4 / 139968) + 1]
end
local seq = table.concat(parts)
local function count(k)
  local freq = {}
  for i = 1, string.len(seq) - k + 1 do
    local s = string.sub(seq, i, i + k - 1)
    freq[s] = (freq[s] or 0) + 1
  end
  return freq
end
local results = {}
for k = 1, 6 do
  local f = count(k)
  local n = 0
  for key, v in pairs(f) do n = n + 1 end
  table.insert(results, n .. ":" .. (f[string.sub("GGTATT", 1, k)] or 0))
end
print(table.concat(results, " "))
