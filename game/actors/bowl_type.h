// The three bowls the bowl station hands out; a customer's bowl wish names one too.
#pragma once

enum class BowlType { kRound, kSquare, kSmallCage };

constexpr int kBowlTypeCount = 3;

inline constexpr BowlType kBowlTypes[kBowlTypeCount] = {BowlType::kRound, BowlType::kSquare, BowlType::kSmallCage};

// The row of a per-type table (pictures, icon scales).
constexpr int Number(BowlType type) { return static_cast<int>(type); }
