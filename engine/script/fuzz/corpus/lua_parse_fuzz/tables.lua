local t = {1, 2, 3, x = "a", ["y"] = 4.5e3; [10] = {}}
for k, v in pairs(t) do t[k] = nil end
for i = 10, 1, -2 do table.insert(t, i) end
return t
