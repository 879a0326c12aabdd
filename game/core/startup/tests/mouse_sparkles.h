// The game's gold sparkles following the mouse, as a window laid over a screen: it lets every
// pointer event through to what lies beneath, and asks for frames while sparkles are shown.
#pragma once
#include "engine/graphics/lua_particle_system.h"
#include "engine/ui/window.h"

#include <cstdint>

class TMouseSparkles : public TWindow {
public:
    TMouseSparkles();

    static TWindow* Create();
    static TWindowFactory ClassId() { return &TMouseSparkles::Create; }
    const char* GetClassName() const override { return "TMouseSparkles"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
    bool OnMouseMove(const TPoint* point) override;
    bool OnTick() override;
    void Draw() override;

    static constexpr int kFrameInterval = 16;      // milliseconds
    static constexpr uint32_t kLongestStep = 100;  // a longer pause does not burst out sparkles

private:
    TLuaParticleSystem mSparkles;
    bool mLoaded = false;
    bool mActive = false;
    int mX = 0, mY = 0;
    uint32_t mLastStep = 0;
};
