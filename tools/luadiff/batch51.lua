-- Runs Lua files one after another in this one lua5.1 process, each as `lua5.1 FILE` run alone
-- would (a process costs more than a generated program here), and writes "MARK status" on
-- standard output and "MARK" on the error output after each:
--   lua5.1 batch51.lua --batch MARK FILE...   (the arguments twlua takes for the same)
-- Between two files everything a file can reach without the debug library is put back as a fresh
-- interpreter has it. The differential tester runs alone again every file whose result here
-- differs from twlua's, so a trace one file leaves for the next can cost time, not a false result.
local args = arg
assert(args[1] == "--batch" and args[2], "usage: lua5.1 batch51.lua --batch MARK FILE...")
local mark, progname = args[2], args[-1]

local pairs, next, type, tostring, rawset, loadfile, xpcall = pairs, next, type, tostring, rawset, loadfile, xpcall
local setfenv, collectgarbage = setfenv, collectgarbage
local debug_setmetatable, debug_getmetatable = debug.setmetatable, debug.getmetatable
local traceback, randomseed = debug.traceback, math.randomseed
local io_output, io_input, stdout, stderr, stdin = io.output, io.input, io.stdout, io.stderr, io.stdin
local write_out, write_err, flush = stdout.write, stderr.write, stdout.flush
local G = _G
local a_thread = coroutine.create(function() end)

-- Every table a file can reach from the globals without the debug library, with what it holds
-- and its metatable as the interpreter starts.
local kept = {}
local function keep(t)
    if type(t) ~= "table" or kept[t] then return end
    local copy = {}
    for k, v in pairs(t) do copy[k] = v end
    kept[t] = {copy = copy, meta = debug_getmetatable(t)}
    for _, v in pairs(copy) do keep(v) end
    keep(debug_getmetatable(t))
end
local stringmeta = debug_getmetatable("")
local filemeta = debug_getmetatable(stdout)
G.arg = nil  -- the driver's own, not the file's
keep(G)
keep(stringmeta)
keep(filemeta)

local function restore()
    for t, saved in pairs(kept) do
        local k = next(t)
        while k ~= nil do
            local after = next(t, k)
            if saved.copy[k] == nil then rawset(t, k, nil) end
            k = after
        end
        for k, v in pairs(saved.copy) do rawset(t, k, v) end
        debug_setmetatable(t, saved.meta)
    end
    debug_setmetatable("", stringmeta)
    debug_setmetatable(stdout, filemeta)
    -- values whose types have no metatable at start
    debug_setmetatable(0, nil)
    debug_setmetatable(true, nil)
    debug_setmetatable(nil, nil)
    debug_setmetatable(print, nil)
    debug_setmetatable(a_thread, nil)
    setfenv(0, G)
    io_output(stdout)
    io_input(stdin)
    collectgarbage("restart")
    collectgarbage("setpause", 200)
    collectgarbage("setstepmul", 200)
    -- the previous file's garbage goes, and its finalizers run, before its end mark
    collectgarbage("collect")
end

-- as the standalone interpreter: the message with a traceback; other values stay as they are
local function handler(msg)
    if type(msg) ~= "string" and type(msg) ~= "number" then return msg end
    return traceback(msg, 2)
end

for i = 3, table.getn(args) do
    local path = args[i]
    G.arg = {[-1] = progname, [0] = path}
    randomseed(1)  -- the C library's generator as a process starts it
    local status = 0
    local chunk, err = loadfile(path)
    local ok = chunk ~= nil
    if ok then ok, err = xpcall(chunk, handler) end
    if not ok then
        if type(err) ~= "string" and type(err) ~= "number" then err = "(error object is not a string)" end
        write_err(stderr, progname, ": ", tostring(err), "\n")
        status = 1
    end
    restore()
    write_out(stdout, mark, " ", status, "\n")
    flush(stdout)
    write_err(stderr, mark, "\n")
end
