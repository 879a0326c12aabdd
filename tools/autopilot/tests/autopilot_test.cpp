// The autopilot on the real game: story weeks 1 and 2, the second opened in a new world from the
// files the first saved, as Continue does; and weeks played on in one process.
#include "tools/autopilot/autopilot.h"
#include "engine/graphics/texture_data.h"
#include "platform/tests/headless_sandbox.h"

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
        UseHeadlessSandbox(mFolder);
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

TEST_F(AutopilotTest, WeeksPlayedInOneProcessFreeFinishedSoundsAndUnusedPictures) {
    // Between ticks the main loop frees the sounds that have finished, and its frames give back
    // decoded pictures unused for 50 frames once more than the allowance is held. With none
    // allowed, what a finished day still holds is what its last second used; neither piles up
    // week after week.
    TTextureData::SetPixelAllowance(0, 50);
    AutopilotOptions options;
    options.first = 1;
    options.last = 3;
    std::vector<WeekRow> rows;
    const bool started = RunAutopilot(options, rows);
    TTextureData::SetPixelAllowance(size_t(24) << 20, 50);
    ASSERT_TRUE(started);
    ASSERT_EQ(rows.size(), 3u);
    for (const WeekRow& row : rows) {
        SCOPED_TRACE(FormatWeekRow(row));
        EXPECT_TRUE(row.met);
        EXPECT_LT(row.pictureBytes, size_t(2) << 20);
        EXPECT_LT(row.finishedSounds, 20u);
    }
}

}  // namespace
