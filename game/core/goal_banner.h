// Which goal banner the shop shows over the floor.
#pragma once

enum class GoalBanner {
    kNone,
    kGoal,    // "goal reached"
    kExpert,  // the expert goal reached
};
