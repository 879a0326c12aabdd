-- Partial sums of series: floating-point arithmetic and math library calls.
local n = 400000
local a1, a2, a3, a4, a5, a6, a7, a8, a9 = 0, 0, 0, 0, 0, 0, 0, 0, 0
local alt = 1
local sin, cos, sqrt = math.sin, math.cos, math.sqrt
for k = 1, n do
  local k2, sk, ck = k * k, sin(k), cos(k)
  local k3 = k2 * k
  a1 = a1 + math.pow(2 / 3, k - 1)
  a2 = a2 + 1 / sqrt(k)
  a3 = a3 + 1 / (k2 + k)
  a4 = a4 + 1 / (k3 * sk * sk)
  a5 = a5 + 1 / (k3 * ck * ck)
  a6 = a6 + 1 / k
  a7 = a7 + 1 / k2
  a8 = a8 + alt / k
  a9 = a9 + alt / (2 * k - 1)
  alt = -alt
end
print(string.format("%.9f %.9f %.9f %.9f %.9f", a1, a2, a3, a6, a7))
print(string.format("%.9f %.9f", a8, a9))
