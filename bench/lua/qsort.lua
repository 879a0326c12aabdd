-- Quicksort of pseudo-random numbers with a comparison function, and table.sort beside it.
local last = 1
local function rand()
  last = math.mod(last * 16807, 2147483647)
  return last
end
local function qsort(a, lo, hi, lt)
  while lo < hi do
    local p = a[math.floor((lo + hi) / 2)]
    local i, j = lo, hi
    while i <= j do
      while lt(a[i], p) do i = i + 1 end
      while lt(p, a[j]) do j = j - 1 end
      if i <= j then a[i], a[j] = a[j], a[i]; i = i + 1; j = j - 1 end
    end
    if j - lo < hi - i then qsort(a, lo, j, lt); lo = i else qsort(a, i, hi, lt); hi = j end
  end
end
local n = 100000
local a, b = {}, {}
for i = 1, n do a[i] = rand(); b[i] = a[i] end
qsort(a, 1, n, function(x, y) return x < y end)
table.sort(b, function(x, y) return x > y end)
for i = 1, n - 1 do assert(a[i] <= a[i + 1] and b[i] >= b[i + 1]) end
print(a[1], a[n], b[1])
