// The sparkles that follow the mouse in the interim main.
#include "game/core/mouse_sparkles.h"

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/rect.h"
#include "engine/graphics/render_facade.h"
#include "engine/script/script.h"

#include <algorithm>

TMouseSparkles::TMouseSparkles() = default;

void TMouseSparkles::HandleEvent(const TEvent& event, uint32_t now)
{
    // Sparkles start once the mouse is known to be over the window and stop when it leaves.
    const bool pointer = event.code == kEventMouseMove || event.code == kEventMouseDown || event.code == kEventMouseUp;
    if (pointer) {
        mX = event.x;
        mY = event.y;
    }
    const bool active = pointer || (mActive && event.code != kEventCaptureLost);
    // Loaded when first wanted: a run that never sees the mouse pays nothing for it.
    if (active && !mSparkles) {
        mSparkles = std::make_unique<TLuaParticleSystem>();
        if (!mSparkles->Load("particles/ptcl_sparkles.lua"))
            LogPrintf("TMouseSparkles::HandleEvent: Failed to load particles/ptcl_sparkles.lua");
    }
    if (mSparkles && active != mActive)
        mSparkles->GetScript()->DoLuaString(active ? "kActive = 1;" : "kActive = 0;");
    mActive = active;

    if (!mStarted) {
        mStarted = true;
        mLastFrame = now;
    }
    const uint32_t elapsed = now - mLastFrame;
    if (elapsed < kFrameInterval)
        return;
    mLastFrame = now;
    if (mSparkles)
        mSparkles->Update(int(std::min(elapsed, kLongestStep)));
    DrawFrame();
}

void TMouseSparkles::DrawFrame()
{
    TRenderFacade* facade = TRenderFacade::Get();
    if (!facade->BeginDraw(false))
        return;
    facade->FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    if (facade->Begin2d()) {
        if (mSparkles)
            mSparkles->Draw(TVec3(float(mX), float(mY), 0));
        facade->End2d();
    }
    facade->EndDraw(true);
}
