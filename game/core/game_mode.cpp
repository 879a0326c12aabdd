// The registered challenge-mode query.
#include "game/core/game_mode.h"

namespace {
// Holds five callbacks through which the game context answers for the rest of the game, one in
// each function-local static. A static is built on first use, so registering does not depend on
// the order in which source files are initialised. The public functions test their callback first
// and otherwise give false, an empty list, an empty name or no action.
std::function<bool()>& Query() {
    static std::function<bool()> query;
    return query;
}
}  // namespace

bool IsChallengeModeActive() { return Query() ? Query()() : false; }

void SetChallengeModeQuery(std::function<bool()> query) { Query() = std::move(query); }

namespace {
std::function<std::vector<int>()>& ScoresQuery() {
    static std::function<std::vector<int>()> query;
    return query;
}
std::function<void(GameMode)>& ModeSetter() {
    static std::function<void(GameMode)> setter;
    return setter;
}
}  // namespace

std::vector<int> GetLocalModeScores() { return ScoresQuery() ? ScoresQuery()() : std::vector<int>(); }

void SetLocalScoresQuery(std::function<std::vector<int>()> query) { ScoresQuery() = std::move(query); }

// Without a setter the mode is dropped, not remembered: one registered later is not told of it.
void SetCurrentGameMode(GameMode mode) {
    if (ModeSetter())
        ModeSetter()(mode);
}

void SetGameModeSetter(std::function<void(GameMode)> setter) { ModeSetter() = std::move(setter); }

namespace {
std::function<bool()>& SmoothScrollQuery() {
    static std::function<bool()> query;
    return query;
}
}  // namespace

bool IsSmoothScrollActive() { return SmoothScrollQuery() ? SmoothScrollQuery()() : false; }

void SetSmoothScrollQuery(std::function<bool()> query) { SmoothScrollQuery() = std::move(query); }

namespace {
std::function<TString()>& PlayerQuery() {
    static std::function<TString()> query;
    return query;
}
}  // namespace

TString GetCurrentPlayerName() { return PlayerQuery() ? PlayerQuery()() : TString(); }

void SetCurrentPlayerQuery(std::function<TString()> query) { PlayerQuery() = std::move(query); }
