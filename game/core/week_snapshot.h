// The story shop at the end of a week, as the text file "user:<stem><week>.dat": the tutorial
// flags, the progress values, the catalogue, the stock, the adoptable pets and the store pet in
// 775 words behind the tag "ver030". Built and checked whole in memory, so a file is written
// complete or not at all and a damaged file changes nothing.
#pragma once
#include "engine/core/string.h"
#include "game/actors/store_pet_kind.h"
#include "game/core/shop_catalog.h"
#include "game/core/supply_kinds.h"
#include "game/core/upgrade_ids.h"

#include <cstdint>
#include <string>
#include <vector>

class ShopWorld;

constexpr int kSnapshotWordCount = 775;
constexpr int kFirstSnapshotWeek = 0;
constexpr int kLastSnapshotWeek = 53;

struct SnapshotAdoptable {
    int colour = 0, species = 0;
    float tintGreen = 1.0f, tintBlue = 1.0f, scale = 1.0f;
    int state = 0;
    TString name;
};

struct WeekSnapshot {
    bool tutorialDone[7] = {};
    int cash = 0, donations = 0, week = 0;
    int upgrades[kUpgradeCount] = {};
    int supplies[kSupplyCount] = {};
    CatalogEntry catalog[ShopCatalog::kEntryCount];
    int stock[35] = {};
    SnapshotAdoptable adoptables[16];
    StorePetKind storePet = StorePetKind::kNone;
};

// "user:<stem><week>.dat"; "" for an empty or unsafe stem or a week outside 0..53.
TString WeekSnapshotFileName(const TString& stem, int week);
// The world's snapshot text (nothing is changed in the world).
std::string WeekSnapshotText(ShopWorld& world);
// What a week's file holds, as a number that changes when the file does, for a copy of the game
// to tell later whether another copy has written it since: 0 when there is none. whole, when
// given, tells whether it is a whole snapshot.
uint64_t WeekSnapshotFingerprint(const TString& stem, int week, bool* whole = nullptr);
// The fingerprint of a file that holds the text.
uint64_t WeekSnapshotFingerprint(const std::string& text);
// Reads a whole snapshot file. False, out untouched, unless every one of the 775 words is there,
// in range, free of NUL bytes and one blank (or a line end) from the next; why then tells what is
// wrong. Words after the last are ignored.
bool ParseWeekSnapshot(const std::vector<uint8_t>& bytes, WeekSnapshot* out, std::string* why);
// Puts a checked snapshot into the world, upgrades and supplies through the world's setters.
void ApplyWeekSnapshot(ShopWorld& world, const WeekSnapshot& snapshot);
