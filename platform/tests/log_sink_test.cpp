// The platform layer's diagnostics: a line the engine's log holds goes nowhere else, one it does
// not hold yet (or keeps for when it opens) is also seen on standard error at once, and a report
// always is.
#include "platform/log/log_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tw::platform;

namespace {

std::vector<std::string> gSunkLines;
bool gLogIsOpen = false;
bool SinkOfTheLog(const char* line) {
    gSunkLines.emplace_back(line);
    return gLogIsOpen;
}

}  // namespace

TEST(LogSink, ALineNotInAnOpenLogIsAlsoSeenOnStandardErrorOnce) {
    struct Case {
        const char* what;
        bool sink;
        bool logOpen;
        bool report;
        bool onStandardError;
    };
    const Case cases[] = {
        {"no sink", false, false, false, true},
        {"no sink, a report", false, false, true, true},
        {"kept for the log", true, false, false, true},
        {"kept for the log, a report", true, false, true, true},
        {"in the open log", true, true, false, false},
        {"in the open log, a report", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSunkLines.clear();
        gLogIsOpen = c.logOpen;
        SetLogSink(c.sink ? SinkOfTheLog : nullptr);
        testing::internal::CaptureStderr();
        if (c.report)
            ReportLine("Thing::Do: %s %d", "value", 7);
        else
            LogLine("Thing::Do: %s %d", "value", 7);
        const std::string errors = testing::internal::GetCapturedStderr();
        SetLogSink(nullptr);
        EXPECT_EQ(errors, c.onStandardError ? "Thing::Do: value 7\n" : "");
        EXPECT_EQ(gSunkLines, c.sink ? std::vector<std::string>{"Thing::Do: value 7"} : std::vector<std::string>{});
    }
}
