// The progress record and its text form in the week snapshot.
#include "game/core/progress_record.h"
#include "game/core/shop_world.h"
#include "game/core/word_list.h"

void ProgressRecord::Clear() {
    for (int32_t& value : mValues)
        value = 0;
}

void ProgressRecord::Save(TFile* file) const {
    for (int i = kCash; i <= kWeek; ++i)
        WriteFileText(file, "%d\n", mValues[i]);
    for (int i = 0; i < kUpgradeCount + kSupplyCount; ++i)
        WriteFileText(file, "%d ", mValues[kFirstUpgrade + i]);
}

bool ProgressRecord::Load(WordList& words) {
    for (int i = kCash; i <= kWeek; ++i)
        if (!words.NextInt(mValues[i]))
            return false;
    // The world applies flags to its own record; a record outside a world takes them as they are.
    ShopWorld* world = ShopWorld::Get();
    const bool throughWorld = world && &world->GetProgress() == this;
    for (UpgradeId id : kUpgradeIds) {
        int value = 0;
        if (!words.NextInt(value))
            return false;
        if (throughWorld)
            world->SetUpgradeFlag(id, value != 0, false);
        else
            Upgrade(id) = value != 0 ? 1 : 0;
    }
    for (int kind = 0; kind < kSupplyCount; ++kind) {
        int value = 0;
        if (!words.NextInt(value))
            return false;
        if (throughWorld)
            world->SetSupplyCount(kind, value, false);
        else
            Supply(kind) = value;
    }
    return true;
}
