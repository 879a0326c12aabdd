-- Written by tools/assets/gen_particles.py (bash tools/assets/make.sh): edit that, not this file.
-- Green gravel pouring from the station's spout: small pebbles that fall and scatter
-- below the point where the effect is drawn while kActive is 1. Every pebble is gone within
-- 0.4 s, the time a fill takes to fade.
kActive = 0

SetTexture("sphere.png")
SetBlendMode(kBlendNormal)

pVelocity = Allocate(2)
pAge = Allocate(1)
pLife = Allocate(1)
SetNumParticles(60)

pPosition:Init(Vec2(fRange(-4, 4), fRange(-2, 2)))
pVelocity:Init(Vec2(fRange(-16, 16), fRange(50, 95)))
pScale:Init(fRange(0.16, 0.3))
pLife:Init(fRange(240, 380))
pColor:Init(Color(fRange(0.30, 0.48), fRange(0.55, 0.76), fRange(0.26, 0.40), 1))
SetUpGravity(620)

pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 1, pLife - 90, 1, 90, 0)))
Anim(fExpire(fGreater(pAge, pLife)))

NewParticleGenerator()

function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(70, seconds * 1000))
    end
end
