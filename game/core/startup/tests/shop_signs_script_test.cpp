// The shop's signs through `furrowdale` on an input script (stepped clock, world seed 7): the
// door's sign says CLOSED as the clock's does once the shift is over, and the goal's amount stands
// inside its circle in the weeks of four-digit goals.
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The closed sign's red board; the HUD's blue ink.
constexpr int kClosedRed[] = {206, 70, 92}, kHudInk[] = {51, 51, 255};
int InkNear(const std::vector<png_byte>& f, const int* rect, const int* colour) {
    return PixelsNear(f, rect[0], rect[1], rect[2], rect[3], colour[0], colour[1], colour[2]);
}

std::string Capture(const std::string& folder, const std::string& name) {
    return "capture " + folder + "/" + name + ".png\n";
}

}  // namespace

// A new player's first day, its tutorial skipped, the view panned to the door: the sign there
// reads OPEN while the shift runs and, once it is over, shows the closed sign the clock shows.
TEST(ShopSigns, TheDoorSaysClosedWhenTheClockDoes) {
    const std::string folder = MakeTempFolder("shopsigns");
    std::string script =
        "wait 3000\nclick 102 221\nwait 1500\nclick 245 491\nwait 600\nchar Ann\nwait 300\n"
        "click 310 343\nwait 600\nclick 321 543\nwait 3000\n";
    for (int panel = 0; panel < 8; ++panel)
        script += "click 400 300\nwait 600\n";
    script +=
        "wait 1500\nclick 659 475\nwait 1000\nclick 400 27\nwait 300\nmove 799 300\nwait 3000\nmove 600 470\n"
        "wait 200\n" +
        Capture(folder, "open") + "wait 45000\n" + Capture(folder, "closed") + kQuitThroughPrompt;
    ASSERT_EQ(RunScripted(folder, script, {"options=worldseed=7"}), 0) << ReadAll(folder + "/out.txt");
    KeepPreviews({folder + "/open.png", folder + "/closed.png"}, "shop_signs");

    constexpr int kClock[] = {60, 22, 120, 50}, kDoorSign[] = {705, 170, 777, 212};
    const std::vector<png_byte> open = ReadCapture(folder + "/open.png"), closed = ReadCapture(folder + "/closed.png");
    ASSERT_FALSE(open.empty() || closed.empty());
    EXPECT_LT(InkNear(open, kClock, kClosedRed), 20) << "the clock open";
    EXPECT_LT(InkNear(open, kDoorSign, kClosedRed), 20) << "the door open";
    EXPECT_GT(InkNear(closed, kClock, kClosedRed), 300) << "the clock closed";
    EXPECT_GT(InkNear(closed, kDoorSign, kClosedRed), 300) << "the door closed with it";
}

// Weeks 20 ($1500) and 52 ($5500): the amount's ink lies inside the goal's circle (centred at
// (674, 44), its face some 46 pixels across), none on the rim or beside it.
TEST(ShopSigns, TheGoalAmountStandsInsideItsCircle) {
    for (int week : {20, 52}) {
        const std::string folder = MakeTempFolder("goalcircle");
        ASSERT_TRUE(LeaveWeek(folder, "Ann", week - 1, {0, 1, 2, 3, 4, 5, 6}, {}, 5000));
        // Story Mode, the shop pet, the board, the shop between weeks, and the day.
        const std::string script =
            "wait 2500\nclick 102 221\nwait 3500\nclick 250 280\nwait 4000\nclick 659 475\n"
            "wait 2500\nclick 675 543\nwait 4000\nmove 400 500\nwait 2000\n" +
            Capture(folder, "hud") + kQuitThroughPrompt;
        ASSERT_EQ(RunScripted(folder, script, {"options=worldseed=7"}), 0) << ReadAll(folder + "/out.txt");
        const std::string name = "hud_week" + std::to_string(week);
        std::filesystem::copy_file(folder + "/hud.png", folder + "/" + name + ".png");
        KeepPreviews({folder + "/" + name + ".png"}, "shop_signs");

        const std::vector<png_byte> hud = ReadCapture(folder + "/hud.png");
        ASSERT_FALSE(hud.empty());
        constexpr int kFace[] = {655, 34, 693, 60}, kLeftOfIt[] = {634, 30, 651, 64}, kRightOfIt[] = {697, 30, 714, 64};
        EXPECT_GT(InkNear(hud, kFace, kHudInk), 10) << "week " << week << ": the amount shows";
        EXPECT_LT(InkNear(hud, kLeftOfIt, kHudInk) + InkNear(hud, kRightOfIt, kHudInk), 5)
            << "week " << week << ": the amount runs onto the rim";
    }
}
