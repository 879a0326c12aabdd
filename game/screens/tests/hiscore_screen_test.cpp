// The high-score screen and its submit dialog, built from the committed scripts and talking to the
// loopback score server: local and server tables with paging, the buttons in each state, a
// submission by name and by account, refusals and server faults shown (never taken for success),
// names shown as text, and the functions left bound when a screen goes late.
#include "game/screens/hiscore_screen.h"

#include "engine/core/global_settings.h"
#include "engine/online/http_options.h"
#include "engine/online/http_workers.h"
#include "engine/online/qm_hiscores.h"
#include "engine/ui/button.h"
#include "engine/ui/message.h"
#include "engine/ui/text.h"
#include "game/core/game_settings.h"
#include "game/screens/hiscore_submit.h"
#include "game/screens/tests/screen_fixture.h"
#include "tools/score_server/score_server.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using tw::scoreserver::Fault;

// The server files scores by game and mode, so this name starts with the "gamename" that SetUp
// stores.
constexpr const char* kStory = "furrowdale_story";

// Runs the real scripts against a score server in the same process. Tests press buttons or call
// Lua, then tick the screen or the dialog by hand until the answer has been handled, and read the
// result from the windows and from the server's own records.
class HiscoreScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        mSavedOptions = HttpOptions();
        HttpOptions().loopbackOnly = true;  // nothing leaves the machine
        // Wide limits keep a slow machine from failing a test. The test of server faults lowers
        // the total itself.
        HttpOptions().connectTimeoutMs = 10000;
        HttpOptions().totalTimeoutMs = 20000;
        SetGlobalSetting("gamename", "furrowdale");
        ASSERT_TRUE(mServer.Start());
        mServer.AddTable("alltime", "All time");
        // The markup in this title lets a test check that table names are shown as plain text.
        mServer.AddTable("week", "This <b>week</b>");
        // Written once the server runs, as its address is asked of the running server, and before
        // a context is made, because the client reads the file at that moment.
        std::ofstream(mRoot + "/hiscoreserver.txt") << mServer.GetUrl() << "\n";
        for (const char* file : {"scripts/hiscore.lua", "scripts/hiscoresubmit.lua", "fonts/arial.mvec"})
            CopyAsset(file, file);
    }
    void TearDown() override {
        // The context goes first, then the workers, and only then the server they talk to and the
        // options they use. The base fixture, which was set up first, is taken down last.
        GameContext::Destroy();
        StopHttpWorkers();
        mServer.Stop();
        HttpOptions() = mSavedOptions;
        ClearGlobalSettings();
        ScreenTest::TearDown();
    }

    // Swaps the high-score screen in and returns it, or null when the script did not build it.
    // Callers must check for null before they use the result.
    THiscore* OpenScreen() {
        Lua("SwapToModal('scripts/hiscore.lua')");
        // The screen that was replaced is deleted now, so its late deletion cannot disturb what
        // the test does next.
        mManager->RunDeferredDeletes();
        THiscore* screen = static_cast<THiscore*>(mScreen->FindChild("hiscores", 1));
        // The log lines are reported as failures so that a script error shows up in the test's
        // output.
        if (!screen)
            for (const std::string& line : LogLines())
                ADD_FAILURE() << line;
        return screen;
    }
    // Searches the top modal window only. While the submit dialog is open the screen's own windows
    // are not found, so a test has to close the dialog before it can press the screen's buttons.
    TWindow* Find(const char* name) { return mManager->GetTopModal()->FindChild(name, -1); }
    // A window that does not exist counts as not shown. Only the window's own flag is looked at,
    // not those of its parents.
    bool Shown(const char* name) {
        TWindow* window = Find(name);
        return window && (window->GetFlags() & kWindowVisible);
    }
    std::string Label(const char* name) {
        TWindow* window = Find(name);
        // The class is checked before the cast, so a name that belongs to another kind of window
        // gives "(none)".
        if (!window || !window->IsKindOf(TText::ClassId()))
            return "(none)";
        return static_cast<TText*>(window)->GetLabel().CStr();
    }
    // The messages are handled before this returns, so the effect of a press can be checked on the
    // next line. A missing button ends this helper but not the test that called it.
    void Press(const char* name) {
        TButton* button = CastToButton(Find(name));
        ASSERT_NE(button, nullptr) << name;
        button->Press();
        mManager->ProcessMessages();
    }
    // Ticks as the screen's 20 ms animation would, until the condition holds (the server answers
    // within its own time; a fault that never answers is cut short by the client's limits).
    static bool TickUntil(const std::function<void()>& tick, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is checked before the first tick, so one that already holds costs no tick.
        // The 30 seconds exceed the client's total limit of 20, which lets a request time out by
        // itself first.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits for one state alone. If the screen settles in another, such as an error, this runs to
    // the time limit and gives false, which is why some callers print the error text.
    bool WaitForState(THiscore* screen, THiscore::State state) {
        return TickUntil([&] { screen->OnTick(); }, [&] { return screen->GetState() == state; });
    }
    // Gives null when the screen itself is on top, which is how tests see that the dialog has
    // closed. Whatever lies above the screen is taken to be the submit dialog, without a check of
    // its class.
    THiscoreSubmit* Dialog() {
        TModalWindow* top = mManager->GetTopModal();
        return top == mScreen ? nullptr : static_cast<THiscoreSubmit*>(top);
    }
    // Ticks the dialog until it stops (landed: popped; failed: the error shows).
    void WaitForDialog(THiscoreSubmit* dialog) {
        // OnTick answers whether it wants more ticks. Starting from true ensures at least one
        // tick. The dialog may have been popped afterwards, so callers ask Dialog() again.
        bool ticking = true;
        ASSERT_TRUE(TickUntil([&] { ticking = dialog->OnTick(); }, [&] { return !ticking; }));
    }
    // Row i gets the score 10000 - i, so its rank equals its number: row 1 has 9999 and row 23 has
    // 9977. The best row's name holds markup and a backslash, and the odd rows are anonymous.
    void ServerRows(int count) {
        // Rows are added worst first, so the order seen on the screen must come from the scores
        // and not from the order of arrival.
        for (int i = count; i >= 1; --i) {
            tw::scoreserver::ScoreRow row;
            row.name = i == 1 ? "<b>Zed\\" : "P" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            row.score = 10000 - i;
            row.anonymous = i % 2 == 1;
            mServer.AddScore(kStory, row);
        }
    }
    // Requests for tables and scores are recorded too, so only those whose action is "submit" are
    // counted.
    int SubmitRequests() const {
        int count = 0;
        for (const auto& request : mServer.GetRequests())
            for (const auto& [key, value] : request.params)
                count += key == "action" && value == "submit";
        return count;
    }
    // Asked for on each use because some tests destroy the context and make another, which would
    // leave a kept pointer dangling.
    TQmHiscores* Scores() { return GameContext::Get()->GetHiscores(); }

    THttpOptions mSavedOptions;
    tw::scoreserver::ScoreServer mServer{kGameCipherKey};
};

TEST_F(HiscoreScreenTest, TheServerTablePagesTenRowsAndClampsTheLastPage) {
    ServerRows(23);
    Players({"Anna"});
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    Press("view");
    ASSERT_TRUE(WaitForState(screen, THiscore::kServer)) << screen->GetErrorText().CStr();
    EXPECT_EQ(Label("category"), "All time");
    EXPECT_TRUE(Shown("global"));
    EXPECT_FALSE(Shown("local"));
    EXPECT_TRUE(Shown("rightpanelsmall"));
    EXPECT_FALSE(Shown("rightpanel"));
    // A name from the server is text: its "<" opens no tag, its backslash hides nothing.
    EXPECT_EQ(Label("name1"), "\\<b>Zed\\\\");
    EXPECT_EQ(Label("1"), "1.");
    EXPECT_EQ(Label("score1"), "9999");
    EXPECT_FALSE(Shown("p1_1")) << "an anonymous row has no paw";
    EXPECT_TRUE(Shown("p1_2"));
    EXPECT_FALSE(Shown("scrollup"));
    EXPECT_TRUE(Shown("scrolldown"));

    struct Step {
        const char* button;
        int scroll;
        const char* first;
        int shown;  // rows shown
        bool up, down;
    };
    // With 23 rows the second step would reach 20 but is held at 18, which is 23 less the five
    // rows kept, so P19 to P23 show. Scrolling up takes ten from there and lands on 8, not on 10.
    const Step steps[] = {
        {"scrolldown", 10, "P11", 10, true, true},
        {"scrolldown", 18, "P19", 5, true, false},  // the last page keeps five rows
        {"scrollup", 8, "P09", 10, true, true},
    };
    for (const Step& s : steps) {
        Press(s.button);
        EXPECT_EQ(screen->GetScroll(), s.scroll) << s.button;
        EXPECT_EQ(Label("name1"), s.first) << s.button;
        for (int i = 1; i <= THiscore::kRows; ++i)
            EXPECT_EQ(Shown(("name" + std::to_string(i)).c_str()), i <= s.shown) << s.button << " row " << i;
        EXPECT_EQ(Shown("scrollup"), s.up) << s.button;
        EXPECT_EQ(Shown("scrolldown"), s.down) << s.button;
    }
}

TEST_F(HiscoreScreenTest, TheLocalListShowsTheSavedRowsAndTheLocalOnlySettingHidesTheServer) {
    // Both layouts are built from the same three scores, so the differences below come from the
    // setting alone.
    for (bool localOnly : {false, true}) {
        // Set before the context and the screen are made, so both see it from the start.
        SetGlobalSetting("hiscorelocal", localOnly ? "1" : "0");
        Players({"Anna"});
        for (int score : {900, 700, 500})
            Scores()->AddLocalScore(score, false, nullptr, nullptr);
        THiscore* screen = OpenScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetState(), THiscore::kLocal);
        EXPECT_EQ(Label("name1"), localOnly ? "Anna" : "Anna *") << "her best, unsent, is starred where it can be sent";
        EXPECT_EQ(Label("name2"), "Anna");
        EXPECT_EQ(Label("score3"), "500");
        for (int i = 1; i <= THiscore::kRows; ++i)
            EXPECT_EQ(Shown(("name" + std::to_string(i)).c_str()), i <= 3) << "row " << i;
        EXPECT_FALSE(Shown("scrollup"));
        EXPECT_FALSE(Shown("scrolldown"));
        EXPECT_FALSE(Shown("noscores"));
        EXPECT_TRUE(Shown("local"));
        EXPECT_EQ(Shown("eligible"), !localOnly) << "an unsubmitted score is marked unless scores stay local";
        EXPECT_EQ(Shown("eligibleasterisk"), !localOnly);
        EXPECT_EQ(Shown("info"), !localOnly);
        EXPECT_EQ(Shown("rightpanel"), !localOnly);
        EXPECT_FALSE(Shown("rightpanelsmall"));
        EXPECT_EQ(Shown("topplayers"), localOnly);
        EXPECT_EQ(Shown("submit"), !localOnly);
        // With scores kept local there is no side panel and the list moves from 40 to 170.
        EXPECT_EQ(Find("leftpanel")->GetRect().left, localOnly ? 170 : 40);
        // The context is destroyed before its score file is removed, so the second round starts
        // with an empty list and not with six rows.
        GameContext::Destroy();
        std::filesystem::remove(mRoot + "/user/hiscore.dat");
    }
}

// The legend's star explains a starred row: the player's best score not yet sent. When that row
// is not among the ten shown, the note to send it stays and its star goes.
TEST_F(HiscoreScreenTest, TheStarLegendShowsOnlyWithItsStarredRow) {
    Players({"Anna"});
    // Setting the field by hand files the next scores under Bob, who need not exist as a player.
    Scores()->SetField(kHiscoreFieldPlayer, "Bob");
    // The scores 1000 to 1009 fill the ten lines, so Anna's 500 comes eleventh and is not shown.
    for (int i = 0; i < 10; ++i)
        Scores()->AddLocalScore(1000 + i, false, nullptr, nullptr);
    Scores()->SetField(kHiscoreFieldPlayer, "Anna");
    Scores()->AddLocalScore(500, false, nullptr, nullptr);
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    for (int i = 1; i <= THiscore::kRows; ++i)
        EXPECT_EQ(Label(("name" + std::to_string(i)).c_str()), "Bob") << "row " << i;
    EXPECT_TRUE(Shown("eligible")) << "Anna has a score to send";
    EXPECT_FALSE(Shown("eligibleasterisk")) << "with no starred row to explain";

    Scores()->AddLocalScore(1005, false, nullptr, nullptr);  // now among the ten
    // The score was added without the screen's knowledge, so its text is refreshed by hand.
    screen->UpdateText();
    // Bob has 1005 as well, so Anna's line may come before or after his. Counting the starred
    // lines leaves that open, yet still demands exactly one.
    int starred = 0;
    for (int i = 1; i <= THiscore::kRows; ++i)
        starred += Label(("name" + std::to_string(i)).c_str()) == "Anna *";
    EXPECT_EQ(starred, 1);
    EXPECT_TRUE(Shown("eligible"));
    EXPECT_TRUE(Shown("eligibleasterisk"));
}

// No saved score: the empty list says there are none yet instead of ten blank rows; the server's
// table with rows drops the note, and the local list brings it back.
TEST_F(HiscoreScreenTest, AnEmptyTableSaysThereAreNoScoresYet) {
    // The server has two rows while the local list has none, so the note must follow the table on
    // show.
    ServerRows(2);
    Players({"Anna"});
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Shown("noscores"));
    EXPECT_FALSE(Shown("name1"));
    Press("view");
    ASSERT_TRUE(WaitForState(screen, THiscore::kServer)) << screen->GetErrorText().CStr();
    EXPECT_FALSE(Shown("noscores"));
    EXPECT_TRUE(Shown("name2"));
    Press("viewlocal");
    EXPECT_EQ(screen->GetState(), THiscore::kLocal);
    EXPECT_TRUE(Shown("noscores"));
}

// Rows saved since the saved scores could not be read are not all there were: the side panel says
// so in its note's place, and what became of the file, in the local-only layout too.
TEST_F(HiscoreScreenTest, RowsBesideSavedScoresThatCouldNotBeReadStillTellOfThem) {
    // The ways the saved scores are spoilt before the context is made: a file without content, a
    // file with the wrong content, and a folder in the file's place.
    enum class Harm { Emptied, Damaged, Folder };
    struct Case {
        const char* what;
        Harm harm;
        bool localOnly;
        const char* told;
    };
    // The fixture has no string table: the texts' labels stand for them.
    const Case cases[] = {
        {"emptied, replaced by the new score", Harm::Emptied, false, "hiscoreemptiedbody"},
        {"damaged, moved aside by the new score", Harm::Damaged, true, "hiscorebadbody"},
        {"a folder, the new score held", Harm::Folder, false, "hiscorekeptrowsbody"},
    };
    for (const Case& c : cases) {
        const std::string file = mRoot + "/user/hiscore.dat";
        // Clears both the file or folder and the copy set aside by the case before, since a
        // leftover ".bad" file would spoil the check at the end.
        std::filesystem::remove_all(file);
        std::filesystem::remove(file + ".bad");
        std::filesystem::create_directories(mRoot + "/user");
        // A folder with something in it can be neither read as a file nor removed by a plain
        // delete, so the new score cannot be saved there.
        if (c.harm == Harm::Folder)
            std::filesystem::create_directories(file + "/inside");
        else
            std::ofstream(file) << (c.harm == Harm::Damaged ? "not a score cache at all" : "");
        SetGlobalSetting("hiscorelocal", c.localOnly ? "1" : "0");
        Players({"Anna"});
        // Saving this score is what makes the client replace the old file, move it aside or hold
        // the score back. It also gives the list one row, so the empty-list note cannot be what
        // tells of the loss.
        Scores()->AddLocalScore(900, true, nullptr, nullptr);
        THiscore* screen = OpenScreen();
        ASSERT_NE(screen, nullptr) << c.what;
        EXPECT_TRUE(Shown("name1")) << c.what;
        EXPECT_FALSE(Shown("noscores")) << c.what;
        EXPECT_TRUE(Shown("unread")) << c.what;
        EXPECT_EQ(Label("unread"), c.told) << c.what;
        EXPECT_FALSE(Shown("info")) << c.what;
        EXPECT_TRUE(Shown("rightpanel")) << c.what;
        // The damaged case keeps scores local, where the list would stand at 170 without a side
        // panel. It must move to 40 because the panel is needed for the message.
        EXPECT_EQ(Find("leftpanel")->GetRect().left, 40) << c.what << ": beside the side panel";
        // Only the damaged file is moved aside. An emptied one holds nothing to keep, and the
        // folder stays where it is.
        EXPECT_EQ(std::filesystem::exists(file + ".bad"), c.harm == Harm::Damaged) << c.what;
        GameContext::Destroy();
    }
}

TEST_F(HiscoreScreenTest, ModeAndCategoryButtonsActOnlyWhereTheyCan) {
    ServerRows(3);
    Players({"Anna"});
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);

    // Before any tables arrived there is nothing to wrap to: the first category stays.
    Press("categoryright");
    EXPECT_EQ(screen->GetCategory(), 0);
    Press("categoryleft");
    EXPECT_EQ(screen->GetCategory(), 0);
    // Returns to the local list, where the mode buttons are tried first.
    Press("viewlocal");

    // In the local list a mode button changes only the mode, wrapping at both ends.
    Press("gamemodeleft");
    // The modes start at story, so one step left wraps to the last one, the hard challenge.
    EXPECT_EQ(GameContext::Get()->GetGameMode(), GameMode::kChallengeHard);
    EXPECT_EQ(screen->GetState(), THiscore::kLocal);
    EXPECT_EQ(static_cast<TText*>(Find("gamemode"))->GetScale(), 1.0f);
    Press("gamemodeleft");
    EXPECT_EQ(GameContext::Get()->GetGameMode(), GameMode::kChallengeMedium);
    EXPECT_EQ(static_cast<TText*>(Find("gamemode"))->GetScale(), 0.75f) << "the long title is drawn smaller";
    Press("gamemoderight");
    // The two steps right go from medium to hard and then past the end, back to story.
    Press("gamemoderight");
    EXPECT_EQ(GameContext::Get()->GetGameMode(), GameMode::kStory);

    Press("view");
    ASSERT_TRUE(WaitForState(screen, THiscore::kServer));
    // From the first of two categories, left asks for the last.
    Press("categoryleft");
    // Two tables have arrived by now, so a step left from index 0 wraps to 1.
    EXPECT_EQ(screen->GetCategory(), 1);
    // Another category needs its own scores from the server, so the screen waits again and does
    // not show the old rows under the new title.
    EXPECT_EQ(screen->GetState(), THiscore::kWaitScores);
    // While the scores load a mode button does nothing.
    Press("gamemoderight");
    EXPECT_EQ(GameContext::Get()->GetGameMode(), GameMode::kStory);
    ASSERT_TRUE(WaitForState(screen, THiscore::kServer));
    // The request must carry the table's key, "week", and not the title that is shown for it.
    bool askedForWeek = false;
    const auto requests = mServer.GetRequests();
    for (const auto& [key, value] : requests.back().params)
        askedForWeek |= key == "table" && value == "week";
    EXPECT_TRUE(askedForWeek);
    EXPECT_EQ(Label("category"), "This \\<b>week\\</b>") << "a table name is text";
}

TEST_F(HiscoreScreenTest, ASubmissionByNameLandsAndTheTableCongratulates) {
    // The quote in the name would end a Lua string early if it were pasted into code, so it shows
    // whether the name is passed on as a value.
    Players({"O'Neil"});
    Scores()->AddLocalScore(1500, false, nullptr, nullptr);
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Shown("submit"));
    Press("submit");
    THiscoreSubmit* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // The presets arrive unchanged, quote and all.
    EXPECT_EQ(Global("gNameEdit"), "O'Neil");
    EXPECT_EQ(Global("gEligibleScore"), "1500");
    EXPECT_EQ(Global("gRemember"), "false");
    EXPECT_EQ(Label("nameedit"), "O'Neil");
    EXPECT_TRUE(Shown("submittoserver"));
    EXPECT_TRUE(Shown("submitentry"));
    EXPECT_FALSE(Shown("submitconnect"));

    // Calls the script's own handler, so the name that is sent comes from the dialog's edit field.
    Lua("SubmitScoreClicked()");
    EXPECT_TRUE(dialog->IsSubmitting());
    EXPECT_TRUE(Shown("submitconnect"));
    WaitForDialog(dialog);
    EXPECT_EQ(Dialog(), nullptr) << "a submission that landed closes the dialog";
    const auto rows = mServer.GetScores(kStory);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "O'Neil");
    EXPECT_EQ(rows[0].score, 1500);
    // Once the submission has landed the screen starts asking the server for its tables without a
    // press of the view button.
    EXPECT_EQ(screen->GetState(), THiscore::kWaitTables);
    ASSERT_TRUE(WaitForState(screen, THiscore::kServer));
    // The player's rank is known because the new row is in the table that came back.
    EXPECT_EQ(screen->GetResult(), THiscore::kResultRanked);
    EXPECT_TRUE(Shown("congratulations"));
    EXPECT_FALSE(Shown("yourrankglobalinfo"));
    EXPECT_EQ(Label("name1"), "O'Neil");
    EXPECT_FALSE(screen->ScoreAvailable()) << "the score is sent";
}

TEST_F(HiscoreScreenTest, ASubmissionByAccountNeedsItsPasswordAndIsRemembered) {
    mServer.AddAccount("annie", "pw'1");
    struct Case {
        const char* password;
        bool lands;
    };
    // The refused attempt comes first and uses the same score as the second, so a refusal must
    // leave the score ready to be sent.
    const Case cases[] = {{"wrong", false}, {"pw'1", true}};
    Players({"Anna"});
    Scores()->AddLocalScore(2000, false, nullptr, nullptr);
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        Press("submit");
        THiscoreSubmit* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        // The password holds a quote, so it is handed over as a Lua global and not written into
        // the code of the call.
        lua_pushstring(L(), c.password);
        lua_setglobal(L(), "gTestPassword");
        Lua("SubmitToServer('Anna', 'annie', gTestPassword, true)");
        WaitForDialog(dialog);
        if (!c.lands) {
            ASSERT_EQ(Dialog(), dialog) << "a refusal keeps the dialog open";
            EXPECT_TRUE(Shown("submiterror"));
            EXPECT_TRUE(Shown("submiterrorok"));
            EXPECT_FALSE(Shown("submitconnect"));
            EXPECT_NE(Label("submiterror").find("invalidUsernameOrPassword"), std::string::npos)
                << Label("submiterror");
            EXPECT_EQ(screen->GetResult(), THiscore::kResultNone);
            // The dialog is closed so that the next round finds the screen's submit button again.
            Lua("CloseWindow()");
            mManager->ProcessMessages();
            continue;
        }
        EXPECT_EQ(Dialog(), nullptr);
        ASSERT_TRUE(WaitForState(screen, THiscore::kServer));
        const auto rows = mServer.GetScores(kStory);
        ASSERT_EQ(rows.size(), 1u);
        // The row carries the account's name, although the player's name Anna was passed as well.
        EXPECT_EQ(rows[0].name, "annie");
        EXPECT_FALSE(rows[0].anonymous);
        EXPECT_TRUE(Shown("p1_1"));
        EXPECT_TRUE(Shown("yourrank")) << "the account's row is found in the table";
        EXPECT_FALSE(Shown("yourrankglobalinfo"));
    }
    // A remembered login is preset next time.
    Scores()->AddLocalScore(2500, false, nullptr, nullptr);
    Press("submit");
    ASSERT_NE(Dialog(), nullptr);
    // These presets come from the login sent above with its last argument true, which asks for it
    // to be remembered. The refused password must not have been kept.
    EXPECT_EQ(Global("gAccountEdit"), "annie");
    EXPECT_EQ(Global("gPassEdit"), "pw'1");
    EXPECT_EQ(Global("gRemember"), "true");
    EXPECT_EQ(Label("accountedit"), "annie");
}

TEST_F(HiscoreScreenTest, NothingToSubmitIsSaidAndNothingIsSentTwice) {
    Players({"Anna"});
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    // The last request ended well: a submission that sends nothing must not borrow its answer.
    Press("view");
    ASSERT_TRUE(WaitForState(screen, THiscore::kServer));
    Press("submit");
    THiscoreSubmit* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Global("gEligibleScore"), "0");
    Lua("SubmitToServer('Anna', '', '', false)");
    EXPECT_FALSE(dialog->IsSubmitting());
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_EQ(Label("submiterror"), "nothingtosubmit");
    EXPECT_TRUE(Shown("submiterrorok"));
    // The refusal has to happen before anything is sent, so the server must have seen no
    // submission at all.
    EXPECT_EQ(SubmitRequests(), 0);
    EXPECT_EQ(screen->GetResult(), THiscore::kResultNone);

    // One submission at a time: a second press while the first is on its way sends nothing.
    Scores()->AddLocalScore(800, false, nullptr, nullptr);
    // The delay keeps the first request running while the same piece of Lua makes the second call,
    // and no tick comes between the two.
    mServer.SetSlowMs(200);
    mServer.SetFault(Fault::Slow);
    Lua("SubmitToServer('Anna', '', '', false) SubmitToServer('Anna', '', '', false)");
    EXPECT_TRUE(dialog->IsSubmitting());
    WaitForDialog(dialog);
    EXPECT_EQ(SubmitRequests(), 1);
    EXPECT_TRUE(Logged("a submission is already on its way"));
}

TEST_F(HiscoreScreenTest, ServerFaultsShowTheirMessageAndTheScreenKeepsDrawing) {
    Players({"Anna"});
    Scores()->AddLocalScore(700, false, nullptr, nullptr);
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    const std::string connection = "Unable to connect to server. Please try again later.";
    struct Case {
        const char* what;
        Fault fault;
        bool stop;
        std::string message;
    };
    // An empty message means that the wording is left open and only has to be there. The stopped
    // server comes last, because it is not started again and the submission below relies on that.
    const Case cases[] = {
        {"not XML", Fault::NotXml, false, ""},
        {"status 500", Fault::Error500, false, ""},
        {"silent", Fault::Silent, false, connection},
        {"stopped", Fault::None, true, connection},
    };
    // Shortened so that the server that never answers is given up after 300 ms and not after 20
    // seconds.
    HttpOptions().totalTimeoutMs = 300;
    for (const Case& c : cases) {
        mServer.SetFault(c.fault);
        if (c.stop)
            mServer.Stop();
        // Going back to the local list first makes the next press start a new request in each
        // case.
        Press("viewlocal");
        Press("view");
        ASSERT_TRUE(WaitForState(screen, THiscore::kError)) << c.what;
        const std::string message = screen->GetErrorText().CStr();
        EXPECT_FALSE(message.empty()) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message) << c.what;
        }
        EXPECT_TRUE(Shown("error")) << c.what;
        EXPECT_EQ(Label("error"), message) << c.what;
        EXPECT_TRUE(Shown("viewlocal")) << c.what;
        // Drawing one more frame shows that the screen still works while it displays the error.
        const int frames = mManager->GetFramesDrawn();
        Frame();
        EXPECT_EQ(mManager->GetFramesDrawn(), frames + 1) << c.what;
    }
    // A submission to the stopped server says so and keeps the dialog.
    Press("submit");
    THiscoreSubmit* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    Lua("SubmitToServer('Anna', '', '', false)");
    WaitForDialog(dialog);
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_EQ(Label("submiterror"), connection);
    EXPECT_TRUE(screen->ScoreAvailable()) << "the score stays unsent";
}

TEST_F(HiscoreScreenTest, WithoutAServerFileViewReachesNoServer) {
    // Removed before the context is made, since that is when the client reads the file.
    std::filesystem::remove(mRoot + "/hiscoreserver.txt");
    Players({"Anna"});
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    Press("view");
    ASSERT_TRUE(WaitForState(screen, THiscore::kError));
    EXPECT_EQ(Label("error"), "Unable to connect to server. Please try again later.");
    // The server is running, so an empty list of requests shows that the error came from the
    // missing file and not from a failed attempt.
    EXPECT_TRUE(mServer.GetRequests().empty());
}

TEST_F(HiscoreScreenTest, ADialogWhoseScriptFailsIsClosed) {
    // Without its script the dialog cannot be built, so it must be taken off again and leave the
    // screen on top.
    std::filesystem::remove(mRoot + "/assets/scripts/hiscoresubmit.lua");
    Players({"Anna"});
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    Press("submit");
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
    EXPECT_TRUE(Logged("hiscoresubmit.lua failed"));
    // The dialog's Lua functions go when it is deleted, so the deferred deletion has to run before
    // the binding is checked.
    mManager->RunDeferredDeletes();
    Lua("gSubmit = type(SubmitToServer)");
    EXPECT_EQ(Global("gSubmit"), "nil");
}

TEST_F(HiscoreScreenTest, ALateDeletionLeavesTheSuccessorsFunctionsBound) {
    Players({"Anna"});
    ASSERT_NE(OpenScreen(), nullptr);
    Lua("SwapToModal('scripts/hiscore.lua')");  // the first screen is deleted after the second binds
    mManager->RunDeferredDeletes();
    // The call succeeds only if the first screen's deletion left the function bound to the second
    // screen.
    Lua("gState = GetState()");
    EXPECT_EQ(Global("gState"), "0");
    // Gone for good: its functions go too, but the privacy page needs no screen.
    WriteAsset("scripts/empty.lua", {});
    // This time no high-score screen takes over, so the deletion has to remove the functions.
    Lua("SwapToModal('scripts/empty.lua')");
    mManager->RunDeferredDeletes();
    EXPECT_EQ(Global("GetState"), "nil");
    EXPECT_EQ(Global("UpdateText"), "nil");
    EXPECT_EQ(Global("LaunchPrivacyPolicy"), "function");
}

TEST(PrivacyPolicy, TheAddressIsThePrivacyPageOnTheScoreServersHost) {
    struct Case {
        const char* server;
        const char* page;
    };
    const Case cases[] = {
        {"https://scores.furrowdale.invalid/go/hiscore", "https://scores.furrowdale.invalid/privacy"},
        {"http://127.0.0.1:8080/go/hiscore?x=1", "http://127.0.0.1:8080/privacy"},
        {"http://host", "http://host/privacy"},
        {"no scheme/go", ""},
        {"http:///path", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PrivacyPolicyUrl(c.server).CStr(), c.page) << c.server;
}

}  // namespace
