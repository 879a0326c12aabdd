// A ring of five reusable particle effects the world fires at points of the shop (angry cloud,
// bubbles, coins, hearts, smileys, sparkles); each emits for a while and then fades out.
#pragma once
#include "engine/core/vec.h"

#include <memory>

class TLuaParticleSystem;

class Effect {
public:
    // A slot's effect: its system holds the sparkles script, switched on and at once off.
    Effect();
    // An effect about to be started: its new system is not loaded and needs no reset, which
    // halves what firing an effect costs.
    struct Unloaded {};
    explicit Effect(Unloaded);
    void Start(int kind);
    void Stop();
    bool IsActive() const { return mActive; }
    int GetEmitTicks() const { return mEmitTicks; }
    int GetFadeTicks() const { return mFadeTicks; }

    std::shared_ptr<TLuaParticleSystem> mSystem;
    bool mActive = false;
    int mEmitTicks = 0;
    int mFadeTicks = 0;
    TVec3 mPlacement;

private:
    void SetActive(bool on);

    bool mFresh = false;
};

class EffectPool {
public:
    static constexpr int kSlots = 5;

    EffectPool() = default;
    // Slots are made on first use, so a world that fires nothing builds no particle systems.
    void Play(const TVec3& placement, int kind);
    void Update();
    void Draw(const TVec3& view);
    void StopAll();
    const Effect* GetSlot(int index) const { return mSlots[index].get(); }
    int GetNext() const { return mNext; }

private:
    std::unique_ptr<Effect> mSlots[kSlots];
    int mNext = 0;
};
