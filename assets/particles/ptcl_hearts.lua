-- Written by tools/assets/gen_particles.py (bash tools/assets/make.sh): edit that, not this file.
-- Hearts in pinks and reds that pop up and rise over a delighted customer's head while
-- kActive is 1. Every heart is gone within 1.5 s (the effect fades 80 ticks, 1.6 s).
kActive = 0

SetTexture("heart.png")
SetBlendMode(kBlendNormal)

pVelocity = Allocate(2)
pAge = Allocate(1)
pLife = Allocate(1)
pSize = Allocate(1)
SetNumParticles(40)

pPosition:Init(Vec2(fRange(-20, 20), fRange(-6, 4)))
pVelocity:Init(Vec2(fRange(-20, 20), fRange(-70, -48)))
pUp:Init(f2dRotation(fRange(-1.87, -1.27)))
pSize:Init(fRange(0.55, 0.78))
pLife:Init(fRange(1100, 1450))
pColor:Init(Color(1, fRange(0.55, 1), fRange(0.6, 1), 1))
SetUpGravity(18)

pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pScale:Anim(pSize * fFade(pAge, 0.3, 140, 1.2, 110, 1))
pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 1, pLife - 320, 1, 320, 0)))
Anim(fExpire(fGreater(pAge, pLife)))

NewParticleGenerator()

function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(7, seconds * 1000))
    end
end
