// The one conversion of a script's number into an int: where it truncates and what it refuses.
#include "engine/script/script_number.h"
#include "engine/script/tests/script_host_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

// Runs ScriptNumberToInt over a table of doubles around zero, around both ends of the int range,
// and over infinities and NaN. Each case checks three things together: the return value, the
// output int and the number of log lines. The host fixture is needed because refusals are read
// back from the log.
class ScriptNumberTest : public ScriptHostTest {};

TEST_F(ScriptNumberTest, TruncatesTowardZeroAndRefusesWhatNoIntHolds) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Serves as both the starting value of the output and the mark of a refused case. A refusal
    // must therefore leave the output alone, and no accepted case may expect 12345.
    constexpr int kUntouched = 12345;
    struct Case {
        double number;
        int result;  // kUntouched: refused
        const char* what;
    };
    // The limits apply after truncation: 2147483647.9 becomes INT_MAX and is accepted, while
    // 2147483648.0 is refused. Likewise -2147483648.9 still gives INT_MIN.
    const Case cases[] = {
        {0.0, 0, "zero"},
        {-0.0, 0, "negative zero"},
        {7.0, 7, "a whole number"},
        {-7.0, -7, "a negative whole number"},
        {1.5, 1, "a fraction is truncated"},
        {0.99, 0, "a fraction below one"},
        {-0.5, 0, "a negative fraction above minus one"},
        {-1.5, -1, "toward zero, not down"},
        {2147483647.0, INT_MAX, "the largest int"},
        {2147483647.9, INT_MAX, "a fraction above the largest int"},
        {-2147483648.0, INT_MIN, "the smallest int"},
        {-2147483648.9, INT_MIN, "a fraction below the smallest int"},
        {2147483648.0, kUntouched, "one past the largest int"},
        {-2147483649.0, kUntouched, "one before the smallest int"},
        {1e300, kUntouched, "huge"},
        {-1e300, kUntouched, "huge and negative"},
        {kInf, kUntouched, "infinity"},
        {-kInf, kUntouched, "minus infinity"},
        {kNaN, kUntouched, "NaN"},
    };
    for (const Case& c : cases) {
        // The log grows over the whole loop, so each case compares the count before and after
        // instead of expecting a total.
        const int before = CountLogged("ScriptNumberTest: ");
        int out = kUntouched;
        const bool refused = c.result == kUntouched;
        EXPECT_EQ(ScriptNumberToInt(c.number, &out, "ScriptNumberTest"), !refused) << c.what;
        EXPECT_EQ(out, c.result) << c.what;
        EXPECT_EQ(CountLogged("ScriptNumberTest: ") - before, refused ? 1 : 0) << c.what << ": one line per refusal";
    }
    // Of all the cases only positive 1e300 matches, because the text for -1e300 has a minus sign
    // between the prefix and the digits.
    EXPECT_EQ(CountLogged("ScriptNumberTest: 1e+300 is no number an int holds"), 1) << "the line names the number";
}

}  // namespace
