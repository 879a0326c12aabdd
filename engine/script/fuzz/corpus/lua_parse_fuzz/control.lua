local x = 0
while x < 10 do
  x = x + 1
  if x == 3 then continue end
  repeat local y = x until y > 0
  if x > 8 then break end
end
local s = "a" .. 'b' .. [[long
string]]
-- comment
--[[ block
comment ]]
return not x and x or -x, x ~= 1, x <= 2, 1 << 3, 16 >> 2
