// What the player must be told on screen about their saved data: a save that failed, saved
// players or a saved week that could not be read. Posted where it happens, shown by the main loop
// as a message box, one at a time and each once.
#pragma once
#include "engine/core/string.h"

struct TSaveFailure;

struct PlayerNotice {
    TString title;  // a string-table label
    TString body;   // the text itself, already expanded
};

void PostPlayerNotice(const TString& titleLabel, const TString& body);
// The oldest notice not yet shown; failed saves not shown yet come first as notices of their own.
bool TakePlayerNotice(PlayerNotice* notice);
void ClearPlayerNotices();

// No errno: a save refused because another copy of the game saved a later week of the story,
// the same week, or an earlier one over what this copy read, or was saving it for too long.
constexpr int kSaveErrorLaterWeek = -1;
constexpr int kSaveErrorSameWeek = -2;
constexpr int kSaveErrorStoryChanged = -3;
constexpr int kSaveErrorBusy = -4;
// Why a save failed, as the player reads it: "the disk is full", "the game may not write there"...
TString SaveFailureReason(int error);
// The message of a failed save, naming what was lost ("Week 4", "Your settings") and why.
TString SaveFailureText(const TSaveFailure& failure);
// The Lua text that shows a notice through the main script's ShowNotice.
TString NoticeScript(const PlayerNotice& notice);
