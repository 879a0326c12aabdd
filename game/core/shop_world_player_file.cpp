// The world's side of the story player's file: which values it holds and whose file it is.
#include "game/core/game_mode.h"
#include "game/core/player_file.h"
#include "game/core/shop_world.h"
#include "game/core/user_map.h"

TString ShopWorld::CurrentPlayerStem() {
    const UserMap* registry = UserMap::Get();
    const TString name = GetCurrentPlayerName();
    // While the saved players cannot be read, a stem given now could not be found again: the
    // story is not saved (the player is told before it starts).
    return registry && !registry->CouldNotBeRead() && !name.IsEmpty() ? registry->GetStem(name) : TString();
}

void ShopWorld::SavePlayerFile() {
    if (IsChallengeModeActive())
        return;
    const TString stem = CurrentPlayerStem();
    if (stem.IsEmpty())
        return;
    PlayerFileData data;
    data.highestWeek = mWeekReached;
    for (int week = 1; week <= kPlayerFileWeeks; ++week)
        data.bestEarnings[week - 1] = mProgress.BestEarnings(week);
    WritePlayerFile(stem, data);
}

void ShopWorld::LoadPlayerFile() {
    if (IsChallengeModeActive())
        return;
    PlayerFileData data;
    if (!ReadPlayerFile(CurrentPlayerStem(), &data))
        return;
    mWeekReached = data.highestWeek;
    for (int week = 1; week <= kPlayerFileWeeks; ++week)
        mProgress.BestEarnings(week) = data.bestEarnings[week - 1];
}
