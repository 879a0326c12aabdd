-- Written by tools/assets/gen_particles.py (bash tools/assets/make.sh): edit that, not this file.
-- Gold coins tossed up from the point where the effect is drawn: they fly out, turn, fall
-- back and fade while kActive is 1. Every coin is gone within 1.25 s (the effect fades 1.6 s).
kActive = 0

SetTexture("coin.png")
SetBlendMode(kBlendNormal)

pVelocity = Allocate(2)
pAge = Allocate(1)
pLife = Allocate(1)
pAngle = Allocate(1)
pSpin = Allocate(1)
SetNumParticles(40)

pPosition:Init(Vec2(fRange(-6, 6), fRange(-4, 4)))
pVelocity:Init(Vec2(fRange(-45, 45), fRange(-150, -105)))
pAngle:Init(fRange(-0.6, 0.6))
pSpin:Init(fRange(-6, 6))
pScale:Init(fRange(0.45, 0.65))
pLife:Init(fRange(850, 1250))
pColor:Init(Color(1, 1, 1, 1))
SetUpGravity(300)

pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAngle:Anim(pAngle + fTimeScale(pSpin))
pUp:Anim(f2dRotation(pAngle - 1.57))
pColor:Anim(Color(1, 1, 1, fFade(pAge, 1, pLife - 250, 1, 250, 0)))
Anim(fExpire(fGreater(pAge, pLife)))

NewParticleGenerator()

function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(14, seconds * 1000))
    end
end
