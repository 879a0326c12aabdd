// System libraries opened on first use: nothing opens them before a call that needs them, a
// missing library or function is reported once and answered with null.
#include "platform/log/log_sink.h"
#include "platform/module/system_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tw::platform;

namespace {

// Global because the log sink is a plain function, which can carry no state of its own; each line
// is copied into a string here.
std::vector<std::string> gLines;
bool Collect(const char* line) {
    gLines.emplace_back(line);
    return true;
}

// Empties the list before listening, so that a test counts only its own lines. Declared first in
// each test, it is destroyed last and still listens while the library objects go.
struct LogCapture {
    LogCapture() {
        gLines.clear();
        SetLogSink(Collect);
    }
    ~LogCapture() { SetLogSink(nullptr); }
};

}  // namespace

TEST(SystemLibrary, OpensOnlyForACallThatNeedsItAndFindsItsFunctions) {
    LogCapture log;
    SystemLibrary zlib("libz.so.1");
    LibraryFunction version(zlib, "zlibVersion"), missing(zlib, "tw_no_such_function");

    EXPECT_EQ(version.Get(false), nullptr) << "asking without opening";
    EXPECT_FALSE(zlib.IsOpen());

    void* address = version.Get(true);
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(zlib.IsOpen());
    // zlibVersion takes nothing and returns a C string, hence the cast; only the first two
    // characters are compared, so any 1.x release passes.
    const char* text = reinterpret_cast<const char* (*)()>(address)();
    EXPECT_EQ(std::strncmp(text, "1.", 2), 0) << text;
    EXPECT_EQ(version.Get(false), address) << "once open, every call finds it";

    EXPECT_EQ(missing.Get(true), nullptr);
    EXPECT_EQ(missing.Get(true), nullptr);
    // Stops the test here on an empty list, since gLines[0] is read next. The count also shows
    // that version.Get(false) logged nothing.
    ASSERT_EQ(gLines.size(), 1u) << "a missing function is reported once";
    EXPECT_NE(gLines[0].find("tw_no_such_function"), std::string::npos) << gLines[0];
}

TEST(SystemLibrary, AMissingLibraryIsReportedOnceAndFindsNothing) {
    LogCapture log;
    SystemLibrary absent("libtw-no-such-library.so.7");
    LibraryFunction first(absent, "Anything"), second(absent, "Other");
    EXPECT_EQ(first.Get(true), nullptr);
    EXPECT_EQ(second.Get(true), nullptr);
    // With Open below, four failed attempts through two functions leave one line: the report is
    // per library, not per function.
    EXPECT_EQ(first.Get(true), nullptr);
    EXPECT_FALSE(absent.Open());
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_NE(gLines[0].find("SystemLibrary::Open: cannot load libtw-no-such-library.so.7"), std::string::npos)
        << gLines[0];
}
