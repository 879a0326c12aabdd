// Whether the game runs in challenge mode, and the mode's saved scores. The game context answers
// once it exists; until it registers its answer the game is in story mode.
#pragma once
#include "engine/core/string.h"

#include <functional>
#include <optional>
#include <vector>

// The game modes, numbered as the high-score fields and the scripts (kGameModeStory ..) number them.
enum class GameMode { kStory, kChallengeEasy, kChallengeMedium, kChallengeHard };
constexpr int kGameModeCount = 4;
constexpr int Number(GameMode mode) { return static_cast<int>(mode); }

// A challenge's level, kNone outside a challenge set-up. Numbered 1..3 where it is shown or given
// (the autopilot's command line and rows), as the challenge modes follow story mode.
enum class ChallengeLevel { kNone, kEasy, kMedium, kHard };
constexpr int Number(ChallengeLevel level) { return static_cast<int>(level); }
// A level given by its number 1..3; none for any other number.
constexpr std::optional<ChallengeLevel> ChallengeLevelFromNumber(int number) {
    if (number < Number(ChallengeLevel::kEasy) || number > Number(ChallengeLevel::kHard))
        return std::nullopt;
    return static_cast<ChallengeLevel>(number);
}
// The game mode a level is played in; story mode outside a challenge.
constexpr GameMode GameModeOf(ChallengeLevel level) {
    switch (level) {
    case ChallengeLevel::kNone: return GameMode::kStory;
    case ChallengeLevel::kEasy: return GameMode::kChallengeEasy;
    case ChallengeLevel::kMedium: return GameMode::kChallengeMedium;
    case ChallengeLevel::kHard: return GameMode::kChallengeHard;
    }
    return GameMode::kStory;
}

bool IsChallengeModeActive();
// A challenge day is lost at this many walk-outs; the HUD shows a token for each one left.
constexpr int kChallengeWalkOutLimit = 5;
// The game context registers its mode query here at start-up; an empty function unregisters.
void SetChallengeModeQuery(std::function<bool()> query);

// The scores of the current game mode's local high-score table, best first. The game context
// registers the query; without one there are no scores.
std::vector<int> GetLocalModeScores();
void SetLocalScoresQuery(std::function<std::vector<int>()> query);
// Makes a mode the current game mode, through the setter the game context registers.
void SetCurrentGameMode(GameMode mode);
void SetGameModeSetter(std::function<void(GameMode)> setter);

// Whether the player pans the shop smoothly; the game context registers the query. Without one
// it pans by eased moves, as a new player's profile has it.
bool IsSmoothScrollActive();
void SetSmoothScrollQuery(std::function<bool()> query);

// The current player's display name ("" when no player is chosen); the game context registers
// the query.
TString GetCurrentPlayerName();
void SetCurrentPlayerQuery(std::function<TString()> query);
