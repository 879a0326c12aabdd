// The particle effect an actor carries (its sparkles): loads an effect script, runs Lua texts
// in it, advances and draws it. The one place the actors touch the particle system.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"

#include <memory>

class TLuaParticleSystem;

class ActorSparkles {
public:
    ActorSparkles();
    ~ActorSparkles();
    // Loads the effect script; false when it cannot be loaded (the effect then draws nothing).
    bool Load(const TString& scriptName);
    void Run(const TString& luaText);
    void Update(int milliseconds);
    void Draw(const TVec2& point, float z);

    const TString& GetScriptName() const { return mScriptName; }
    bool IsActive() const { return mActive; }
    int GetLiveCount() const;

private:
    std::unique_ptr<TLuaParticleSystem> mSystem;
    TString mScriptName;
    bool mLoaded = false;
    bool mActive = false;  // the last "kActive" the effect was given
};
