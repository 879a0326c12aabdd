// What hangs on the pegboard stand, one stand slot a type; "any" is only a customer's wish, for
// whatever suits the pet.
#pragma once
#include <cstddef>

enum class AccessoryType { kBone, kDiver, kHamsterWheel, kRedCollar, kBlackCollar, kBlueCollar, kAny };

// The types the stand holds ("any" left out).
constexpr int kAccessoryTypeCount = 6;
inline constexpr AccessoryType kAccessoryTypes[kAccessoryTypeCount] = {
    AccessoryType::kBone,      AccessoryType::kDiver,       AccessoryType::kHamsterWheel,
    AccessoryType::kRedCollar, AccessoryType::kBlackCollar, AccessoryType::kBlueCollar};

constexpr int Number(AccessoryType type) { return static_cast<int>(type); }
// A type's slot on the stand and row of the tables.
constexpr size_t Index(AccessoryType type) { return static_cast<size_t>(type); }

// A type the stand holds: not "any", nor a value cast from another number.
constexpr bool IsAccessoryType(AccessoryType type) { return Number(type) >= 0 && Number(type) < kAccessoryTypeCount; }
