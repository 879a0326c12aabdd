-- Statistical moments of a generated data set, with a sort for the median.
local n = 200000
local data = {}
local last = 11
for i = 1, n do
  last = math.mod(last * 3877 + 29573, 139968)
  data[i] = last / 139.968
end
local sum = 0
for i = 1, n do sum = sum + data[i] end
local mean = sum / n
local avgdev, var, skew, kurt = 0, 0, 0, 0
for i = 1, n do
  local d = data[i] - mean
  avgdev = avgdev + math.abs(d)
  local d2 = d * d
  var = var + d2
  skew = skew + d2 * d
  kurt = kurt + d2 * d2
end
avgdev = avgdev / n
var = var / (n - 1)
local sd = math.sqrt(var)
skew = skew / (n * var * sd)
kurt = kurt / (n * var * var) - 3
table.sort(data)
local mid = math.floor(n / 2)
print(string.format("%.6f %.6f %.6f %.6f %.6f %.6f", mean, (data[mid] + data[mid + 1]) / 2, avgdev, sd, skew, kurt))
