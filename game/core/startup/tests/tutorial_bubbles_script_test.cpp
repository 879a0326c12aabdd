// Each of the six tutorials played through `furrowdale` on an input script (stepped clock, world
// seed 7) the way its bubbles say: a click is a press and a release where the pointer shows, a
// drag holds the button from the thing to where it goes. The week-12 loose puppy stands over its
// pen's puppies; it is dragged off and let go on the floor, and taken up again; the mop is only
// clicked, then let go mid-rub, and taken up again each time, and at last let go with the stroke
// that cleans the mess. Each run reaches the tutorial's last bubble, and its Skip Tutorial button
// is gone after the last click; the three tutorials with a customer end with a sale.
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Colours: the Skip Tutorial button, the tutorial's arrow.
constexpr int kSkipButton[] = {174, 66, 83}, kArrow[] = {250, 120, 60};
int Near(const std::vector<png_byte>& f, const int* rect, const int* colour) {
    return PixelsNear(f, rect[0], rect[1], rect[2], rect[3], colour[0], colour[1], colour[2]);
}
// Where the button stands: on the shop floor, and on the shopping screen between weeks.
constexpr int kFloorSkip[] = {337, 14, 467, 44}, kShopSkip[] = {665, 10, 775, 40};
// The cash in the HUD.
constexpr int kHudCash[] = {728, 32, 790, 66};

constexpr const char* kPointerAside = "move 400 500\n";

// Clicks over a grid of points, each a press and a release, a little apart in time: over a tank
// they reach a swimming fish while the tutorial refuses the glass.
std::string ClickGrid(int left, int right, int top, int bottom, int step, int wait) {
    std::string text;
    for (int y = top; y <= bottom; y += step)
        for (int x = left; x <= right; x += step)
            text += "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(wait) + "\n";
    return text;
}

// A held button moved to and fro over the mess: the mop scrubs it with its head. Without a pause
// every stroke comes before the game's next tick.
std::string Rub(int strokes, const std::string& pause = "wait 20\n") {
    std::string text;
    for (int i = 0; i < strokes; ++i)
        text += "move 470 505\n" + pause + "move 500 510\n" + pause;
    return text;
}

class TutorialBubblesTest : public testing::Test {
protected:
    void SetUp() override { mFolder = MakeTempFolder("tutorialbubbles"); }

    // The line that captures the screen as NAME.
    std::string Shot(const std::string& name) { return "capture " + Path(name) + "\n"; }
    std::string Path(const std::string& name) const { return mFolder + "/" + name + ".png"; }
    std::vector<png_byte> Frame(const std::string& name) const { return ReadCapture(Path(name)); }

    void Play(const std::string& script, const std::vector<std::string>& shots, const std::string& previews) {
        ASSERT_EQ(RunScripted(mFolder, script, {"options=worldseed=7"}), 0) << ReadAll(mFolder + "/out.txt");
        std::vector<std::string> paths;
        for (const std::string& shot : shots)
            paths.push_back(Path(shot));
        KeepPreviews(paths, previews);
    }

    // The last bubble shows with the Skip Tutorial button, which is gone after its click.
    void ExpectEnded(const int* skip) {
        const int running = Near(Frame("done"), skip, kSkipButton);
        EXPECT_GT(running, 1000) << "the last bubble, the tutorial still running";
        // What stays there is the floor's own (a counter's red panels).
        EXPECT_LT(Near(Frame("after"), skip, kSkipButton), running / 10) << "the tutorial over after the last click";
    }
    void ExpectSale(const std::string& before) {
        EXPECT_GT(PixelsChanged(Frame(before), Frame("done"), kHudCash[0], kHudCash[1], kHudCash[2], kHudCash[3]), 20)
            << "the customer paid";
    }

    std::string mFolder;
};

// Story mode from the title with Ann's saved week: the board of the next week, its shop and the day.
std::string OpenDay(bool choosePet) {
    std::string text = "wait 2500\nclick 102 221\nwait 3500\n";
    if (choosePet)  // the first week past the ninth asks for the shop pet
        text += "click 250 280\nwait 4000\n";
    return text + "click 659 475\nwait 2500\nclick 675 543\nwait 4000\n";
}

}  // namespace

TEST_F(TutorialBubblesTest, WeekOneFishFeedingAndCleaningPlayedAsTheBubblesSay) {
    // A new player: New, "Ann", OK, Play; the intro comic clicked through; week 1's board.
    std::string script = "wait 2500\nclick 102 221\nwait 1000\nclick 245 491\nwait 600\nchar A\nchar n\nchar n\n"
                         "wait 300\nclick 310 343\nwait 600\nclick 321 543\n";
    for (int i = 0; i < 8; ++i)
        script += "wait 600\nclick 400 300\n";
    script += "wait 1500\nclick 659 475\nwait 2000\n" + Shot("welcome") + "click 400 420\nwait 4000\n" + Shot("tank");
    // "Click a fish in the tank", "click the customer".
    script += ClickGrid(300, 360, 230, 290, 20, 50) + "move 500 450\nwait 6000\n" + Shot("customer");
    script += "click 712 250\nmove 500 450\nwait 8000\n" + Shot("feed");
    // "Drag the fish food onto the tank".
    script += "down left 45 410\nwait 100\nmove 200 350\nwait 100\nmove 270 290\nwait 100\nup left 270 290\nwait 1500\n" +
              Shot("clean");
    // The vacuum pump clicked (taken and let go where it lies), then dragged onto the tank.
    script += "click 145 410\nwait 300\ndown left 145 410\nwait 100\nmove 200 350\nwait 100\nmove 270 290\nwait 100\n"
              "up left 270 290\nwait 1500\n" +
              Shot("done") + "click 400 420\nwait 1500\n" + Shot("after") + kQuitThroughPrompt;
    Play(script, {"welcome", "tank", "customer", "feed", "clean", "done", "after"}, "tutorial_base");
    ExpectEnded(kFloorSkip);
    ExpectSale("tank");
}

TEST_F(TutorialBubblesTest, TheShoppingScreensTabCardAndSellButtonPlayedAsTheBubblesSay) {
    ASSERT_TRUE(LeaveWeek(mFolder, "Ann", 1, {0}, {}, 500));
    std::string script = "wait 2500\nclick 102 221\nwait 3500\nclick 659 475\nwait 2500\n" + Shot("welcome");
    script += "click 400 400\nwait 1500\n" + Shot("tab") + "click 83 75\nwait 1500\n" + Shot("buy") +
              "click 120 170\nwait 1500\n" + Shot("sell") + "click 180 197\nwait 1500\n" + Shot("done") +
              "click 400 400\nwait 1500\n" + Shot("after") + kQuitThroughPrompt;
    Play(script, {"welcome", "tab", "buy", "sell", "done", "after"}, "tutorial_shopping");
    // The arrow in sight where each step points, against the first bubble's frame, which has
    // none: above the fish tab, left of the red fish card's picture, left of its sell button.
    const struct {
        const char* shot;
        int rect[4];
    } kArrows[] = {{"tab", {55, 0, 115, 45}}, {"buy", {10, 160, 65, 205}}, {"sell", {100, 175, 150, 207}}};
    for (const auto& arrow : kArrows) {
        const int* r = arrow.rect;
        EXPECT_GT(PixelsChanged(Frame("welcome"), Frame(arrow.shot), r[0], r[1], r[2], r[3]), 300)
            << "the arrow of the " << arrow.shot << " step";
    }
    EXPECT_LT(PixelsChanged(Frame("welcome"), Frame("buy"), 55, 0, 115, 45), 30) << "the arrow gone from the tab";
    ExpectEnded(kShopSkip);
}

TEST_F(TutorialBubblesTest, WeekFivesFishInABowlPlayedAsTheBubblesSay) {
    ASSERT_TRUE(LeaveWeek(mFolder, "Ann", 4, {0, 1}, {}, 500));
    std::string script = OpenDay(false) + Shot("intro") + "click 400 420\nwait 3000\n" + Shot("take");
    // The round bowl taken by a click on its lower rim, where the arrow's tip touches it.
    script += "click 263 392\n" + std::string(kPointerAside) + "wait 5000\n" + Shot("fill");
    script += "click 452 380\n" + std::string(kPointerAside) + "wait 6000\n" + Shot("fetch");
    // The full bowl is taken by a click on the station's base just past the arrow's tip, left of
    // the bowl: the station rings the bowl all round.
    script += "click 410 368\n" + std::string(kPointerAside) + "wait 5000\n" + Shot("fish");
    script += ClickGrid(190, 265, 235, 280, 15, 40) + kPointerAside + "wait 6000\n" + Shot("serve");
    script += "click 650 240\n" + std::string(kPointerAside) + "wait 6000\n" + Shot("done") + "click 400 420\nwait 1500\n" +
              Shot("after") + kQuitThroughPrompt;
    Play(script, {"intro", "take", "fill", "fetch", "fish", "serve", "done", "after"}, "tutorial_bowls");
    ExpectEnded(kFloorSkip);
    ExpectSale("serve");
}

TEST_F(TutorialBubblesTest, WeekTwentysGravelPlayedAsTheBubblesSay) {
    ASSERT_TRUE(LeaveWeek(mFolder, "Ann", 19, {0, 1, 2, 4, 5}, {kUpgradeWaterStation}, 500));
    std::string script = OpenDay(true) + Shot("intro") + "click 400 420\nwait 3000\n" + Shot("take");
    script += "click 240 392\n" + std::string(kPointerAside) + "wait 5000\n" + Shot("pick");  // the rim
    script += "click 350 376\n" + std::string(kPointerAside) + "wait 7000\n" + Shot("done") + "click 400 420\nwait 1500\n" +
              Shot("after") + kQuitThroughPrompt;
    Play(script, {"intro", "take", "pick", "done", "after"}, "tutorial_gravel");
    ExpectEnded(kFloorSkip);
}

TEST_F(TutorialBubblesTest, TheVetStationsCheckedFishFetchedAndSoldAsTheBubblesSay) {
    ASSERT_TRUE(LeaveWeek(mFolder, "Ann", 6, {0, 1, 2}, {kUpgradeVetStation}, 500));
    std::string script = OpenDay(false) + "click 400 420\nwait 4000\n" + Shot("pick");
    script += ClickGrid(250, 325, 240, 285, 15, 40) + kPointerAside + "wait 6000\n" + Shot("place");
    script += "click 700 470\n" + std::string(kPointerAside) + "wait 8000\n" + Shot("fetch");
    // The checked fish stays on the station until the keeper takes it back.
    script += "move 708 402\nwait 200\nclick 708 402\n" + std::string(kPointerAside) + "wait 5000\n" + Shot("serve");
    script += "click 712 250\n" + std::string(kPointerAside) + "wait 6000\n" + Shot("done") + "click 400 420\nwait 1500\n" +
              Shot("after") + kQuitThroughPrompt;
    Play(script, {"pick", "place", "fetch", "serve", "done", "after"}, "tutorial_vet");
    // Only the marked fish takes the click that fetches it: the pointer is beside the fish, not
    // at the station's picture below it.
    constexpr int kBesideTheFish[] = {585, 360, 680, 450};
    EXPECT_GT(Near(Frame("fetch"), kBesideTheFish, kArrow), 200) << "the pointer at the marked fish";
    ExpectEnded(kFloorSkip);
    ExpectSale("serve");
}

TEST_F(TutorialBubblesTest, TheLoosePuppyAndTheMopLetGoOfAndTakenUpAgain) {
    ASSERT_TRUE(LeaveWeek(mFolder, "Ann", 11, {0, 1, 2, 4}, {}, 2000));
    // Story mode, the shop pet, the board; the Puppies tab: the pen and two puppies to adopt.
    std::string script = "wait 2500\nclick 102 221\nwait 3500\nclick 250 280\nwait 4000\nclick 659 475\nwait 2500\n"
                         "click 160 80\nwait 1000\nclick 120 170\nwait 1000\nclick 300 170\nwait 1000\nclick 480 170\n"
                         "wait 1000\nclick 675 543\nmove 400 300\nwait 25000\n" +
                         Shot("loose");
    // "Drag it back into its cage": the puppy that got out stands over the pen's puppies. Held,
    // carried off the pen and let go on the floor; then taken up again and dragged in.
    script += "move 471 550\nwait 100\ndown left 471 550\nwait 100\nmove 471 500\nwait 100\nmove 471 450\nwait 100\n" +
              Shot("carried") + "up left 471 450\nwait 500\n" + Shot("dropped");
    script += "move 470 445\nwait 100\ndown left 470 445\nwait 100\nmove 400 500\nwait 100\nmove 330 560\nwait 100\n"
              "up left 330 560\nwait 1500\n" +
              Shot("grab");
    // "Hold the mouse button on the mop": first only clicked, a press and a release on it, then
    // "hold the mop down and rub it over the mess": let go halfway, and taken up again.
    const std::string takeMop = "move 576 110\nwait 100\ndown left 576 110\nwait 100\nmove 520 300\nwait 100\n";
    script += "click 576 110\nwait 300\n" + Shot("clicked");
    script += takeMop + Rub(15) + Shot("rub") + "up left 500 510\nwait 300\n" + Shot("letgo");
    // Rubbed clean and let go with the stroke that cleans it, before the tutorial looks again.
    script += takeMop + Rub(60, "") + "up left 500 510\nwait 1000\n" + Shot("done") + "click 400 420\nwait 1500\n" +
              Shot("after") + kQuitThroughPrompt;
    Play(script, {"loose", "carried", "dropped", "grab", "clicked", "rub", "letgo", "done", "after"}, "tutorial_mop");

    // Let go of, the puppy keeps the pointer: the step still waits for it. It stands beside the
    // pen (the puppy's place, later the mess beside it) and, once the puppy is set down, beside
    // it, on whichever side covers least else a player clicks (left, right or above: the dog food
    // stands at the pen's right end). While the step wants the mop it is up at the mop: the mop
    // let go of before the mess is clean, after a click or mid-rub, brings that step back, its
    // bubble and its pointer.
    constexpr int kBesideThePen[][4] = {{350, 515, 430, 575}, {520, 515, 600, 575}, {430, 440, 510, 500}};
    constexpr int kBesideTheFloor[][4] = {{360, 420, 440, 470}, {500, 420, 580, 470}, {430, 350, 510, 410}};
    auto arrowIn = [&](const char* shot, const int (&sides)[3][4]) {
        int pixels = 0;
        for (const int* side : sides)
            pixels += Near(Frame(shot), side, kArrow);
        return pixels;
    };
    EXPECT_GT(arrowIn("loose", kBesideThePen), 200) << "the pointer at the loose puppy";
    EXPECT_GT(arrowIn("dropped", kBesideTheFloor), 200) << "the pointer at the puppy set down";
    constexpr int kAboveTheMop[] = {540, 0, 610, 75};
    // The bubble's words against those of the step that asks for the mop.
    const auto wordsChanged = [&](const char* shot) {
        return PixelsChanged(Frame("grab"), Frame(shot), 320, 170, 490, 270);
    };
    for (const char* shot : {"grab", "clicked", "letgo"}) {
        // Less than a tenth of an arrow: the pen's brown puppies come near its colour.
        EXPECT_LT(arrowIn(shot, kBesideThePen), 100) << shot << ": the pointer not at the mess";
        EXPECT_GT(Near(Frame(shot), kAboveTheMop, kArrow), 200) << shot << ": the pointer at the mop";
        EXPECT_LT(wordsChanged(shot), 20) << shot << ": the bubble asks for the mop";
    }
    EXPECT_GT(arrowIn("rub", kBesideThePen), 200) << "the pointer at the mess";
    EXPECT_LT(Near(Frame("done"), kAboveTheMop, kArrow), 100) << "the mop not asked for over a clean floor";
    EXPECT_GT(wordsChanged("done"), 500) << "the last bubble, not the one that asks for the mop";
    EXPECT_GT(wordsChanged("rub"), 500) << "the bubble asks for the rub";
    EXPECT_GT(PixelsChanged(Frame("loose"), Frame("dropped"), 420, 400, 520, 500), 300) << "the puppy set down";
    ExpectEnded(kFloorSkip);
}

// The loose puppy carried toward its pen: the arrow points at the pen from its left, and a drop
// where its tip rests (the rightmost pixel of its outline as it bobs, over two seconds of frames,
// one bob) puts the puppy back: the step is done and the pointer goes up to the mop.
TEST_F(TutorialBubblesTest, TheLoosePuppyDroppedAtTheArrowsTipIsBackInItsPen) {
    ASSERT_TRUE(LeaveWeek(mFolder, "Ann", 11, {0, 1, 2, 4}, {}, 2000));
    const std::string loose = "wait 2500\nclick 102 221\nwait 3500\nclick 250 280\nwait 4000\nclick 659 475\nwait 2500\n"
                              "click 160 80\nwait 1000\nclick 120 170\nwait 1000\nclick 300 170\nwait 1000\n"
                              "click 480 170\nwait 1000\nclick 675 543\nmove 400 300\nwait 25000\n"
                              "move 471 550\nwait 100\ndown left 471 550\nwait 100\nmove 471 500\nwait 100\n"
                              "move 400 450\nwait 100\n";
    std::string script = loose;
    constexpr int kFrames = 20;
    for (int i = 0; i < kFrames; ++i)
        script += "wait 100\n" + Shot("carried" + std::to_string(i));
    Play(script + "up left 400 450\nwait 500\n" + kQuitThroughPrompt, {"carried0"}, "tutorial_puppy_drop");
    // Left of the pen, level with it: the arrow, the largest patch of its orange (the pen's
    // fence comes near that colour in specks), and its tip, the patch's rightmost pixel.
    constexpr int kLeftOfThePen[] = {120, 470, 400, 600};
    int tipX = -1, tipY = -1;
    for (int i = 0; i < kFrames; ++i) {
        const std::vector<png_byte> frame = Frame("carried" + std::to_string(i));
        ASSERT_GT(Near(frame, kLeftOfThePen, kArrow), 200) << "frame " << i << ": the arrow left of the pen";
        const int w = kLeftOfThePen[2] - kLeftOfThePen[0], h = kLeftOfThePen[3] - kLeftOfThePen[1];
        std::vector<int> patch(size_t(w * h), -1);
        const auto orange = [&](int x, int y) {
            const png_byte* p = &frame[size_t((y + kLeftOfThePen[1]) * 800 + x + kLeftOfThePen[0]) * 3];
            return std::abs(p[0] - kArrow[0]) < 40 && std::abs(p[1] - kArrow[1]) < 40 && std::abs(p[2] - kArrow[2]) < 40;
        };
        int largest = 0, rightX = -1, rightY = -1;
        for (int start = 0; start < w * h; ++start) {
            if (patch[size_t(start)] >= 0 || !orange(start % w, start / w))
                continue;
            std::vector<int> todo = {start};
            patch[size_t(start)] = start;
            int size = 0, px = -1, py = -1;
            while (!todo.empty()) {
                const int at = todo.back();
                todo.pop_back();
                const int x = at % w, y = at / w;
                ++size;
                if (x > px)
                    px = x, py = y;
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && nx < w && ny >= 0 && ny < h && patch[size_t(ny * w + nx)] < 0 && orange(nx, ny)) {
                        patch[size_t(ny * w + nx)] = start;
                        todo.push_back(ny * w + nx);
                    }
                }
            }
            if (size > largest)
                largest = size, rightX = px, rightY = py;
        }
        // The tip ends in the arrow's dark outline.
        while (rightX >= 0 && rightX + 1 < w) {
            const png_byte* p = &frame[size_t((rightY + kLeftOfThePen[1]) * 800 + rightX + 1 + kLeftOfThePen[0]) * 3];
            if (p[0] >= 110 || p[1] >= 110 || p[2] >= 110)
                break;
            ++rightX;
        }
        if (rightX + kLeftOfThePen[0] > tipX) {
            tipX = rightX + kLeftOfThePen[0];
            tipY = rightY + kLeftOfThePen[1];
        }
    }
    ASSERT_GE(tipX, 0);
    const std::string at = std::to_string(tipX) + " " + std::to_string(tipY);
    SCOPED_TRACE("the tip at " + at);
    Play(loose + "move " + at + "\nwait 100\nup left " + at + "\nwait 1500\n" + Shot("back") + kQuitThroughPrompt,
         {"back"}, "tutorial_puppy_drop");
    constexpr int kAboveTheMop[] = {540, 0, 610, 75};
    EXPECT_GT(Near(Frame("back"), kAboveTheMop, kArrow), 200) << "the puppy back in its pen: the pointer at the mop";
    EXPECT_LT(Near(Frame("back"), kLeftOfThePen, kArrow), 100) << "no arrow at the pen";
}

// Late weeks fill the fish page's lower row: six cards (the exotic tank offered, not bought), seven
// (bought: the green fish come) and, by week 30, all eight. Each bubble and the Skip Tutorial
// button stand clear of every card: the cards look the same with the tutorial on as after it is
// skipped. The shop's background reaches the screen's last column.
TEST_F(TutorialBubblesTest, TheShopsBubblesAndSkipButtonStandClearOfTheCards) {
    const struct {
        int week;
        std::vector<UpgradeId> owned;
        const char* pet;  // the first week past the ninth asks for the shop pet
        int cards;
    } kPages[] = {{8, {}, "", 6},
                  {10, {kUpgradeExoticFishTank}, "click 250 280\nwait 4000\n", 7},
                  {30, {kUpgradeExoticFishTank}, "click 250 280\nwait 4000\n", 8}};
    for (const auto& page : kPages) {
        const std::string folder = MakeTempFolder("shopbubbles");
        ASSERT_TRUE(LeaveWeek(folder, "Ann", page.week, {0}, page.owned, 5000));
        // Each frame with the pointer off the cards, in the screen's corner.
        const auto shot = [&](const std::string& name) {
            return "move 795 595\nwait 100\ncapture " + folder + "/" + name + ".png\n";
        };
        const std::string script = "wait 2500\nclick 102 221\nwait 3500\n" + std::string(page.pet) +
                                   "click 659 475\nwait 2500\n" + shot("welcome") + "click 400 400\nwait 1500\n" +
                                   shot("tab") + "click 720 24\nwait 1000\n" + shot("skipped") + kQuitThroughPrompt;
        ASSERT_EQ(RunScripted(folder, script, {"options=worldseed=7"}), 0) << ReadAll(folder + "/out.txt");
        const std::string cards = std::to_string(page.cards) + "cards_";
        for (const char* name : {"welcome", "tab", "skipped"})
            std::filesystem::copy_file(folder + "/" + name + ".png", folder + "/" + cards + name + ".png");
        KeepPreviews({folder + "/" + cards + "welcome.png", folder + "/" + cards + "tab.png"}, "tutorial_shopping");

        const std::vector<png_byte> skipped = ReadCapture(folder + "/skipped.png");
        ASSERT_FALSE(skipped.empty());
        EXPECT_LT(Near(skipped, kShopSkip, kSkipButton), 30) << page.cards << " cards: skipped";
        for (const char* step : {"welcome", "tab"}) {
            const std::vector<png_byte> shown = ReadCapture(folder + "/" + step + ".png");
            ASSERT_FALSE(shown.empty());
            EXPECT_GT(Near(shown, kShopSkip, kSkipButton), 1000)
                << page.cards << " cards, " << step << ": Skip Tutorial";
            EXPECT_GT(PixelsChanged(shown, skipped, 0, 0, 800, 600), 5000)
                << page.cards << " cards, " << step << ": a bubble";
            for (int card = 0; card < page.cards; ++card) {
                // Two rows of four cards, 155 x 195, from (40, 110), 182 apart across and 205 down.
                const int left = (card % 4) * 182 + 40, top = (card / 4) * 205 + 110;
                EXPECT_LT(PixelsChanged(shown, skipped, left, top, left + 155, top + 195), 10)
                    << page.cards << " cards, " << step << ": card " << card << " covered";
            }
            int uncovered = 0;  // rows where the last column differs from the one before it
            for (int y = 0; y < 600; ++y)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(shown[size_t(y * 800 + 799) * 3 + c] - shown[size_t(y * 800 + 798) * 3 + c]) > 24) {
                        ++uncovered;
                        break;
                    }
            EXPECT_LT(uncovered, 10) << page.cards << " cards, " << step << ": the background's last column";
        }
    }
}
