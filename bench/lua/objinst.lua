-- Object instantiation: many short-lived objects of two classes with methods.
local Toggle = {}
Toggle.__index = Toggle
function Toggle.new(state) return setmetatable({state = state}, Toggle) end
function Toggle:value() return self.state end
function Toggle:activate() self.state = not self.state; return self end
local NthToggle = setmetatable({}, {__index = Toggle})
NthToggle.__index = NthToggle
function NthToggle.new(state, max)
  local o = setmetatable({state = state, count_max = max, counter = 0}, NthToggle)
  return o
end
function NthToggle:activate()
  self.counter = self.counter + 1
  if self.counter >= self.count_max then
    self.state = not self.state
    self.counter = 0
  end
  return self
end
local n = 400000
local toggle = Toggle.new(true)
for i = 1, 5 do toggle:activate() end
print(toggle:value())
for i = 1, n do local t = Toggle.new(true) end
local ntoggle = NthToggle.new(true, 3)
for i = 1, 8 do ntoggle:activate() end
print(ntoggle:value())
for i = 1, n do local t = NthToggle.new(true, 3) end
