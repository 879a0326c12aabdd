// The side of its target that the tutorial's arrow stands on, its tip toward the target.
#pragma once
#include <cstddef>

enum class ArrowSide {
    kNotSet = -1,  // no side chosen yet
    kRight,        // pointing left
    kLeft,         // pointing right
    kAbove,        // pointing down
    kBelow,        // pointing up
};
constexpr int kArrowSideCount = 4;
inline constexpr ArrowSide kArrowSides[kArrowSideCount] = {ArrowSide::kRight, ArrowSide::kLeft, ArrowSide::kAbove,
                                                           ArrowSide::kBelow};

// A side's place in a table of the four.
constexpr size_t Index(ArrowSide side) { return static_cast<size_t>(side); }
