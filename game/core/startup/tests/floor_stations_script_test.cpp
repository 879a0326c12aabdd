// The floor stations in the built game, driven by an input script through `furrowdale`: a
// challenge day of the hard level (the hedgehog, so the gravel station is owned), two round bowls
// made at the dispenser and filled at once, one with green gravel and one with water, and the mop
// carried over the floor; then the water bowl is taken, a red fish put into it and the bowl sold
// to a customer at the counter who will take any pet (world seed 7), and another red fish is treated at
// the vet station. The seeded run on the stepped clock is the same every time, so the points
// clicked (the fish swim) are fixed; each state is still looked for in a run of captures, so that
// a change in the keeper's pace moves no check; the amounts themselves are checked in process
// (floor_visitors_play_test).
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


// Screen points of the shop's first view (it pans only when the pointer nears the side edges).
constexpr const char* kHardPanel = "550 280";
constexpr const char* kRoundBowl = "317 341";      // the dispenser's circle
constexpr const char* kGreenGravel = "434 389";    // the gravel station's green button
constexpr const char* kWater = "526 373";          // the water station's tap
constexpr const char* kMop = "674 223";
constexpr const char* kWaterBowl = "531 369";      // the bowl under the tap
constexpr const char* kRedFishFirst = "277 252";   // where a red fish swims at the first fish click
constexpr const char* kRedFishSecond = "300 245";  // and at the second
constexpr const char* kAnyPetCustomer = "683 262";  // second at the counter; it will take any pet
constexpr const char* kVetStation = "700 470";

constexpr const char* kAside = "move 600 470\n";   // the pointer off the stations, away from the edges

// The bowl on the gravel station: its clock's face while filling, the bright green layer once full.
int ClockPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 413, 341, 438, 373, 248, 244, 228); }
int FullGreenPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 388, 371, 453, 386, 0, 205, 0); }
// The bowl on the water station: its water (the station's own blue counts some 950 of these).
int WaterPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 506, 334, 561, 389, 128, 180, 215); }
// The cash box of the HUD (it shows the takings).
constexpr int kCash[] = {700, 25, 790, 65};
// The vet station's clock filling green while it treats, then the plus beside the patient.
int VetClockPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 710, 405, 755, 442, 120, 200, 120); }
int VetPlusPixels(const std::vector<png_byte>& f) { return PixelsNear(f, 725, 350, 765, 390, 230, 40, 40); }
// Captures a fill is looked for in, 0.6 s apart (the fills take 4.8 s); the keeper's errands
// afterwards, 0.3 s apart; the treatment (4.8 s, once the keeper is there), 0.4 s apart.
constexpr int kFillShots = 20, kErrandShots = 6, kSaleShots = 8, kVetShots = 14;

}  // namespace

TEST(FurrowdaleFloor, BowlsAreFilledAndOneIsSoldWithAFishAFishIsTreatedAndTheMopIsCarried) {
    const std::string folder = MakeTempFolder("floorscript");
    std::vector<std::string> shots;
    auto shot = [&](const std::string& name) {
        shots.push_back(folder + "/" + name + ".png");
        return "capture " + shots.back() + "\nwait 20\n";
    };
    // Challenge; the hard panel chooses on the button's release, so releases alone are sent
    // until the panels have come (on the shop's floor a release without a press does nothing).
    std::string script = "wait 3000\nclick 102 276\n";
    for (int i = 0; i < 100; ++i)
        script += std::string("wait 100\nup left ") + kHardPanel + "\n";
    script += shot("shop");
    // The keeper's tasks queue: a round bowl onto the gravel station's green, a second one under
    // the water station's tap, both filling at once.
    for (const char* spot : {kRoundBowl, kGreenGravel, kRoundBowl, kWater})
        script += std::string("click ") + spot + "\nwait 150\n";
    script += kAside;
    // Meanwhile the mop, held while the button is down, is swept across the floor.
    script += std::string("wait 300\ndown left ") + kMop + "\nwait 200\n";
    for (int x = 660; x >= 420; x -= 40)
        script += "move " + std::to_string(x) + " " + std::to_string(330 + (x % 80 ? 20 : 0)) + "\nwait 120\n";
    script += shot("mop") + "up left 420 330\nwait 300\n" + shot("after") + kAside;
    auto series = [&](const std::string& name, int count, int gap) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "wait " + std::to_string(gap) + "\n" + shot(name + std::to_string(i));
        return text;
    };
    script += series("fill", kFillShots, 600);
    // The water bowl taken, a red fish into it, and the bowl handed to the first customer.
    auto click = [](const char* spot) { return std::string("click ") + spot + "\n" + kAside; };
    script += click(kWaterBowl) + series("take", kErrandShots, 300);
    script += click(kRedFishFirst) + series("fish", kErrandShots, 300);
    script += click(kAnyPetCustomer) + series("sale", kSaleShots, 300);
    // Another red fish to the vet station, on the open floor before the hedgehog pen.
    script += click(kRedFishSecond) + series("patient", kErrandShots, 300);
    script += click(kVetStation) + "wait 1500\n" + series("vet", kVetShots, 400);
    script += "close\nwait 800\nclick 310 358\nwait 3000\n";
    ASSERT_EQ(RunScripted(folder, script, {"options=worldseed=7"}), 0) << ReadAll(folder + "/out.txt");

    // Kept in build/previews for a look.
    KeepPreviews(shots, "floor_script");
    auto frame = [&](const std::string& name) { return ReadCapture(folder + "/" + name + ".png"); };
    std::vector<std::vector<png_byte>> fills;
    for (int i = 0; i < kFillShots; ++i)
        fills.push_back(frame("fill" + std::to_string(i)));
    auto first = [&](const std::function<bool(const std::vector<png_byte>&)>& shows) {
        for (int i = 0; i < kFillShots; ++i)
            if (shows(fills[size_t(i)]))
                return i;
        return -1;
    };
    // Of the captures NAME0..NAME(count-1), the first that shows what is looked for, else an empty frame.
    auto firstOf = [&](const std::string& name, int count, const std::function<bool(const std::vector<png_byte>&)>& shows) {
        for (int i = 0; i < count; ++i) {
            std::vector<png_byte> f = frame(name + std::to_string(i));
            if (shows(f))
                return f;
        }
        return std::vector<png_byte>();
    };
    const std::vector<png_byte> shop = frame("shop");
    EXPECT_LT(ClockPixels(shop), 30) << "no clock before the fill";
    EXPECT_LT(FullGreenPixels(shop), 30);
    EXPECT_LT(WaterPixels(shop), 1100);

    // The gravel station's clock, then its bowl full of green gravel.
    const int clock = first([](const std::vector<png_byte>& f) { return ClockPixels(f) > 300; });
    const int full = first([](const std::vector<png_byte>& f) { return FullGreenPixels(f) > 300; });
    ASSERT_GE(full, 0) << "a full bowl of green gravel";
    if (clock >= 0) {
        EXPECT_LT(clock, full) << "the clock runs before the bowl is full";
        EXPECT_LT(FullGreenPixels(fills[size_t(clock)]), 30) << "not full while the clock starts";
    }
    // The other bowl filled with water.
    const int water = first([](const std::vector<png_byte>& f) { return WaterPixels(f) > 1300; });
    ASSERT_GE(water, 0) << "a bowl full of water at the water station";
    EXPECT_GT(FullGreenPixels(fills.back()), 300) << "the gravel stays";
    EXPECT_GT(WaterPixels(fills.back()), 1300) << "the water stays";

    // The pointer stands still between the two frames: only the mop hanging from it differs.
    EXPECT_GT(PixelsChanged(frame("mop"), frame("after"), 380, 300, 470, 440), 300) << "the mop at the pointer";

    // The water bowl leaves its station for the keeper's hands; the sale shows in the cash box.
    const std::vector<png_byte> filled = fills.back();
    EXPECT_FALSE(firstOf("take", kErrandShots, [](const std::vector<png_byte>& f) { return WaterPixels(f) < 1200; }).empty())
        << "the keeper takes the water bowl";
    EXPECT_LT(PixelsChanged(filled, frame("fish" + std::to_string(kErrandShots - 1)), kCash[0], kCash[1], kCash[2], kCash[3]),
              50)
        << "nothing sold before the customer's click";
    EXPECT_FALSE(firstOf("sale", kSaleShots, [&](const std::vector<png_byte>& f) {
                     return PixelsChanged(filled, f, kCash[0], kCash[1], kCash[2], kCash[3]) > 200;
                 }).empty())
        << "the bowl with the red fish is sold";

    // The patient: the clock fills while it is treated, then the plus shows.
    const std::vector<png_byte> treating =
        firstOf("vet", kVetShots, [](const std::vector<png_byte>& f) { return VetClockPixels(f) > 150; });
    ASSERT_FALSE(treating.empty()) << "the vet's clock runs";
    EXPECT_LT(VetPlusPixels(treating), 20) << "no plus while treating";
    const std::vector<png_byte> treated =
        firstOf("vet", kVetShots, [](const std::vector<png_byte>& f) { return VetPlusPixels(f) > 50; });
    ASSERT_FALSE(treated.empty()) << "the treated fish gets its plus";
    EXPECT_LT(VetClockPixels(treated), 20) << "the clock is gone";
    EXPECT_LT(VetPlusPixels(filled), 20);
    EXPECT_LT(VetClockPixels(filled), 20);

    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    for (const char* mark : {"Lua error", "Type not found", "lua_resume"})
        EXPECT_EQ(log.find(mark), std::string::npos) << mark << "\n" << log;
}
