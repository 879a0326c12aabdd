-- Written by tools/assets/gen_particles.py (bash tools/assets/make.sh): edit that, not this file.
-- Water running from the station's tap: drops that fall and spread a little below the point
-- where the effect is drawn while kActive is 1. Every drop is gone within 0.4 s, the time a fill
-- takes to fade.
kActive = 0

SetTexture("drop.png")
SetBlendMode(kBlendNormal)

pVelocity = Allocate(2)
pAge = Allocate(1)
pLife = Allocate(1)
SetNumParticles(50)

pPosition:Init(Vec2(fRange(-3, 3), fRange(-2, 2)))
pVelocity:Init(Vec2(fRange(-10, 10), fRange(40, 90)))
pScale:Init(fRange(0.28, 0.48))
pLife:Init(fRange(250, 380))
pColor:Init(Color(1, 1, 1, 1))
SetUpGravity(620)

pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0.95, pLife - 90, 0.95, 90, 0)))
Anim(fExpire(fGreater(pAge, pLife)))

NewParticleGenerator()

function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(45, seconds * 1000))
    end
end
