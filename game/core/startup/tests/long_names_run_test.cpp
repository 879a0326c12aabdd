// The longest name the new-player entry takes, in the widest letter, in the messages that carry a
// player's name, as the player meets them through the real `furrowdale` (headless, stepped
// clock): the start's word on a mended player list and the question before a player is deleted
// are each shown whole, every line of them, in a box that holds them, and their buttons act where
// they are drawn. Captures go to build/previews/long_names for a look.
#include "engine/core/prefs.h"
#include "game/core/player_file.h"
#include "game/core/startup/tests/captured_run_test.h"
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "game/core/user_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace long_names {

namespace fs = std::filesystem;

// The entry takes twenty letters; "W" is the widest.
const std::string kLongName(20, 'W');

// The large message box: the tops of its teal title band and of its body (x 200-600, 180 px
// high); then a click on its OK and on the delete question's Yes. The question stands on the
// player list, 15 px higher than a message.
struct Box {
    int bandTop, bodyTop;
};
constexpr Box kMessageBox = {140, 196}, kDeleteBox = {125, 181};
constexpr const char* kMessageOk = "move 400 413\nwait 100\nclick 400 413\nwait 1500\n";
constexpr const char* kDeleteYes = "move 310 398\nwait 100\nclick 310 398\nwait 500\n";

bool ShowsLargeBox(const std::vector<png_byte>& frame, const Box& box) {
    return !frame.empty() && PixelsNear(frame, 190, box.bandTop, 610, box.bandTop + 40, 40, 125, 130) > 12000;
}

// The lines of dark body text drawn in the box: rows that cross the letters' bodies (ten pixels of
// text or more; the tips of ascenders and descenders hold fewer), a line apart from the next by
// more than three rows.
int TextLines(const std::vector<png_byte>& frame, const Box& box) {
    if (frame.empty())
        return -1;
    int lines = 0, lastRow = -100;
    for (int y = box.bodyTop; y < box.bodyTop + 180; ++y) {
        if (PixelsNear(frame, 200, y, 600, y + 1, 61, 41, 26) < 10)
            continue;
        lines += y - lastRow > 3;
        lastRow = y;
    }
    return lines;
}

// The player list's first row drawn, on (teal) or off (cream).
bool FirstRowShown(const std::vector<png_byte>& frame) {
    return !frame.empty() &&
           PixelsNear(frame, 290, 100, 510, 120, 72, 163, 163) + PixelsNear(frame, 290, 100, 510, 120, 233, 199, 156) > 1000;
}

// What the start told the player, "" when nothing.
std::string ToldAtStart(const std::string& log) {
    const std::string phrase = "ReconcilePlayers: the player is told: ";
    const size_t at = log.find(phrase);
    if (at == std::string::npos)
        return "";
    const size_t from = at + phrase.size();
    return log.substr(from, log.find('\n', from) - from);
}

class LongNamesTest : public CapturedRunTest {
protected:
    LongNamesTest() : CapturedRunTest("longnames", "long_names") {}
};

// One changed letter in a long name's stem: the story is found again, or, with a second story
// that fits, the stories are listed; with six such players at once, the word takes more lines than
// even the large box holds in its usual letters. Each word is shown whole in the large box, every
// line of it; OK closes it.
TEST_F(LongNamesTest, AMendedPlayerListIsToldWholeForTheLongestNames) {
    struct Case {
        const char* name;
        int players;            // the last named kLongName, the others the same with the last letter A, B, ...
        const char* otherStory;  // a second unclaimed player file that fits the entry, or null
        int lines;              // in the large box
    };
    const Case cases[] = {
        {"found", 1, nullptr, 3},
        {"listed", 1, "bwwwwwwwwwwwwwwwwwww", 4},
        {"many", 6, nullptr, 9},
    };
    const std::string mended = "Your player list was damaged and has been mended.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mFolder + "/data");
        std::vector<std::string> names;
        for (int i = 0; i < c.players; ++i)
            names.push_back(i == c.players - 1 ? kLongName : kLongName.substr(0, 19) + char('A' + i));
        std::string damaged, told = mended;
        {
            StoredPlayerFolders folders(mFolder);
            TPrefs prefs(true);
            UserMap registry;
            PlayerFileData data;
            data.highestWeek = 1;
            data.bestEarnings[0] = 70;
            for (size_t i = 0; i < names.size(); ++i) {
                prefs.SetString("name", names[i].c_str(), int(i), false);
                registry.AddUser(names[i].c_str());
                ASSERT_TRUE(WritePlayerFile(registry.GetStem(names[i].c_str()), data));
                // The registry lists its players in their names' order, as this does.
                damaged += names[i] + "|Q" + names[i].substr(1) + "|";
                told += " " + names[i] + "'s story was found again.";
            }
            prefs.SetInt("curuser", 0, -1, true);
            if (c.otherStory) {
                ASSERT_TRUE(WritePlayerFile(c.otherStory, data));
                told = mended + " Stories that may be " + kLongName + "'s are listed under Change Player.";
            }
        }
        WriteText(Common() / "usermap.dat", damaged);
        ASSERT_EQ(Run("wait 2500\ncapture {told}\n" + std::string(kMessageOk) + "capture {closed}\n" +
                          kQuitThroughPrompt,
                      c.name),
                  0)
            << ReadText(mFolder + "/out.txt");
        EXPECT_EQ(ToldAtStart(ReadText(User() / "logfile.txt")), told);
        const std::vector<png_byte> shown = Capture(c.name, "told");
        EXPECT_TRUE(ShowsLargeBox(shown, kMessageBox));
        EXPECT_EQ(TextLines(shown, kMessageBox), c.lines) << "every line of the message";
        EXPECT_FALSE(ShowsLargeBox(Capture(c.name, "closed"), kMessageBox)) << "OK where it is drawn closes it";
    }
}

// The longest name typed into the entry, then deleted: the question is asked whole in the large
// box, and its Yes deletes the player and his story.
TEST_F(LongNamesTest, TheQuestionBeforeDeletingTheLongestNameIsAskedWhole) {
    // Change Player; New Player; more letters than the entry takes; Enter; Delete (the new player's
    // row is on); Yes; Cancel; quit.
    const std::string script = "wait 1500\nclick 704 46\nmove 60 580\nwait 500\nclick 245 491\nwait 500\nchar " +
                               kLongName + "WWWWW\nkey 13\nwait 500\ncapture {made}\nclick 555 491\nwait 500\n" +
                               "capture {asked}\n" + kDeleteYes + "capture {deleted}\nclick 479 543\nwait 500\n" +
                               kQuitThroughPrompt;
    ASSERT_EQ(Run(script, "delete"), 0) << ReadText(mFolder + "/out.txt");
    EXPECT_TRUE(FirstRowShown(Capture("delete", "made"))) << "the player was made";
    const std::vector<png_byte> asked = Capture("delete", "asked");
    EXPECT_TRUE(ShowsLargeBox(asked, kDeleteBox));
    // "Delete WWW...W / and all of / WWW...W's / progress?"
    EXPECT_EQ(TextLines(asked, kDeleteBox), 4) << "every line of the question";
    const std::vector<png_byte> deleted = Capture("delete", "deleted");
    EXPECT_FALSE(ShowsLargeBox(deleted, kDeleteBox)) << "Yes where it is drawn answers it";
    EXPECT_FALSE(FirstRowShown(deleted)) << "the list no longer shows him";
    EXPECT_EQ(ReadText(Common() / "usermap.dat").find('W'), std::string::npos) << "the player is gone";
}

}  // namespace long_names
