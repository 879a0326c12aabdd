-- The particle script library: the renderer's members, expression values that compile to
-- native functions, and the helpers effect scripts are written with.

kBlendNormal = 0
kBlendOpaque = 1
kBlendAdditiveAlpha = 2
kBlendSubtractive = 3
kBlendMode = "blendmode"

-- The record layout the renderer reads.
pPosition = Allocate(2)
pUp = Allocate(2)
pScale = Allocate(1)
pColor = Allocate(4)
pFrame = Allocate(1)

ValueMT = {}
ValueMT.__lt = function(...) return CreateValue("lt", arg) end
ValueMT.__le = function(...) return CreateValue("le", arg) end
ValueMT.__add = function(...) return CreateValue("add", arg) end
ValueMT.__sub = function(...) return CreateValue("sub", arg) end
ValueMT.__div = function(...) return CreateValue("div", arg) end
ValueMT.__mul = function(...) return CreateValue("mul", arg) end
ValueMT.__unm = function(...) return CreateValue("unm", arg) end

function CreateValue(name, args)
    t = { cmd = name, params = args }
    setmetatable(t, ValueMT)
    return t
end

ParticleMemberMT.__lt = ValueMT.__lt
ParticleMemberMT.__le = ValueMT.__le
ParticleMemberMT.__add = ValueMT.__add
ParticleMemberMT.__sub = ValueMT.__sub
ParticleMemberMT.__div = ValueMT.__div
ParticleMemberMT.__mul = ValueMT.__mul
ParticleMemberMT.__unm = ValueMT.__unm
ParticleMemberMT.__index = function(member, key)
    if type(key) == "number" then
        local memberBase = GetParticleMemberParts(member)
        return CreateValue("index", { memberBase, key })
    end
    return ParticleMemberMT[key]
end

function ParticleMemberMT.Init(member, expression)
    base, size = GetParticleMemberParts(member)
    CompileParameters({ CreateValue("assign", { expression, base, size }) })
    AccumulateInitStream()
end

function ParticleMemberMT.Anim(member, expression)
    base, size = GetParticleMemberParts(member)
    CompileParameters({ CreateValue("assign", { expression, base, size }) })
    AccumulateAnimStream()
end

function fGreater(a, b) return fLess(b, a) end
function fGreaterEqual(a, b) return fLessEqual(b, a) end

-- Both run every update: a statement has no particle to start from.
function Init(statement)
    CompileParameters({ statement })
    AccumulateAnimStream()
end

function Anim(statement)
    CompileParameters({ statement })
    AccumulateAnimStream()
end

-- The widths of the compiled elements, by index. Kept in a local as well as the global, so a
-- nested expression compiled meanwhile does not take the outer widths' place.
function CompileParameters(params)
    local widths = {}
    sizes = widths
    table.foreachi(params, function(i, value) widths[i] = CompileParam(value) end)
    return widths
end

function Spawn(count)
    CreateParticles(count)
    Create()
end

function Vec2(x, y) return setmetatable({ x, y }, ValueMT) end
function Vec3(x, y, z) return setmetatable({ x, y, z }, ValueMT) end
function Color(r, g, b, a) return setmetatable({ r, g, b, a }, ValueMT) end

function SetBlendMode(mode)
    SetRendererOption1(kBlendMode, mode)
end

-- What a restart sets back to its start: each generator's remainder, each timeout's time.
Restarts = {}

function RestartTimers()
    table.foreachi(Restarts, function(i, restart) restart() end)
end

-- Whole particles for a rate per second over the elapsed milliseconds; the remainder carries
-- over. A rate of 0 or less asks for none and leaves the remainder alone.
function NewParticleGenerator()
    local accumulator = 0
    table.insert(Restarts, function() accumulator = 0 end)
    ParticlesPerSecond = function(rate, ms)
        if not (rate > 0) then
            return 0
        end
        accumulator = accumulator + ms
        local n = math.floor(accumulator / 1000 * rate)
        accumulator = accumulator - math.floor(n * 1000 / rate)
        return n
    end
    return ParticlesPerSecond
end

function NewTimeout(seconds)
    local remaining = seconds
    table.insert(Restarts, function() remaining = seconds end)
    return function(elapsed)
        if remaining < 0 then
            return true
        end
        remaining = remaining - elapsed
        return false
    end
end

function SetTexture(name)
    _SetTexture(name)
end

function RequireVelocity()
    if pVelocity == nil then
        pVelocity = Allocate(2)
    end
end

function SetUpGravity(acceleration)
    RequireVelocity()
    pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, acceleration)))
end

function Update(seconds)
end
