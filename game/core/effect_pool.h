// A ring of five reusable particle effects the world fires at points of the shop (angry cloud,
// bubbles, coins, hearts, smileys, sparkles); each emits for a while and then fades out.
#pragma once
#include "engine/core/vec.h"
#include "game/core/effect_life.h"

#include <memory>
#include <optional>
#include <vector>

class TLuaParticleSystem;

// The sparkles: an announced new item, a pen fed or cleaned, the keeper's cheer, the calendar's
// and the board's stars.
inline constexpr char kSparkleScript[] = "particles/ptcl_sparkles.lua";
// A customer's (or the celebrity's) delight, and a customer's (or the antagonist's) anger.
inline constexpr char kHeartsScript[] = "particles/ptcl_hearts.lua";
inline constexpr char kAngryScript[] = "particles/ptcl_angry.lua";
// The agent's delight.
inline constexpr char kSmileysScript[] = "particles/ptcl_smileys.lua";
// A mess's bubbles.
inline constexpr char kBubblesScript[] = "particles/ptcl_bubbles.lua";

// How long an effect emits and then fades, in ticks: the pool's own for its scripts, 50 and 80
// for any other.
EffectTiming TimingOfEffect(const char* script);

// The pool's effects, each with a script of its own.
enum class EffectKind { kAngry, kBubbles, kCoin, kHearts, kSmileys, kSparkles };
inline constexpr EffectKind kEffectKinds[] = {EffectKind::kAngry,  EffectKind::kBubbles, EffectKind::kCoin,
                                              EffectKind::kHearts, EffectKind::kSmileys, EffectKind::kSparkles};
// A kind's row in the pool's tables.
constexpr int Number(EffectKind kind) { return static_cast<int>(kind); }

class Effect {
public:
    // A slot's effect: its system holds the sparkles script, switched on and at once off.
    Effect();
    // An effect about to be started: its new system is not loaded and needs no reset, which
    // halves what firing an effect costs.
    struct Unloaded {};
    explicit Effect(Unloaded);
    // An effect taking over an idle system that holds the kind's script already.
    Effect(std::shared_ptr<TLuaParticleSystem> loaded, EffectKind kind);
    // A system that holds the kind's script starts over; any other is reset and loads it.
    void Start(EffectKind kind);
    // The kind whose script the system holds; none when its script did not load.
    std::optional<EffectKind> GetKind() const { return mKind; }
    void Stop();
    bool IsActive() const { return mActive; }
    int GetEmitTicks() const { return mLife.GetEmitTicks(); }
    int GetFadeTicks() const { return mLife.GetFadeTicks(); }

    std::shared_ptr<TLuaParticleSystem> mSystem;
    bool mActive = false;
    EffectLife mLife;
    TVec3 mPlacement;

private:
    void SetActive(bool on);

    bool mFresh = false;
    std::optional<EffectKind> mKind;
};

class EffectPool {
public:
    static constexpr int kSlots = 5;
    static constexpr int kKinds = 6;

    EffectPool() = default;
    // Slots are made on first use. Preloading keeps one idle loaded system of every kind, so
    // firing reads and runs no script: the world does it while it is built.
    void Preload();
    // A replaced slot's system waits, idle, for its kind to fire again and starts over then.
    // A kind has more than one system only while several of it show at once, so at most
    // kSlots each.
    void Play(const TVec3& placement, EffectKind kind);
    void Update();
    void Draw(const TVec3& view);
    void StopAll();
    const Effect* GetSlot(int index) const { return mSlots[index].get(); }
    int GetNext() const { return mNext; }
    // Tests: the idle systems kept for a kind.
    const std::vector<std::shared_ptr<TLuaParticleSystem>>& GetIdle(EffectKind kind) const {
        return mIdle[Number(kind)];
    }

private:
    std::unique_ptr<Effect> mSlots[kSlots];
    std::vector<std::shared_ptr<TLuaParticleSystem>> mIdle[kKinds];
    int mNext = 0;
};
