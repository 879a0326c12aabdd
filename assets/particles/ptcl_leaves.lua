-- Written by tools/assets/gen_particles.py (bash tools/assets/make.sh): edit that, not this file.
-- Autumn leaves drifting down from the top of the screen, rocking from side to side and
-- turning as they fall, while kActive is 1 (all autumn long). The game draws two of these at the top
-- edge; a leaf ends below the floor (660 pixels down) or after 15 s.
kActive = 0

SetTexture("leaf.png")
SetBlendMode(kBlendNormal)

pVelocity = Allocate(2)
pAge = Allocate(1)
pLife = Allocate(1)
pSway = Allocate(1)
pSwayV = Allocate(1)
pAngle = Allocate(1)
pSpin = Allocate(1)
SetNumParticles(40)

pPosition:Init(Vec2(fRange(-140, 140), fRange(-30, -10)))
pVelocity:Init(Vec2(fRange(-8, 8), fRange(38, 62)))
pSwayV:Init(fRange(-45, 45))
pAngle:Init(fRange(0, 6.28))
pSpin:Init(fRange(-1.6, 1.6))
pScale:Init(fRange(0.5, 0.8))
pLife:Init(fRange(11000, 15000))
pColor:Init(fPick(Color(0.93, 0.47, 0.16, 1), Color(0.85, 0.25, 0.12, 1), Color(0.96, 0.74, 0.2, 1), Color(0.62, 0.4, 0.2, 1), Color(0.8, 0.56, 0.16, 1)))

pAge:Anim(pAge + fAge())
pSwayV:Anim(pSwayV - fTimeScale(pSway * 2.5))
pSway:Anim(pSway + fTimeScale(pSwayV))
pPosition:Anim(pPosition + fTimeScale(Vec2(pVelocity[1] + pSwayV, pVelocity[2])))
pAngle:Anim(pAngle + fTimeScale(pSpin))
pUp:Anim(f2dRotation(pAngle))
pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 0, 400, 1, pLife - 1200, 1, 800, 0)))
Anim(fExpire(fGreater(pAge, pLife) + fGreater(pPosition[2], 660)))

NewParticleGenerator()

function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(1.2, seconds * 1000))
    end
end
