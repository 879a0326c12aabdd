// The keeper and the fish tank in the built game, driven by an input script through `furrowdale`
// on the stepped clock: a new player's week-1 story day (tutorial skipped, world seed 7), a red
// fish clicked and carried in its bag, the tank clicked to put it back, the tank left until its
// fish have eaten the food (15 fish empty it in 1,667 ticks) and turned grey with its red aura and
// status icon, then fish food and the vacuum pump dragged onto it from their stacks. The seeded
// run is the same every time, so the points clicked are fixed; each state is still looked for in
// a run of captures, so that a change in the keeper's pace moves no check. The amounts are
// checked in process (shop_floor_play_test).
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {


// Story Mode with no player: New, "Ann", OK, Play; then more clicks than the intro comic has
// panels, and week 1's board continues into the shop, whose tutorial is skipped.
constexpr const char* kIntoWeekOne =
    "wait 3000\nclick 102 221\nwait 1500\nclick 245 491\nwait 600\nchar A\nchar n\nchar n\nwait 300\n"
    "click 310 343\nwait 600\nclick 321 543\nwait 3000\n"
    "click 400 300\nwait 600\nclick 400 300\nwait 600\nclick 400 300\nwait 600\nclick 400 300\nwait 600\n"
    "click 400 300\nwait 600\nclick 400 300\nwait 600\nclick 400 300\nwait 600\nclick 400 300\nwait 600\n"
    "wait 1500\nclick 659 475\nwait 1000\nclick 400 27\nwait 300\n";

// Screen points of the first view under seed 7: the red fish as the day starts, a corner of the
// tank where no fish swims, and the two supply stacks.
constexpr const char* kRedFish = "315 249";
constexpr const char* kTankCorner = "238 317";
constexpr const char* kFishFood = "45 409";
constexpr const char* kVacuumPump = "140 402";
constexpr const char* kAside = "move 600 470\n";  // the pointer off the floor's actors, away from the edges

// The tank's water, blue while it is fed, grey once the food is gone; the red aura around it;
// the orange ring of its status icon; the bag in the keeper's hands in front of it; sparkles above.
int WaterPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 222, 207, 335, 335, 88, 152, 200); }
int GreyPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 222, 207, 335, 335, 56, 88, 96); }
int AuraPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 205, 197, 345, 347, 250, 10, 10); }
int IconRingPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 245, 242, 295, 302, 240, 160, 40); }
int BagPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 300, 240, 355, 300, 200, 225, 235); }
int SparklePixels(const std::vector<png_byte>& f) { return PixelsNear(f, 222, 197, 285, 257, 250, 250, 250); }

constexpr int kWalkShots = 10, kBackShots = 6, kDecayShots = 6;

}  // namespace

TEST(FurrowdaleKeeper, TakesARedFishPutsItBackAndTheStarvedTankIsFedAndCleanedByDrag) {
    const std::string folder = MakeTempFolder("keeperscript");
    std::vector<std::string> shots;
    auto shot = [&](const std::string& name) {
        shots.push_back(folder + "/" + name + ".png");
        return "capture " + shots.back() + "\nwait 20\n";
    };
    auto series = [&](const std::string& name, int count, int gap) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "wait " + std::to_string(gap) + "\n" + shot(name + std::to_string(i));
        return text;
    };
    auto drag = [&](const char* from, const std::string& name) {
        return std::string("down left ") + from + "\nwait 100\nmove 200 400\nwait 100\nmove 250 307\nwait 100\n" +
               shot(name) + "up left 250 307\nwait 40\n";
    };
    std::string script = std::string(kIntoWeekOne) + kAside + "wait 200\n" + shot("full");
    script += std::string("click ") + kRedFish + "\n" + kAside + series("walk", kWalkShots, 250);
    script += std::string("click ") + kTankCorner + "\n" + kAside + series("back", kBackShots, 250);
    // Some 33 s of the day have passed once the decay shots begin: the food runs out among them.
    script += "wait 27000\n" + series("decay", kDecayShots, 500);
    script += drag(kFishFood, "food") + drag(kVacuumPump, "pump") + shot("cared") + kAside;
    script += "close\nwait 800\nclick 310 358\nwait 3000\n";
    ASSERT_EQ(RunScripted(folder, script, {"options=worldseed=7"}), 0) << ReadAll(folder + "/out.txt");

    // Kept in build/previews for a look.
    KeepPreviews(shots, "keeper_script");
    auto frame = [&](const std::string& name) { return ReadCapture(folder + "/" + name + ".png"); };
    // Of the captures NAME0..NAME(count-1), the first that shows what is looked for; -1 for none.
    auto first = [&](const std::string& name, int count, const std::function<bool(const std::vector<png_byte>&)>& shows,
                     std::vector<png_byte>* found) {
        for (int i = 0; i < count; ++i) {
            std::vector<png_byte> f = frame(name + std::to_string(i));
            if (shows(f)) {
                *found = std::move(f);
                return i;
            }
        }
        return -1;
    };

    const std::vector<png_byte> full = frame("full");
    EXPECT_GT(WaterPixels(full), 4000) << "a full tank";
    EXPECT_LT(AuraPixels(full), 20) << "no aura around a fed tank";
    EXPECT_LT(BagPixels(full), 200) << "no bag before the click";

    // The keeper at the tank with the fish in its bag, then empty-handed after the tank's click.
    std::vector<png_byte> held, back, grey;
    ASSERT_GE(first("walk", kWalkShots, [](const std::vector<png_byte>& f) { return BagPixels(f) > 300; }, &held), 1)
        << "the keeper walks to the tank and holds the bagged fish";
    ASSERT_GE(first("back", kBackShots, [](const std::vector<png_byte>& f) { return BagPixels(f) < 100; }, &back), 0)
        << "the fish goes back into the tank";
    EXPECT_GT(WaterPixels(back), 3000) << "still fed";

    // Out of food: grey, the red aura and the status icon.
    ASSERT_GE(first("decay", kDecayShots, [](const std::vector<png_byte>& f) { return AuraPixels(f) > 150; }, &grey), 0)
        << "the fish empty the tank's food";
    EXPECT_LT(WaterPixels(grey), 500) << "the tank turns grey";
    EXPECT_GT(GreyPixels(grey), 4000);
    EXPECT_GT(IconRingPixels(grey), 80) << "the status icon";

    // Fed and cleaned: blue again, no aura, sparkling; the pump at the pointer while dragged.
    const std::vector<png_byte> pump = frame("pump"), cared = frame("cared");
    EXPECT_GT(PixelsChanged(grey, pump, 260, 250, 345, 335), 1000) << "the dragged pump over the tank";
    EXPECT_GT(WaterPixels(cared), 3000) << "fed";
    EXPECT_LT(AuraPixels(cared), 20) << "no aura once fed and cleaned";
    EXPECT_GT(SparklePixels(cared), SparklePixels(back) + 150) << "the tank sparkles";

    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    for (const char* mark : {"Lua error", "Type not found", "lua_resume"})
        EXPECT_EQ(log.find(mark), std::string::npos) << mark << "\n" << log;
}
