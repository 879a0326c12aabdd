// The interim main's picture until the game's screens exist: the cleared screen with the
// sparkles effect following the mouse, drawn at most once every 16 ms.
#pragma once
#include "engine/graphics/lua_particle_system.h"

#include <cstdint>
#include <memory>

struct TEvent;

class TMouseSparkles {
public:
    TMouseSparkles();
    // Follows the mouse and draws a frame when one is due; `now` is the application time.
    void HandleEvent(const TEvent& event, uint32_t now);

    static constexpr uint32_t kFrameInterval = 16;   // milliseconds
    static constexpr uint32_t kLongestStep = 100;    // a longer pause does not burst out sparkles

private:
    void DrawFrame();

    std::unique_ptr<TLuaParticleSystem> mSparkles;   // made when the mouse first comes
    bool mActive = false;
    int mX = 0, mY = 0;
    bool mStarted = false;
    uint32_t mLastFrame = 0;
};
