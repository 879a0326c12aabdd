// The autopilot on the real game: story weeks 1 and 2, the second opened in a new world from the
// files the first saved, as Continue does.
#include "tools/autopilot/autopilot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class AutopilotTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/autopilot_testXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        mFolder = name;
        mOldFolder = std::filesystem::current_path();
        setenv("TW_PLATFORM", "headless", 1);
        unsetenv("TW_INPUT_SCRIPT");
        setenv("XDG_DATA_HOME", (mFolder + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (mFolder + "/run").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (mFolder + "/desktop").c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::current_path(mOldFolder);
        std::filesystem::remove_all(mFolder);
    }
    std::string mFolder;
    std::filesystem::path mOldFolder;
};

TEST_F(AutopilotTest, WeeksOneAndTwoAreMetAndTheSecondOpensFromTheSavedFiles) {
    AutopilotOptions options;
    options.first = 1;
    options.last = 2;
    options.reload = true;
    std::vector<WeekRow> rows;
    ASSERT_TRUE(RunAutopilot(options, rows));
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const WeekRow& row = rows[i];
        SCOPED_TRACE(FormatWeekRow(row));
        EXPECT_EQ(row.week, int(i) + 1);
        EXPECT_TRUE(row.met) << "the week's goal";
        EXPECT_GT(row.served, 0) << "customers served through the mouse alone";
        EXPECT_GT(row.eventsFired, 0) << "the week's script ran";
        // A snapshot not saved or loaded, a wrong week, an error line, a stuck tutorial or keeper.
        for (const std::string& fault : row.faults)
            ADD_FAILURE() << fault;
    }
}

}  // namespace
