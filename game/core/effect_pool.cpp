// The world's pooled particle effects.
#include "game/core/effect_pool.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/script/script.h"
#include "game/core/step_length.h"

#include <cstring>
#include <iterator>

namespace {
// Plays short particle effects from a small ring of slots, keeping idle loaded systems per kind so
// a firing can skip loading a script. A firing takes the next slot, saves the replaced system for
// reuse where it can, and starts the new effect with its row's script and timing. From then on
// each update moves the system one step and counts its life down, first through emitting and then
// through fading, until the slot goes inactive.
struct KindScript {
    const char* script;
    EffectTiming timing;
};
// Rows are looked up by the kind's number, so their order must follow EffectKind; the assert below
// compares only the counts.
const KindScript kKindTable[EffectPool::kKinds] = {
    {kAngryScript, {50, 80}},  {kBubblesScript, {5, 80}},  {"particles/ptcl_coin.lua", {50, 80}},
    {kHeartsScript, {50, 80}}, {kSmileysScript, {50, 80}}, {kSparkleScript, {50, 60}}};
static_assert(std::size(kEffectKinds) == EffectPool::kKinds, "a row for every kind, in the kinds' order");
}  // namespace

EffectTiming TimingOfEffect(const char* script) {
    for (const KindScript& kind : kKindTable)
        if (std::strcmp(kind.script, script) == 0)
            return kind.timing;
    return {50, 80};
}

Effect::Effect() : mSystem(std::make_shared<TLuaParticleSystem>()) {
    if (mSystem->Load(kKindTable[Number(EffectKind::kSparkles)].script))
        mKind = EffectKind::kSparkles;
    SetActive(true);
    SetActive(false);
}

Effect::Effect(Unloaded) : mSystem(std::make_shared<TLuaParticleSystem>()), mFresh(true) {}

Effect::Effect(std::shared_ptr<TLuaParticleSystem> loaded, EffectKind kind) : mSystem(std::move(loaded)), mKind(kind) {}

void Effect::SetActive(bool on) {
    if (mSystem && mSystem->GetScript())
        mSystem->GetScript()->DoLuaString(on ? kParticlesOn : kParticlesOff);
}

void Effect::Start(EffectKind kind) {
    const bool loaded = mKind == kind;
    if (loaded) {
        mSystem->Restart();
    } else {
        if (!mFresh)
            mSystem->Reset();
        // Cleared before loading, so a failed load leaves no kind and Play won't keep that system
        // as idle.
        mKind.reset();
    }
    mFresh = false;
    mLife.Clear();
    const KindScript& table = kKindTable[Number(kind)];
    if (!loaded && mSystem->Load(table.script))
        mKind = kind;
    mLife.Begin(table.timing);
    mActive = true;
    SetActive(true);
}

void Effect::Stop() {
    SetActive(false);
    mLife.Clear();
    mActive = false;
}

void EffectPool::Preload() {
    for (int kind = 0; kind < kKinds; ++kind) {
        if (!mIdle[kind].empty())
            continue;
        auto system = std::make_shared<TLuaParticleSystem>();
        if (system->Load(kKindTable[kind].script))
            mIdle[kind].push_back(std::move(system));
    }
}

// Slots are reused in ring order, even when the effect there is still running. The old system is
// put away before the idle list is searched, so hearts replacing hearts can take over the same
// system.
void EffectPool::Play(const TVec3& placement, EffectKind kind) {
    // The replaced effect is out of sight from now on: its system, unless a copy still shows it,
    // can serve this very firing.
    if (std::unique_ptr<Effect> old = std::move(mSlots[mNext]);
        old && old->GetKind() && old->mSystem && old->mSystem.use_count() == 1)
        mIdle[Number(*old->GetKind())].push_back(std::move(old->mSystem));
    std::unique_ptr<Effect> effect;
    if (std::vector<std::shared_ptr<TLuaParticleSystem>>& idle = mIdle[Number(kind)]; !idle.empty()) {
        effect = std::make_unique<Effect>(std::move(idle.back()), kind);
        idle.pop_back();
    } else {
        effect = std::make_unique<Effect>(Effect::Unloaded{});
    }
    effect->Start(kind);
    effect->mPlacement = TVec3(placement.x, placement.y, 1.0f);
    mSlots[mNext] = std::move(effect);
    mNext = (mNext + 1) % kSlots;
}

void EffectPool::Update() {
    for (auto& slot : mSlots) {
        if (!slot || !slot->mActive)
            continue;
        slot->mSystem->Update(kStepMs);
        // Bubbles, timed 5 and 80, stop emitting on the 5th tick and end on the 85th.
        switch (slot->mLife.Tick()) {
        case EffectLife::Step::kGoing: break;
        // Only the emitter goes off here; Stop would also clear the fade and hide the particles
        // already out.
        case EffectLife::Step::kEmissionEnds:
            if (slot->mSystem->GetScript())
                slot->mSystem->GetScript()->DoLuaString(kParticlesOff);
            break;
        case EffectLife::Step::kEnds: slot->Stop(); break;
        }
    }
}

void EffectPool::Draw(const TVec3& view) {
    for (auto& slot : mSlots)
        if (slot && slot->mActive)
            slot->mSystem->Draw(TVec3(slot->mPlacement.x + view.x, slot->mPlacement.y + view.y,
                                      slot->mPlacement.z + view.z));
}

// Effects already fading are left to run out, while those still emitting vanish at once without a
// fade.
void EffectPool::StopAll() {
    for (auto& slot : mSlots)
        if (slot && slot->mActive && slot->mLife.IsEmitting())
            slot->Stop();
}
