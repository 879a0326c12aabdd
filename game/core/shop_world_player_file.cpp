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
#include <string>
#include <vector>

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

// The week the player file says as it reads now; -1 without a file that reads whole (a damaged
// one is no other copy's later save: it is kept aside and replaced).
int WeekOnDisk(const TString& stem) {
    PlayerFileData data;
    bool damaged = false;
    return !stem.IsEmpty() && ReadPlayerFile(stem, &data, &damaged) && !damaged ? data.highestWeek : -1;
}

// "1-3, 5": the weeks whose results were lost, runs of them joined.
TString WeekList(const std::vector<int>& weeks) {
    std::string text;
    for (size_t i = 0; i < weeks.size();) {
        size_t end = i;
        while (end + 1 < weeks.size() && weeks[end + 1] == weeks[end] + 1)
            ++end;
        text += (text.empty() ? "" : ", ") + std::to_string(weeks[i]);
        if (end > i)
            text += "-" + std::to_string(weeks[end]);
        i = end + 1;
    }
    return TString(text.c_str());
}

}  // namespace

TString ShopWorld::CurrentPlayerStem() {
    const UserMap* registry = UserMap::Get();
    const TString name = GetCurrentPlayerName();
    // While the saved players cannot be read, a stem given now could not be found again: the
    // story is not saved (the player is told before it starts).
    return registry && !registry->CouldNotBeRead() && !name.IsEmpty() ? registry->GetStem(name) : TString();
}

bool ShopWorld::AnotherCopySavedLater() const {
    const TString stem = StoryPlayerStem();
    if (stem.IsEmpty() || mPlayingUnsaved)
        return false;
    // Only a week beyond what this copy read or wrote there, and beyond its own: a story that
    // opened at an earlier week because a later one could not be read goes on saving.
    const int onDisk = WeekOnDisk(stem);
    if (onDisk <= mWeekOnDisk || onDisk <= mWeekReached)
        return false;
    LogPrintf("ShopWorld: %s's story was saved up to week %d by another copy of the game; this one reached week %d",
              stem.CStr(), onDisk, mWeekReached);
    return true;
}

void ShopWorld::SavePlayerFile() {
    const TString stem = StoryPlayerStem();
    if (stem.IsEmpty() || mPlayingUnsaved || mPlayerFileWithheld || AnotherCopySavedLater())
        return;
    PlayerFileData data;
    data.highestWeek = mWeekReached;
    for (int week = 1; week <= kPlayerFileWeeks; ++week)
        data.bestEarnings[week - 1] = mProgress.BestEarnings(week);
    if (WritePlayerFile(stem, data))
        mWeekOnDisk = data.highestWeek;
}

void ShopWorld::LoadPlayerFile() {
    if (IsChallengeModeActive())
        return;
    PlayerFileData data;
    bool damaged = false;
    // A file damaged since the world saved it holds less than the world itself.
    if (!ReadPlayerFile(CurrentPlayerStem(), &data, &damaged) || damaged)
        return;
    TakeProgress(*this, data);
    mWeekOnDisk = data.highestWeek;
}

void ShopWorld::OpenSavedStory() {
    const TString stem = StoryPlayerStem();
    if (stem.IsEmpty())
        return;
    PlayerFileData data;
    bool progressDamaged = false;
    const bool progressRead = ReadPlayerFile(stem, &data, &progressDamaged);
    const bool progressWhole = progressRead && !progressDamaged;
    mWeekOnDisk = progressRead ? data.highestWeek : -1;
    // A damaged player file gives up what still reads whole; the rest reads 0.
    const RecoveredPlayerFile recovered = progressWhole ? RecoveredPlayerFile() : RecoverPlayerFile(stem);
    TakeProgress(*this, progressWhole ? data : recovered.data);
    int newest = -1;
    const bool weekRead = progressWhole || recovered.weekKnown;
    if (weekRead) {
        newest = std::clamp(progressWhole ? data.highestWeek : recovered.data.highestWeek, kFirstSnapshotWeek,
                            kLastSnapshotWeek);
    } else {
        // Without the player file's week, the newest week on the disk says how far the story went.
        for (int week = kLastSnapshotWeek; week >= kFirstSnapshotWeek && newest < 0; --week)
            if (ReadStoredFile(WeekSnapshotFileName(stem, week), 0).state != TStoredFileState::Missing)
                newest = week;
    }
    // The newest week that loads whole; a damaged one is never replaced by starting over. A week
    // the player file names that is not on the disk was never saved, or went: it is told apart
    // from one that is there but damaged, which is kept.
    int opened = -1, damagedWeek = -1;
    bool weekMissing = false;
    for (int week = newest; week >= kFirstSnapshotWeek && opened < 0; --week) {
        const SnapshotRead read = ReadWeekSnapshot(week);
        if (read == SnapshotRead::Loaded)
            opened = week;
        else if (read == SnapshotRead::Damaged && damagedWeek < 0)
            damagedWeek = week;
        // A story left before its first week was saved has no week 0 yet: nothing is lost.
        else if (read == SnapshotRead::Missing && week > kFirstSnapshotWeek && weekRead)
            weekMissing = true;
    }
    // The weeks played whose best days the player file no longer holds.
    std::vector<int> lost;
    if (!progressWhole)
        for (int week = 1; week <= opened && week <= kPlayerFileWeeks; ++week)
            if (!recovered.known[size_t(week) - 1])
                lost.push_back(week);
    if (opened >= 0 && (damagedWeek >= 0 || weekMissing || !lost.empty() || !progressWhole))
        LogPrintf("ShopWorld::OpenSavedStory: %s's story goes on from the end of week %d%s%s", stem.CStr(), opened,
                  lost.empty() ? "" : "; lost the results of weeks ", WeekList(lost).CStr());
    const TString openedText = TString::Format("%d", opened);
    if (damagedWeek >= 0 && opened >= 0)
        PostPlayerNotice("weekunreadable",
                         LabelText("weekunreadablebody", TString::Format("%d", damagedWeek), openedText));
    else if (weekMissing && opened >= 0)
        PostPlayerNotice("weekmissing", LabelText("weekmissingbody", TString::Format("%d", newest), openedText));
    else if (opened < 0 && (damagedWeek >= 0 || (!weekRead && (progressDamaged || newest >= 0))))
        PostPlayerNotice("weekunreadable", LabelText("weekunreadablestart"));
    else if (opened < 0 && weekMissing)
        PostPlayerNotice("weekmissing", LabelText("weekmissingstart", TString::Format("%d", newest)));
    mResultUnknown.fill(false);
    if (recovered.unreadable)
        for (int week : lost)
            mResultUnknown[size_t(week) - 1] = true;
    mPlayerFileWithheld = recovered.unreadable && opened >= 0;
    if (opened >= 0 && recovered.unreadable)
        PostPlayerNotice("progressunreadable", LabelText("progressunreadablebody", openedText, recovered.reason));
    else if (opened >= 0 && !lost.empty())
        PostPlayerNotice("progressdamaged", LabelText(lost.size() == 1 ? "progresslostweek" : "progresslostweeks",
                                                      openedText, WeekList(lost)));
    // The calendar and the next week follow the week opened, not a later one that did not load.
    mWeekReached = std::max(0, opened);
}
