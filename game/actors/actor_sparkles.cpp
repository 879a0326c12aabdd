// Actor sparkles until the particle system is available: the script name and the emission
// switch are kept so the actor's counters run as they will with real particles.
#include "game/actors/actor_sparkles.h"

bool ActorSparkles::Load(const TString& scriptName)
{
    mScriptName = scriptName;
    mActive = false;
    return false;
}

void ActorSparkles::Run(const TString& luaText)
{
    if (luaText == TString("kActive = 1;"))
        mActive = true;
    else if (luaText == TString("kActive = 0;"))
        mActive = false;
}

void ActorSparkles::Update(int) {}

void ActorSparkles::Draw(const TVec2&, float) {}
