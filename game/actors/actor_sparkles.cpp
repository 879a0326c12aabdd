// An actor's sparkles over the engine's particle system.
#include "game/actors/actor_sparkles.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/particle_system_pool.h"
#include "engine/script/script.h"

// Wraps one particle system, either taken from a shared pool or built here when there is no pool.
// Load swaps the system, Run feeds it Lua text and tracks whether it is switched on, and Update
// and Draw do nothing until a load has succeeded. A pooled system returns to the pool only while
// kActive texts alone have been run in it.
ActorSparkles::ActorSparkles(std::shared_ptr<TParticleSystemPool> pool) : mPool(std::move(pool)) {}

ActorSparkles::~ActorSparkles() { Release(); }

void ActorSparkles::Release() {
    if (mReusable && mSystem)
        mPool->Give(mScriptName, std::move(mSystem));
    mSystem.reset();
    mReusable = false;
    mLoaded = false;
}

bool ActorSparkles::Load(const TString& scriptName) {
    // Must come before the name changes: Release gives the old system back under the old
    // mScriptName.
    Release();
    mScriptName = scriptName;
    mActive = false;
    if (mPool) {
        mSystem = mPool->Take(scriptName);
        mReusable = mSystem != nullptr;
        mLoaded = mSystem != nullptr;
    } else {
        mSystem = std::make_unique<TLuaParticleSystem>();
        mLoaded = mSystem->Load(scriptName);
    }
    return mLoaded;
}

void ActorSparkles::Run(const TString& luaText) {
    if (luaText == TString(kParticlesOn))
        mActive = true;
    else if (luaText == TString(kParticlesOff))
        mActive = false;
    else
        mReusable = false;  // the pool could not set back what this changes
    if (mLoaded)
        mSystem->GetScript()->DoLuaString(luaText);
}

void ActorSparkles::Update(int milliseconds) {
    if (mLoaded)  // a missing script would report its missing Update every tick
        mSystem->Update(milliseconds);
}

void ActorSparkles::Draw(const TVec2& point, float z) {
    if (mLoaded)
        mSystem->Draw(TVec3(point, z));
}

int ActorSparkles::GetLiveCount() const { return mSystem ? mSystem->GetLiveCount() : 0; }
