-- Gold sparkles that rise, turn and fade around the point where the effect is drawn. They are
-- emitted while kActive is 1 ("kActive = 1;") and no longer once "kActive = 0;" runs; every
-- sparkle is gone within 1.1 s of its birth.
kActive = 0

SetTexture("shiny.png")
SetBlendMode(kBlendAdditiveAlpha)

pVelocity = Allocate(2)
pAngle = Allocate(1)
pSpin = Allocate(1)
pAge = Allocate(1)
pLife = Allocate(1)
SetNumParticles(120)

pPosition:Init(f2dRadius(fRange(2, 16)))
pVelocity:Init(Vec2(fRange(-14, 14), fRange(-55, -25)))
pAngle:Init(fRange(0, 6.28))
pSpin:Init(fRange(-5, 5))
pScale:Init(fRange(0.35, 0.8))
pLife:Init(fRange(650, 1100))
pColor:Init(Color(1, fRange(0.72, 0.88), fRange(0.18, 0.35), 1))

-- The rise slows a little as a sparkle ages.
SetUpGravity(18)
pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAngle:Anim(pAngle + fTimeScale(pSpin))
pUp:Anim(f2dRotation(pAngle))
pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 0, 80, 1, 250, 1, pLife - 330, 0)))
Anim(fExpire(fGreater(pAge, pLife)))

NewParticleGenerator()

function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(60, seconds * 1000))
    end
end
