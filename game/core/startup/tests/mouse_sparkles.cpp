// The sparkles that follow the mouse over the demonstration screen.
#include "game/core/startup/tests/mouse_sparkles.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/graphics/render_facade.h"
#include "engine/script/script.h"
#include "engine/ui/window_manager.h"

#include <algorithm>

TMouseSparkles::TMouseSparkles() {
    mLoaded = mSparkles.Load("particles/ptcl_sparkles.lua");
    if (!mLoaded)
        LogPrintf("TMouseSparkles::TMouseSparkles: Failed to load particles/ptcl_sparkles.lua");
}

TWindow* TMouseSparkles::Create() { return new TMouseSparkles(); }

bool TMouseSparkles::OnMouseMove(const TPoint* point) {
    mX = point->x;
    mY = point->y;
    if (!mActive && mLoaded) {
        // Sparkles start once the mouse is known to be over the window.
        mActive = true;
        mSparkles.GetScript()->DoLuaString("kActive = 1;");
        mLastStep = TWindowManager::Get() ? TWindowManager::Get()->Now() : 0;
        StartAnimation(kFrameInterval, true, true, false);
    }
    return false;  // what lies beneath handles the pointer
}

bool TMouseSparkles::OnTick() {
    TWindowManager* manager = TWindowManager::Get();
    if (!manager)
        return false;
    const uint32_t now = manager->Now();
    mSparkles.Update(int(std::min(now - mLastStep, kLongestStep)));
    mLastStep = now;
    manager->Invalidate();
    return true;
}

void TMouseSparkles::Draw() {
    if (!mActive)
        return;
    TDraw2dScope scope;
    if (scope.IsOpen())
        mSparkles.Draw(TVec3(float(mX), float(mY), 0));
}
