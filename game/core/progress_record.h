// The player's progress in 151 ints: cash, donations, week, upgrade flags, supply counters and
// the best day earnings of every week.
#pragma once
#include "game/core/story_weeks.h"
#include "game/core/supply_kinds.h"
#include "game/core/upgrade_ids.h"

#include <cstdint>

class TFile;
class WordList;

class ProgressRecord {
public:
    static constexpr int kValueCount = 151;
    static constexpr int kCash = 0;
    static constexpr int kDonations = 1;
    static constexpr int kWeek = 2;
    static constexpr int kFirstUpgrade = 3;
    static constexpr int kFirstSupply = 43;
    static constexpr int kFirstBestEarnings = 99;  // week w at 98 + w

    ProgressRecord() { Clear(); }
    void Clear();

    int32_t& At(int index) { return mValues[index]; }
    int32_t At(int index) const { return mValues[index]; }
    int32_t& Upgrade(UpgradeId id) { return mValues[kFirstUpgrade + Number(id)]; }
    int32_t& Supply(int kind) { return mValues[kFirstSupply + kind]; }
    int32_t& BestEarnings(int week) { return mValues[kFirstBestEarnings - 1 + week]; }

    // The week snapshot's form: cash, donations and week a line each, then the upgrade flags
    // and the supply counters each followed by a space.
    void Save(TFile* file) const;
    // Applies upgrades and supplies through the world so their side effects take place; false
    // when the words ran out (what was read stays applied).
    bool Load(WordList& words);

private:
    int32_t mValues[kValueCount];
};
