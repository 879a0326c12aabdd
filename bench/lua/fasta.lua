-- Fasta: random sequences from weighted alphabets, built into lines of 60 characters.
local IM, IA, IC = 139968, 3877, 29573
local last = 42
local function random(max)
  last = math.mod(last * IA + IC, IM)
  return max * last / IM
end
local alu = "GGCCGGGCGCGGTGGCTCACGCCTGTAATCCCAGCACTTTGGGAGGCCGAGGCGGGCGGATCACCTGAGGTCAGGAGTTCGAGACCAGCCTGGCCAACATGGTGAAACCCCGTCTCTACTAAAAATACAAAAATTAGCCGGGCGTGGTGGCGCGCGCCTGTAATCCCAGCTACTCGGGAGGCTGAGGCAGGAGAATCGCTTGAACCCGGGAGGCGG"
local iub = {{"a", 0.27}, {"c", 0.12}, {"g", 0.12}, {"t", 0.27}, {"B", 0.02}, {"D", 0.02}, {"H", 0.02},
  {"K", 0.02}, {"M", 0.02}, {"N", 0.02}, {"R", 0.02}, {"S", 0.02}, {"V", 0.02}, {"W", 0.02}, {"Y", 0.02}}
local sum = 0
for i = 1, table.getn(iub) do sum = sum + iub[i][2]; iub[i][2] = sum end
local checksum = 0
local function emit(line) checksum = checksum + string.len(line) + string.byte(line, 1) end
local function repeatFasta(s, n)
  local len, pos = string.len(s), 1
  local s2 = s .. s
  while n > 0 do
    local k = n < 60 and n or 60
    emit(string.sub(s2, pos, pos + k - 1))
    pos = pos + k
    if pos > len then pos = pos - len end
    n = n - k
  end
end
local function randomFasta(tbl, n)
  local buf = {}
  local count = table.getn(tbl)
  while n > 0 do
    local k = n < 60 and n or 60
    for i = 1, k do
      local r = random(1)
      local c = tbl[count][1]
      for j = 1, count do
        if r < tbl[j][2] then c = tbl[j][1]; break end
      end
      buf[i] = c
    end
    emit(table.concat(buf, "", 1, k))
    n = n - k
  end
end
repeatFasta(alu, 200000)
randomFasta(iub, 120000)
print(checksum)
