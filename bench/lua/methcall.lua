-- Method calls through an inherited metatable.
local Toggle = {}
Toggle.__index = Toggle
function Toggle.new(state) return setmetatable({state = state}, Toggle) end
function Toggle:value() return self.state end
function Toggle:activate() self.state = not self.state; return self end
local NthToggle = setmetatable({}, {__index = Toggle})
NthToggle.__index = NthToggle
function NthToggle.new(state, max)
  return setmetatable({state = state, count_max = max, counter = 0}, NthToggle)
end
function NthToggle:activate()
  self.counter = self.counter + 1
  if self.counter >= self.count_max then
    self.state = not self.state
    self.counter = 0
  end
  return self
end
local n = 1000000
local val = true
local toggle = Toggle.new(val)
for i = 1, n do val = toggle:activate():value() end
print(val)
val = true
local ntoggle = NthToggle.new(val, 3)
for i = 1, n do val = ntoggle:activate():value() end
print(val)
