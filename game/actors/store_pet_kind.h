// The store pet the player chose: a kitten, a puppy or a hedgehog, or none yet.
#pragma once
#include <optional>

// The player's choice, which in a challenge sets the level too; none while not chosen.
enum class StorePetKind { kKitten, kPuppy, kHedgehog, kNone };

constexpr int Number(StorePetKind kind) { return static_cast<int>(kind); }
// A stored number as a kind; none outside the numbering.
constexpr std::optional<StorePetKind> StorePetKindFromNumber(int number) {
    if (number < 0 || number > Number(StorePetKind::kNone))
        return std::nullopt;
    return static_cast<StorePetKind>(number);
}
