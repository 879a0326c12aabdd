// A screen's own burst of sparkles: emitting, then moving on, then spent.
#include "game/core/sparkle_burst.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/script/script.h"
#include "game/core/effect_pool.h"
#include "game/core/step_length.h"

// Runs one scripted particle system through a burst: Prepare loads it, Start switches emission on
// and begins the timing, and Update, called once a tick, switches emission off partway and later
// ends the burst.
SparkleBurst::SparkleBurst() : mSystem(std::make_unique<TLuaParticleSystem>()) {}

// Defined here because deleting the system needs its full type, which the header only declares.
SparkleBurst::~SparkleBurst() = default;

void SparkleBurst::Prepare() {
    mSystem->Reset();
    if (mSystem->Load(TString(kSparkleScript)) && mSystem->GetScript())
        mSystem->GetScript()->DoLuaString(kParticlesOn);
    mRunning = false;
}

void SparkleBurst::Start(const TVec3& at) {
    mAt = at;
    if (mSystem->GetScript())
        mSystem->GetScript()->DoLuaString(kParticlesOn);
    mLife.Begin(kTiming);
    mRunning = true;
}

bool SparkleBurst::Update() {
    if (!mRunning)
        return false;
    mSystem->Update(kStepMs);
    switch (mLife.Tick()) {
    case EffectLife::Step::kGoing: break;
    case EffectLife::Step::kEmissionEnds:
        if (mSystem->GetScript())
            mSystem->GetScript()->DoLuaString(kParticlesOff);
        break;
    case EffectLife::Step::kEnds: mRunning = false; break;
    }
    // True on the ending tick too, so the screen redraws without the sparkles.
    return true;
}

void SparkleBurst::Draw() const {
    if (mRunning)
        mSystem->Draw(mAt);
}
