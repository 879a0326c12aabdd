-- Mandelbrot set: floating-point iteration counts over a grid.
local N, iter = 256, 50
local total = 0
for y = 0, N - 1 do
  local ci = 2 * y / N - 1
  for x = 0, N - 1 do
    local cr = 2.5 * x / N - 2
    local zr, zi, n = 0, 0, 0
    while n < iter and zr * zr + zi * zi < 4 do
      zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
      n = n + 1
    end
    total = total + n
  end
end
print(total)
