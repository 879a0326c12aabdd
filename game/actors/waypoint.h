// One queued entry of a walker's path: a cell to step to, or an action on a target there.
#pragma once
#include <cstdint>

class FRActor;

constexpr int32_t kWaypointMove = 0;
constexpr int32_t kWaypointAction = 1;

struct Waypoint {
    int32_t mKind = kWaypointMove;
    // A move's cell; an action's floor point, where the player clicked its target.
    int32_t mX = 0;
    int32_t mY = 0;
    FRActor* mTarget = nullptr;

    Waypoint() = default;
    Waypoint(int32_t kind, int32_t x, int32_t y, FRActor* target) : mKind(kind), mX(x), mY(y), mTarget(target) {}
};
