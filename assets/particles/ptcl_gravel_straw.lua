-- Written by tools/assets/gen_particles.py (bash tools/assets/make.sh): edit that, not this file.
-- Straw shavings pouring into a bowl: short yellow bits that tumble and fall below the point
-- where the effect is drawn while kActive is 1. Every bit is gone within 0.4 s, the time a fill
-- takes to fade.
kActive = 0

SetTexture("leaf.png")
SetBlendMode(kBlendNormal)

pVelocity = Allocate(2)
pAge = Allocate(1)
pLife = Allocate(1)
pAngle = Allocate(1)
pSpin = Allocate(1)
SetNumParticles(60)

pPosition:Init(Vec2(fRange(-4, 4), fRange(-2, 2)))
pVelocity:Init(Vec2(fRange(-16, 16), fRange(50, 95)))
pScale:Init(fRange(0.22, 0.36))
pLife:Init(fRange(240, 380))
pColor:Init(Color(fRange(0.92, 1), fRange(0.8, 0.9), fRange(0.36, 0.5), 1))
SetUpGravity(620)
pAngle:Init(fRange(0, 6.28))
pSpin:Init(fRange(-14, 14))

pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 1, pLife - 90, 1, 90, 0)))
Anim(fExpire(fGreater(pAge, pLife)))
pAngle:Anim(pAngle + fTimeScale(pSpin))
pUp:Anim(f2dRotation(pAngle))

NewParticleGenerator()

function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(55, seconds * 1000))
    end
end
