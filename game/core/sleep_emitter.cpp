// The doghouse's "z" particles: emitted at a rate, rising up and left, fading in their second second.
#include "game/core/sleep_emitter.h"
#include "engine/graphics/texture.h"

namespace {
// Steps of 0.02 s do not add up exactly in floats; without slack a half-second rate would emit
// a tick early now and then, and a two-second life end a tick late.
constexpr float kSlack = 1e-4f;
}  // namespace

void SleepEmitter::Reset() {
    mParticles.clear();
    mCountdown = 0;
}

void SleepEmitter::Update(float seconds) {
    if (mParticles.empty() && mRate <= 0)
        return;
    mCountdown -= seconds;
    if (mRate > 0)
        while (mCountdown < -kSlack) {
            ZParticle particle;
            particle.mImage = mImage;
            particle.mPosition = mOrigin;
            particle.mParams = DrawParams(mOrigin, 1.0f, 1.0f);
            mParticles.push_back(particle);
            mCountdown += 1.0f / mRate;
        }
    for (ZParticle& p : mParticles) {
        p.mAge += seconds;
        p.mPosition = p.mPosition + TVec2(-15.0f * seconds, -25.0f * seconds);
        if (p.mAge > 2.0f)
            p.mParams.mAlpha = 0;
        else if (p.mAge > 1.0f)
            p.mParams.mAlpha = 2.0f - p.mAge;
        const float alpha = p.mParams.mAlpha;
        p.mParams = DrawParams(p.mPosition, alpha, p.mAge * 0.5f);
    }
    std::erase_if(mParticles, [](const ZParticle& p) { return p.mAge >= 2.0f - kSlack; });
}

void SleepEmitter::Draw(const DrawParams& view) const {
    for (const ZParticle& p : mParticles)
        if (p.mImage)
            p.mImage->Draw(p.mParams.Combine(view));
}
