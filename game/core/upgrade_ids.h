// The upgrade ids: the index of each upgrade's flag in the progress record, its price and its card.
// Files carry them as positions (flags in id order) or numbers (a catalogue card's index): read a
// number through UpgradeIdFromNumber.
#pragma once
#include "game/core/season.h"

#include <array>
#include <cstddef>
#include <optional>

// Scoped, so that no id turns into a number unasked (Number does it, Index for tables); the
// enumerators stay in reach under their own names.
enum class UpgradeId : int {
    // No upgrade: a cage of no kind, a station without one, a cage without feeders.
    kNoUpgrade = -1,
    kUpgradeFishTank,
    kUpgradeExoticFishTank,
    kUpgradeBirdCage,
    kUpgradeExoticBirdCage,
    kUpgradeHamsterPen,
    kUpgradePuppyPen,
    kUpgradeKittyPen,
    kUpgradeHedgehogPen,
    kUpgradeRabbitPen,
    kUpgradeDonationBox,
    kUpgradeCashRegister,
    kUpgradeSnails,
    kUpgradeSpeed,
    kUpgradeBirdAutoFeeder,
    kUpgradePuppyAutoFeeder,
    kUpgradeKittenAutoFeeder,
    kUpgradeHamsterAutoFeeder,
    kUpgradeRabbitAutoFeeder,
    kUpgradeHedgehogAutoFeeder,
    kUpgradeCleanBot,
    kUpgradeUltraFishTank,
    kUpgradeFishBreeder,
    kUpgradeSelfCleaningLitter,
    kUpgradePegboard,
    kUpgradeSpringDecals,
    kUpgradeSummerDecals,
    kUpgradeFallDecals,
    kUpgradeWinterDecals,
    kUpgradeWaterStation,
    kUpgradeSlidingDoor,
    kUpgradeVetStation,
    kUpgradeGravelStation,
    kUpgradeCarpet,
    kUpgradePawCarpet,
    kUpgradeBirdUltraFeeder,
    kUpgradePuppyUltraFeeder,
    kUpgradeKittenUltraFeeder,
    kUpgradeHamsterUltraFeeder,
    kUpgradeRabbitUltraFeeder,
    kUpgradeHedgehogUltraFeeder,
};
using enum UpgradeId;

constexpr int kUpgradeCount = 40;

// The number a file, a card or a log line gives the id.
constexpr int Number(UpgradeId id) { return static_cast<int>(id); }

// The id's place in a table of all upgrades (the id is one: not kNoUpgrade).
constexpr size_t Index(UpgradeId id) { return static_cast<size_t>(id); }

// A stored number as an upgrade; none outside 0..39.
constexpr std::optional<UpgradeId> UpgradeIdFromNumber(int number) {
    if (number < 0 || number >= kUpgradeCount)
        return std::nullopt;
    return static_cast<UpgradeId>(number);
}

// Whether the id names an upgrade: not kNoUpgrade, and not a value cast from a damaged number.
constexpr bool IsUpgradeId(UpgradeId id) { return UpgradeIdFromNumber(Number(id)).has_value(); }

// Every upgrade in id order, for the progress record's flags and loops over all of them.
inline constexpr std::array<UpgradeId, kUpgradeCount> kUpgradeIds = [] {
    std::array<UpgradeId, kUpgradeCount> ids{};
    for (int i = 0; i < kUpgradeCount; ++i)
        ids[size_t(i)] = static_cast<UpgradeId>(i);
    return ids;
}();

// The decals of a season, spring to winter.
constexpr UpgradeId DecalsOf(Season season) {
    switch (season) {
    case Season::kSpring: return kUpgradeSpringDecals;
    case Season::kSummer: return kUpgradeSummerDecals;
    case Season::kFall: return kUpgradeFallDecals;
    case Season::kWinter: return kUpgradeWinterDecals;
    }
    return kNoUpgrade;
}

// A species' auto-feeder and the ultrafeeder that betters it; kNoUpgrade for any other id.
constexpr UpgradeId UltraFeederOfAutoFeeder(UpgradeId autoFeeder) {
    switch (autoFeeder) {
    case kUpgradeBirdAutoFeeder: return kUpgradeBirdUltraFeeder;
    case kUpgradePuppyAutoFeeder: return kUpgradePuppyUltraFeeder;
    case kUpgradeKittenAutoFeeder: return kUpgradeKittenUltraFeeder;
    case kUpgradeHamsterAutoFeeder: return kUpgradeHamsterUltraFeeder;
    case kUpgradeRabbitAutoFeeder: return kUpgradeRabbitUltraFeeder;
    case kUpgradeHedgehogAutoFeeder: return kUpgradeHedgehogUltraFeeder;
    default: return kNoUpgrade;
    }
}
constexpr UpgradeId AutoFeederOfUltraFeeder(UpgradeId ultraFeeder) {
    switch (ultraFeeder) {
    case kUpgradeBirdUltraFeeder: return kUpgradeBirdAutoFeeder;
    case kUpgradePuppyUltraFeeder: return kUpgradePuppyAutoFeeder;
    case kUpgradeKittenUltraFeeder: return kUpgradeKittenAutoFeeder;
    case kUpgradeHamsterUltraFeeder: return kUpgradeHamsterAutoFeeder;
    case kUpgradeRabbitUltraFeeder: return kUpgradeRabbitAutoFeeder;
    case kUpgradeHedgehogUltraFeeder: return kUpgradeHedgehogAutoFeeder;
    default: return kNoUpgrade;
    }
}
