// The players' registry and the high scores, damaged, as the player meets them through the real
// `furrowdale` (headless, stepped clock, world seed 7): a sample of single bits flipped in a saved
// usermap.dat and hiscore.dat, each kind of byte in each field at least once, is told truly at
// start or on High Scores, or changes nothing the player sees; several stories that fit a damaged
// entry are listed under Change Player, where the player picks his own and plays on; and scores
// shown beside saved ones that could not be read still tell of those. The dense sweeps of every
// bit run in-process beside the registry's and the score cache's own code. Captures go to
// build/previews/flipped_lists for a look.
#include "engine/core/cipher.h"
#include "engine/core/prefs.h"
#include "engine/core/safe_write.h"
#include "engine/online/qm_hiscores.h"
#include "game/core/game_settings.h"
#include "game/core/player_file.h"
#include "game/core/startup/tests/captured_run_test.h"
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "game/core/user_map.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace flipped_lists {

namespace fs = std::filesystem;

// The title once it takes clicks; its Story Mode (to the board), High Scores and Change Player;
// the list's Play and Cancel; the message box's OK.
constexpr const char* kStart = "wait 1500\n";
constexpr const char* kStoryMode = "click 102 221\nwait 3500\n";
constexpr const char* kHighScores = "click 102 331\nmove 600 580\nwait 1000\n";
constexpr const char* kOpenList = "click 704 46\nmove 60 580\nwait 500\n";
constexpr const char* kPlayRow = "click 321 543\nwait 1000\n";
constexpr const char* kCancelList = "click 479 543\nwait 500\n";
constexpr const char* kOk = "move 400 358\nwait 100\nclick 400 358\nwait 1500\n";

// What the start told the player, "" when nothing.
std::string ToldAtStart(const std::string& log) {
    const std::string phrase = "ReconcilePlayers: the player is told: ";
    const size_t at = log.find(phrase);
    if (at == std::string::npos)
        return "";
    const size_t from = at + phrase.size();
    return log.substr(from, log.find('\n', from) - from);
}

std::string Lowered(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The message box of ok.lua: its teal title band across the middle of the screen.
bool ShowsMessageBox(const std::vector<png_byte>& frame) {
    return !frame.empty() && PixelsNear(frame, 200, 192, 600, 240, 40, 125, 130) > 12000;
}
// The story opens on the board between weeks: its blue title band.
bool ShowsBoard(const std::vector<png_byte>& frame) {
    return !frame.empty() && PixelsNear(frame, 130, 78, 540, 102, 70, 96, 200) > 6000;
}
// The player list's rows, names and all.
int ListChanged(const std::vector<png_byte>& a, const std::vector<png_byte>& b) {
    return a.empty() || b.empty() ? -1 : PixelsChanged(a, b, 270, 92, 530, 460);
}

// A row of the player list drawn (teal when on, cream when off), and on.
int RowOn(const std::vector<png_byte>& frame, int row) {
    return PixelsNear(frame, 290, 100 + 37 * row, 510, 120 + 37 * row, 72, 163, 163);
}
bool RowShown(const std::vector<png_byte>& frame, int row) {
    return RowOn(frame, row) + PixelsNear(frame, 290, 100 + 37 * row, 510, 120 + 37 * row, 233, 199, 156) > 1000;
}

// Red text in the side panel of High Scores; the dark text of the table's first row.
int SidePanelRed(const std::vector<png_byte>& frame) { return PixelsNear(frame, 490, 110, 750, 330, 178, 51, 64); }
int FirstRowText(const std::vector<png_byte>& frame) { return PixelsNear(frame, 60, 176, 440, 206, 61, 41, 26); }

class FlippedListsTest : public CapturedRunTest {
protected:
    FlippedListsTest() : CapturedRunTest("flippedlists", "flipped_lists") {}

    // Players left by the game's own code, the first the current one: each has played the weeks
    // given (the committed week-2 shop, its week word changed) and has a player file.
    void LeavePlayers(const std::vector<std::pair<const char*, int>>& players) {
        StoredPlayerFolders folders(mFolder);
        TPrefs prefs(true);
        UserMap registry;
        for (size_t i = 0; i < players.size(); ++i) {
            const auto& [name, weeks] = players[i];
            prefs.SetString("name", name, int(i), false);
            registry.AddUser(name);
            const std::string stem = registry.GetStem(name).CStr();
            PlayerFileData data;
            data.highestWeek = weeks;
            for (int week = 1; week <= weeks; ++week)
                data.bestEarnings[size_t(week - 1)] = 90 * week;
            EXPECT_TRUE(WritePlayerFile(stem.c_str(), data));
            std::vector<std::string> words = WeekTwoSnapshotWords();
            for (int week = 1; week <= weeks; ++week) {
                words[10] = std::to_string(week);  // the tag, seven flags, cash, donations, the week
                std::string text;
                for (const std::string& word : words)
                    text += word + "\n";
                EXPECT_TRUE(WriteFileReplacing(("user:" + stem + std::to_string(week) + ".dat").c_str(), text.data(),
                                               text.size()));
            }
        }
        prefs.SetInt("curuser", 0, -1, true);
    }

    // Anna's score of 1234 in the story's table, saved by the game's own code; the file's bytes.
    std::string LeaveScore() {
        StoredPlayerFolders folders(mFolder);
        TQmHiscores scores(true);
        scores.SetField(kHiscoreFieldPlayer, "Anna");
        scores.SetField(kHiscoreFieldMode, "furrowdale_story");
        scores.AddLocalScore(1234, true, nullptr, nullptr);
        return ReadText(User() / "hiscore.dat");
    }
};

// The registry's bytes, each kind in each field, flipped one bit at a time in the file the game
// saved for Autopilot (weeks 1 and 2 played) and "Bob 2" (week 1, a stem that ends in a digit):
// the start tells the player once, truly, or tells nothing and nothing changed; either way Change
// Player lists the same two players, Autopilot's story goes on at week 3, and every story keeps
// its files as the run on the whole file leaves them.
TEST_F(FlippedListsTest, EachSampledBitFlippedInTheRegistryIsToldTrulyOrChangesNothing) {
    struct Flip {
        const char* what;
        int at;
        int bit;
        const char* told;  // null: nothing is told
    };
    const char* const kKept =
        "Your player list was damaged and has been mended. The old one is kept as usermap.dat.bad.";
    const char* const kAutopilotBack =
        "Your player list was damaged and has been mended. Autopilot's story was found again.";
    const char* const kBobBack = "Your player list was damaged and has been mended. Bob 2's story was found again.";
    // "Autopilot|Autopilot|Bob 2|Bob_2|"
    const Flip flips[] = {
        {"none", 0, -1, nullptr},  // first: what the others must show
        {"a name's first letter in the other case", 0, 5, kKept},
        {"a name's letter past ASCII", 2, 7, kKept},
        {"a name's digit another digit", 24, 0, kKept},
        {"the separator after a name", 9, 0, kKept},
        {"the last separator past ASCII", 31, 7, kBobBack},
        {"a stem's letter in the other case", 10, 5, nullptr},
        {"a stem's letter another letter", 10, 4, kAutopilotBack},
        {"a stem's digit another digit", 30, 0, kBobBack},
    };
    LeavePlayers({{"Autopilot", 2}, {"Bob 2", 1}});
    const std::string good = ReadText(Common() / "usermap.dat");
    ASSERT_EQ(good, "Autopilot|Autopilot|Bob 2|Bob_2|");
    const fs::path saved = mFolder + "/saved";
    fs::copy(mFolder + "/data", saved, fs::copy_options::recursive);
    const char* const kFiles[] = {"autopilot.dat", "autopilot1.dat", "autopilot2.dat", "bob_2.dat", "bob_21.dat"};
    // As left, and as the run on the whole file leaves them once Story Mode saved its week again.
    std::vector<std::string> stories, storiesPlayed;
    for (const char* file : kFiles)
        stories.push_back(ReadText(User() / file));
    int told = 0, unchanged = 0;
    const auto started = std::chrono::steady_clock::now();
    for (const Flip& f : flips) {
        SCOPED_TRACE(f.what);
        fs::remove_all(mFolder + "/data");
        fs::copy(saved, mFolder + "/data", fs::copy_options::recursive);
        std::string flipped = good;
        if (f.bit >= 0)
            flipped[size_t(f.at)] = char(flipped[size_t(f.at)] ^ (1 << f.bit));
        WriteText(Common() / "usermap.dat", flipped);
        const std::string prefix = "registry" + std::to_string(&f - flips);
        // Told at start, or not; OK; the player list; Story Mode where the bytes of Autopilot's stem
        // changed (every story is held to its files below); its board; quit.
        const bool story = f.bit < 0 || (f.at >= 9 && f.at < 20);
        ASSERT_EQ(
            Run(std::string(kStart) + "capture {start}\n" + (f.told ? kOk : "") + kOpenList + "capture {list}\n" +
                    kCancelList + (story ? kStoryMode + std::string("capture {story}\n") : "") + kQuitThroughPrompt,
                prefix),
            0)
            << ReadText(mFolder + "/out.txt");
        const std::string log = Log();
        EXPECT_EQ(ShowsMessageBox(Capture(prefix, "start")), f.told != nullptr);
        EXPECT_EQ(CountLines(log, "the player is told"), f.told ? 1 : 0);
        EXPECT_EQ(ToldAtStart(log), f.told ? f.told : "");
        if (f.told) {
            EXPECT_EQ(ReadText(Common() / "usermap.dat.bad"), flipped) << "kept, as the player is told";
        }
        EXPECT_EQ(ListChanged(Capture("registry0", "list"), Capture(prefix, "list")), 0) << "the same two players";
        if (story) {
            EXPECT_TRUE(ShowsBoard(Capture(prefix, "story"))) << "Autopilot's story goes on, no intro comic";
            EXPECT_EQ(CountLines(log, "week 3 begins (story)"), 1);
        }
        // Saved again, the registry names each player's own files (a stem's case names the same),
        // and they hold what they held.
        EXPECT_EQ(Lowered(ReadText(Common() / "usermap.dat")), "autopilot|autopilot|bob 2|bob_2|");
        for (size_t i = 0; i < std::size(kFiles); ++i) {
            if (f.bit < 0)
                storiesPlayed.push_back(ReadText(User() / kFiles[i]));
            EXPECT_TRUE(ReadText(User() / kFiles[i]) == (story ? storiesPlayed : stories)[i]) << kFiles[i];
        }
        if (f.bit >= 0)
            ++(f.told ? told : unchanged);
    }
    std::printf(
        "usermap.dat through the game, %d sampled flips: %d noticed and told, %d unchanged, 0 undetectable "
        "(%.1f s)\n",
        told + unchanged, told, unchanged,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// Several unclaimed stories fit an entry that lost its files: one bit turned Autopilot's stem into
// "Qutopilot", and beside his own files stands the story of a "Butopilot" the registry no longer
// names. The start says where they are, Change Player lists both, and Autopilot's own, picked
// there, goes on at week 3.
TEST_F(FlippedListsTest, StoriesThatMayBeADamagedEntrysAreListedUnderChangePlayer) {
    LeavePlayers({{"Autopilot", 2}});
    {
        StoredPlayerFolders folders(mFolder);
        PlayerFileData data;
        data.highestWeek = 1;
        data.bestEarnings[0] = 70;
        ASSERT_TRUE(WritePlayerFile("butopilot", data));
    }
    WriteText(Common() / "usermap.dat", "Autopilot|Qutopilot|");
    // Told; OK; the list; its second row, "autopilot"; Play; Story Mode; quit.
    ASSERT_EQ(
        Run(std::string(kStart) + "capture {told}\n" + kOk + kOpenList + "capture {list}\nclick 400 147\nwait 300\n" +
                "capture {picked}\n" + kPlayRow + kStoryMode + "capture {story}\n" + kQuitThroughPrompt,
            "listed"),
        0)
        << ReadText(mFolder + "/out.txt");
    const std::string log = Log();
    EXPECT_TRUE(ShowsMessageBox(Capture("listed", "told")));
    EXPECT_EQ(ToldAtStart(log),
              "Your player list was damaged and has been mended. Stories that may be Autopilot's are "
              "listed under Change Player.");
    EXPECT_EQ(ReadText(Common() / "usermap.dat.bad"), "Autopilot|Qutopilot|");
    const std::vector<png_byte> list = Capture("listed", "list"), picked = Capture("listed", "picked");
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(RowShown(list, row), row < 3) << "row " << row;
    EXPECT_GT(RowOn(picked, 1), 1000) << "the click turned the row on";
    EXPECT_TRUE(ShowsBoard(Capture("listed", "story"))) << "the story picked goes on";
    EXPECT_EQ(CountLines(log, "week 3 begins (story)"), 1) << log;
}

// The score cache's fields, each flipped by one bit in the file the game saved for Anna's 1234: its
// bytes are enciphered eight at a time, so a flip garbles the block that holds the field. High
// Scores tells each once, in the table's place, and the file stays as it was. No flip reads as
// other scores.
TEST_F(FlippedListsTest, EachSampledBitFlippedInTheScoresIsTold) {
    LeaveCurrentPlayerIn(mFolder, "Anna");
    const std::string good = LeaveScore();
    const fs::path file = User() / "hiscore.dat";
    ASSERT_GT(good.size(), 16u);
    ASSERT_EQ(good.size() % 8, 0u);
    // The text the game enciphered, for where its fields stand; then the sealed checksum's block.
    TCipher cipher(kGameCipherKey);
    std::string text(good.size() - 8, '\0');
    ASSERT_EQ(cipher.Decrypt(good.data(), int(text.size()), text.data(), int(text.size()), false), 0);
    struct Field {
        const char* what;
        std::string after;  // the field starts after this text ("" at the start)
    };
    const Field fields[] = {
        {"the header", ""},
        {"the table's name", "name=\"furrow"},
        {"the blanks before a tag", "\">\n  "},
        {"the score's digits", "score=\"12"},
        {"the player's name", "name=\"An"},
        {"a closing tag's separator", "</row"},
    };
    std::vector<std::pair<std::string, size_t>> flips = {{"whole", std::string::npos}};
    for (const Field& f : fields) {
        const size_t found = f.after.empty() ? 0 : text.find(f.after);
        ASSERT_NE(found, std::string::npos) << f.what << " in " << text;
        flips.emplace_back(f.what, found + f.after.size());
    }
    flips.emplace_back("the checksum", good.size() - 7);
    flips.emplace_back("the checksum block's padding", good.size() - 2);
    const char* const kTold =
        "THiscore::FillRows: the player is told: Your saved high scores could not be read. Their "
        "file is kept as hiscore.dat.bad when a new score is saved.";
    int told = 0;
    const auto started = std::chrono::steady_clock::now();
    for (size_t i = 0; i < flips.size(); ++i) {
        const auto& [what, at] = flips[i];
        SCOPED_TRACE(what);
        std::string flipped = good;
        if (at != std::string::npos)
            flipped[at] = char(flipped[at] ^ (1 << (i % 8)));
        WriteText(file, flipped);
        fs::remove(User() / "logfile.txt");
        const std::string prefix = "scores" + std::to_string(i);
        ASSERT_EQ(Run(std::string(kStart) + kHighScores + "capture {scores}\n" + kQuitThroughPrompt, prefix), 0)
            << ReadText(mFolder + "/out.txt");
        const std::string log = Log();
        if (at == std::string::npos) {
            EXPECT_EQ(CountLines(log, "the player is told"), 0) << log;
            EXPECT_GT(FirstRowText(Capture(prefix, "scores")), 100) << "Anna's row";
            continue;
        }
        EXPECT_EQ(CountLines(log, "the player is told"), 1) << log;
        EXPECT_EQ(CountLines(log, kTold), 1) << log;
        // Its words stand where Anna's row stood.
        EXPECT_GT(PixelsChanged(Capture("scores0", "scores"), Capture(prefix, "scores"), 50, 180, 440, 460), 500);
        EXPECT_TRUE(ReadText(file) == flipped) << "nothing was saved over it";
        ++told;
    }
    std::printf(
        "hiscore.dat through the game, %d sampled flips: %d noticed and told, 0 unchanged, 0 undetectable "
        "(%.1f s)\n",
        told, told, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// Scores on the table beside saved ones that could not be read: Anna's story ends with its year,
// and the score it saves is the one row. High Scores still tells, in red beside the table, that
// the saved scores could not be read, and what became of their file.
TEST_F(FlippedListsTest, ScoresShownBesideSavedOnesThatCouldNotBeReadStillTellOfThem) {
    enum class Harm { Flipped, Folder };
    struct Case {
        Harm harm;
        const char* name;
        const char* told;
    };
    const Case cases[] = {
        {Harm::Flipped, "flipped", "Your saved high scores could not be read. Their file is kept as hiscore.dat.bad."},
        {Harm::Folder, "folder",
         "Your saved high scores could not be read. Their file is kept as it is, so the scores shown here are not "
         "saved."},
    };
    // Story Mode: the year's board after the saved week 52, and its Continue; the finale's three
    // pages; the credits closed; High Scores; quit.
    const std::string script = std::string(kStart) + kStoryMode + "wait 3000\nclick 676 490\nwait 2000\n" +
                               "click 400 300\nwait 600\nclick 400 300\nwait 600\nclick 400 300\nwait 1600\n" +
                               "click 400 562\nwait 2000\n" + kHighScores + "capture {scores}\n" + kQuitThroughPrompt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mFolder + "/data");
        ASSERT_TRUE(LeaveWeek(mFolder, "Anna", 52, {0, 1, 2, 3, 4, 5, 6}, {}, 500));
        const std::string good = LeaveScore();
        const fs::path file = User() / "hiscore.dat";
        std::string damaged = good;
        damaged[damaged.size() / 2] ^= 0x10;
        if (c.harm == Harm::Flipped) {
            WriteText(file, damaged);
        } else {
            fs::remove(file);
            fs::create_directories(file / "inside");
        }
        ASSERT_EQ(Run(script, c.name), 0) << ReadText(mFolder + "/out.txt");
        const std::string log = Log();
        EXPECT_EQ(CountLines(log, std::string("THiscore::FillRows: the player is told: ") + c.told), 1) << log;
        const std::vector<png_byte> scores = Capture(c.name, "scores");
        EXPECT_GT(FirstRowText(scores), 100) << "the year's score on the table";
        EXPECT_GT(SidePanelRed(scores), 300) << "told beside it";
        if (c.harm == Harm::Flipped) {
            EXPECT_TRUE(ReadText(User() / "hiscore.dat.bad") == damaged) << "kept, as the player is told";
            EXPECT_GT(ReadText(file).size(), 16u) << "the new score saved";
        } else {
            EXPECT_TRUE(fs::is_directory(file / "inside"));
        }
    }
}

}  // namespace flipped_lists
