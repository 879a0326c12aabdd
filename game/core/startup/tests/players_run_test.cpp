// The built game under input scripts, as a player meets the player list and the title: two
// players made and chosen between by their rows, the greeting that follows, and the title's
// pointer after the game was left through the pause dialog.
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The title's Change Player button; the list's New, Play and Cancel, row i from y 100 + 37 i, the
// name prompt's OK; the title's Story Mode; the pause dialog's Main Menu; the quit prompt's Yes.
constexpr const char* kOpenList = "click 704 46\nwait 800\n";
constexpr const char* kPlay = "click 321 543\nwait 800\n";
constexpr const char* kCancel = "click 479 543\nwait 800\n";
constexpr const char* kQuit = "close\nwait 800\nclick 310 358\nwait 3000\n";

// New, the name typed, Enter.
std::string NewPlayer(const std::string& name) { return "click 245 491\nwait 500\nchar " + name + "\nkey 13\nwait 500\n"; }

// The greeting on the plate under Change Player.
int GreetingChanged(const std::vector<png_byte>& a, const std::vector<png_byte>& b) {
    return PixelsChanged(a, b, 612, 70, 790, 108);
}
// A row's pixels in the teal of a row that is on (the others are cream).
int RowOn(const std::vector<png_byte>& frame, int row) {
    return PixelsNear(frame, 290, 108 + 37 * row, 510, 128 + 37 * row, 72, 163, 163);
}
// The shop's pointing hand is yellow; the game's arrow is cream with a dark outline.
int HandPixels(const std::vector<png_byte>& frame, int x, int y) {
    return PixelsNear(frame, x, y, x + 24, y + 24, 250, 200, 40);
}

}  // namespace

// Ann is made and the list cancelled: the title greets her. Bob is made the same way and greeted
// in turn. The list opens on Bob's row; a click on Ann's row turns hers on and his off (the
// capture just before the click shows the list as it was), and Play makes her the player the
// title greets again.
TEST(FurrowdalePlayers, TwoPlayersAreChosenBetweenByTheirRows) {
    const std::string folder = MakeTempFolder("furrowdale_players");
    auto shot = [&](const char* name) { return "capture " + folder + "/" + name + ".png\n"; };
    const std::string script = "wait 3000\n" + std::string(kOpenList) + NewPlayer("Ann") + kCancel + shot("ann") +
                               kOpenList + NewPlayer("Bob") + kCancel + shot("bob") + kOpenList + shot("list") +
                               "click 400 118\nwait 300\n" + shot("rows") + kPlay + "move 300 300\nwait 300\n" +
                               shot("chosen") + kQuit;
    ASSERT_EQ(RunScripted(folder, script, {}), 0) << ReadAll(folder + "/out.txt");
    auto frame = [&](const char* name) { return ReadCapture(folder + "/" + name + ".png"); };
    const std::vector<png_byte> ann = frame("ann"), bob = frame("bob"), list = frame("list"), rows = frame("rows"),
                                chosen = frame("chosen");
    EXPECT_GT(PixelsNear(ann, 612, 70, 790, 108, 104, 63, 145), 100) << "Ann is greeted";
    EXPECT_GT(GreetingChanged(ann, bob), 100) << "Bob is greeted";
    EXPECT_GT(RowOn(list, 1), 2000) << "Bob's row is on";
    EXPECT_LT(RowOn(list, 0), 100);
    EXPECT_GT(RowOn(rows, 0), 2000) << "the click turned Ann's row on";
    EXPECT_LT(RowOn(rows, 1), 100) << "and Bob's off";
    EXPECT_LT(GreetingChanged(ann, chosen), 20) << "Ann is greeted again";
    KeepPreviews({folder + "/list.png", folder + "/rows.png", folder + "/chosen.png"}, "players");
}

// A story's shop shows its pointing hand over the supply boxes. Escape, then the pause dialog's
// Main Menu: the title shows the game's arrow at once, not the shop's hand.
TEST(FurrowdalePlayers, TheTitleShowsThePointerAfterThePauseDialogsMainMenu) {
    const std::string folder = MakeTempFolder("furrowdale_pointer");
    auto shot = [&](const char* name) { return "capture " + folder + "/" + name + ".png\n"; };
    // More clicks than the intro comic has panels; the rest land on the week's board, whose
    // continue opens the shop; the tutorial is skipped.
    std::string pages;
    for (int i = 0; i < 8; ++i)
        pages += "click 400 300\nwait 600\n";
    const std::string script = "wait 3000\n" + std::string(kOpenList) + NewPlayer("Ann") + kCancel +
                               "click 102 221\nwait 3000\n" + pages + "wait 1500\nclick 659 475\nwait 3000\n" +
                               "click 400 27\nwait 1000\nmove 57 407\nwait 100\nmove 60 410\nwait 300\n" +
                               shot("shop") + "key 27\nwait 800\nclick 485 358\nwait 3000\nmove 450 20\nwait 300\n" +
                               shot("title") + kQuit;
    ASSERT_EQ(RunScripted(folder, script, {"options=worldseed=7"}), 0) << ReadAll(folder + "/out.txt");
    const std::vector<png_byte> shop = ReadCapture(folder + "/shop.png"), title = ReadCapture(folder + "/title.png");
    ASSERT_GT(HandPixels(shop, 60, 410), 30) << "the hand over the supply boxes";
    EXPECT_EQ(HandPixels(title, 450, 20), 0) << "no hand on the title";
    EXPECT_GT(PixelsNear(title, 446, 18, 470, 46, 45, 30, 28), 10) << "the arrow's dark outline over the sky";
    KeepPreviews({folder + "/shop.png", folder + "/title.png"}, "players");
}
