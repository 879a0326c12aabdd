// An actor's sparkles over the engine's particle system.
#include "game/actors/actor_sparkles.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/script/script.h"

ActorSparkles::ActorSparkles() : mSystem(std::make_unique<TLuaParticleSystem>()) {}

ActorSparkles::~ActorSparkles() = default;

bool ActorSparkles::Load(const TString& scriptName) {
    mScriptName = scriptName;
    mActive = false;
    mSystem->Reset();
    mLoaded = mSystem->Load(scriptName);
    return mLoaded;
}

void ActorSparkles::Run(const TString& luaText) {
    if (luaText == TString("kActive = 1;"))
        mActive = true;
    else if (luaText == TString("kActive = 0;"))
        mActive = false;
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

int ActorSparkles::GetLiveCount() const { return mSystem->GetLiveCount(); }
