-- Method calls through metatables (__index classes).
local Point = {}
Point.__index = Point
function Point.new(x, y)
  return setmetatable({x = x, y = y}, Point)
end
function Point:add(other)
  return Point.new(self.x + other.x, self.y + other.y)
end
function Point:length2()
  return self.x * self.x + self.y * self.y
end
local p = Point.new(0, 0)
local step = Point.new(1, 2)
local sum = 0
for i = 1, 500000 do
  p = p:add(step)
  sum = sum + p:length2() / 1000000
end
print(p.x, p.y, math.floor(sum))
