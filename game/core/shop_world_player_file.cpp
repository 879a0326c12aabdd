// The world's side of the story player's file: which values it holds and whose file it is.
#include "engine/core/log.h"
#include "engine/core/save_lock.h"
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
    for (int week = 1; week <= kWeekCount; ++week)
        world.mProgress.BestEarnings(week) = data.bestEarnings[week - 1];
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

int ShopWorld::SavedByAnotherCopy(int week) const {
    const TString stem = StoryPlayerStem();
    if (stem.IsEmpty() || mPlayingUnsaved)
        return 0;
    // What this copy read or wrote is what it goes on from: a story that opened at an earlier week
    // because a later one could not be read goes on saving. A file damaged since is no other
    // copy's save: it is kept aside and replaced.
    PlayerFileData data;
    bool damaged = false;
    const bool progressWritten =
        ReadPlayerFile(stem, &data, &damaged) && !damaged && (!mProgressSeenThere || data != mProgressSeen);
    // The week itself, played again by another copy, leaves the player file as it was.
    bool weekWhole = false;
    const uint64_t seen = week >= 0 && size_t(week) < mWeeksSeen.size() ? mWeeksSeen[size_t(week)] : 0;
    const bool weekWritten =
        week >= 0 && WeekSnapshotFingerprint(stem, week, &weekWhole) != seen && weekWhole;
    if (!progressWritten && !weekWritten)
        return 0;
    if (progressWritten)
        LogPrintf("ShopWorld: %s's story was saved up to week %d by another copy of the game since this one read it; "
                  "week %d is not saved over it",
                  stem.CStr(), data.highestWeek, week);
    else
        LogPrintf("ShopWorld: %s's week %d was saved by another copy of the game since this one read it; it is not "
                  "saved over",
                  stem.CStr(), week);
    if (progressWritten && data.highestWeek > week)
        return kSaveErrorLaterWeek;
    return !progressWritten || data.highestWeek == week ? kSaveErrorSameWeek : kSaveErrorStoryChanged;
}

void ShopWorld::SavePlayerFile() {
    const TString stem = StoryPlayerStem();
    if (stem.IsEmpty() || mPlayingUnsaved || mPlayerFileWithheld)
        return;
    // Checked and written as one step: a copy saving in the same instant comes after, and finds it.
    const TSaveLock lock(TString::Format("user:%s.dat", stem.CStr()));
    if (lock.IsBusy() || SavedByAnotherCopy(-1) != 0)
        return;
    PlayerFileData data;
    data.highestWeek = mWeekReached;
    for (int week = 1; week <= kWeekCount; ++week)
        data.bestEarnings[week - 1] = mProgress.BestEarnings(week);
    if (WritePlayerFile(stem, data)) {
        mProgressSeen = data;
        mProgressSeenThere = true;
    }
}

void ShopWorld::LoadPlayerFile() {
    if (IsChallengeModeActive())
        return;
    PlayerFileData data;
    bool damaged = false;
    // A file damaged since the world saved it holds less than the world itself; one another copy
    // wrote since this one read or wrote it is that copy's story, not this one's to go on from.
    if (!ReadPlayerFile(CurrentPlayerStem(), &data, &damaged) || damaged ||
        (mProgressSeenThere && data != mProgressSeen))
        return;
    TakeProgress(*this, data);
    mProgressSeen = data;
    mProgressSeenThere = true;
}

void ShopWorld::OpenSavedStory() {
    const TString stem = StoryPlayerStem();
    if (stem.IsEmpty())
        return;
    mStoryOpened = true;
    // Not read in the middle of another copy's save, its week written and its player file not yet:
    // that week would seem past the file. Past the wait, read as it stands.
    const TSaveLock lock(TString::Format("user:%s.dat", stem.CStr()));
    PlayerFileData data;
    bool progressDamaged = false;
    const bool progressRead = ReadPlayerFile(stem, &data, &progressDamaged);
    const bool progressWhole = progressRead && !progressDamaged;
    mProgressSeen = data;
    mProgressSeenThere = progressRead;
    mWeeksSeen.assign(size_t(kLastSnapshotWeek) + 1, 0);
    for (int week = kFirstSnapshotWeek; week <= kLastSnapshotWeek; ++week)
        mWeeksSeen[size_t(week)] = WeekSnapshotFingerprint(stem, week);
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
        for (int week = kWeekCount; week >= kFirstSnapshotWeek && newest < 0; --week)
            if (ReadStoredFile(WeekSnapshotFileName(stem, week), 0).state != TStoredFileState::Missing)
                newest = week;
    }
    // The newest week that loads whole; a damaged one is never replaced by starting over. A week
    // the player file names that is not on the disk was never saved, or went: it is told apart
    // from one that is there but damaged, which is kept. A story starts anew only where none of
    // its weeks is whole, so a whole week past the player file's was saved in this story: the
    // file's week was damaged, or its save cut short. The story goes on from there rather than
    // play that week again over it.
    int opened = -1, damagedWeek = -1;
    bool weekMissing = false;
    for (int week = weekRead ? kLastSnapshotWeek : newest; week >= kFirstSnapshotWeek && opened < 0; --week) {
        // The story has no week past its last: a file of one is not the story's, and is not opened.
        const SnapshotRead read = week > kWeekCount ? SnapshotRead::Missing : ReadWeekSnapshot(week);
        if (read == SnapshotRead::Loaded)
            opened = week;
        else if (week > newest)
            continue;
        else if (read == SnapshotRead::Damaged && damagedWeek < 0)
            damagedWeek = week;
        // A story left before its first week was saved has no week 0 yet: nothing is lost.
        else if (read == SnapshotRead::Missing && week > kFirstSnapshotWeek && weekRead)
            weekMissing = true;
    }
    // The story goes on from the week opened: a best day past it and the one after is damage, or
    // the result of a week to be played again, and is not saved with the week reached, which
    // would read back as damage. A week saved whole past the file's was reached.
    for (int week = 1; week <= kWeekCount; ++week)
        if (!CanHoldBestDay(week, std::max(opened, 0)))
            mProgress.BestEarnings(week) = 0;
    // The weeks played whose best days the player file no longer holds.
    std::vector<int> lost;
    if (!progressWhole)
        for (int week = 1; week <= opened && week <= kWeekCount; ++week)
            if (!recovered.known[size_t(week) - 1])
                lost.push_back(week);
    const bool pastTheFile = opened > newest;
    if (opened >= 0 && (damagedWeek >= 0 || weekMissing || !lost.empty() || !progressWhole || pastTheFile))
        LogPrintf("ShopWorld::OpenSavedStory: %s's story goes on from the end of week %d%s%s", stem.CStr(), opened,
                  lost.empty() ? "" : "; lost the results of weeks ", WeekList(lost).CStr());
    const TString openedText = TString::Format("%d", opened);
    if (pastTheFile)
        PostPlayerNotice("weekpast", LabelText("weekpastbody", TString::Format("%d", newest), openedText));
    else if (damagedWeek >= 0 && opened >= 0)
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
    // Every week saved was passed: one past the file's that it gives no best day for is not known,
    // not failed.
    for (int week = std::max(newest, 0) + 1; week <= opened && week <= kWeekCount; ++week)
        if (mProgress.BestEarnings(week) == 0)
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
