#!/usr/bin/env python3
"""Random Lua programs in the subset where our dialect and stock Lua 5.1 must agree.

Every program is a fixed prelude followed by independent blocks, one per line group, each run
under pcall and printed through a deterministic `show` (numbers with %.14g, strings escaped,
tables in sorted key order). Constructs whose meaning differs on purpose are never produced:
`^`, `%`, `#`, `...` as a value, closures made in for loops, io/os, bit operators, `continue`,
hexadecimal and `\\x` escapes, strings spelling infinity or NaN handed to tonumber (our numeral
reader takes decimal numerals only, as the original platform's did), long strings, metamethods
reached through the right operand, order comparisons of booleans or functions, getmetatable of
values without a metatable of their own, tables with holes handed to table.getn/insert/remove,
and printed addresses.
"""
import random
import sys

PRELUDE = r'''local function showstr(s)
  local r = string.gsub(s, "[%c\\\"\128-\255]", function(c) return "\\" .. string.byte(c) end)
  return "\"" .. r .. "\""
end
local function keyless(a, b)
  local ta, tb = type(a), type(b)
  if ta ~= tb then return ta < tb end
  return a < b
end
local function nz(x)
  if x == 0 then return 0 end
  return x
end
local function tonum(s)
  if string.find(string.lower(s), "inf") or string.find(string.lower(s), "nan") then return nil end
  if string.find(s, "^%s*[-+]?0[xX]") then return nil end  -- a hexadecimal spelling made by chance
  return tonumber(s)
end
local function show(v, depth)
  local t = type(v)
  if t == "string" then return showstr(v) end
  if t == "number" then return tostring(nz(v)) end
  if t == "boolean" or t == "nil" then return tostring(v) end
  if t ~= "table" then return t end
  depth = depth or 0
  if depth > 2 then return "{...}" end
  local keys, others = {}, 0
  for k in pairs(v) do
    local tk = type(k)
    if tk == "number" or tk == "string" then table.insert(keys, k) else others = others + 1 end
  end
  table.sort(keys, keyless)
  local parts = {}
  for i = 1, table.getn(keys) do
    local k = keys[i]
    table.insert(parts, show(k, 3) .. "=" .. show(rawget(v, k), depth + 1))
  end
  if others > 0 then table.insert(parts, others .. " other keys") end
  return "{" .. table.concat(parts, ",") .. "}"
end
local function out(n, ok, a, b, c, d)
  print(n, ok, show(a), show(b), show(c), show(d))
end
'''

WORDS = ["", "a", "b", "ab", "abc", "hello", "Hello World", "x1y2z3", "  pad  ", "a,b,,c", "key",
         "10", "3.5", " 7 ", "-2", "1e2", "(x)", "[y]", "%", "a.b", "tab\tstop", "new\nline",
         "zzz", "AbC", "123abc", "mixed Case 42"]
PATTERNS = ["a", "%a+", "%d+", "%s", "(%a)(%a)", "(%d)", "%w+", "[abc]", "[^%s]+", "b.", "x?y",
            "%u", "%l+", "()a", "a-b", ".-", "^%a", "%a$", "(%w+),", "%p", "[%d%.]+", "%b()",
            "(h)(e)", "l+", "%S+"]
CAPTURING = {"(%a)(%a)", "(%d)", "()a", "(%w+),", "(h)(e)"}
# Positions and sizes past the int range, where stock Lua 5.0.2 and 5.1 agree: a string position
# is read as a long (past the long range, the smallest long), and a table's field n that is not
# an int is no size.
FAR_POSITIONS = ["2147483648", "-2147483649", "4294967297", "-4294967298", "1e15", "-1e15", "1e300", "-1e300"]
FAR_SIZES = ["2147483648", "-2147483649", "4294967297", "1e300", "-1e300"]
FORMATS = [("%d", "n"), ("%5d", "n"), ("%-4d|", "n"), ("%s", "s"), ("%10s|", "s"), ("%-6s|", "s"),
           ("%.2f", "f"), ("%g", "f"), ("%5.1f", "f"), ("%x", "n"), ("%X", "n"), ("%c", "c"),
           ("%o", "n"), ("%e", "f"), ("[%s=%d]", "sn"), ("%3s:%03d", "sn"), ("%q", "s"), ("%5.2s|", "s")]


def lit_str(s):
    out = []
    for ch in s:
        o = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == "\"":
            out.append("\\\"")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif o < 32 or o > 126:
            out.append("\\%d" % o)
        else:
            out.append(ch)
    return "\"" + "".join(out) + "\""


class Gen:
    def __init__(self, seed, math):
        self.r = random.Random(seed)
        self.math = math
        self.nums = []   # local names holding numbers
        self.strs = []   # local names holding strings
        self.counter = 0

    def name(self, prefix):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    def chance(self, p):
        return self.r.random() < p

    # ---- expressions -----------------------------------------------------------------------

    def num_lit(self):
        c = self.r.random()
        if c < 0.6:
            return str(self.r.randint(-5, 40))
        if c < 0.8:
            return self.r.choice(["0.5", "2.5", "0.25", "1e3", "3.75", "100", "1000000", "0"])
        return "(" + str(self.r.randint(-9, 9)) + ")"

    def num(self, d=0):
        r = self.r
        if d > 3 or r.random() < 0.3:
            if self.nums and r.random() < 0.5:
                return r.choice(self.nums)
            return self.num_lit()
        c = r.randint(0, 12)
        if c <= 3:
            op = r.choice(["+", "-", "*", "/"])
            if op == "/":  # the sign of a zero divisor decides the sign of the infinity
                return "(%s / %s)" % (self.num(d + 1), self.numv(d + 1))
            return "(%s %s %s)" % (self.num(d + 1), op, self.num(d + 1))
        if c == 4:
            return "(-%s)" % self.num(d + 1)
        if c == 5:
            return "string.len(%s)" % self.str(d + 1)
        if c == 6:
            return "(%s + %s)" % (lit_str(str(r.randint(0, 30))), self.num(d + 1))  # string coercion
        if c == 7:
            return "(tonum(%s) or -1)" % self.str(d + 1)
        if c == 8:
            s = r.choice(WORDS[1:])
            return "(string.byte(%s, %s) or 0)" % (lit_str(s), self.pos(1, len(s)))
        if c == 9 and self.math:
            f = r.choice(["floor", "abs", "ceil"])
            return "math.%s(%s)" % (f, self.num(d + 1))
        if c == 10 and self.math:
            return "math.max(%s, %s, %s)" % (self.num(d + 1), self.num(d + 1), self.num(d + 1))
        if c == 11:
            return "(%s and %s or %s)" % (self.boolean(d + 1), self.num(d + 1), self.num(d + 1))
        return self.num_lit()

    # A position in a string: mostly in [lo, hi], now and then one past the int range.
    def pos(self, lo, hi):
        if self.r.random() < 0.15:
            return self.r.choice(FAR_POSITIONS)
        return str(self.r.randint(lo, hi))

    # A number about to become text or table content: a signed zero reads as zero, since Lua 5.1
    # folds constant arithmetic and merges the constants 0 and -0 where Lua 5.0 computes at run time.
    def numv(self, d=0):
        return "nz(%s)" % self.num(d)

    def str(self, d=0):
        r = self.r
        if d > 3 or r.random() < 0.3:
            if self.strs and r.random() < 0.5:
                return r.choice(self.strs)
            return lit_str(r.choice(WORDS))
        c = r.randint(0, 12)
        if c <= 2:
            return "(%s .. %s)" % (self.str(d + 1), self.str(d + 1))
        if c == 3:
            return "(%s .. %s)" % (self.numv(d + 1), self.str(d + 1))
        if c == 4:
            return "string.sub(%s, %s, %s)" % (self.str(d + 1), self.pos(-6, 6), self.pos(-6, 8))
        if c == 5:
            return "string.rep(%s, %d)" % (self.str(d + 1), r.randint(0, 3))
        if c == 6:
            return "string.%s(%s)" % (r.choice(["upper", "lower"]), self.str(d + 1))
        if c == 7:
            return "(%s):%s()" % (self.str(d + 1), r.choice(["upper", "lower"]))
        if c == 8:
            return "tostring(%s)" % self.numv(d + 1)
        if c == 9:
            return "string.char(%s)" % ", ".join(str(r.randint(32, 126)) for _ in range(r.randint(1, 4)))
        if c == 10:
            p = r.choice(PATTERNS)
            return "(string.gsub(%s, %s, %s))" % (self.str(d + 1), lit_str(p), self.repl(p))
        if c == 11:
            return self.fmt(d + 1)
        return lit_str(r.choice(WORDS))

    # A replacement for gsub; "%1" only where the pattern has a capture (Lua 5.0 refuses it
    # otherwise, 5.1 takes the whole match).
    def repl(self, pattern):
        r = self.r
        captures = pattern in CAPTURING
        c = r.randint(0, 4)
        if c == 0:
            return lit_str(r.choice(["", "-", "[%%]", "x"] + (["<%1>", "%1%1"] if captures else [])))
        if c == 1:
            return "function(a, b) return \"<\" .. tostring(a) .. \"|\" .. tostring(b) .. \">\" end"
        if c == 2:
            return "string.upper"
        if c == 3:
            return "function(s) return string.rep(s, 2) end"
        return lit_str("%1" if captures else "%%")

    def fmt(self, d):
        r = self.r
        f, kinds = r.choice(FORMATS)
        args = []
        for k in kinds:
            if k == "n":
                args.append(str(r.randint(0, 4000)))
            elif k == "f":
                args.append(self.numv(d + 1))
            elif k == "c":
                args.append(str(r.randint(65, 122)))
            else:
                args.append(self.str(d + 1))
        return "string.format(%s, %s)" % (lit_str(f), ", ".join(args))

    def boolean(self, d=0):
        r = self.r
        c = r.randint(0, 6)
        if c == 0:
            return "(%s %s %s)" % (self.num(d + 1), r.choice(["<", "<=", ">", ">=", "==", "~="]), self.num(d + 1))
        if c == 1:
            return "(%s %s %s)" % (self.str(d + 1), r.choice(["<", "<=", ">", ">=", "==", "~="]), self.str(d + 1))
        if c == 2:
            return "(%s == %s)" % (self.num(d + 1), self.str(d + 1))
        if c == 3:
            return "(not %s)" % self.boolean(d + 1)
        if c == 4:
            return "(%s %s %s)" % (self.boolean(d + 1), r.choice(["and", "or"]), self.boolean(d + 1))
        if c == 5:
            return "(string.find(%s, %s, 1, true) ~= nil)" % (self.str(d + 1), self.str(d + 1))
        return r.choice(["true", "false", "(nil == false)"])

    def any(self, d=0):
        c = self.r.randint(0, 5)
        if c <= 1:
            return self.numv(d)
        if c <= 3:
            return self.str(d)
        if c == 4:
            return self.boolean(d)
        return self.r.choice(["nil", "{}", "{1, 2}", "{a = 1}"])

    # ---- blocks ----------------------------------------------------------------------------

    def block(self):
        kinds = [self.b_expr, self.b_strings, self.b_find, self.b_list, self.b_hash, self.b_sort,
                 self.b_closures, self.b_varargs, self.b_tailcalls, self.b_recursion, self.b_index_chain,
                 self.b_newindex, self.b_arith_mt, self.b_compare_mt, self.b_concat_mt, self.b_call_mt,
                 self.b_errors, self.b_coroutines, self.b_dump, self.b_errors_runtime, self.b_loops,
                 self.b_methods, self.b_upvalues, self.b_accumulators]
        self.nums, self.strs = [], []
        return self.r.choice(kinds)()

    def setup_locals(self):
        lines = []
        for _ in range(self.r.randint(0, 3)):
            n = self.name("n")
            lines.append("local %s = %s" % (n, self.num()))
            self.nums.append(n)
        for _ in range(self.r.randint(0, 3)):
            s = self.name("s")
            lines.append("local %s = %s" % (s, self.str()))
            self.strs.append(s)
        return lines

    def b_expr(self):
        lines = self.setup_locals()
        return lines, [self.any(), self.any(), self.any(), self.any()]

    def b_strings(self):
        lines = self.setup_locals()
        s = self.name("s")
        lines.append("local %s = %s" % (s, self.str()))
        self.strs.append(s)
        lines.append("%s = %s .. %s" % (s, s, self.str()))
        return lines, [s, self.fmt(1), self.str(), "string.len(%s)" % s]

    def b_find(self):
        r = self.r
        s = lit_str(r.choice(WORDS[1:]) + r.choice(WORDS) + r.choice(WORDS))
        pattern = r.choice(PATTERNS)
        p = lit_str(pattern)
        init = r.choice(["", ", " + self.pos(-12, 12)])
        lines = ["local t = {string.find(%s, %s%s)}" % (s, p, init),
                 "local g, n = string.gsub(%s, %s, %s%s)" % (s, p, self.repl(pattern),
                                                             r.choice(["", ", %d" % r.randint(0, 3)]))]
        return lines, ["t", "g", "n", "string.find(%s, %s, %s, true)" % (s, lit_str(r.choice(WORDS)), self.pos(1, 5))]

    def b_list(self):
        r = self.r
        items = [self.num_lit() for _ in range(r.randint(0, 6))]
        if r.random() < 0.2:
            items.append("n = " + r.choice(FAR_SIZES))
        lines = ["local t = {%s}" % ", ".join(items)]
        for _ in range(r.randint(1, 8)):
            c = r.randint(0, 5)
            if c <= 1:
                lines.append("table.insert(t, %s)" % self.numv(2))
            elif c == 2:
                lines.append("table.insert(t, math_min(table.getn(t) + 1, %d), %s)" % (r.randint(1, 4), self.str(2)))
            elif c == 3:
                lines.append("table.remove(t)")
            elif c == 4:
                lines.append("table.remove(t, 1)")
            else:
                lines.append("if table.getn(t) > 0 then t[1] = %s end" % self.numv(2))
        lines.insert(0, "local function math_min(a, b) if a < b then return a end return b end")
        return lines, ["t", "table.getn(t)", "table.concat(t, %s)" % lit_str(r.choice([",", "", " - "])),
                       "unpack(t)"]

    def b_hash(self):
        r = self.r
        lines = ["local t = {}"]
        keys = ["\"k%d\"" % i for i in range(6)] + [str(i) for i in range(1, 40, 3)] + ["2.5", "-1", "0"]
        for _ in range(r.randint(3, 30)):
            k = r.choice(keys)
            if r.random() < 0.3:
                lines.append("t[%s] = nil" % k)
            else:
                lines.append("t[%s] = %s" % (k, self.any(2)))
        lines.append("for i = 1, %d do t[i * %d] = i end" % (r.randint(0, 40), r.randint(1, 3)))
        lines.append("for i = 1, %d do t[i * 2] = nil end" % r.randint(0, 30))
        lines.append("local cnt = 0 for k, v in pairs(t) do cnt = cnt + 1 end")
        return lines, ["t", "cnt", "t[%s]" % r.choice(keys), "rawget(t, %s)" % r.choice(keys)]

    def b_sort(self):
        r = self.r
        if r.random() < 0.5:
            items = [str(r.randint(-20, 20)) for _ in range(r.randint(0, 25))]
        else:
            items = [lit_str(r.choice(WORDS)) for _ in range(r.randint(0, 25))]
        comp = r.choice(["", ", function(a, b) return a > b end", ", function(a, b) return a < b end"])
        lines = ["local t = {%s}" % ", ".join(items), "table.sort(t%s)" % comp]
        return lines, ["t", "table.concat(t, \",\")", "t[1]", "table.getn(t)"]

    def b_closures(self):
        r = self.r
        lines = ["local function counter(start, step)",
                 "  local n = start",
                 "  return function() n = n + step return n end, function(v) n = v end",
                 "end",
                 "local inc, set = counter(%s, %s)" % (self.num_lit(), self.num_lit()),
                 "local inc2 = counter(%s, 1)" % self.num_lit()]
        for _ in range(r.randint(1, 6)):
            lines.append(r.choice(["inc()", "inc2()", "set(%s)" % self.num_lit()]))
        lines.append("local function compose(f, g) return function(x) return f(g(x)) end end")
        lines.append("local h = compose(function(x) return x .. %s end, function(x) return x * 2 end)" % lit_str(r.choice(WORDS)))
        return lines, ["inc()", "inc2()", "h(%s)" % self.num_lit(), "inc()"]

    def b_upvalues(self):
        r = self.r
        lines = ["local function make()",
                 "  local shared, log = %s, {}" % self.num_lit(),
                 "  local function get() return shared end",
                 "  local function add(v) shared = shared + v table.insert(log, shared) return get() end",
                 "  local function nest() return function() return function() shared = shared * 2 return shared end end end",
                 "  return get, add, nest, log",
                 "end",
                 "local get, add, nest, log = make()",
                 "local get2, add2 = make()"]
        for _ in range(r.randint(1, 6)):
            lines.append(r.choice(["add(%s)" % self.num_lit(), "add2(%s)" % self.num_lit(), "nest()()()"]))
        return lines, ["get()", "get2()", "log", "nest()()() + add(1)"]

    def b_varargs(self):
        r = self.r
        lines = ["local function count(...) return arg.n end",
                 "local function pass(...) return unpack(arg) end",
                 "local function sum(...) local s = 0 for i = 1, arg.n do s = s + (arg[i] or 0) end return s end",
                 "local function tailpass(f, ...) return f(unpack(arg)) end"]
        # unpack(arg) sizes the list by arg.n in Lua 5.0 and by its border in 5.1: no holes there
        holes = ", ".join(self.r.choice([self.num_lit(), "nil"]) for _ in range(r.randint(0, 8)))
        args = ", ".join(self.num_lit() for _ in range(r.randint(0, 8)))
        return lines, ["count(%s)" % holes, "{pass(%s)}" % args, "sum(%s)" % holes,
                       "tailpass(%s, %s)" % (r.choice(["sum", "count", "tostring"]), args)]

    def b_tailcalls(self):
        r = self.r
        lines = ["local mt = {__index = function(t, k) return k .. \"!\" end}",
                 "local function mk(v) return setmetatable({v = v}, mt) end",
                 "local function loop(n, acc) if n == 0 then return acc end return loop(n - 1, acc + n) end",
                 "local function tstr(x) return tostring(x) end",
                 "local function tunpack(t) return unpack(t) end",
                 "local function tcall(f, a, b) return f(a, b) end"]
        big = "{" + ", ".join(str(i) for i in range(r.randint(1, 40))) + "}"
        return lines, ["mk(%s).v" % self.num(), "loop(%d, 0)" % r.randint(0, 300),
                       "{tunpack(%s)}" % big,
                       r.choice(["tstr(%s)" % self.numv(), "tcall(string.rep, %s, 2)" % self.str(),
                                 "mk(1).%s" % r.choice(["a", "zz", "v"])])]

    def b_recursion(self):
        r = self.r
        lines = ["local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end",
                 "local function depth(n) if n == 0 then return 0 end return 1 + depth(n - 1) end",
                 "local function build(n) if n == 0 then return {} end return {n, build(n - 1)} end",
                 "local function ack(m, n) if m == 0 then return n + 1 end if n == 0 then return ack(m - 1, 1) end return ack(m - 1, ack(m, n - 1)) end"]
        return lines, ["fib(%d)" % r.randint(0, 18), "depth(%d)" % r.randint(0, 900),
                       "build(%d)" % r.randint(0, 4), "ack(2, %d)" % r.randint(0, 5)]

    def b_index_chain(self):
        r = self.r
        depth = r.randint(1, 5)
        lines = ["local base = {name = \"base\", f = function(self) return self.name end}"]
        prev = "base"
        for i in range(depth):
            cur = "c%d" % i
            if r.random() < 0.3:
                lines.append("local %s = setmetatable({}, {__index = function(t, k) if k == \"lvl%d\" then return %d end return %s[k] end})" % (cur, i, i, prev))
            else:
                lines.append("local %s = setmetatable({lvl%d = %d}, {__index = %s})" % (cur, i, i, prev))
            prev = cur
        lines.append("local obj = setmetatable({name = %s}, {__index = %s})" % (self.str(2), prev))
        key = r.choice(["name", "lvl0", "lvl%d" % (depth - 1), "missing", "f"])
        return lines, ["obj.%s" % key, "obj:f()", "rawget(obj, \"lvl0\")",
                       "base.lvl0 == nil and %s.lvl0" % prev]

    def b_newindex(self):
        r = self.r
        lines = ["local log = {}",
                 "local store = {}",
                 "local t = setmetatable({}, {__newindex = function(t, k, v) table.insert(log, k) rawset(t, k, v) end})",
                 "local u = setmetatable({}, {__newindex = store, __index = store})"]
        for _ in range(r.randint(1, 8)):
            k = r.choice(["a", "b", "c", "d"])
            lines.append(r.choice(["t.%s = %s" % (k, self.num(2)), "u.%s = %s" % (k, self.str(2))]))
        return lines, ["log", "t", "store", "rawget(u, \"a\")"]

    def b_arith_mt(self):
        r = self.r
        lines = ["local V = {}",
                 "V.__index = V",
                 "local function vec(x, y) return setmetatable({x = x, y = y}, V) end",
                 "V.__add = function(a, b) if type(b) == \"number\" then return vec(a.x + b, a.y + b) end return vec(a.x + b.x, a.y + b.y) end",
                 "V.__sub = function(a, b) return vec(a.x - b.x, a.y - b.y) end",
                 "V.__mul = function(a, b) if type(b) == \"number\" then return vec(a.x * b, a.y * b) end return a.x * b.x + a.y * b.y end",
                 "V.__div = function(a, b) return vec(a.x / b, a.y / b) end",
                 "V.__unm = function(a) return vec(-a.x, -a.y) end",
                 "V.__eq = function(a, b) return a.x == b.x and a.y == b.y end",
                 "function V:len2() return self * self end",
                 "local a, b = vec(%s, %s), vec(%s, %s)" % (self.num_lit(), self.num_lit(), self.num_lit(), self.num_lit())]
        exprs = ["a + b", "a - b", "a * b", "a * %s" % self.num_lit(), "a + %s" % self.num_lit(),
                 "-a", "(a + b):len2()", "a / 2", "a == b", "a == vec(a.x, a.y)", "a ~= b", "(-(-a)) == a"]
        return lines, [r.choice(exprs) for _ in range(4)]

    def b_compare_mt(self):
        r = self.r
        lines = ["local R = {}",
                 "R.__lt = function(a, b) return a.v < b.v end",
                 "R.__le = function(a, b) return a.v <= b.v end",
                 "local function rv(v) return setmetatable({v = v}, R) end",
                 "local O = {__lt = function(a, b) return a.v < b.v end}",
                 "local function ov(v) return setmetatable({v = v}, O) end",
                 "local x, y = rv(%s), rv(%s)" % (self.num_lit(), self.num_lit())]
        exprs = ["x < y", "x <= y", "x > y", "x >= y", "ov(1) <= ov(2)", "ov(3) >= ov(2)", "x == y",
                 "rv(1) < rv(1)", "pcall(function() return x < 1 end)", "pcall(function() return {} < {} end)"]
        return lines, [r.choice(exprs) for _ in range(4)]

    def b_concat_mt(self):
        r = self.r
        lines = ["local C = {}",
                 "C.__concat = function(a, b) if type(a) == \"table\" then a = a.s end if type(b) == \"table\" then b = b.s end return a .. \"+\" .. b end",
                 "local function cs(s) return setmetatable({s = s}, C) end",
                 "local p, q = cs(%s), cs(%s)" % (self.str(2), self.str(2))]
        exprs = ["p .. q", "p .. \"x\"", "\"x\" .. p .. \"y\"", "p .. 1", "p .. q .. \"z\"",
                 "\"a\" .. \"b\" .. p .. \"c\"", "pcall(function() return p .. nil end)",
                 "pcall(function() return {} .. \"x\" end)"]
        return lines, [r.choice(exprs) for _ in range(4)]

    def b_call_mt(self):
        r = self.r
        lines = ["local K = {__call = function(self, a, b) return self.base + (a or 0) * (b or 1) end}",
                 "local k = setmetatable({base = %s}, K)" % self.num_lit(),
                 "local function via(f, a) return f(a, 2) end"]
        return lines, ["k(%s)" % self.num_lit(), "k(%s, %s)" % (self.num_lit(), self.num_lit()),
                       "via(k, %s)" % self.num_lit(), "pcall(function() return ({})(1) end)"]

    def b_errors(self):
        r = self.r
        lines = ["local function thrower(kind, v)",
                 "  if kind == 1 then error(v) end",
                 "  if kind == 2 then error(v, 0) end",
                 "  if kind == 3 then error({code = v}) end",
                 "  if kind == 4 then error(v, 2) end",
                 "  return v",
                 "end",
                 "local function nested(v) local ok, e = pcall(thrower, 1, v) error(e, 0) end",
                 "local function handler(e) return \"handled: \" .. tostring(type(e) == \"table\" and e.code or e) end"]
        v = r.choice([self.str(2), self.num_lit()])
        return lines, ["{pcall(thrower, %d, %s)}" % (r.randint(0, 4), v), "{pcall(nested, %s)}" % v,
                       "{xpcall(function() return thrower(%d, %s) end, handler)}" % (r.randint(0, 3), v),
                       "{pcall(error, nil)}"]

    def b_errors_runtime(self):
        r = self.r
        ops = ["local x = nil return x.field", "local x = nil return x + 1", "return nil .. \"a\"",
               "local t = {} return t.a.b", "return undefined_global()", "local s = \"a\" return s + 1",
               "return 1 < \"2\"", "return {} < 1", "local f = 5 return f()", "return (\"x\"):nosuch()",
               "local t = {} t[nil] = 1", "return string.rep()", "return string.sub()", "return table.insert(nil, 1)",
               "return tostring()", "return setmetatable(1, {})", "return (nil)[1]", "local a = {} return -a",
               "local t = setmetatable({}, {__index = function(t, k) error(\"idx \" .. k) end}) return t.q",
               "return string.format(\"%d\", \"x\")", "return unpack(nil)", "return ipairs()",
               "return coroutine.resume(1)", "return string.char(65, \"b\")", "return (1)()"]
        picks = [r.choice(ops) for _ in range(4)]
        return [], ["{pcall(function() %s end)}" % p for p in picks]

    def b_coroutines(self):
        r = self.r
        lines = ["local function gen(n) return coroutine.wrap(function() for i = 1, n do coroutine.yield(i, i * 2) end return \"done\" end) end",
                 "local g = gen(%d)" % r.randint(0, 4),
                 "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) local d, e = coroutine.yield(c * 2) return d, e, \"end\" end)",
                 "local log = {}",
                 "local function step(...) local t = {coroutine.resume(co, unpack(arg))} table.insert(log, coroutine.status(co)) return t end",
                 "local bad = coroutine.create(function() pcall(function() coroutine.yield(1) end) return 2 end)",
                 "local boom = coroutine.create(function() error(\"inside\") end)",
                 "local boomt = coroutine.create(function() error({1, 2}) end)",
                 "local ty = coroutine.wrap(function(a) local function again(x) return coroutine.yield(x + 1) end local b = again(a) return again(b * 10) end)"]
        exprs = ["{g()}", "{step(1, 2)}", "{step(%s)}" % self.num_lit(), "log", "{coroutine.resume(bad)}",
                 "{coroutine.resume(boom)}", "{coroutine.resume(boom)}", "coroutine.status(boom)",
                 "{coroutine.resume(boomt)}", "{pcall(g)}", "{g()}", "coroutine.status(co)",
                 "{pcall(coroutine.wrap(function() error(\"w\") end))}",
                 "{coroutine.resume(coroutine.create(function(...) return arg.n end), 1, nil, 3)}",
                 "{ty(%s)}" % self.num_lit(), "{ty(2), ty(3), pcall(ty, 4)}"]
        return lines, [r.choice(exprs) for _ in range(4)]

    def b_dump(self):
        r = self.r
        body = r.choice(["return a + b", "return a .. \"|\" .. b", "local t = {a, b} return t[2], t[1]",
                         "if a == b then return \"same\" end return string.rep(\"-\", 3)",
                         "local s = 0 for i = 1, 10 do s = s + i end return s + a",
                         "return string.format(\"%s:%s\", tostring(a), tostring(b))",
                         "local function inner(x) return x * 2 end return inner(a), inner(b)"])
        lines = ["local function f(a, b) %s end" % body,
                 "local g = loadstring(string.dump(f))",
                 "local h = loadstring(\"local a, b = %s, %s return a, b\")" % (self.num_lit(), self.num_lit()),
                 "local h2 = loadstring(string.dump(h))"]
        a, b = self.num_lit(), self.num_lit()
        return lines, ["{f(%s, %s)}" % (a, b), "{g(%s, %s)}" % (a, b), "{h2()}",
                       "{pcall(string.dump, print)}"]

    def b_loops(self):
        r = self.r
        lines = ["local acc = {}"]
        start, stop = r.randint(-3, 5), r.randint(-3, 12)
        step = r.choice(["", ", 2", ", -1", ", 0.5", ", 3"])
        lines.append("for i = %d, %d%s do table.insert(acc, i) end" % (start, stop, step))
        lines.append("local n = 0 while n < %d do n = n + 1 if n == %d then break end end" % (r.randint(0, 9), r.randint(0, 9)))
        lines.append("local m = 0 repeat m = m + 2 until m >= %d" % r.randint(0, 9))
        lines.append("local w = {} for k, v in ipairs({%s}) do w[v] = k end" % ", ".join(lit_str(r.choice(WORDS)) for _ in range(r.randint(0, 5))))
        return lines, ["acc", "n", "m", "w"]

    # Sums and differences kept in a local across passes (`x = x + y', `x = x - y', and the
    # operands the other way round), with NaNs of both signs, infinities and zeros among the
    # operands: of two NaNs the result is the left operand's, so the order of the operands shows
    # in the printed sign ("nan" or "-nan"). The specials are made at run time, so that neither
    # dialect folds them.
    def b_accumulators(self):
        r = self.r
        lines = ["local z = 0", "local nan = z / z", "local pnan = -nan", "local inf = 1 / z",
                 "local ninf = -inf"]
        specials = ["nan", "pnan", "inf", "ninf", "z", "(-z)"]

        def special():
            return r.choice(["nan", "pnan"]) if r.random() < 0.5 else r.choice(specials)

        def operand(loop_var):
            c = r.random()
            if c < 0.6:
                return special()
            if c < 0.6 and loop_var:
                return loop_var
            return self.num_lit()

        accs = []
        for _ in range(r.randint(1, 3)):
            a = self.name("x")
            lines.append("local %s = %s" % (a, special() if r.random() < 0.8 else self.num_lit()))
            accs.append(a)

        def steps(loop_var):
            out = []
            for _ in range(r.choice([1, 1, 2, 3])):
                a = r.choice(accs)
                y = operand(loop_var)
                form = r.randint(0, 3)
                if form == 0:
                    out.append("%s = %s + %s" % (a, a, y))
                elif form == 1:
                    out.append("%s = %s - %s" % (a, a, y))
                elif form == 2:
                    out.append("%s = %s + %s" % (a, y, a))
                else:
                    out.append("%s = %s - %s" % (a, y, a))
            return " ".join(out)

        kind = r.choice([0, 0, 0, 1, 2])
        if kind == 0:
            lines.append("for i = 1, %d do %s end" % (r.randint(1, 4), steps("i")))
        elif kind == 1:
            lines.append("local k = 0 while k < %d do k = k + 1 %s end" % (r.randint(1, 4), steps("k")))
        else:
            lines.append(steps(None))
        while len(accs) < 4:
            accs.append(r.choice(specials))
        return lines, accs[:4]

    def b_methods(self):
        r = self.r
        lines = ["local Account = {}",
                 "Account.__index = Account",
                 "function Account.new(b) local o = {balance = b} setmetatable(o, Account) return o end",
                 "function Account:deposit(v) self.balance = self.balance + v return self end",
                 "function Account:withdraw(v) if v > self.balance then error(\"insufficient funds\") end self.balance = self.balance - v return self end",
                 "local Special = setmetatable({}, {__index = Account})",
                 "Special.__index = Special",
                 "function Special.new(b, limit) local o = Account.new(b) o.limit = limit return setmetatable(o, Special) end",
                 "function Special:withdraw(v) if v - self.balance >= self.limit then error(\"over limit\") end self.balance = self.balance - v return self end",
                 "local acc = Special.new(%s, %s)" % (self.num_lit(), self.num_lit())]
        ops = []
        for _ in range(r.randint(1, 6)):
            ops.append(r.choice(["acc:deposit(%s)" % self.num_lit(), "pcall(acc.withdraw, acc, %s)" % self.num_lit(),
                                 "pcall(Account.withdraw, acc, %s)" % self.num_lit()]))
        lines.extend(ops)
        return lines, ["acc.balance", "{pcall(acc.withdraw, acc, %s)}" % self.num_lit(), "acc:deposit(1).balance",
                       "getmetatable(acc) == Special"]


def program(seed, blocks=None, math=True):
    g = Gen(seed, math)
    n = blocks if blocks is not None else g.r.randint(6, 14)
    out = [PRELUDE]
    for b in range(n):
        lines, results = g.block()
        out.append("do")
        out.append("local ok, r1, r2, r3, r4 = pcall(function()")
        out.extend(lines)
        out.append("return " + ", ".join(results))
        out.append("end)")
        out.append("out(%d, ok, r1, r2, r3, r4)" % (b + 1))
        out.append("end")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    sys.stdout.write(program(seed))
