// The progress board over a bare world: the dialog keys, the week changes of its buttons and the
// calendar, the replay prompt, the season comics, the wipe, the stamp tally's timings and the
// faults it guards against (a successor's Lua global, damaged player files, no world). The Lua
// texts it runs are collected; "PrepareNextWeek();" moves the world on as the play window would.
#include "game/screens/progress_screen.h"

#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "engine/ui/window_style.h"
#include "game/actors/tests/world_fixture.h"
#include "engine/core/log.h"
#include "engine/core/save_failures.h"
#include "engine/core/save_lock.h"
#include "game/core/game_mode.h"
#include "game/core/player_notices.h"
#include "game/core/user_map.h"
#include "platform/instance/folder_lock.h"
#include "platform/tests/small_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests the progress board between two weeks. Each test sets up the world with Week, opens a board
// with Open and drives it by ticks and clicks; the Lua text the board would run goes to a sink,
// which stores it and answers this text by advancing the world. The outcome is read from the
// world's week, the board's page and wipe state, the snapshot it asked for and the texts. Week and
// the challenge flag must be set before Open, because the board takes its figures and labels while
// opening.
const char kPrepare[] = "PrepareNextWeek();";
// This text and the next are compared as whole strings, so even a changed space in the board's
// script makes a test fail.
const char kClose[] = "CloseWindow(nil);";
const char kShopping[] = "SwapToModal('scripts/shopping.lua', gDialogTable);";

class ProgressTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        mFonts = std::make_unique<TFontLayer>();
        RegisterEngineAssetLoaders();
        // With automatic loading on, assets are read from their files when asked for. Tests that
        // look at pictures copy those files in first.
        mWorld->GetAssets().SetAutoLoad(true);
        for (const char* name : {"buttons/continue2_n.png", "buttons/continue2_m.png", "buttons/continue2_d.png",
                                 "fonts/kidprint.mvec"})
            CopyAsset(name);
        mManager = std::make_unique<TWindowManager>();
        mManager->InstallScript();
        // The sink is shared by all boards and captures the fixture, so TearDown has to clear it.
        // It only moves the week on; it loads no snapshot. The world is checked because one test
        // runs without any.
        TProgress::SetScriptSink([this](const char* text) {
            mScripts.push_back(text);
            if (std::string(text) == kPrepare && mWorld)
                mWorld->AdvanceWeek();
        });
        // The query reads the member at each call, so a test changes the mode by assigning
        // mChallenge.
        SetChallengeModeQuery([this] { return mChallenge; });
    }
    void TearDown() override {
        // The boards go first, while the Lua state they unbind from and the world still exist. The
        // font layer outlives both and goes last.
        mScreens.clear();
        TProgress::SetScriptSink(nullptr);
        SetChallengeModeQuery(nullptr);
        mManager.reset();
        WorldTest::TearDown();
        mFonts.reset();
    }

    // The world at the end of a week; its calendar loaded as the built world's is.
    void Week(int week, int reached, int earnings = 0) {
        // The fields are written directly, so a test can build states that play would not reach,
        // such as week 500. The calendar is loaded from the world after the new week is in place.
        mWorld->GetProgress().At(ProgressRecord::kWeek) = week;
        mWorld->mWeekReached = reached;
        mWorld->mDayEarnings = earnings;
        mWorld->mCalendar.Load(*mWorld);
    }
    // A board opened with the dialog table's keys, written as Lua ("pass='yes', skipend='no'").
    TProgress& Open(const std::string& keys) {
        // Earlier boards stay alive, as one test needs. The vector holds pointers, so a returned
        // reference stays valid when more boards are added.
        mScreens.emplace_back(static_cast<TProgress*>(TProgress::Create()));
        Lua("gTestStyle = { " + keys + " }");
        lua_State* L = mManager->GetScript()->GetState();
        lua_getglobal(L, "gTestStyle");
        TLuaTable table(L);
        TWindowStyle style(&table);
        mScreens.back()->Init(&style);
        // Only texts from after the opening count in a test; the first tick has not happened yet.
        mScripts.clear();
        return *mScreens.back();
    }
    void Lua(const std::string& text) { mManager->GetScript()->DoLuaString(text.c_str()); }
    bool IsGlobalFunction(const char* name) {
        lua_State* L = mManager->GetScript()->GetState();
        lua_getglobal(L, name);
        const bool function = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return function;
    }
    static void Ticks(TProgress& screen, int count) {
        for (int i = 0; i < count; ++i)
            screen.OnTick();
    }
    static void Click(TProgress& screen, TPoint point) {
        screen.OnMouseMove(&point);
        screen.OnMouseDown(&point);
        screen.OnMouseUp(&point);
    }
    static TPoint CentreOf(const TRect& rect) { return TPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }
    // Clicks aim at the button's own hit rectangle, so the tests follow a changed layout.
    static TPoint Button(TProgress& screen, int index) { return CentreOf(screen.GetButton(index).mHit); }
    static TPoint Cell(int index) {
        // The calendar's cells are fixed positions in rows of 13: cell 5 is at (287, 87) and cell
        // 13 starts the second row at (97, 159). A changed calendar layout has to be followed
        // here.
        return TPoint(97 + 38 * (index % 13), 87 + 72 * (index / 13));
    }
    int Count(const std::string& text) const { return int(std::count(mScripts.begin(), mScripts.end(), text)); }
    // Pixels of a texture that are not clear.
    static int InkedPixels(TTexture& texture) {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        // A failed lock gives -1, which fails a check for a minimum of ink instead of looking like
        // an empty texture.
        if (!texture.Lock(&pixels, &pitch))
            return -1;
        int count = 0;
        for (int y = 0; y < texture.GetHeight(); ++y)
            for (int x = 0; x < texture.GetWidth(); ++x)
                count += (pixels[y * pitch + x] >> 24) != 0;  // the pitch counts pixels
        texture.Unlock();
        return count;
    }
    // Ticks the wipe away.
    static void FinishWipe(TProgress& screen) {
        // The bound of 200 ticks keeps a wipe that never ends from hanging the test; a normal one
        // takes 51. Clicks are ignored while it runs, so tests call this before clicking the start
        // page.
        for (int i = 0; i < 200 && (screen.IsCapturePending() || screen.IsWiping()); ++i)
            screen.OnTick();
    }

    std::unique_ptr<TFontLayer> mFonts;
    std::unique_ptr<TWindowManager> mManager;
    std::vector<std::unique_ptr<TProgress>> mScreens;
    std::vector<std::string> mScripts;
    bool mChallenge = false;
};

TEST_F(ProgressTest, TheDialogKeysSetTheVerdictAndWhetherTheEndPageShows) {
    Week(3, 2);
    struct Case {
        const char* keys;
        bool passed, expert, skipEnd;
    };
    // A missing pass key counts as failed, but a missing skipend key counts as skipping. 'expert'
    // implies passed as well.
    const Case cases[] = {
        {"pass='expert', skipend='no'", true, true, false},
        {"pass='yes', skipend='no'", true, false, false},
        {"pass='no', skipend='no'", false, false, false},
        {"skipend='no'", false, false, false},
        {"pass='yes'", true, false, true},
        {"pass='yes', skipend='yes'", true, false, true},
    };
    for (const Case& c : cases) {
        TProgress& screen = Open(c.keys);
        EXPECT_EQ(screen.IsPassed(), c.passed) << c.keys;
        EXPECT_EQ(screen.IsExpert(), c.expert) << c.keys;
        EXPECT_EQ(screen.IsSkipEnd(), c.skipEnd) << c.keys;
        EXPECT_FALSE(screen.IsStartOfWeek()) << c.keys;
    }
    EXPECT_STREQ(mScreens.back()->GetClassName(), "TProgress");
    EXPECT_TRUE(mScreens.back()->IsKindOf(TProgress::GetFactory()));
    EXPECT_TRUE(mScreens.back()->IsKindOf(TWindow::ClassId()));
}

TEST_F(ProgressTest, SkippingTheEndPageAdvancesOrRestartsTheWeekOnTheFirstTick) {
    Week(3, 2, 500);
    // With no skipend key the first tick does the work of the continue button: it banks the 500
    // under week 3, asks for that week's snapshot and moves on to week 4.
    TProgress& advance = Open("pass='yes'");
    advance.OnTick();
    EXPECT_EQ(mWorld->GetWeek(), 4);
    EXPECT_EQ(Count(kPrepare), 1);
    EXPECT_EQ(advance.GetSnapshotAsked(), 3);
    EXPECT_EQ(mWorld->GetProgress().BestEarnings(3), 500) << "the day was banked";
    EXPECT_TRUE(advance.IsStartOfWeek());
    EXPECT_FALSE(advance.IsSkipEnd());

    Week(3, 2);
    // A failed day with the retry flag set goes the other way: from week 3 the board asks for
    // snapshot 3 - 1 = 2. Open cleared the texts, so the single PrepareNextWeek counted below
    // belongs to this board.
    mWorld->mRetry = true;
    TProgress& retry = Open("pass='no'");
    retry.OnTick();
    EXPECT_EQ(retry.GetSnapshotAsked(), 2) << "a restart loads the snapshot the week began from";
    EXPECT_EQ(Count(kPrepare), 1);
    EXPECT_TRUE(retry.IsStartOfWeek());
}

TEST_F(ProgressTest, EndPageButtonsInStoryAndChallengeMode) {
    struct Case {
        bool challenge;
        const char* pass;
        int button;
        int week;  // the world's week after the click; 0 for the board closed instead
        const char* what;
    };
    const Case cases[] = {
        {false, "yes", TProgress::kEndContinue, 4, "a passed week goes on"},
        {false, "no", TProgress::kEndContinue, 3, "a failed week's continue is inert"},
        {false, "no", TProgress::kRetry, 3, "retry plays the week again"},
        {true, "no", TProgress::kEndContinue, 0, "a challenge day closes the board"},
        {true, "yes", TProgress::kRetry, 3, "a challenge offers no retry"},
    };
    for (const Case& c : cases) {
        mChallenge = c.challenge;
        Week(3, 2);
        TProgress& screen = Open(std::string("pass='") + c.pass + "', skipend='no'");
        // The click comes before any tick, so the end page has to answer from the moment it opens.
        Click(screen, Button(screen, c.button));
        if (c.week == 0) {
            // The whole list is compared: closing must be the only thing the board runs, with no
            // week prepared beside it.
            EXPECT_EQ(mScripts, std::vector<std::string>{kClose}) << c.what;
            EXPECT_EQ(mWorld->GetWeek(), 3) << c.what;
            continue;
        }
        // The page flag and the pending wipe have to follow the week change. For an inert button
        // all three stay false, so no wipe may begin without a new week.
        const bool changed = Count(kPrepare) == 1;
        EXPECT_EQ(screen.IsStartOfWeek(), changed) << c.what;
        EXPECT_EQ(screen.IsCapturePending(), changed) << c.what;
        if (c.button == TProgress::kRetry && changed) {
            EXPECT_EQ(screen.GetSnapshotAsked(), 2) << c.what;
        }
        // The snapshot is the world's to apply: without it the retried week moves on as well.
        if (c.button == TProgress::kEndContinue) {
            EXPECT_EQ(mWorld->GetWeek(), c.week) << c.what;
        }
    }
}

TEST_F(ProgressTest, TheEndPageColumnsAreLabelledByMode) {
    struct Case {
        bool challenge;
        const char* labels[3];
    };
    const Case cases[] = {
        {false, {"goal", "expert", "earned"}},
        {true, {"lowest", "highest", "score"}},
    };
    for (const Case& c : cases) {
        // The mode is switched before Open, since the labels are made while the board opens.
        mChallenge = c.challenge;
        Week(3, 2);
        TProgress& screen = Open("pass='yes', skipend='no'");
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(screen.GetColumnLabel(i)) << i;
            EXPECT_STREQ(screen.GetColumnLabel(i)->GetText().CStr(), c.labels[i]) << "challenge " << c.challenge;
        }
    }
}

TEST_F(ProgressTest, AStampSwellsToHalfAgainItsSizeAtHalfTimeAndSettlesAtOne) {
    Week(3, 2, 300);
    TProgress& screen = Open("pass='yes', skipend='no'");
    const TProgress::Stamp& stamp = screen.GetGoalStamp();
    float atHalf = 0.0f, distance = 1.0f;
    for (int tick = 0; tick < 25; ++tick) {
        screen.OnTick();
        // Ticks need not fall exactly on half time, so the loop keeps the scale of the sample
        // nearest to it. The element at [0][0] is the horizontal scale.
        const float from = std::fabs(stamp.mElapsed - stamp.mDuration / 2.0f);
        if (from < distance) {
            distance = from;
            atHalf = stamp.mSprite->mParams.mTransform.m[0][0];
        }
    }
    // The nearest sample is at most half a step away, so 0.011 allows steps of up to 0.022 and
    // makes sure the middle was really sampled.
    EXPECT_LE(distance, 0.011f);
    EXPECT_NEAR(atHalf, 1.5f, 0.05f) << "half way through its time";
    EXPECT_TRUE(stamp.IsFinished());
    EXPECT_FLOAT_EQ(stamp.mSprite->mParams.mTransform.m[0][0], 1.0f);
}

TEST_F(ProgressTest, ClicksDuringTheWipeAreIgnoredAndTheTallyWaits) {
    Week(1, 0, 90);
    TProgress& screen = Open("pass='yes', skipend='no'");
    // Ten ticks leave the goal stamp in the middle of its movement, so any further progress under
    // the wipe would change its elapsed time.
    Ticks(screen, 10);
    const float stamp = screen.GetGoalStamp().mElapsed;
    Click(screen, Button(screen, TProgress::kEndContinue));
    // The page flag changes with the click itself, one tick before the wipe starts, so the flag
    // alone does not mean that the new page takes clicks.
    ASSERT_TRUE(screen.IsStartOfWeek());
    EXPECT_EQ(mWorld->GetWeek(), 2);
    // The second click of a double click lands on the start page's continue, 14 px away.
    Click(screen, Button(screen, TProgress::kStartContinue));
    EXPECT_EQ(Count(kShopping), 0) << "pending capture";
    screen.OnTick();
    ASSERT_TRUE(screen.IsWiping());
    Click(screen, Button(screen, TProgress::kStartContinue));
    EXPECT_EQ(Count(kShopping), 0) << "wiping";
    // Starts at one for the capture tick above; the loop adds the fifty steps of the wipe.
    int ticks = 1;
    std::vector<int> frames;
    while (screen.IsWiping()) {
        // The frame is noted before each tick, so the first entry is the picture the wipe begins
        // with and the last is the one shown before it ended.
        frames.push_back(screen.GetWipeFrame());
        screen.OnTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 51) << "one capture tick and fifty steps of the wipe";
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(frames.back(), 5);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_EQ(screen.GetGoalStamp().mElapsed, stamp) << "the tally does not move under the wipe";
    Click(screen, Button(screen, TProgress::kStartContinue));
    EXPECT_EQ(Count(kShopping), 1) << "week 2 goes shopping";
}

// The wipe's pictures and the start page's board load after the opening, a tick at a time; a
// continue clicked before the first tick still wipes with every picture, and a board that skips
// its end page shows the start page's board at once.
TEST_F(ProgressTest, PicturesLoadedAfterTheOpeningAreThereWhenTheyShow) {
    // The start page's board and the wipe's pictures have to be among the assets, or the checks
    // below would find nothing loaded.
    for (const char* name : {"backgrounds/sow.png", "backgrounds/eow.png", "whiteboard/wipe1.png", "whiteboard/wipe2.png",
                             "whiteboard/wipe3.png", "whiteboard/wipe4.png", "whiteboard/wipe5.png", "whiteboard/wipe6.png"})
        CopyAsset(name);
    Week(1, 0, 90);
    TProgress& ended = Open("pass='yes', skipend='no'");
    // Clicking before the first tick leaves no time for loading a picture per tick, so the rest
    // must be fetched by the time the wipe starts.
    Click(ended, Button(ended, TProgress::kEndContinue));
    ended.OnTick();
    ASSERT_TRUE(ended.IsWiping());
    EXPECT_TRUE(ended.GetStartBackground());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(ended.GetWipePicture(i)) << "wipe picture " << i + 1;

    TProgress& skipped = Open("pass='yes'");
    skipped.OnTick();
    ASSERT_TRUE(skipped.IsStartOfWeek());
    EXPECT_TRUE(skipped.GetStartBackground());
}

TEST_F(ProgressTest, LeavingTheStartPageShopsOnlyInWeeksTwoToFiftyTwo) {
    struct Case {
        int week;
        const char* script;
    };
    const Case cases[] = {{1, kClose}, {2, kShopping}, {52, kShopping}, {53, kClose}};
    for (const Case& c : cases) {
        // The board moves the world on by one, so the week before is set up: week 53 is reached
        // from 52.
        Week(c.week - 1, c.week - 1);
        TProgress& screen = Open("pass='yes'");
        screen.OnTick();
        ASSERT_EQ(mWorld->GetWeek(), c.week);
        // Removes the PrepareNextWeek text of the tick, so the comparison below sees only what
        // leaving the page runs.
        mScripts.clear();
        // No wipe has to be waited for here: a board that skipped its end page takes clicks right
        // after the tick.
        Click(screen, Button(screen, TProgress::kStartContinue));
        EXPECT_EQ(mScripts, std::vector<std::string>{c.script}) << "week " << c.week;
    }
}

TEST_F(ProgressTest, ACalendarClickReplaysRecentWeeksAtOnceAndAsksFirstForOlderOnes) {
    // The board checks that ReplayPrompt is a function, so one has to exist. Its body does not run
    // here, because the sink takes the call's text.
    Lua("function ReplayPrompt() end");
    struct Case {
        int cell;
        bool prompt;
        int replay;  // the replay week set by the click, -1 none
        const char* what;
    };
    const Case cases[] = {
        {4, false, 4, "the week before the one reached"},
        {5, false, 5, "the week reached itself"},
        {3, true, 3, "an older week asks first"},
        {0, true, 0, "the first week asks first"},
        {6, false, -1, "a week not reached yet"},
    };
    for (const Case& c : cases) {
        Week(4, 5);
        TProgress& screen = Open("pass='yes'");
        screen.OnTick();
        FinishWipe(screen);
        mScripts.clear();
        Click(screen, Cell(c.cell));
        EXPECT_EQ(Count("ReplayPrompt();"), c.prompt ? 1 : 0) << c.what;
        // The replay is noted by the click itself, even while the prompt is still open. A prompt
        // that is declined therefore has to send 'cancelreplay' to take it back.
        EXPECT_EQ(screen.GetReplayWeek(), c.replay) << c.what;
        if (c.replay < 0)
            continue;
        // The next tick starts the replay: the cell's index is the number of the snapshot asked
        // for, cell 4 giving snapshot 4. After that the request is cleared to -1, so it runs once.
        screen.OnTick();
        EXPECT_EQ(screen.GetSnapshotAsked(), c.replay) << c.what << ": the week before the replayed one";
        EXPECT_EQ(Count(kPrepare), 1) << c.what;
        EXPECT_EQ(screen.GetReplayWeek(), -1) << c.what;
    }
}

TEST_F(ProgressTest, ADeclinedOrImpossiblePromptCancelsTheReplay) {
    Week(4, 5);
    TProgress& screen = Open("pass='yes'");
    screen.OnTick();
    FinishWipe(screen);
    Lua("SendProgressMessage('cancelreplay')");
    EXPECT_EQ(screen.GetReplayWeek(), -1) << "nothing pending stays nothing";

    Lua("function ReplayPrompt() SendProgressMessage('cancelreplay') end");
    // Without the sink the board's text runs in the real script, so the prompt's cancel message
    // comes back while the click is still being handled.
    TProgress::SetScriptSink(nullptr);  // the prompt really runs
    Click(screen, Cell(1));
    EXPECT_EQ(screen.GetReplayWeek(), -1);
    // A message the board does not know has to pass without an error.
    Lua("SendProgressMessage('other')");

    // A global that exists but cannot be called must be treated like a missing prompt: the board
    // itself drops the replay that the click had set.
    Lua("ReplayPrompt = 7");
    Click(screen, Cell(1));
    EXPECT_EQ(screen.GetReplayWeek(), -1) << "without a prompt the replay would start unconfirmed";
    EXPECT_TRUE(Logged("ReplayPrompt is not a function"));
    const int week = mWorld->GetWeek();
    screen.OnTick();
    EXPECT_EQ(mWorld->GetWeek(), week);
}

TEST_F(ProgressTest, EnteringSummerFallOrWinterShowsItsComic) {
    struct Case {
        int from;
        bool challenge;
        const char* comic;
    };
    // A season lasts 13 weeks, so its comic shows on the step from 13 to 14, 26 to 27 and 39 to
    // 40. The step from 52 to 53 ends the story and has none, and a challenge has none either.
    const Case cases[] = {
        {13, false, "DoModal('scripts/comic_summer.lua')"},
        {26, false, "DoModal('scripts/comic_fall.lua')"},
        {39, false, "DoModal('scripts/comic_winter.lua')"},
        {5, false, nullptr},
        {52, false, nullptr},
        {13, true, nullptr},
    };
    for (const Case& c : cases) {
        mChallenge = c.challenge;
        Week(c.from, c.from);
        TProgress& screen = Open("pass='yes'");
        screen.OnTick();
        int comics = 0;
        // Counts the texts that open any comic, so a wrong or additional one is noticed as well as
        // a missing one.
        for (const std::string& text : mScripts)
            comics += text.rfind("DoModal('scripts/comic_", 0) == 0 ? 1 : 0;
        EXPECT_EQ(comics, c.comic ? 1 : 0) << "from week " << c.from;
        if (c.comic) {
            EXPECT_EQ(Count(c.comic), 1) << "from week " << c.from;
        }
    }
}

TEST_F(ProgressTest, TheTallyStartsEachRecordOnItsTick) {
    struct Case {
        const char* pass;
        int goal, expert, earnings, dollars, arrow, landed, sparkles;  // 0: never
    };
    // The three stamps start 25 ticks apart, at 1, 26 and 51. The dollar signs and the arrow
    // follow for a passed week alone, the arrow lands 10 ticks after it starts, and the sparkles
    // need the expert verdict.
    const Case cases[] = {
        {"expert", 1, 26, 51, 89, 140, 150, 201},
        {"yes", 1, 26, 51, 89, 140, 150, 0},
        {"no", 1, 26, 51, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Week(3, 2, 300);
        TProgress& screen = Open(std::string("pass='") + c.pass + "', skipend='no'");
        int seen[7] = {};
        // 400 ticks run well past the last expected start at 201, so a zero left in seen means
        // that the record never started.
        for (int tick = 1; tick <= 400; ++tick) {
            screen.OnTick();
            const bool now[7] = {screen.GetGoalStamp().mActive,
                                 screen.GetExpertStamp().mActive,
                                 screen.GetEarningsStamp().mActive,
                                 screen.GetDollarSigns().mActive,
                                 screen.GetArrow().mActive,
                                 screen.GetArrow().mElapsed >= screen.GetArrow().mDuration,
                                 screen.AreSparklesStarted()};
            // Keeps the first tick at which a record was seen running; later ticks do not
            // overwrite it.
            for (int k = 0; k < 7; ++k)
                if (now[k] && seen[k] == 0)
                    seen[k] = tick;
        }
        const int expected[7] = {c.goal, c.expert, c.earnings, c.dollars, c.arrow, c.landed, c.sparkles};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(seen[k], expected[k]) << c.pass << " record " << k;
        EXPECT_FLOAT_EQ(screen.GetEarningsStamp().mSprite->mParams.mTransform.m[0][0], 1.0f) << "stamps end at scale 1";
        EXPECT_FALSE(screen.IsStartOfWeek()) << "the tally leaves the page alone";
    }
}

TEST_F(ProgressTest, OnlyTheScreenThatBoundTheLuaFunctionUnbindsIt) {
    Week(3, 2);
    Open("pass='yes'");
    EXPECT_TRUE(IsGlobalFunction("SendProgressMessage"));
    // Both boards bind the same global name, so from here on the function belongs to the second
    // one although the first is still alive.
    TProgress& second = Open("pass='yes'");
    // The first board, popped earlier, is deleted after its successor bound the function.
    mScreens.front().reset();
    ASSERT_TRUE(IsGlobalFunction("SendProgressMessage"));
    Lua("function ReplayPrompt() end");
    second.OnTick();
    FinishWipe(second);
    // Cell 0 leaves replay 0 pending. If the function still served the deleted board, the cancel
    // message would not clear it on this one.
    Click(second, Cell(0));
    Lua("SendProgressMessage('cancelreplay')");
    EXPECT_EQ(second.GetReplayWeek(), -1) << "the message reached the living board";
    // The deleted first board left an empty slot at the front, so back() is still the second
    // board, which owns the function and takes it away.
    mScreens.back().reset();
    EXPECT_FALSE(IsGlobalFunction("SendProgressMessage"));
}

TEST_F(ProgressTest, WeekNumbersFromDamagedOrEarlyStatesStayInTheStory) {
    // A damaged player file claims week 500 was reached.
    Week(3, 500);
    // The board goes on from the highest week reached and not from week 3. The 500 is cut to 52,
    // the last snapshot there can be, and the next week is 52 + 1 = 53.
    TProgress& screen = Open("pass='yes'");
    screen.OnTick();
    EXPECT_EQ(screen.GetSnapshotAsked(), 52);
    EXPECT_EQ(mWorld->GetWeek(), 53) << "the story's end, not week 501";

    // A retry before the first week has begun asks for no snapshot.
    Week(0, 0);
    mWorld->mRetry = true;
    // Going back one week from week 0 would lead below the first snapshot; -1 is the value for
    // none asked.
    TProgress& early = Open("pass='no'");
    early.OnTick();
    EXPECT_EQ(early.GetSnapshotAsked(), -1);
}

// The week's snapshot is written before anything moves on: when it cannot be, the board stays,
// says why, writes no player file, and its continue tries again. The skipped end page shows then
// with nothing but the failure. A full disk and a folder in the file's place.
TEST_F(ProgressTest, AWeekThatCannotBeSavedStaysOnTheBoardUntilItIs) {
    // Saving needs a player the registry knows. Anna's stem is 'anna', so week 3 goes to anna3.dat
    // and her progress to anna.dat.
    UserMap registry;
    registry.AddUser("Anna");
    SetCurrentPlayerQuery([] { return TString("Anna"); });
    const std::string user = mRoot + "/user/";
    struct Case {
        const char* what;
        const char* keys;
        bool fullDisk;
        int error;
    };
    const Case cases[] = {
        {"a folder in the week's place", "pass='yes', skipend='no'", false, EISDIR},
        {"a folder, the end page skipped", "pass='yes'", false, EISDIR},
        {"a full disk", "pass='yes', skipend='no'", true, ENOSPC},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SmallDisk> disk;
        if (c.fullDisk) {
            disk = std::make_unique<SmallDisk>(mRoot + "/user", 8);
            if (!disk->IsMounted())
                continue;  // no small disk here: the folder cases stand for it
            // The filler takes up the whole 8 KiB the disk was made with, so the snapshot finds no
            // room.
            std::ofstream(user + "filler", std::ios::binary) << std::string(8 * 1024, 'x');
        } else {
            // The folder has another one inside it, so it cannot be cleared away as an empty
            // folder to make place for the file.
            std::filesystem::create_directories(user + "anna3.dat/inside");
        }
        // Failures left over from the case before would spoil the check for unshown ones below.
        ClearSaveFailures();
        Week(3, 2, 500);
        TProgress& screen = Open(c.keys);
        // A board that skips its end page saves on its first tick; the others save on the click.
        // Both must fail in the same way.
        if (std::string(c.keys).find("skipend") == std::string::npos)
            screen.OnTick();
        else
            Click(screen, Button(screen, TProgress::kEndContinue));
        EXPECT_FALSE(screen.GetSaveFailure().IsEmpty()) << c.what;
        EXPECT_EQ(mWorld->GetLastSaveError(), c.error) << c.what;
        EXPECT_EQ(mWorld->GetWeek(), 3) << c.what;
        EXPECT_EQ(Count(kPrepare), 0) << c.what;
        EXPECT_FALSE(screen.IsStartOfWeek()) << c.what;
        EXPECT_FALSE(screen.IsCapturePending()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(user + "anna.dat")) << c.what << ": no player file ahead of its week";
        EXPECT_FALSE(HasUnshownSaveFailures()) << c.what << ": the board told it, no message box";

        // Room again: the same continue saves the week and goes on.
        disk.reset();
        std::filesystem::remove_all(user + "anna3.dat");
        // The continue of the end page is used in the skipped case too, since the failure has kept
        // that board on its end page.
        Click(screen, Button(screen, TProgress::kEndContinue));
        EXPECT_TRUE(screen.GetSaveFailure().IsEmpty()) << c.what;
        EXPECT_EQ(mWorld->GetWeek(), 4) << c.what;
        EXPECT_TRUE(screen.IsStartOfWeek()) << c.what;
        // The failed attempt must not cost the day its earnings: the second try still has to
        // record the full 500.
        EXPECT_EQ(mWorld->GetProgress().BestEarnings(3), 500) << c.what << ": banked once";
        EXPECT_TRUE(std::filesystem::is_regular_file(user + "anna3.dat")) << c.what;
        EXPECT_TRUE(std::filesystem::is_regular_file(user + "anna.dat")) << c.what;
        // Leaves an empty folder for the next case. Removing a file that is not there is no error
        // for filesystem::remove.
        for (const char* file : {"anna.dat", "anna3.dat", "anna4.dat"})
            std::filesystem::remove(user + file);
    }
    SetCurrentPlayerQuery(nullptr);
}

// Another copy of the game (run with --multiple) saving the story as this one's Continue is clicked:
// this copy waits for that save to end, then finds it and does not go over it. A copy that keeps
// its save under way past the wait is told of, and nothing is written; once it is done, the same
// Continue saves.
TEST_F(ProgressTest, AWeekSavedWhileAnotherCopySavesWaitsForItAndFindsIt) {
    UserMap registry;
    registry.AddUser("Anna");
    SetCurrentPlayerQuery([] { return TString("Anna"); });
    const std::string user = mRoot + "/user";
    std::filesystem::create_directories(user);
    // The text of a player file: the version word, the highest week, then the best earnings of 52
    // weeks, here 100 for the first four.
    std::string laterWeek = "ver030 4 ";
    for (int week = 1; week <= 52; ++week)
        laterWeek += week <= 4 ? "100 " : "0 ";
    // The board's texts are labels here: the log says which refusal it was.
    SetLogFolder((mRoot + "/log").c_str());
    // Reads the log anew at each call. The log is not emptied in between, so the two refusals are
    // told apart by their wording.
    auto logged = [this](const char* line) {
        std::ifstream log(mRoot + "/log/logfile.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(log), {}).find(line) != std::string::npos;
    };
    // The other copy's save: its player file, at a later week, written while it holds the lock.
    bool otherHeld = false;
    // Lets the click below wait until the other thread has tried for the lock; otherwise this copy
    // could save first and meet nobody.
    std::promise<void> locked;
    std::thread other([&] {
        tw::platform::FolderLock lock;
        // The result is kept in a flag and asserted after the join, because leaving the test with
        // a thread still running would end the program.
        otherHeld = lock.Acquire(user, std::chrono::milliseconds(0)) == tw::platform::FolderLock::Result::Acquired;
        locked.set_value();
        // Keeps the lock for 300 ms, so the click finds it taken. The file is written before the
        // lock ends with the lambda, so this copy sees the finished save as soon as it gets in.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (otherHeld)
            std::ofstream(user + "/anna.dat", std::ios::binary) << laterWeek;
    });
    locked.get_future().wait();
    Week(3, 2, 500);
    TProgress& screen = Open("pass='yes', skipend='no'");
    // The click itself waits for the lock, so it returns only after the other save has ended.
    Click(screen, Button(screen, TProgress::kEndContinue));
    other.join();
    ASSERT_TRUE(otherHeld);
    EXPECT_FALSE(screen.GetSaveFailure().IsEmpty());
    EXPECT_TRUE(logged("story was saved up to week 4 by another copy of the game"));
    EXPECT_EQ(mWorld->GetWeek(), 3);
    EXPECT_FALSE(std::filesystem::exists(user + "/anna3.dat")) << "the week is not saved over the other copy's";
    std::ifstream progress(user + "/anna.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(progress), {}), laterWeek);

    // A save kept under way past the wait.
    std::filesystem::remove(user + "/anna.dat");
    // A wait of 100 ms keeps the test short. The old value is kept, as the setting is global and
    // has to be put back at the end.
    const int wait = SetSaveLockWait(100);
    bool keeperHeld = false;
    // One promise reports that the lock was tried for, the other tells the thread to let go. The
    // holder thus outlasts the wait however slow the machine is.
    std::promise<void> kept, done;
    std::thread keeper([&] {
        tw::platform::FolderLock lock;
        keeperHeld = lock.Acquire(user, std::chrono::milliseconds(0)) == tw::platform::FolderLock::Result::Acquired;
        kept.set_value();
        done.get_future().wait();
    });
    kept.get_future().wait();
    Click(screen, Button(screen, TProgress::kEndContinue));
    EXPECT_FALSE(screen.GetSaveFailure().IsEmpty());
    EXPECT_TRUE(logged("another copy of the program kept"));
    EXPECT_EQ(mWorld->GetWeek(), 3);
    EXPECT_FALSE(std::filesystem::exists(user + "/anna3.dat"));
    // The lock is free once the thread has been joined, so the next click cannot meet it again.
    done.set_value();
    keeper.join();
    ASSERT_TRUE(keeperHeld);
    Click(screen, Button(screen, TProgress::kEndContinue));
    EXPECT_TRUE(screen.GetSaveFailure().IsEmpty()) << screen.GetSaveFailure().CStr();
    EXPECT_EQ(mWorld->GetWeek(), 4);
    EXPECT_TRUE(std::filesystem::is_regular_file(user + "/anna3.dat"));
    EXPECT_TRUE(std::filesystem::is_regular_file(user + "/anna.dat"));
    SetSaveLockWait(wait);
    SetLogFolder(nullptr);
    SetCurrentPlayerQuery(nullptr);
}

// A story opened as another copy saves a later week of it: this copy has played nothing to save,
// so its opening reads the story again and goes on from that copy's save, and says so.
TEST_F(ProgressTest, AStoryOpenedAsAnotherCopySavesItGoesOnFromThatSave) {
    UserMap registry;
    registry.AddUser("Anna");
    SetCurrentPlayerQuery([] { return TString("Anna"); });
    const std::string user = mRoot + "/user/";
    std::filesystem::create_directories(user);
    auto read = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    // Weeks 1 to 3 saved; week 3 and the player file at week 3 are the other copy's save, made
    // after this copy read weeks 1 and 2.
    for (int week = 1; week <= 3; ++week) {
        // Real snapshots are made for all three weeks, so that the third can later be put back as
        // if another copy had written it.
        Week(week, week);
        ASSERT_TRUE(mWorld->SaveWeekSnapshot(week));
    }
    auto progressAt = [](int reached) {
        std::string text = "ver030 " + std::to_string(reached) + " ";
        for (int week = 1; week <= 52; ++week)
            text += week <= reached ? "100 " : "0 ";
        return text;
    };
    // The bytes of week 3 are kept before the file is removed; they serve to play the other save
    // and to check at the end that it was not touched.
    const std::string progress = progressAt(3), otherWeek = read(user + "anna3.dat");
    std::filesystem::remove(user + "anna3.dat");
    std::ofstream(user + "anna.dat", std::ios::binary) << progressAt(2);
    // The story is read while the folder holds weeks 1 and 2, so the world believes week 2 was the
    // last one reached.
    mWorld->OpenSavedStory();
    ASSERT_EQ(mWorld->mWeekReached, 2);
    // The files change behind the world's back, after it has read them. The board has to notice
    // this from the folder, because the world still says week 2.
    std::ofstream(user + "anna3.dat", std::ios::binary) << otherWeek;
    std::ofstream(user + "anna.dat", std::ios::binary) << progress;
    ClearPlayerNotices();

    TProgress& screen = Open("pass='yes'");
    screen.OnTick();
    EXPECT_TRUE(screen.GetSaveFailure().IsEmpty()) << screen.GetSaveFailure().CStr();
    EXPECT_TRUE(screen.IsStartOfWeek());
    // Going on from the other save means week 3 + 1 = 4; this world's own state would have led to
    // week 3.
    EXPECT_EQ(mWorld->GetWeek(), 4);
    EXPECT_EQ(mWorld->GetProgress().BestEarnings(3), 100) << "the other copy's best day";
    PlayerNotice notice;
    ASSERT_TRUE(TakePlayerNotice(&notice));
    EXPECT_STREQ(notice.title.CStr(), "storysavedmeanwhile");
    // The first call took the notice away, so a second success would mean that the player is told
    // twice.
    EXPECT_FALSE(TakePlayerNotice(&notice));
    EXPECT_EQ(read(user + "anna.dat"), progress);
    EXPECT_EQ(read(user + "anna3.dat"), otherWeek);
    SetCurrentPlayerQuery(nullptr);
}

TEST_F(ProgressTest, RestoredNumbersShowTheValuesOfTheFinishedDay) {
    Week(3, 2, 12345);
    TProgress& screen = Open("pass='yes', skipend='no'");
    // The width of '12345' is noted before the day is banked. Without a number texture it is -1
    // and the check below fails.
    const int width = screen.GetEarningsStamp().mNumber ? screen.GetEarningsStamp().mNumber->GetWidth() : -1;
    ASSERT_GT(width, 40) << "five digits at size 54";
    EXPECT_GT(InkedPixels(*screen.GetEarningsStamp().mNumber), 100) << "the number is written into the texture";
    mWorld->BankDayEarnings();  // the day's earnings are 0 now
    // The textures have to be written again from the value kept in the stamp. Asking the world
    // would now give 0, a single digit and a narrower picture.
    screen.RefreshNumberTextures();
    EXPECT_EQ(screen.GetEarningsStamp().mValue, 12345);
    EXPECT_EQ(screen.GetEarningsStamp().mNumber->GetWidth(), width);
    // No tick has run, so the stamp is still at scale 0; refreshing its number must not make it
    // visible.
    EXPECT_FLOAT_EQ(screen.GetEarningsStamp().mSprite->mParams.mTransform.m[0][0], 0.0f) << "not popped yet";
}

// The stamps' numbers are the board's blue ink on a clear ground; a mask pass alone left them
// black.
TEST_F(ProgressTest, StampNumbersAreBlueInkOnAClearGround) {
    Week(3, 2, 60);
    TProgress& screen = Open("pass='yes', skipend='no'");
    for (const TProgress::Stamp* stamp :
         {&screen.GetGoalStamp(), &screen.GetExpertStamp(), &screen.GetEarningsStamp()}) {
        ASSERT_TRUE(stamp->mNumber);
        TTexture& texture = *stamp->mNumber;
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_TRUE(texture.Lock(&pixels, &pitch));
        int solid = 0, blue = 0, clear = 0;
        for (int y = 0; y < texture.GetHeight(); ++y)
            for (int x = 0; x < texture.GetWidth(); ++x) {
                const uint32_t p = pixels[y * pitch + x];
                // A pixel holds alpha in its top byte, then red, green and blue.
                const int a = int(p >> 24), r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                clear += a == 0;
                // Half-clear pixels at the edges of the digits are left out, so the colour is
                // judged on solid ink alone.
                if (a < 200)
                    continue;
                ++solid;
                // 0.25 of 255 is about 64, so red and green may lie between 41 and 87, and blue
                // has to be above 230.
                blue += std::abs(r - 64) < 24 && std::abs(g - 64) < 24 && b > 230;
            }
        texture.Unlock();
        // Without a minimum of ink the next check would also hold for an empty texture, as 0
        // equals 0.
        EXPECT_GT(solid, 50) << "$" << stamp->mValue;
        EXPECT_EQ(blue, solid) << "$" << stamp->mValue << ": every solid pixel in (0.25, 0.25, 1)";
        EXPECT_GT(clear, solid / 2) << "$" << stamp->mValue << ": the ground stays clear";
    }
}

TEST_F(ProgressTest, WithoutAWorldTheBoardLogsOnceAndOnlyCloses) {
    // The world goes before any board is opened, so opening, ticking and clicking all have to
    // manage without one.
    mWorld.reset();
    TProgress& a = Open("pass='yes', skipend='no'");
    Open("pass='yes'");
    EXPECT_EQ(CountLogged("TProgress: no shop world"), 1);
    Ticks(a, 3);
    EXPECT_TRUE(mScripts.empty());
    // A fixed point on the board is clicked. The close text must be the only one run, so the
    // player can always leave a board that has no figures to show.
    Click(a, TPoint(610, 416));
    EXPECT_EQ(mScripts, std::vector<std::string>{kClose});
}

}  // namespace
