local P = {}
P.__index = P
function P.new(x) return setmetatable({x = x}, P) end
function P:get(...) return self.x, arg.n end
local p = P.new(3)
return p:get(1, 2), L"wide\x20AC text", "esc\n\065\\"
