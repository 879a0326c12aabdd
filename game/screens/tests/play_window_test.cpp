// The play window over a built world: the factory, its Lua functions, the ticks that end a day
// and a game, the keys and the game messages. The Lua texts it runs are collected.
#include "game/screens/play_window.h"

#include "engine/core/clock.h"
#include "engine/core/event.h"
#include "engine/core/path_map.h"
#include "engine/core/stored_file.h"
#include "engine/script/lua.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/ui/button.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "engine/ui/window_style.h"
#include "game/core/player_file.h"
#include "game/core/tutorial.h"
#include "game/core/user_map.h"
#include "game/core/tests/built_world.h"
#include "game/screens/main_menu.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/tests/ogg_fixture.h"

#include <filesystem>

#include <memory>
#include <string>

namespace {

// Drives the play window through a whole game without a screen: a window is created by its
// factory, initialised and moved to a week, then ticked by a clock the tests control. What
// happened is read from the shop world it owns and from the Lua texts collected in mScripts. Just
// one shop world can exist at a time, so the previous world and window must be gone before the
// next is created. The names listed here are the Lua functions that must appear with the window
// and vanish with it.
const char* const kGlobals[] = {"SendGameMessage", "StopMusic",    "PauseMusic",        "ResumeMusic",
                                "PlayGameMusic",   "SetRetryFlag", "SkipTutorial",      "PrepareNextWeek",
                                "ShowIntros",      "ReplayLevel",  "ForceShoppingClose"};
// The start of the text that opens a result dialog. The rest carries figures that differ from day
// to day, so results are counted by this prefix.
const std::string kResult = "DisplayDialog { 'scripts/progress.lua', ";

// The clock handed to the application. It is not reset between tests but keeps rising, so tests
// may rely on differences and not on absolute times.
uint32_t gNow = 1000;
uint32_t Now() { return gNow; }

class PlayWindowTest : public BuiltWorldTest {
protected:
    void SetUp() override {
        BuiltWorldTest::SetUp();
        SetApplicationTimeSource(&Now);
    }
    void TearDown() override {
        // The window goes first, while the script it takes its functions out of still exists; the
        // manager and the registry follow. The player query and the time source are global and
        // have to be cleared for the next test.
        mGame.reset();
        mManager.reset();
        mRegistry.reset();
        SetCurrentPlayerQuery(nullptr);
        SetApplicationTimeSource(nullptr);
        BuiltWorldTest::TearDown();
    }

    // A play window of the mode, its world at the given week as "PrepareNextWeek" leaves it.
    TGame& Open(bool challenge, int week = -1) {
        // Both owners are emptied before Create: a world still alive would make the factory return
        // null, and Init would be called on nothing. This also ends the window of an earlier call,
        // so a reference returned by it must not be used any more.
        mWorld.reset();
        mGame.reset();
        SetChallengeModeQuery([challenge] { return challenge; });
        // A fixed seed, set before the window builds its world, gives the same starting conditions
        // for each window opened here.
        SetGlobalSetting(kSettingWorldSeed, "77");
        mGame.reset(static_cast<TGame*>(TGame::Create()));
        mGame->Init(nullptr);
        // PrepareNextWeek adds one, so the week before is written first: for week 5 the record is
        // set to 4. With the default of -1 the world stays as Init left it, which in story mode is
        // week 0.
        if (week > 0) {
            ShopWorld& w = mGame->GetWorld();
            w.mProgress.At(ProgressRecord::kWeek) = week - 1;
            mGame->PrepareNextWeek();
        }
        // Texts run while opening are dropped, so the counts in the tests cover only what happens
        // afterwards.
        mScripts.clear();
        return *mGame;
    }
    // One tick is 20 ms of the test clock, so 125 ticks are 2500 ms. The clock moves before the
    // window is ticked.
    void GameTicks(int count) {
        for (int i = 0; i < count; ++i) {
            gNow += 20;
            mGame->OnTick();
        }
    }
    // Result dialogs opened so far (their text carries the day's figures).
    int CountResults() const {
        int n = 0;
        // rfind with position 0 matches only at the start of the text, so a result named inside
        // another script is not counted.
        for (const std::string& text : mScripts)
            n += text.rfind(kResult, 0) == 0 ? 1 : 0;
        return n;
    }
    lua_State* Lua() { return mManager->GetScript()->GetState(); }
    bool IsGlobalFunction(const char* name) {
        lua_getglobal(Lua(), name);
        const bool function = lua_isfunction(Lua(), -1);
        // Popping the value leaves the Lua stack as it was found, whatever type the global had.
        lua_pop(Lua(), 1);
        return function;
    }

    // A story play window whose description reads loadsaved = the given text, for the player
    // "Anna" of a fresh registry.
    TGame& OpenForAnna(bool challenge, const char* loadSaved) {
        mGame.reset();
        mWorld.reset();
        // The manager and the registry are made once and kept over later calls in the same test,
        // so Anna keeps her file stem and a reopened window finds what an earlier one wrote.
        if (!mManager) {
            mManager = std::make_unique<TWindowManager>();
            mManager->InstallScript();
        }
        if (!mRegistry) {
            mRegistry = std::make_unique<UserMap>();
            mRegistry->AddUser("Anna");
        }
        SetCurrentPlayerQuery([] { return TString("Anna"); });
        SetChallengeModeQuery([challenge] { return challenge; });
        SetGlobalSetting(kSettingWorldSeed, "77");
        mGame.reset(static_cast<TGame*>(TGame::Create()));
        mManager->GetScript()->DoLuaString(
            (std::string("gTestStyle = { loadsaved = '") + loadSaved + "' }").c_str());
        // The table and the style built on it are locals, so the window has to take loadsaved
        // during Init.
        lua_getglobal(Lua(), "gTestStyle");
        TLuaTable table(Lua());
        TWindowStyle style(&table);
        mGame->Init(&style);
        return *mGame;
    }
    std::string AnnasFile() {
        // The file is named after the stem the registry gave the player, not after the name
        // itself. The tests compare the whole text to see whether a write changed anything.
        const TStoredFile file = ReadStoredFile(TString::Format("user:%s.dat", mRegistry->GetStem("Anna").CStr()), 4096);
        return std::string(file.bytes.begin(), file.bytes.end());
    }

    std::unique_ptr<TWindowManager> mManager;
    std::unique_ptr<UserMap> mRegistry;
    std::unique_ptr<TGame> mGame;
};

TEST_F(PlayWindowTest, OnePlayWindowPerWorld) {
    // The fixture's own world takes the single place here; Open further down gives it up.
    Build(false);
    EXPECT_EQ(TGame::Create(), nullptr) << "a second world would take the global and null it";
    bool logged = false;
    for (const std::string& line : LogLines())
        logged = logged || line.find("GameWindow: a shop world is already running") != std::string::npos;
    EXPECT_TRUE(logged);

    TGame& game = Open(false);
    EXPECT_EQ(ShopWorld::Get(), &game.GetWorld());
    EXPECT_STREQ(game.GetClassName(), "TGame");
    EXPECT_TRUE(game.IsKindOf(TGame::GetFactory()));
    EXPECT_TRUE(game.IsKindOf(TWindow::ClassId()));
    EXPECT_FALSE(game.IsKindOf(TButton::ClassId()));
    EXPECT_EQ(TGame::Create(), nullptr);
    mGame.reset();
    EXPECT_EQ(ShopWorld::Get(), nullptr);
}

// The menu stays under the play screen: its music stops when play begins, or two would play.
TEST_F(PlayWindowTest, PlayStopsTheMenusMusic) {
    SoundRig rig;
    const std::filesystem::path music = std::filesystem::path(mRoot) / "assets/audio/music/mainmenu.ogg";
    std::filesystem::create_directories(music.parent_path());
    // A click sound stands in for the menu music: the test needs something playable under that
    // name. The scan comes after the copy, so the file is known when the menu asks for its music.
    std::filesystem::copy_file(std::filesystem::path(TW_SOURCE_DIR) / "assets/audio/sfx/click1.ogg", music);
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    std::unique_ptr<TMainMenu> menu(static_cast<TMainMenu*>(TMainMenu::Create()));
    const std::shared_ptr<TSoundInstance> playing = menu->GetMusicInstance();
    // Pause(false) serves as a probe that succeeds while the sound is alive. Without this check
    // the later failure would prove nothing, as a sound that never started would fail too.
    ASSERT_TRUE(playing && playing->Pause(false));
    Open(false);
    EXPECT_FALSE(playing->Pause(false));
    mGame.reset();
    menu.reset();
}

TEST_F(PlayWindowTest, LuaFunctionsLiveWithTheWindow) {
    // The manager has to exist before the window opens, because the window binds its functions
    // into that manager's script.
    mManager = std::make_unique<TWindowManager>();
    mManager->InstallScript();
    TGame& game = Open(false);
    for (const char* name : kGlobals)
        EXPECT_TRUE(IsGlobalFunction(name)) << name;
    // The window opens at week 0, so one PrepareNextWeek from Lua leads to week 1.
    mManager->GetScript()->DoLuaString("PrepareNextWeek(); SetRetryFlag(); ShowIntros()");
    EXPECT_EQ(game.GetWorld().GetWeek(), 1);
    EXPECT_TRUE(game.GetWorld().mRetry);
    mManager->GetScript()->DoLuaString("ForceShoppingClose()");
    EXPECT_TRUE(game.GetWorld().mCloseShopping);
    mGame.reset();
    for (const char* name : kGlobals)
        EXPECT_FALSE(IsGlobalFunction(name)) << name << " is nil once the window is gone";
}

TEST_F(PlayWindowTest, TheDayEndsWithItsSoundThenOneResult) {
    TGame& game = Open(false, 1);
    ShopWorld& w = game.GetWorld();
    w.EndDay(true);  // finished before the first tick
    GameTicks(4);
    EXPECT_TRUE(w.mEndSoundPending) << "the first four ticks never end a day";
    EXPECT_EQ(CountResults(), 0);
    GameTicks(1);
    EXPECT_FALSE(w.mEndSoundPending) << "the end sound plays at the fifth tick";
    EXPECT_EQ(CountResults(), 0);
    // These ticks lead up to tick 125, which is 124 steps or 2480 ms after tick 1, just short of
    // the 2500 ms.
    GameTicks(120);
    EXPECT_EQ(CountResults(), 0) << "the countdown still runs";
    // Tick 126 is 125 steps of 20 ms after tick 1, the first to find the day finished, and so
    // reaches 2500 ms.
    GameTicks(1);
    ASSERT_EQ(CountResults(), 1) << "then the result, 2.5 s after the first finished tick";
    // The whole text is compared once, so a changed key, order or money format shows here. The
    // checks after the next day look for single keys.
    EXPECT_EQ(mScripts.back(),
              "DisplayDialog { 'scripts/progress.lua', pass='yes', msg='win1', title='day01title', "
              "retrylabel='retry', normal='$60', expert='$80', score='$60', dongoal='$2000', dontotal='$0', "
              "cash='$0', sales='0', profit='$0', walkouts='0', messes='0', bestsale='$0', dontoday='$0', "
              "skipend='yes', showdonations=0 };");
    EXPECT_FALSE(game.GetSkipEnd()) << "the result takes the skip-end flag";
    // 200 ticks are 4000 ms, longer than the countdown, so a second result would have had time to
    // appear.
    GameTicks(200);
    EXPECT_EQ(CountResults(), 1) << "closed without a new day, it does not reopen";
    game.PrepareNextWeek();
    w.EndDay(true);
    // 130 ticks cover the 126 that the first day needed from its start to its result.
    GameTicks(130);
    EXPECT_EQ(CountResults(), 2) << "the next day has its own";
    EXPECT_NE(mScripts.back().find("title='day02title'"), std::string::npos);
    EXPECT_NE(mScripts.back().find("skipend='no'"), std::string::npos);
}

TEST_F(PlayWindowTest, AChallengeDayShowsItsResultOnlyWhenWalkOutsEndedIt) {
    for (int walkOuts : {5, 2}) {
        TGame& game = Open(true);
        ShopWorld& w = game.GetWorld();
        // Five walk-outs are what ends a challenge day early; two stand for a day that ran its
        // course.
        w.mWalkOuts = walkOuts;
        game.ShowWeekResult();
        EXPECT_EQ(CountResults(), walkOuts >= 5 ? 1 : 0) << walkOuts;
        EXPECT_TRUE(game.IsQuitRequested()) << "either way the next tick returns to the menu";
        if (walkOuts >= 5) {
            // A lost challenge has its own title and offers 'done' where the story offers a retry.
            EXPECT_NE(mScripts.back().find("pass='no', msg='fail1', title='gamemode2', retrylabel='done'"),
                      std::string::npos)
                << mScripts.back();
        }
    }
}

TEST_F(PlayWindowTest, WeekZeroGoesToItsResultWithoutASound) {
    TGame& game = Open(false);
    ShopWorld& w = game.GetWorld();
    ASSERT_EQ(w.GetWeek(), 0);
    // The first tick goes to the intro comic alone, which is why the shop's own tick count stays
    // at zero.
    GameTicks(1);
    EXPECT_EQ(CountScripts("DoModal('scripts/comic_intro.lua')"), 1);
    EXPECT_EQ(w.GetTicks(), 0u) << "the comic's tick does not advance the shop";
    GameTicks(3);
    EXPECT_EQ(CountResults(), 0);
    // The result comes at the fifth tick, with no 2500 ms countdown as after a played day.
    GameTicks(1);
    EXPECT_EQ(CountResults(), 1) << "the day was over from the start";
    EXPECT_FALSE(w.mEndSoundPending);
    game.PrepareNextWeek();
    EXPECT_EQ(w.GetWeek(), 1);
    EXPECT_TRUE(game.GetIntros());
    // Ten ticks go past the fifth, where week 0 had its result, so a leftover of that week would
    // show.
    GameTicks(10);
    EXPECT_EQ(CountScripts("DoModal('scripts/comic_intro.lua')"), 1) << "the comic runs once";
    EXPECT_EQ(CountResults(), 1);
}

// The shop of a week paints every pixel of the window, so the menu under it is neither drawn nor
// keeps its pictures; week 0 draws nothing and leaves the menu showing.
TEST_F(PlayWindowTest, TheWindowCoversWhatIsUnderItOnceTheShopHasAWeek) {
    for (bool challenge : {false, true}) {
        TGame& game = Open(challenge);
        // A challenge covers the menu as soon as it opens, while the story starts at week 0 and
        // covers it after the first PrepareNextWeek.
        EXPECT_EQ((game.GetFlags() & kWindowCovers) != 0, challenge) << "week " << game.GetWorld().GetWeek();
        if (!challenge) {
            game.PrepareNextWeek();
            ASSERT_EQ(game.GetWorld().GetWeek(), 1);
            EXPECT_NE(game.GetFlags() & kWindowCovers, 0u);
        }
    }
}

TEST_F(PlayWindowTest, AfterTheLastWeekTheFinaleRunsAndTheGameLeaves) {
    // Week 53 is one past the last playable week: the record is set to 52 and moved on once.
    TGame& game = Open(false, 53);
    ShopWorld& w = game.GetWorld();
    GameTicks(4);
    EXPECT_FALSE(game.IsQuitRequested());
    GameTicks(1);
    EXPECT_EQ(CountScripts("DoModal('scripts/comic_finale.lua')"), 1);
    EXPECT_EQ(CountResults(), 0) << "no result for a week that does not exist";
    EXPECT_TRUE(game.IsQuitRequested());
    // Once leaving is requested, further ticks must not reach the shop or start the finale again,
    // so the count is kept for comparison.
    const unsigned ticks = w.GetTicks();
    GameTicks(3);
    EXPECT_EQ(w.GetTicks(), ticks) << "the window only leaves now";
    EXPECT_EQ(w.mWalkOuts, 0);
    EXPECT_EQ(CountScripts("DoModal('scripts/comic_finale.lua')"), 1);
}

TEST_F(PlayWindowTest, GameMessagesAreExactAndQuitDependsOnTheMode) {
    struct Case {
        bool challenge;
        const char* message;
        bool dayEnded;
    };
    // The variants with other capitals and a trailing space show that a message has to match to
    // the letter.
    const Case cases[] = {
        {true, "quit", true},  // the challenge is over; the result leads back to the menu
        {true, "logscoreandquit", true},
        {true, "logscore", false},
        {true, "LogScore", false},
        {true, "quit ", false},
        {false, "quit", false},  // story returns to the menu instead
        {false, "logscoreandquit", false},
    };
    for (const Case& c : cases) {
        TGame& game = Open(c.challenge, 3);
        ShopWorld& w = game.GetWorld();
        const float shift = w.mShiftTimeLeft;
        game.SendGameMessage(TString(c.message));
        // Quitting a challenge is seen by the walk-outs jumping to the five that end the day. The
        // shift clock stays as it was, so the day counts as lost and not as run out.
        EXPECT_EQ(w.mWalkOuts == 5, c.dayEnded) << c.challenge << " " << c.message;
        EXPECT_FLOAT_EQ(w.mShiftTimeLeft, shift) << c.message;
        EXPECT_FALSE(game.IsQuitRequested());
    }
}

TEST_F(PlayWindowTest, Keys) {
    struct Case {
        uint8_t key;
        int modifiers;
        bool used, paused, cheat, ended;
    };
    const int shiftAlt = kEventModShift | kEventModAlt;
    // Key 27 pauses whatever modifiers are held. Keys 67 and 76 need shift and alt together;
    // further modifiers do not block them, but one of the two alone is refused and the key is left
    // for others.
    const Case cases[] = {
        {27, 0, true, true, false, false},
        {27, shiftAlt | kEventModControl, true, true, false, false},
        {67, shiftAlt, true, false, true, false},
        {67, shiftAlt | kEventModControl | kEventModExtended, true, false, true, false},
        {76, shiftAlt, true, false, false, true},
        {76, kEventModShift, false, false, false, false},
        {76, kEventModAlt | kEventModControl, false, false, false, false},
        {67, 0, false, false, false, false},
        {65, shiftAlt, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A new window for each case keeps the cheat flag or an ended shift of one key from being
        // credited to the next.
        TGame& game = Open(false, 5);
        ShopWorld& w = game.GetWorld();
        EXPECT_EQ(game.OnKeyDown(c.key, c.modifiers), c.used) << int(c.key) << " " << c.modifiers;
        EXPECT_EQ(CountScripts("DoModal('scripts/pause.lua')") == 1, c.paused) << int(c.key);
        EXPECT_EQ(w.mCheat, c.cheat) << int(c.key);
        // Ending the day by key runs the shift clock down to zero, unlike quitting a challenge,
        // which leaves it alone.
        EXPECT_EQ(w.mShiftTimeLeft == 0.0f, c.ended) << int(c.key);
    }
}

TEST_F(PlayWindowTest, TheSkipButtonWaitsBelowTheScreen) {
    mWorld.reset();
    SetChallengeModeQuery([] { return false; });
    // The window is built without the factory or Open, because the button has to be its child
    // before Init runs.
    mGame = std::make_unique<TGame>();
    TWindow* button = TButton::Create();
    button->SetName("skiptutorial");
    mGame->AddChild(button, false);
    // A position well inside the screen shows that Init moves the button, wherever the dialog had
    // put it.
    button->MoveTo(10, 10);
    mGame->Init(nullptr);
    EXPECT_EQ(button->GetRect().left, 650);
    EXPECT_EQ(button->GetRect().top, 650);
}

TEST_F(PlayWindowTest, TheSkipButtonRisesWhileATutorialRunsMidDay) {
    // StartTutorial needs the tutorial's file among the test's assets.
    CopyAsset(TutorialFileName(kTutorialBase).CStr());
    TGame& game = Open(false, 5);
    ShopWorld& w = game.GetWorld();
    TWindow* button = TButton::Create();
    button->SetName("skiptutorial");
    // This button joins after Init, so it is the ticks that have to place it.
    game.AddChild(button, false);
    GameTicks(10);
    EXPECT_EQ(button->GetRect().top, 650) << "no tutorial: below the screen";
    ASSERT_TRUE(w.StartTutorial(kTutorialBase));
    GameTicks(1);
    // A single tick is enough to follow the tutorial's state, up to 6 and back down to 650.
    EXPECT_EQ(button->GetRect().top, 6) << "a tutorial began after the first ticks";
    w.StopTutorial(false);
    GameTicks(1);
    EXPECT_EQ(button->GetRect().top, 650) << "and it went down when the tutorial ended";
}

TEST_F(PlayWindowTest, TheMouseReachesTheWorld) {
    TGame& game = Open(true);
    // A point close to the right edge, where resting the mouse scrolls the shop.
    const TPoint point(795, 300);
    EXPECT_TRUE(game.OnMouseMove(&point));
    EXPECT_EQ(game.GetWorld().mMousePosition.x, 795);
    EXPECT_TRUE(game.OnMouseLeave());
    for (int code : {0, 1, 2})
        EXPECT_TRUE(game.OnMouseButton(&point, code));
    // 60 ticks are 1200 ms, time enough for the pan to show. The offset turns negative as the view
    // moves right.
    GameTicks(60);
    EXPECT_LT(game.GetWorld().GetViewOffset().x, 0.0f) << "the right edge pans the view";
}

// A saved game is opened with the player's file and left by writing it again; a new game, a
// challenge or a game without a player leaves a saved file as it is or writes none.
TEST_F(PlayWindowTest, TheSavedGameIsLoadedAndLeavingWritesThePlayerFile) {
    OpenForAnna(false, "no");  // the registry and the script exist from here on
    PlayerFileData saved;
    saved.highestWeek = 6;
    // The array counts from zero and the world's record from one: index 5 here is BestEarnings(6)
    // below.
    saved.bestEarnings[0] = 310;
    saved.bestEarnings[5] = 640;
    ASSERT_TRUE(WritePlayerFile(mRegistry->GetStem("Anna"), saved));
    ASSERT_TRUE(mGame->GetWorld().SaveWeekSnapshot(6));  // the shop the story goes on from

    struct Case {
        bool challenge;
        const char* loadSaved;
        bool loads;
    };
    // Only the exact lower-case 'yes' loads, and a challenge ignores even that.
    const Case cases[] = {{false, "yes", true}, {false, "YES", false}, {false, "no", false}, {true, "yes", false}};
    for (const Case& c : cases) {
        TGame& game = OpenForAnna(c.challenge, c.loadSaved);
        ShopWorld& w = game.GetWorld();
        EXPECT_EQ(w.mWeekReached, c.loads ? 6 : 0) << c.loadSaved << " " << c.challenge;
        EXPECT_EQ(w.mProgress.BestEarnings(6), c.loads ? 640 : 0) << c.loadSaved << " " << c.challenge;
    }

    // The last case left a challenge window open, so Anna's story is opened again before anything
    // is changed.
    TGame& game = OpenForAnna(false, "yes");
    ShopWorld& w = game.GetWorld();
    // Week 7 here has to come back as index 6 of the file, while the 310 at index 0 shows that the
    // older weeks are kept.
    w.mProgress.BestEarnings(7) = 900;
    w.mWeekReached = 7;
    game.SendGameMessage(TString("quit"));
    PlayerFileData read;
    ASSERT_TRUE(ReadPlayerFile(mRegistry->GetStem("Anna"), &read));
    EXPECT_EQ(read.highestWeek, 7);
    EXPECT_EQ(read.bestEarnings[0], 310);
    EXPECT_EQ(read.bestEarnings[6], 900);
    const std::string text = AnnasFile();
    game.SendGameMessage(TString("quit"));
    EXPECT_EQ(AnnasFile(), text) << "leaving twice writes the same text";

    OpenForAnna(true, "no").SendGameMessage(TString("quit"));
    EXPECT_EQ(AnnasFile(), text) << "a challenge never writes the story file";
    TGame& nobodys = OpenForAnna(false, "yes");
    // The player changes after the window opened, so the one to write for has to be looked up when
    // leaving. The raised week would show in Anna's file if it were written by mistake.
    SetCurrentPlayerQuery([] { return TString("Nobody"); });
    nobodys.GetWorld().mWeekReached = 9;
    nobodys.SendGameMessage(TString("quit"));
    EXPECT_EQ(AnnasFile(), text) << "a player the registry does not know writes nothing";
}

}  // namespace
