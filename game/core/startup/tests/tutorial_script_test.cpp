// Week 1's tutorial in the built game, driven by an input script through `furrowdale` on the
// stepped clock: its bubble, the pointer at the fish tank and then at the first customer, each
// followed by a click where it points (the keeper fetches a fish and sells it, the sale's amounts
// rise over the floor), then Skip: the tutorial stays gone while the week's own customers come in.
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


// Colours: the bubble's paper, the tutorial's arrow, the Skip Tutorial button, the sale amount's
// green.
constexpr int kPaper[] = {250, 240, 214}, kArrow[] = {250, 120, 60}, kSkipButton[] = {174, 66, 83},
              kSaleGreen[] = {0, 204, 0};
int Near(const std::vector<png_byte>& f, int l, int t, int r, int b, const int* c) {
    return PixelsNear(f, l, t, r, b, c[0], c[1], c[2]);
}
int BubblePixels(const std::vector<png_byte>& f) { return Near(f, 340, 405, 520, 515, kPaper); }
int SkipButtonPixels(const std::vector<png_byte>& f) { return Near(f, 337, 14, 467, 44, kSkipButton); }
// The sale's amounts rise from the customer at the counter's right end, below the cash box.
int SalePopupPixels(const std::vector<png_byte>& f) { return Near(f, 600, 95, 800, 260, kSaleGreen); }

constexpr int kSaleShots = 8, kAfterSkipShots = 8;

}  // namespace

TEST(FurrowdaleTutorial, WeekOnesPointerIsFollowedByClicksAndSkipEndsItForGood) {
    const std::string folder = MakeTempFolder("tutorialscript");
    std::vector<std::string> taken;
    auto shot = [&](const std::string& name) {
        taken.push_back(name);
        return "capture " + folder + "/" + name + ".png\nwait 100\n";
    };
    constexpr const char* kAside = "move 500 450\n";  // the pointer off the bubble and the floor's people
    // Story Mode with no player: New, "Ann", OK, Play; the intro comic clicked through (more
    // clicks than it has panels: the rest land on week 1's board, away from its buttons); the
    // board's continue opens the day and its tutorial.
    std::string script = "wait 2500\nclick 102 221\nwait 1000\nclick 245 491\nwait 600\nchar A\nchar n\nchar n\n"
                         "wait 300\nclick 310 343\nwait 600\nclick 321 543\n";
    for (int i = 0; i < 8; ++i)
        script += "wait 600\nclick 400 300\n";
    script += "wait 1500\nclick 659 475\nwait 2000\n" + shot("welcome");
    // A click anywhere goes on; the first customer comes in and the arrow points at the fish tank.
    script += "click 400 420\nwait 4000\n" + shot("tank");
    // Clicks over the tank's glass until one lands on a swimming fish (the rest do nothing while
    // the tutorial waits for its target); the keeper fetches it and the arrow moves to the customer.
    for (int y = 230; y <= 290; y += 20)
        for (int x = 300; x <= 360; x += 20)
            script += "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 50\n";
    script += std::string(kAside) + "wait 2500\n" + shot("customer");
    // The customer, where the arrow points: the keeper hands her the fish and the sale pops up.
    script += "click 712 250\n" + std::string(kAside);
    for (int i = 0; i < kSaleShots; ++i)
        script += "wait 300\n" + shot("sale" + std::to_string(i));
    // Skip Tutorial; the week goes on without it.
    script += "click 400 29\n" + std::string(kAside);
    for (int i = 0; i < kAfterSkipShots; ++i)
        script += "wait 900\n" + shot("skipped" + std::to_string(i));
    // Stepping away pauses the day; the pause dialog's Main Menu leaves the game for the title.
    script += "activate 0\nwait 300\nactivate 1\nwait 300\n" + shot("paused") + "click 485 358\nwait 1500\n" +
              shot("menu");
    script += "close\nwait 800\nclick 310 358\nwait 1000\n";
    ASSERT_EQ(RunScripted(folder, script, {"options=worldseed=7"}), 0) << ReadAll(folder + "/out.txt");

    // Kept in build/previews for a look.
    std::vector<std::string> paths;
    for (const std::string& name : taken)
        paths.push_back(folder + "/" + name + ".png");
    KeepPreviews(paths, "tutorial_script");
    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    for (const char* mark : {"Lua error", "Type not found", "lua_resume", "Tutorial"})
        EXPECT_EQ(log.find(mark), std::string::npos) << mark << "\n" << log;

    auto frame = [&](const std::string& name) { return ReadCapture(folder + "/" + name + ".png"); };
    auto frames = [&](const std::string& name, int count) {
        std::vector<std::vector<png_byte>> out;
        for (int i = 0; i < count; ++i)
            out.push_back(frame(name + std::to_string(i)));
        return out;
    };
    // The welcome bubble with the Skip Tutorial button beside it.
    const std::vector<png_byte> welcome = frame("welcome");
    EXPECT_GT(BubblePixels(welcome), 12000) << "the bubble";
    EXPECT_GT(SkipButtonPixels(welcome), 1500) << "Skip Tutorial";
    // The arrow right of the tank, then right of the counter's end beside the customer: the keeper
    // followed the click on a fish.
    const std::vector<png_byte> tank = frame("tank"), customer = frame("customer");
    EXPECT_GT(Near(tank, 345, 245, 400, 295, kArrow), 150) << "the arrow at the tank";
    EXPECT_LT(Near(tank, 615, 220, 670, 265, kArrow), 20);
    EXPECT_GT(Near(customer, 615, 220, 670, 265, kArrow), 150) << "the arrow at the customer";
    EXPECT_LT(Near(customer, 345, 245, 400, 295, kArrow), 20);

    // The sale's amount rises over the floor, none before the click.
    EXPECT_LT(SalePopupPixels(customer), 10);
    const auto sale = frames("sale", kSaleShots);
    int popup = -1;
    for (int i = 0; i < kSaleShots && popup < 0; ++i)
        if (SalePopupPixels(sale[size_t(i)]) > 40)
            popup = i;
    ASSERT_GE(popup, 0) << "a sale popup";
    EXPECT_GT(SkipButtonPixels(sale.back()), 1500) << "the tutorial still runs before Skip";

    // After Skip: no bubble and no button, and it does not start again; the week's customers come
    // in at the counter's end where the tutorial's customer stood.
    const auto skipped = frames("skipped", kAfterSkipShots);
    for (int i = 0; i < kAfterSkipShots; ++i) {
        // (Passers-by in red walk behind the window where the button stood.)
        EXPECT_LT(SkipButtonPixels(skipped[size_t(i)]), 300) << "skipped" << i;
        EXPECT_LT(BubblePixels(skipped[size_t(i)]), 500) << "skipped" << i;
    }
    bool customerCame = false;
    for (int i = 1; i < kAfterSkipShots && !customerCame; ++i)
        customerCame = PixelsChanged(skipped[0], skipped[size_t(i)], 690, 180, 760, 310) > 1500;
    EXPECT_TRUE(customerCame) << "a customer of the week at the counter";

    // The pause over the shop offers Continue and Main Menu side by side; Main Menu leads to the
    // title screen (its teal buttons on the board, the sky above the shop front).
    const std::vector<png_byte> paused = frame("paused"), menu = frame("menu");
    EXPECT_GT(Near(paused, 240, 340, 390, 376, kSkipButton), 1500) << "Continue";
    EXPECT_GT(Near(paused, 410, 340, 560, 376, kSkipButton), 1500) << "Main Menu";
    EXPECT_GT(PixelsNear(menu, 420, 0, 520, 30, 100, 170, 230), 2000) << "the title screen's sky";
    EXPECT_GT(PixelsNear(menu, 60, 470, 240, 505, 47, 119, 123), 3000) << "the title screen's quit button";
    EXPECT_LT(Near(menu, 240, 340, 560, 376, kSkipButton), 100) << "the pause closed";
}
