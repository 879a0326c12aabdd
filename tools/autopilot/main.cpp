// The autopilot program: autopilot_run FIRST LAST [--reload] [--challenge LEVEL] [--seed N]
// [--closing-limit SECONDS]. Prints a row per week; exits 0 only when every goal was met with no
// fault (a story day still open SECONDS after closing, 60 by default, is one).
#include "tools/autopilot/autopilot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Leaves out untouched on failure. Text with no digits stops strtol at its first character, so
// *end rejects it; only the empty string needs the !*text test. A number too big for long comes
// back clamped and fails the range check.
bool ReadInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < low || value > high)
        return false;
    out = int(value);
    return true;
}

// Exit status 2 marks bad arguments, apart from 1 for a run that did not pass.
int Usage() {
    std::fprintf(
        stderr,
        "usage: autopilot_run [FIRST LAST] [--reload] [--challenge 1..3] [--seed N] [--closing-limit SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    AutopilotOptions options;
    int numbers = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reload")) {
            options.reload = true;
        } else if (!std::strcmp(argv[i], "--challenge") && i + 1 < argc) {
            int level = 0;
            if (!ReadInt(argv[++i], 1, 3, level))
                return Usage();
            options.challenge = *ChallengeLevelFromNumber(level);
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            // Read through an int because ReadInt cannot write to the unsigned seed; the 1 << 30
            // cap fits both types.
            int seed = 0;
            if (!ReadInt(argv[++i], 0, 1 << 30, seed))
                return Usage();
            options.seed = uint32_t(seed);
        } else if (!std::strcmp(argv[i], "--closing-limit") && i + 1 < argc) {
            if (!ReadInt(argv[++i], 0, 3600, options.closingSeconds))
                return Usage();
        } else if (numbers < 2 && ReadInt(argv[i], 1, kWeekCount, numbers == 0 ? options.first : options.last)) {
            ++numbers;
        } else {
            return Usage();
        }
    }
    // A lone 5 plays week 5 only, not 5 to the last week.
    if (numbers == 1)
        options.last = options.first;
    // Also keeps the expected count below from wrapping: 5 3 would give size_t(-1).
    if (options.first > options.last)
        return Usage();
    std::vector<WeekRow> rows;
    const bool started = RunAutopilot(options, rows);
    std::printf("%s\n", AutopilotHeader().c_str());
    bool passed = started && !rows.empty();
    for (const WeekRow& row : rows) {
        std::printf("%s\n", FormatWeekRow(row).c_str());
        passed = passed && row.Passed();
    }
    // Weeks 3 to 5 expect 3 rows; PlayStory returns early with fewer if a new game cannot be made.
    const size_t expected = options.challenge != ChallengeLevel::kNone ? 1 : size_t(options.last - options.first + 1);
    if (rows.size() != expected) {
        std::printf("only %zu of %zu rows played\n", rows.size(), expected);
        passed = false;
    }
    return passed ? 0 : 1;
}
