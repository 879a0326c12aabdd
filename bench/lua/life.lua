-- Conway's game of life on a wrapped grid of tables, rendered to strings each generation.
local W, H = 64, 48
local function grid()
  local g = {}
  for y = 1, H do g[y] = {} for x = 1, W do g[y][x] = 0 end end
  return g
end
local cur, nxt = grid(), grid()
-- A glider gun of gliders and a few blinkers.
for i = 0, 5 do
  local ox, oy = 3 + i * 9, 3 + i * 6
  cur[oy][ox + 1] = 1; cur[oy + 1][ox + 2] = 1
  cur[oy + 2][ox] = 1; cur[oy + 2][ox + 1] = 1; cur[oy + 2][ox + 2] = 1
end
for x = 20, 22 do cur[30][x] = 1 end
local rendered = 0
for gen = 1, 120 do
  for y = 1, H do
    local up, row, down = cur[y == 1 and H or y - 1], cur[y], cur[y == H and 1 or y + 1]
    local out = nxt[y]
    for x = 1, W do
      local l, r = x == 1 and W or x - 1, x == W and 1 or x + 1
      local n = up[l] + up[x] + up[r] + row[l] + row[r] + down[l] + down[x] + down[r]
      if n == 3 or (n == 2 and row[x] == 1) then out[x] = 1 else out[x] = 0 end
    end
  end
  cur, nxt = nxt, cur
  local lines = {}
  for y = 1, H do
    local cells = {}
    for x = 1, W do cells[x] = cur[y][x] == 1 and "#" or "." end
    lines[y] = table.concat(cells)
  end
  local s = table.concat(lines, "\n")
  local _, alive = string.gsub(s, "#", "#")
  rendered = rendered + alive
end
print(rendered)
