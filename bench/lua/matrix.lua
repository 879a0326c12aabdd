-- Matrix multiplication of nested tables.
local function mkmatrix(rows, cols)
  local count, m = 1, {}
  for i = 1, rows do
    local row = {}
    for j = 1, cols do row[j] = count; count = count + 1 end
    m[i] = row
  end
  return m
end
local function mmult(rows, cols, m1, m2)
  local m3 = {}
  for i = 1, rows do
    local m3i, m1i = {}, m1[i]
    for j = 1, cols do
      local v = 0
      for k = 1, cols do v = v + m1i[k] * m2[k][j] end
      m3i[j] = v
    end
    m3[i] = m3i
  end
  return m3
end
local size = 30
local m1, m2 = mkmatrix(size, size), mkmatrix(size, size)
local mm
for i = 1, 120 do mm = mmult(size, size, m1, m2) end
print(mm[1][1], mm[3][4], mm[4][3], mm[5][5])
