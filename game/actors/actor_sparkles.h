// The particle effect an actor carries (its sparkles): loads an effect script, runs Lua texts
// in it, advances and draws it. The one place the actors touch the particle system.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"

#include <memory>

class TLuaParticleSystem;
class TParticleSystemPool;

class ActorSparkles {
public:
    // With a pool, a script loaded before is taken from it (no reading or running it again)
    // and the system goes back to it when replaced or dropped.
    explicit ActorSparkles(std::shared_ptr<TParticleSystemPool> pool = nullptr);
    ~ActorSparkles();
    ActorSparkles(const ActorSparkles&) = delete;
    ActorSparkles& operator=(const ActorSparkles&) = delete;
    // Loads the effect script; false when it cannot be loaded (the effect then draws nothing).
    bool Load(const TString& scriptName);
    void Run(const TString& luaText);
    void Update(int milliseconds);
    void Draw(const TVec2& point, float z);

    const TString& GetScriptName() const { return mScriptName; }
    bool IsActive() const { return mActive; }
    int GetLiveCount() const;
    const TLuaParticleSystem* GetSystem() const { return mSystem.get(); }

private:
    void Release();

    std::shared_ptr<TParticleSystemPool> mPool;
    std::unique_ptr<TLuaParticleSystem> mSystem;
    TString mScriptName;
    bool mLoaded = false;
    bool mActive = false;     // the last "kActive" the effect was given
    bool mReusable = false;   // the pool's, and no text but kActive was run in it
};
