// The little "z" images that rise and fade above the doghouse while the store pet sleeps.
#pragma once
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"

#include <memory>
#include <vector>

// Holds short-lived image particles that Update emits, moves and ages and Draw paints; each copies
// the image and origin when emitted, so setting new ones changes only later particles.
class TTexture;

class SleepEmitter {
public:
    struct ZParticle {
        std::shared_ptr<TTexture> mImage;
        DrawParams mParams;
        TVec2 mPosition;
        float mAge = 0;
    };

    void SetImage(std::shared_ptr<TTexture> image) { mImage = std::move(image); }
    void SetOrigin(float x, float y) { mOrigin = TVec2(x, y); }
    float GetRate() const { return mRate; }
    void SetRate(float rate) { mRate = rate; }
    void Reset();
    void Update(float seconds);
    void Draw(const DrawParams& view) const;
    const std::vector<ZParticle>& GetParticles() const { return mParticles; }

private:
    std::vector<ZParticle> mParticles;
    std::shared_ptr<TTexture> mImage;
    TVec2 mOrigin;
    float mRate = 0;
    // Seconds until the next emission; each one adds 1 / mRate, so a rate of 2 spaces them 0.5 s
    // apart.
    float mCountdown = 0;
};
