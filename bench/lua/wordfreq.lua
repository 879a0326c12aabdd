-- Word frequencies: words found with patterns in generated text, counted, sorted.
local words = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"}
local last = 3
local parts = {}
for i = 1, 60000 do
  last = math.mod(last * 3877 + 29573, 139968)
  parts[i] = words[math.mod(last, 10) + 1]
end
local text = table.concat(parts, " ") .. "\n"
local count = {}
for r = 1, 3 do
  for w in string.gfind(text, "%a+") do count[w] = (count[w] or 0) + 1 end
end
local list = {}
for w, c in pairs(count) do table.insert(list, {w, c}) end
table.sort(list, function(a, b) return a[2] > b[2] or (a[2] == b[2] and a[1] < b[1]) end)
local upper = string.gsub(string.sub(text, 1, 60000), "(%a)(%a*)", function(h, t) return string.upper(h) .. t end)
print(list[1][1], list[1][2], list[10][1], string.len(upper))
