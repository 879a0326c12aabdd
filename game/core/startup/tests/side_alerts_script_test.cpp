// Out-of-view cages, a feeder bought between weeks and customers clicked at both ends of the view,
// through `furrowdale` on an input script (stepped clock, world seed 7). Anna, the current player,
// has her saved week 2 in her folder with every tutorial done, $5000, the puppy pen with its feeder for sale and
// the bird cage holding 44 birds (they empty it in some 13 s). She continues into week 3's board
// and the shop, buys the puppy feeder and opens the day: the feeder's presentation takes about a
// second, not the 12 s of the old safety limit. At the left end of the view the hungry bird cage
// lies beyond the right edge: its arrow shows there, bobbing and flashing, and goes once the
// cage is scrolled into view. At the right end a waiting customer lights up under the pointer on
// his bubble, and not on the bare wall as far left of him as the view is scrolled. Back at the left
// end the arrow shows again; bird seed and then newspaper are dragged from their stacks there onto
// the cage (the view pans while the pointer holds at the right edge), and back at the left end the
// arrow is gone: the cage is fed and clean, though still out of view.
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Anna's week-2 snapshot, made from the committed one.
void LeaveAnnasWeek(const std::string& folder) {
    const auto [user, stem] = LeaveCurrentPlayerIn(folder, "Anna");
    std::vector<std::string> words = WeekTwoSnapshotWords();
    ASSERT_GE(words.size(), 775u);
    for (int i = 1; i <= 7; ++i)
        words[size_t(i)] = "1";
    words[8] = "5000";
    auto upgrade = [](UpgradeId id) { return size_t(11 + Number(id)); };
    auto supply = [](int kind) { return size_t(51 + kind); };
    words[upgrade(kUpgradeBirdCage)] = words[upgrade(kUpgradePuppyPen)] = "1";
    words[supply(2)] = words[supply(3)] = words[supply(5)] = "1";  // their supplies
    const size_t feeder = size_t(67 + 5 * (40 + 16 + Number(kUpgradePuppyAutoFeeder)));  // the puppy feeder's entry
    words[feeder] = "1";
    words[feeder + 4] = "0";  // for sale from week 0
    for (int colour = 0; colour < 4; ++colour)
        words[size_t(67 + 5 * 112 + 5 + colour)] = "20";  // birds
    std::ofstream snapshot(user + "/" + stem + "2.dat");
    for (const std::string& word : words)
        snapshot << word << ' ';
    std::ofstream player(user + "/" + stem + ".dat");
    player << "ver030 2 60 140 ";  // week 2 reached, the best takings of weeks 1 and 2
    for (int week = 3; week <= 52; ++week)
        player << "0 ";
}

// The arrow's orange at the right edge of the screen, and the pause button's teal in the HUD.
int ArrowPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 700, 370, 800, 430, 250, 120, 60); }
// Only the arrow's flat orange fill: the hungry cage's red glow over the floor there shades
// through orange too, but never lands on the fill's own colour.
int ArrowFillPixels(const std::vector<png_byte>& f) {
    int count = 0;
    for (int y = 370; y < 430; ++y)
        for (int x = 700; x < 800; ++x) {
            const png_byte* p = &f[size_t(y * 800 + x) * 3];
            count += std::abs(p[0] - 250) <= 6 && std::abs(p[1] - 120) <= 6 && std::abs(p[2] - 60) <= 6;
        }
    return count;
}
int HudPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 20, 30, 60, 70, 40, 150, 150); }

// Shots 100 ms apart over 0.6 s meet both halves of the arrow's 0.6 s blink.
constexpr int kPresentShots = 24, kAlertShots = 12, kBlinkShots = 6;

// Screen points at the left end of the view: the bird seed and newspaper stacks; at the right
// end: the bird cage's floor (between its bars a drop would land on nothing).
constexpr const char* kBirdSeed = "247 437";
constexpr const char* kNewspaper = "200 517";
constexpr const char* kBirdCage = "690 505";

// Held from its stack at the left end of the view across the floor to the cage and let go there.
std::string CarryToTheCage(const char* stack) {
    return std::string("move 2 300\nwait 1500\ndown left ") + stack +
           "\nwait 100\nmove 400 400\nwait 100\nmove 798 400\nwait 1500\nmove " + kBirdCage + "\nwait 100\nup left " +
           kBirdCage + "\nwait 100\n";
}

}  // namespace

TEST(FurrowdaleSideAlerts, AnArrowForAHungryCageOutOfViewAQuickFeederAndCustomersFoundAtBothEnds) {
    const std::string folder = MakeTempFolder("sidealerts");
    LeaveAnnasWeek(folder);
    std::vector<std::string> shots;
    auto shot = [&](const std::string& name) {
        shots.push_back(folder + "/" + name + ".png");
        return "capture " + shots.back() + "\nwait 20\n";
    };
    // Story: week 3's board.
    std::string script = "wait 2500\nclick 102 221\nwait 3500\nclick 659 475\nwait 1500\n";
    // The Puppies tab, the feeder's card, Continue: the day opens with the feeder's presentation.
    script += "click 240 76\nwait 500\nclick 100 170\nwait 500\nclick 675 543\n";
    for (int i = 0; i < kPresentShots; ++i)
        script += "wait 230\n" + shot("present" + std::to_string(i));
    // The view to its left end; the birds empty their cage.
    script += "move 2 300\nwait 1500\nmove 400 590\nwait 12000\n";
    for (int i = 0; i < kAlertShots; ++i)
        script += "wait 280\n" + shot("alert" + std::to_string(i));
    script += "click 619 160\nwait 300\n";  // a waiting customer's bubble
    // The view to its right end: the cage in view; the customer's bubble, then the wall beside it.
    script += "move 798 300\nwait 1500\nmove 400 590\nwait 300\n" + shot("right") + "move 395 160\nwait 300\n" +
              shot("bubble") + "move 171 160\nwait 300\n" + shot("wall") + "click 395 160\nwait 300\nmove 400 590\n";
    // The left end again, the cage fed and cleaned from there, and the left end once more.
    auto blinkShots = [&](const std::string& name) {
        std::string text;
        for (int i = 0; i < kBlinkShots; ++i)
            text += "wait 80\n" + shot(name + std::to_string(i));
        return text;
    };
    script += "move 2 300\nwait 1500\nmove 400 590\n" + blinkShots("hungry");
    script += CarryToTheCage(kBirdSeed) + CarryToTheCage(kNewspaper);
    script += "move 2 300\nwait 1500\nmove 400 590\n" + blinkShots("cared");
    script += "close\nwait 800\nclick 310 358\nwait 1000\n";
    ASSERT_EQ(RunScripted(folder, script, {"options=worldseed=7"}), 0) << ReadAll(folder + "/out.txt");
    KeepPreviews(shots, "side_alerts");
    auto frame = [&](const std::string& name) { return ReadCapture(folder + "/" + name + ".png"); };

    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    EXPECT_EQ(log.find("did not end"), std::string::npos) << log;
    for (const char* mark : {"Lua error", "Lua Error", "lua_resume", "LoadWeekSnapshot"})
        EXPECT_EQ(log.find(mark), std::string::npos) << mark << "\n" << log;

    // The HUD hides while the feeder is presented and is back within some five seconds.
    int hudBack = -1;
    for (int i = 0; i < kPresentShots && hudBack < 0; ++i)
        if (HudPixels(frame("present" + std::to_string(i))) > 200)
            hudBack = i;
    EXPECT_GT(hudBack, 0) << "hidden while presented, back before the last capture";

    // The arrow at the right edge: drawn plain (orange) and brightened by the blink in turn, and
    // moving with the bob.
    std::vector<std::vector<png_byte>> plain;
    int bright = 0;
    for (int i = 0; i < kAlertShots; ++i) {
        std::vector<png_byte> f = frame("alert" + std::to_string(i));
        const int arrow = ArrowPixels(f);
        if (arrow > 400)
            plain.push_back(std::move(f));
        else if (arrow > 15 && PixelsNear(f, 700, 370, 800, 430, 255, 200, 120) > 200)
            ++bright;
    }
    ASSERT_GE(plain.size(), 2u) << "the arrow at the right edge while the cage is out of view";
    EXPECT_GE(bright, 1) << "the blink";
    EXPECT_GT(PixelsChanged(plain.front(), plain.back(), 700, 370, 800, 430), 20) << "the bob";
    EXPECT_GT(ArrowFillPixels(plain.front()), 200) << "the arrow's fill";
    const std::vector<png_byte> right = frame("right");
    EXPECT_LT(ArrowFillPixels(right), 50) << "no arrow once the cage is in view";

    // Under the pointer on his bubble the customer lights up; on the wall beside him he does not.
    const std::vector<png_byte> bubble = frame("bubble"), wall = frame("wall");
    EXPECT_GT(PixelsChanged(right, bubble, 395, 190, 475, 330), 1000) << "the customer under his bubble";
    EXPECT_LT(PixelsChanged(right, wall, 395, 190, 475, 330), 200) << "nobody found on the bare wall";

    // Out of view and still hungry the cage has its arrow; fed and cleaned, it has none, in either
    // half of the blink.
    int hungryArrows = 0;
    for (int i = 0; i < kBlinkShots; ++i)
        hungryArrows += ArrowPixels(frame("hungry" + std::to_string(i))) > 400;
    EXPECT_GE(hungryArrows, 1) << "the arrow while the cage out of view is hungry";
    for (int i = 0; i < kBlinkShots; ++i)
        EXPECT_LT(ArrowPixels(frame("cared" + std::to_string(i))), 100) << "no arrow once the cage is cared for, shot " << i;
}
