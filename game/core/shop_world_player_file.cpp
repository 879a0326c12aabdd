// The world's side of the story player's file: which values it holds and whose file it is.
#include "engine/core/log.h"
#include "engine/core/stored_file.h"
#include "game/core/game_mode.h"
#include "game/core/player_file.h"
#include "game/core/player_notices.h"
#include "game/core/popup_text.h"
#include "game/core/shop_world.h"
#include "game/core/user_map.h"
#include "game/core/week_snapshot.h"

#include <algorithm>

namespace {

// The stem of the story player's files; "" in challenge play, which keeps none, or without one.
TString StoryPlayerStem() {
    return IsChallengeModeActive() ? TString() : ShopWorld::CurrentPlayerStem();
}

// The file's progress taken into the world: the highest week reached and each week's best day.
void TakeProgress(ShopWorld& world, const PlayerFileData& data) {
    world.mWeekReached = data.highestWeek;
    for (int week = 1; week <= kPlayerFileWeeks; ++week)
        world.mProgress.BestEarnings(week) = data.bestEarnings[week - 1];
}

}  // namespace

TString ShopWorld::CurrentPlayerStem() {
    const UserMap* registry = UserMap::Get();
    const TString name = GetCurrentPlayerName();
    // While the saved players cannot be read, a stem given now could not be found again: the
    // story is not saved (the player is told before it starts).
    return registry && !registry->CouldNotBeRead() && !name.IsEmpty() ? registry->GetStem(name) : TString();
}

void ShopWorld::SavePlayerFile() {
    const TString stem = StoryPlayerStem();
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
    TakeProgress(*this, data);
}

void ShopWorld::OpenSavedStory() {
    const TString stem = StoryPlayerStem();
    if (stem.IsEmpty())
        return;
    PlayerFileData data;
    bool progressDamaged = false;
    const bool progressRead = ReadPlayerFile(stem, &data, &progressDamaged);
    int newest = -1;
    if (progressRead) {
        TakeProgress(*this, data);
        newest = std::clamp(data.highestWeek, kFirstSnapshotWeek, kLastSnapshotWeek);
    } else {
        // Without the player file, the newest week on the disk says how far the story went.
        for (int week = kLastSnapshotWeek; week >= kFirstSnapshotWeek && newest < 0; --week)
            if (ReadStoredFile(WeekSnapshotFileName(stem, week), 0).state != TStoredFileState::Missing)
                newest = week;
    }
    // The newest week that loads whole; a damaged one is never replaced by starting over.
    int opened = -1, unread = -1;
    for (int week = newest; week >= kFirstSnapshotWeek && opened < 0; --week) {
        const SnapshotRead read = ReadWeekSnapshot(week);
        if (read == SnapshotRead::Loaded)
            opened = week;
        // A story left before its first week was saved has no week 0 yet: nothing is lost.
        else if (unread < 0 && (read == SnapshotRead::Damaged || week > kFirstSnapshotWeek))
            unread = week;
    }
    // A player file that is damaged, or gone while weeks are there, takes the best days with it.
    const bool progressLost = !progressRead && (progressDamaged || newest >= 0);
    if (opened >= 0 && (unread >= 0 || progressLost))
        LogPrintf("ShopWorld::OpenSavedStory: %s's story goes on from the end of week %d", stem.CStr(), opened);
    if (progressLost && opened >= 0)
        PostPlayerNotice("weekunreadable", LabelText("progressunreadablebody", TString::Format("%d", opened)));
    else if (unread >= 0 && opened >= 0)
        PostPlayerNotice("weekunreadable", LabelText("weekunreadablebody", TString::Format("%d", unread),
                                                     TString::Format("%d", opened)));
    else if (unread >= 0 || progressLost)
        PostPlayerNotice("weekunreadable", LabelText("weekunreadablestart"));
    // The calendar and the next week follow the week opened, not a later one that did not load.
    mWeekReached = std::max(0, opened);
}
