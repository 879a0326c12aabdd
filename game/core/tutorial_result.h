// How the day's tutorial ended, numbered as the usage metrics report it.
#pragma once

enum class TutorialResult {
    kNone = -1,  // no tutorial ended today
    kCompleted,  // read to its end
    kSkipped,    // skipped, or cut short by the day's end
};
constexpr int Number(TutorialResult result) { return static_cast<int>(result); }
