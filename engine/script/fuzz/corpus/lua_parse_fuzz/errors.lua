local function f(a, b, ...)
  local ok, e = pcall(error, {code = 1})
  return ok, e.code, 0x1F, 3.5e-2
end
return f(1)
