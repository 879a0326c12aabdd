// The autopilot: plays story weeks or a challenge level of the real shop, headless, with the
// committed data and a fixed world seed. It acts only through the play window's mouse calls,
// one action every 20 ticks (0.4 s), and keeps a row of figures and faults for each week.
#pragma once
#include "game/core/game_mode.h"
#include "game/core/story_weeks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TGame;

struct AutopilotOptions {
    int first = 1;  // story weeks first..last
    int last = kWeekCount;
    bool reload = false;  // each week opens in a new world from the saved files
    ChallengeLevel challenge = ChallengeLevel::kNone;  // a level plays that level instead of story weeks
    uint32_t seed = 7;
    int challengeSeconds = 720;
    int closingSeconds = 60;  // a story day still open this long after closing is a fault
};

struct WeekRow {
    int week = 0;  // the challenge level's number for a challenge row
    bool challenge = false;
    int goal = 0, expert = 0, earnings = 0;
    bool met = false, expertMet = false;
    int served = 0, walkOuts = 0, messes = 0, escapes = 0, tutorials = 0;
    int eventsFired = 0, eventsDropped = 0;
    // At the day's end: decoded pictures held (those that can be given back), and finished sounds
    // not yet freed.
    size_t pictureBytes = 0, finishedSounds = 0;
    std::vector<std::string> faults;
    bool Passed() const { return met && faults.empty(); }
};

// Runs the engine headless around the plays; the rows in order. Answers false when the engine
// could not start.
bool RunAutopilot(const AutopilotOptions& options, std::vector<WeekRow>& rows);

// Runs the engine as the plays do and hands a new story game to the scene, with the tick the
// plays advance it by (a test sets a shop up and lets a Pilot act in it). False as above.
bool RunScene(const AutopilotOptions& options, const std::function<void(TGame&, const std::function<void()>&)>& scene);

std::string AutopilotHeader();
std::string FormatWeekRow(const WeekRow& row);
