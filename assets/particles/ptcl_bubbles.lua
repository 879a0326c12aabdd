-- Written by tools/assets/gen_particles.py (bash tools/assets/make.sh): edit that, not this file.
-- Soap bubbles that swell and rise from a mess while it is scrubbed (kActive is 1), each
-- popping (a quick fade) by 1.3 s: the mop's effect fades 80 ticks, 1.6 s.
kActive = 0

SetTexture("bubble.png")
SetBlendMode(kBlendNormal)

pVelocity = Allocate(2)
pAge = Allocate(1)
pLife = Allocate(1)
SetNumParticles(40)

pPosition:Init(Vec2(fRange(-22, 22), fRange(-8, 6)))
pVelocity:Init(Vec2(fRange(-10, 10), fRange(-34, -14)))
pScale:Init(fRange(0.25, 0.55))
pLife:Init(fRange(600, 1300))
pColor:Init(Color(1, 1, 1, 1))
SetUpGravity(-12)

pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pScale:Anim(pScale + fTimeScale(0.22))
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0, 120, 0.95, pLife - 200, 0.95, 80, 0)))
Anim(fExpire(fGreater(pAge, pLife)))

NewParticleGenerator()

function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(16, seconds * 1000))
    end
end
