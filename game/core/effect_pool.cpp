// The world's pooled particle effects.
#include "game/core/effect_pool.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/script/script.h"
#include "game/core/step_length.h"

#include <cstring>

namespace {
struct EffectKind {
    const char* script;
    EffectTiming timing;
};
const EffectKind kKindTable[EffectPool::kKinds] = {
    {kAngryScript, {50, 80}},   {"particles/ptcl_bubbles.lua", {5, 80}},
    {"particles/ptcl_coin.lua", {50, 80}},    {kHeartsScript, {50, 80}},
    {"particles/ptcl_smileys.lua", {50, 80}}, {kSparkleScript, {50, 60}}};
}  // namespace

EffectTiming TimingOfEffect(const char* script) {
    for (const EffectKind& kind : kKindTable)
        if (std::strcmp(kind.script, script) == 0)
            return kind.timing;
    return {50, 80};
}

Effect::Effect() : mSystem(std::make_shared<TLuaParticleSystem>()) {
    if (mSystem->Load(kKindTable[5].script))
        mKind = 5;
    SetActive(true);
    SetActive(false);
}

Effect::Effect(Unloaded) : mSystem(std::make_shared<TLuaParticleSystem>()), mFresh(true) {}

Effect::Effect(std::shared_ptr<TLuaParticleSystem> loaded, int kind) : mSystem(std::move(loaded)), mKind(kind) {}

void Effect::SetActive(bool on) {
    if (mSystem && mSystem->GetScript())
        mSystem->GetScript()->DoLuaString(on ? kParticlesOn : kParticlesOff);
}

void Effect::Start(int kind) {
    const bool known = kind >= 0 && kind < EffectPool::kKinds;
    const bool loaded = known && mKind == kind;
    if (loaded) {
        mSystem->Restart();
    } else {
        if (!mFresh)
            mSystem->Reset();
        mKind = -1;
    }
    mFresh = false;
    mLife.Clear();
    if (known) {
        if (!loaded && mSystem->Load(kKindTable[kind].script))
            mKind = kind;
        mLife.Begin(kKindTable[kind].timing);
    }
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

void EffectPool::Play(const TVec3& placement, int kind) {
    // The replaced effect is out of sight from now on: its system, unless a copy still shows it,
    // can serve this very firing.
    if (std::unique_ptr<Effect> old = std::move(mSlots[mNext]);
        old && old->GetKind() >= 0 && old->mSystem && old->mSystem.use_count() == 1)
        mIdle[old->GetKind()].push_back(std::move(old->mSystem));
    std::unique_ptr<Effect> effect;
    if (kind >= 0 && kind < kKinds && !mIdle[kind].empty()) {
        effect = std::make_unique<Effect>(std::move(mIdle[kind].back()), kind);
        mIdle[kind].pop_back();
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
        switch (slot->mLife.Tick()) {
        case EffectLife::Step::kGoing: break;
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

void EffectPool::StopAll() {
    for (auto& slot : mSlots)
        if (slot && slot->mActive && slot->mLife.IsEmitting())
            slot->Stop();
}
