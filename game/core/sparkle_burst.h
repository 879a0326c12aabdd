// A burst of sparkles a screen runs itself (the calendar's ticked week, the board's expert
// stamp): started, it emits for a while, then what it sent out moves on a while longer, and the
// burst is spent.
#pragma once
#include "engine/core/vec.h"
#include "game/core/effect_life.h"

#include <memory>

class TLuaParticleSystem;

class SparkleBurst {
public:
    static constexpr EffectTiming kTiming = {25, 60};

    SparkleBurst();
    ~SparkleBurst();
    SparkleBurst(const SparkleBurst&) = delete;
    SparkleBurst& operator=(const SparkleBurst&) = delete;

    // Loads the sparkles and switches them on once, so that the first burst costs no load.
    void Prepare();
    // A burst at `at`, from its start also while one runs.
    void Start(const TVec3& at);
    // One tick of a running burst; answers whether it ran (the screen then draws again).
    bool Update();
    void Draw() const;
    bool IsRunning() const { return mRunning; }

private:
    std::unique_ptr<TLuaParticleSystem> mSystem;
    TVec3 mAt;
    EffectLife mLife;
    bool mRunning = false;
};
