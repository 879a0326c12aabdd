// The world's pooled particle effects.
#include "game/core/effect_pool.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/script/script.h"

namespace {
struct EffectKind {
    const char* script;
    int emit;
    int fade;
};
const EffectKind kKinds[6] = {{"particles/ptcl_angry.lua", 50, 80},  {"particles/ptcl_bubbles.lua", 5, 80},
                              {"particles/ptcl_coin.lua", 50, 80},   {"particles/ptcl_hearts.lua", 50, 80},
                              {"particles/ptcl_smileys.lua", 50, 80}, {"particles/ptcl_sparkles.lua", 50, 60}};
}  // namespace

Effect::Effect() : mSystem(std::make_shared<TLuaParticleSystem>()) {
    mSystem->Load("particles/ptcl_sparkles.lua");
    SetActive(true);
    SetActive(false);
}

Effect::Effect(Unloaded) : mSystem(std::make_shared<TLuaParticleSystem>()), mFresh(true) {}

void Effect::SetActive(bool on) {
    if (mSystem && mSystem->GetScript())
        mSystem->GetScript()->DoLuaString(on ? "kActive = 1;" : "kActive = 0;");
}

void Effect::Start(int kind) {
    if (!mFresh)
        mSystem->Reset();
    mFresh = false;
    mEmitTicks = 0;
    mFadeTicks = 0;
    if (kind >= 0 && kind < 6) {
        mSystem->Load(kKinds[kind].script);
        mEmitTicks = kKinds[kind].emit;
        mFadeTicks = kKinds[kind].fade;
    }
    mActive = true;
    SetActive(true);
}

void Effect::Stop() {
    SetActive(false);
    mEmitTicks = 0;
    mActive = false;
    mFadeTicks = 0;
}

void EffectPool::Play(const TVec3& placement, int kind) {
    auto effect = std::make_unique<Effect>(Effect::Unloaded{});
    effect->Start(kind);
    effect->mPlacement = TVec3(placement.x, placement.y, 1.0f);
    mSlots[mNext] = std::move(effect);
    mNext = (mNext + 1) % kSlots;
}

void EffectPool::Update() {
    for (auto& slot : mSlots) {
        if (!slot || !slot->mActive)
            continue;
        slot->mSystem->Update(20);
        if (slot->mEmitTicks >= 1) {
            if (--slot->mEmitTicks == 0 && slot->mSystem->GetScript())
                slot->mSystem->GetScript()->DoLuaString("kActive = 0;");
        } else if (slot->mFadeTicks > 0) {
            if (--slot->mFadeTicks == 0)
                slot->Stop();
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
        if (slot && slot->mActive && slot->mEmitTicks > 0 && slot->mFadeTicks > 0)
            slot->Stop();
}
