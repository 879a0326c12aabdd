// The game context: players made, renamed and removed, game modes and toggles.
#include "game/screens/game_context.h"

#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/core/prefs.h"
#include "engine/core/tests/recording_layers.h"
#include "engine/core/tests/test_folder.h"
#include "engine/online/http_options.h"
#include "engine/online/http_workers.h"
#include "engine/online/qm_hiscores.h"
#include "engine/script/script.h"
#include "game/core/game_mode.h"
#include "game/core/game_settings.h"
#include "game/core/player_notices.h"
#include "game/core/popup_text.h"
#include "game/core/shop_world.h"
#include "game/core/user_map.h"
#include "tools/score_server/score_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <chrono>

namespace {

// Each test gets its own folder, registry, context and Lua state. Tests act through Lua calls and
// check the result through the context and the files on disk. The folder and the Lua state outlive
// Stop and Start, so that pair acts as a restart of the game.
class GameContextTest : public testing::Test {
protected:
    // The path roots are set before Start because saved players are read back from those folders
    // when the registry and the context are made.
    void SetUp() override {
        mFolder = MakeTestFolder();
        std::filesystem::create_directories(mFolder + "/user");
        std::filesystem::create_directories(mFolder + "/common");
        ClearAssetNameMap();
        SetPathRoots((mFolder + "/user").c_str(), (mFolder + "/common").c_str(), (mFolder + "/desktop").c_str());
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to put back.
        mWorking = std::filesystem::current_path();
        std::filesystem::current_path(mFolder);  // no "hiscoreserver.txt" or module here
        Start();
    }
    // Stop runs while the roots still point into the folder, and the working directory is moved
    // out of the folder before it is removed.
    void TearDown() override {
        Stop();
        std::filesystem::current_path(mWorking);
        ClearGlobalSettings();
        ClearAssetNameMap();
        SetPathRoots("", "", "");
        std::filesystem::remove_all(mFolder);
    }
    // A run of the game: the registry, then the context bound to a script.
    void Start() {
        // The registry is made before the context, and Stop takes them down in the reverse order,
        // so a context has a registry for its whole life.
        mRegistry = std::make_unique<UserMap>();
        GameContext::Create(mScript.GetState());
    }
    void Stop() {
        GameContext::Destroy();
        mRegistry.reset();
    }
    // Runs Lua and answers the value of the expression as text.
    std::string Lua(const std::string& code, const std::string& expression = "nil") {
        // The code and the assignment run as one chunk, so gResult is set only when the code
        // before it finishes. A nil expression comes back as the text "nil", which is what the
        // callers compare with.
        mScript.DoLuaString((code + "\ngResult = tostring(" + expression + ")").c_str());
        lua_State* L = mScript.GetState();
        lua_pushstring(L, "gResult");
        lua_gettable(L, LUA_GLOBALSINDEX);
        // The text is copied before the pop, because Lua guarantees the pointer only while the
        // value is on the stack.
        const std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
        lua_pop(L, 1);
        return result;
    }
    // Puts a comma after each name, the last one too: two players with the second chosen read
    // "Anna,Bob, current 1", and an empty list reads " current -1".
    std::string Players() {
        std::string list;
        GameContext* context = GameContext::Get();
        for (int i = 0; i < context->GetNumUsers(); ++i)
            list += std::string(context->GetUserName(i).CStr()) + ",";
        return list + " current " + std::to_string(context->GetCurrentUserIndex());
    }
    // Reads the saved file and not mRegistry, so a check on it proves that a change reached the
    // disk. The file holds a name and a stem for each player, both ended by a bar.
    std::string Registry() const { return ReadText(mFolder + "/common/usermap.dat"); }
    // A file that cannot be opened gives an empty string. Binary mode keeps the bytes as they are,
    // which the comparison of damaged preferences relies on.
    static std::string ReadText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool UserFile(const std::string& name) const { return std::filesystem::exists(mFolder + "/user/" + name); }

    std::string mFolder;
    std::filesystem::path mWorking;
    TScript mScript;
    // Held by pointer so that Stop can drop the registry and Start can load a new one from disk
    // within a single test.
    std::unique_ptr<UserMap> mRegistry;
};

TEST_F(GameContextTest, WithoutPlayers) {
    EXPECT_EQ(Lua("", "GetNumUsers()"), "0");
    EXPECT_EQ(Players(), " current -1");
    EXPECT_STREQ(GameContext::Get()->GetCurrentUserName().CStr(), "");
    EXPECT_EQ(Lua("", "IsChallengeMode()"), "false");
    EXPECT_EQ(Lua("", "IsAutoPauseEnabled()"), "false");
}

TEST_F(GameContextTest, PlayersAreCreatedRenamedAndRemovedAndSurviveARestart) {
    Lua("CreateNewUser('Anna')");
    EXPECT_EQ(Registry(), "Anna|Anna|") << "the registry is saved at once";
    Lua("CreateNewUser('Bob') CreateNewUser('Cy')");
    // The player made last becomes the current one, here index 2.
    EXPECT_EQ(Players(), "Anna,Bob,Cy, current 2");
    // Story files use the stem in lower case. These two give the deletion below something to
    // remove and the rename something to keep.
    std::ofstream(mFolder + "/user/anna.dat") << "ver030 3 ";
    std::ofstream(mFolder + "/user/bob.dat") << "ver030 1 ";

    // The last call gives the current player the name it already has, which must be accepted or
    // ignored without changing the list.
    Lua("EditUserName(0, 'Ann') SetCurrentUser(0) ChangeCurrentUserName('Ann')");
    EXPECT_EQ(Players(), "Ann,Bob,Cy, current 0");
    EXPECT_EQ(Registry(), "Ann|Anna|Bob|Bob|Cy|Cy|") << "a renamed player keeps its stem";
    // Bob comes after the current player, so index 0 still means Ann once he is gone.
    Lua("DeleteUser(1)");
    EXPECT_EQ(Players(), "Ann,Cy, current 0");
    EXPECT_FALSE(UserFile("bob.dat"));

    Stop();
    Start();
    EXPECT_EQ(Players(), "Ann,Cy, current 0");
    // The stem stays "Anna" after the restart, which is how Ann still finds anna.dat.
    EXPECT_STREQ(mRegistry->GetStem("Ann").CStr(), "Anna");
    EXPECT_TRUE(UserFile("anna.dat"));
}

TEST_F(GameContextTest, DeletingChoosesTheNextCurrentPlayer) {
    struct Case {
        int remove;
        const char* expected;
    };
    // Each case starts from A,B,C with C current. The expected choice is the player before the
    // removed one, or the last when the first is removed: removing index 1 gives index 0, so A is
    // chosen although C was current.
    const Case cases[] = {
        {0, "B,C, current 1"},  // the last remaining player, formerly player 2
        {2, "A,B, current 1"},
        {1, "A,C, current 0"},
    };
    for (const Case& c : cases) {
        // Index 0 can be deleted repeatedly because the later players move down. This clears what
        // the case before left, and making C last makes it current.
        Lua("while GetNumUsers() > 0 do DeleteUser(0) end CreateNewUser('A') CreateNewUser('B') CreateNewUser('C')");
        Lua("DeleteUser(" + std::to_string(c.remove) + ")");
        EXPECT_EQ(Players(), c.expected) << "removing " << c.remove;
    }
    // The last case leaves A and C, so two deletions empty the list and no player is current.
    Lua("DeleteUser(0) DeleteUser(0)");
    EXPECT_EQ(Players(), " current -1");
}

TEST_F(GameContextTest, RefusedCallsChangeNothing) {
    Lua("CreateNewUser('Anna') CreateNewUser('Bob')");
    const std::string before = Players();
    // Only indexes 0 and 1 exist, and Bob is current, so renaming the current player to Anna would
    // make a duplicate. A bar in a name would split its registry entry. The huge, infinite and
    // not-a-number indexes must be refused before they become an int, as C++ leaves that
    // conversion undefined.
    const char* calls[] = {
        "CreateNewUser('')",
        "CreateNewUser('a|b')",
        "CreateNewUser('Zo\\195\\171')",
        "CreateNewUser('Anna')",
        "EditUserName(5, 'X')",
        "EditUserName(-1, 'X')",
        "EditUserName(0, 'Bob')",
        "ChangeCurrentUserName('Anna')",
        "ChangeCurrentUserName('')",
        "DeleteUser(-1)",
        "DeleteUser(2)",
        "DeleteUser(1e300)",
        "DeleteUser(0/0)",
        "SetCurrentUser(5)",
        "SetCurrentUser(1/0)",
    };
    for (const char* call : calls) {
        Lua(call);
        EXPECT_EQ(Players(), before) << call;
        EXPECT_EQ(Registry(), "Anna|Anna|Bob|Bob|") << call;
    }
    // A negative index is accepted, unlike one past the end, and means that no player is chosen.
    // The default of 99 tells a stored -1 from a missing value.
    Lua("SetCurrentUser(-5)");
    EXPECT_EQ(GameContext::Get()->GetPrefs()->GetInt("curuser", 99, -1), -1) << "any negative index stores -1";
}

TEST_F(GameContextTest, TheWorldAsksTheContextForChallengeMode) {
    EXPECT_FALSE(IsChallengeModeActive());
    Lua("SetCurrentGameMode(2)");
    EXPECT_TRUE(IsChallengeModeActive());
    // TearDown will call Destroy again, so Destroy has to accept that there is no context.
    GameContext::Destroy();
    EXPECT_FALSE(IsChallengeModeActive()) << "story mode once the context is gone";
}

TEST_F(GameContextTest, GameModes) {
    struct Case {
        const char* call;
        int mode;
    };
    // The cases share one context and depend on their order, since a refused value is expected to
    // leave the mode of the row before: -1 and 4 keep 3, and 1e10 keeps 1. A fraction is cut off,
    // so 1.9 gives 1.
    const Case cases[] = {{"SetCurrentGameMode(3)", 3},
                          {"SetCurrentGameMode(-1)", 3},
                          {"SetCurrentGameMode(4)", 3},
                          {"SetCurrentGameMode(1.9)", 1},
                          {"SetCurrentGameMode(1e10)", 1},
                          {"SetCurrentGameMode(0)", 0},
                          {"SetCurrentGameMode(kGameModeChallengeMedium)", 2},
                          {"SetCurrentGameMode(kGameModeStory)", 0}};
    for (const Case& c : cases) {
        Lua(c.call);
        EXPECT_EQ(Number(GameContext::Get()->GetGameMode()), c.mode) << c.call;
        EXPECT_EQ(Lua("", "IsChallengeMode()"), c.mode != 0 ? "true" : "false") << c.call;
    }
}

TEST_F(GameContextTest, TogglesAndNames) {
    Lua("CreateNewUser('Anna')");
    EXPECT_EQ(Lua("", "IsNameInUse('Anna')"), "true");
    // Names are compared with their case, so "anna" is still free while Anna exists.
    EXPECT_EQ(Lua("", "IsNameInUse('anna')"), "false");
    TPrefs* prefs = GameContext::Get()->GetPrefs();
    Lua("ToggleSoundMute()");
    // The last argument is the player's index, so the mute is read from Anna's own section and not
    // from the global one at -1.
    EXPECT_EQ(prefs->GetInt("soundoff", 0, 0), 1);
    Lua("ToggleSoundMute()");
    EXPECT_EQ(prefs->GetInt("soundoff", 0, 0), 0);
    Lua("ToggleSmoothScroll()");
    EXPECT_TRUE(GameContext::Get()->IsSmoothScrollOn());
    EXPECT_EQ(Lua("EnableAutoPause()", "IsAutoPauseEnabled()"), "true");
    EXPECT_EQ(Lua("DisableAutoPause()", "IsAutoPauseEnabled()"), "false");
    // A new player inherits the current volumes.
    prefs->SetInt("soundlevel", 300, 0, true);
    Lua("CreateNewUser('Bob')");
    // Nothing set a volume for index 1, and the default asked for is 0, so 300 can only have been
    // copied from Anna when Bob was made.
    EXPECT_EQ(prefs->GetInt("soundlevel", 0, 1), 300);
}

// Options' full-screen box stores the mode the game is really in: a switch the desktop refuses
// leaves the stored mode windowed, whatever was stored before.
TEST_F(GameContextTest, FullScreenSwitchStoresTheModeReached) {
    // The platform is chosen before the shell is made, so that the test needs no real display.
    setenv("TW_PLATFORM", "headless", 1);
    RegisterRecordingLayers();
    auto shell = std::make_unique<TPlatformShell>("", 1, true);
    shell->CreateRenderer();
    auto application = std::make_unique<TApplication>(std::move(shell));
    TPrefs* prefs = GameContext::Get()->GetPrefs();
    ASSERT_EQ(prefs->GetInt("fullscreen", 1, -1), 1) << "full screen is asked for on a first start";

    // The recording layers let the test decide whether a switch to full screen succeeds. The Lua
    // call answers with the mode reached, so a refused switch gives false.
    LayerRecord::Get().fullscreenRefused = true;
    EXPECT_EQ(Lua("", "ToggleFullScreen()"), "false");
    // The default asked for is 1, so a 0 proves that windowed mode was stored. The later check
    // turns this round and asks with a default of 0.
    EXPECT_EQ(prefs->GetInt("fullscreen", 1, -1), 0);

    LayerRecord::Get().fullscreenRefused = false;
    EXPECT_EQ(Lua("", "ToggleFullScreen()"), "true");
    EXPECT_EQ(prefs->GetInt("fullscreen", 0, -1), 1);
    // The application owns the shell, so it goes before the recording layers are replaced by an
    // empty set.
    application.reset();
    SetEngineLayers(TEngineLayers());
}

// A run killed between saving the preferences and the registry leaves a player in one of
// them only: the next start puts it in the other, so no player is cut off from its saves.
TEST_F(GameContextTest, PlayersKnownToOnlyOneStoreAreMadeConsistentAtStart) {
    Lua("CreateNewUser('Anna') CreateNewUser('Ben')");
    Stop();
    // Written between two runs: Anna is now known only to the preferences, Carl only to the
    // registry, and Ben to both.
    std::ofstream(mFolder + "/common/usermap.dat") << "Ben|Ben|Carl|Carl|";
    std::ofstream(mFolder + "/user/carl.dat") << "ver030 2 ";
    Start();
    GameContext::Get()->ReconcilePlayers();
    // Players from the preferences keep their places and Carl is added behind them, so the stored
    // index 1 still means Ben.
    EXPECT_EQ(Players(), "Anna,Ben,Carl, current 1");
    EXPECT_EQ(Registry(), "Anna|Anna|Ben|Ben|Carl|Carl|");
    // This second start does not reconcile, so the list it shows must come from what the first one
    // saved.
    Stop();
    Start();
    EXPECT_EQ(Players(), "Anna,Ben,Carl, current 1") << "the preferences were saved";
    EXPECT_TRUE(UserFile("carl.dat"));
}

// Stems come from a file anyone can edit: deleting or re-creating a player whose stored stem
// names the score cache or the preferences touches neither.
TEST_F(GameContextTest, AStoredStemNeverReachesAnotherFile) {
    struct Case {
        const char* registry;
        const char* call;
        const char* kept;
    };
    // In the first case a deletion by stem would hit the score cache, and in the second a new
    // player would clear the preferences.
    const Case cases[] = {
        {"Bob|hiscore|", "CreateNewUser('Bob') DeleteUser(0)", "hiscore.dat"},
        {"Anna|prefs|", "CreateNewUser('Anna')", "prefs.dat"},
    };
    for (const Case& c : cases) {
        Stop();
        // The user folder is emptied while no context runs, so no player of the case before is
        // loaded again.
        std::filesystem::remove_all(mFolder + "/user");
        std::filesystem::create_directories(mFolder + "/user");
        std::ofstream(mFolder + "/common/usermap.dat") << c.registry;
        std::ofstream(mFolder + "/user/hiscore.dat") << "scores";
        Start();
        Lua(c.call);
        EXPECT_TRUE(UserFile(c.kept)) << c.registry << " " << c.call;
    }
}

// Preferences that cannot be read list no players, while the registry and the disk still hold
// them: a new player of an old name must not delete or take over the old one's story, nothing
// is saved over either file, and the player hears of it before play.
TEST_F(GameContextTest, APlayerMadeWhileThePlayersCannotBeReadHarmsNoSavedStory) {
    Lua("CreateNewUser('Autopilot')");
    for (const char* file : {"autopilot.dat", "autopilot4.dat"})
        std::ofstream(mFolder + "/user/" + file) << "ver030 4 ";
    Stop();
    std::filesystem::remove(mFolder + "/user/prefs.dat");
    std::filesystem::create_directories(mFolder + "/user/prefs.dat");  // unreadable, even for root
    // Notices outlive the context, so those of the first run are dropped to make the next one
    // taken belong to this start.
    ClearPlayerNotices();
    Start();
    GameContext::Get()->ReconcilePlayers();
    PlayerNotice notice;
    ASSERT_TRUE(TakePlayerNotice(&notice));
    EXPECT_STREQ(notice.title.CStr(), "playersunreadable");
    EXPECT_FALSE(TakePlayerNotice(&notice)) << "told once";

    EXPECT_EQ(Lua("", "GetNumUsers()"), "0");
    // The new player has the name, and so the stem, of the one the registry still holds, which
    // puts both story files at risk.
    Lua("CreateNewUser('Autopilot')");
    EXPECT_TRUE(UserFile("autopilot.dat"));
    EXPECT_TRUE(UserFile("autopilot4.dat"));
    EXPECT_EQ(Registry(), "Autopilot|Autopilot|") << "nothing saved over the registry";
    EXPECT_TRUE(std::filesystem::is_directory(mFolder + "/user/prefs.dat"));
    // The warning is the label's text behind a "#", or nil when there is nothing to warn about.
    EXPECT_EQ(Lua("", "StoryWarning()"), "#" + std::string(LabelText("storyunreadable").CStr()));
    EXPECT_TRUE(ShopWorld::CurrentPlayerStem().IsEmpty()) << "the story writes nothing";
}

// A story that would not be saved is said before it starts; one that will be, says nothing.
TEST_F(GameContextTest, StoryWarningTellsWhyAStoryWouldNotBeSaved) {
    EXPECT_EQ(Lua("", "StoryWarning()"), "#" + std::string(LabelText("storynoplayer").CStr()));
    Lua("CreateNewUser('Anna')");
    EXPECT_EQ(Lua("", "StoryWarning()"), "nil");
    Lua("SetCurrentUser(-1)");
    EXPECT_EQ(Lua("", "StoryWarning()"), "#" + std::string(LabelText("storynoplayer").CStr()));
    // Still no player is chosen, so the change of mode alone is what silences the warning.
    Lua("SetCurrentGameMode(1)");
    EXPECT_EQ(Lua("", "StoryWarning()"), "nil") << "a challenge saves no story";
}

TEST_F(GameContextTest, AStoredCurrentPlayerThatDoesNotExistReadsNone) {
    Lua("CreateNewUser('Anna')");
    // Written straight into the preferences, because SetCurrentUser would refuse an index past the
    // list.
    GameContext::Get()->GetPrefs()->SetInt("curuser", 7, -1, true);
    EXPECT_EQ(GameContext::Get()->GetCurrentUserIndex(), -1);
    // The toggle stores a value for the current player. Had index 7 been used as it stands, this
    // would have added a section and raised the user count.
    Lua("ToggleSmoothScroll()");
    EXPECT_EQ(GameContext::Get()->GetPrefs()->GetUserCount(), 1) << "no section for a player that is not there";
}

// A damaged value can decipher to a player nobody has while the file reads whole: the player is
// told once at start, the saved players are listed again from the registry, and nothing blames
// them. The file is written only once the player changes something.
TEST_F(GameContextTest, APreferenceThatNamesNoPlayerIsDamageToldOnce) {
    struct Case {
        const char* what;
        int user;  // whose value, -1 the global one
        const char* key;
        const char* value;
        const char* players;  // as listed after the start
        const char* told;
    };
    // A player whose name is damaged is added again from the registry at the end. Damage to Anna
    // therefore gives "Ben,Anna," and moves the chosen Ben from 1 to 0, while damage to the chosen
    // Ben leaves the order alone but nobody chosen.
    const Case cases[] = {
        {"the chosen player's name", 1, "name", "B\x93\x07n", "Anna,Ben, current -1", "prefsdamagednoplayer"},
        {"another player's name", 0, "name", "\xd1nna", "Ben,Anna, current 0", "prefsdamagedbody"},
        {"a chosen player past the list", -1, "curuser", "7", "Anna,Ben, current -1", "prefsdamagednoplayer"},
        {"a chosen player that is no number", -1, "curuser", "1\x0e", "Anna,Ben, current -1", "prefsdamagednoplayer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lua("while GetNumUsers() > 0 do DeleteUser(0) end CreateNewUser('Anna') CreateNewUser('Ben')");
        Stop();
        {
            // The value is changed with no context running, and the block ends before the file is
            // read, so the bytes kept for comparison are those the next start finds.
            TPrefs prefs(true);
            prefs.SetString(c.key, c.value, c.user, true);
        }
        const std::string damaged = ReadText(mFolder + "/user/prefs.dat");
        ClearPlayerNotices();
        Start();
        GameContext::Get()->ReconcilePlayers();
        PlayerNotice notice;
        ASSERT_TRUE(TakePlayerNotice(&notice));
        EXPECT_STREQ(notice.title.CStr(), "prefsdamaged");
        EXPECT_STREQ(notice.body.CStr(), LabelText(c.told).CStr());
        EXPECT_FALSE(TakePlayerNotice(&notice)) << "told once";
        EXPECT_EQ(Players(), c.players);
        EXPECT_EQ(Registry(), "Anna|Anna|Ben|Ben|");
        const std::string warning = Lua("", "StoryWarning()");
        EXPECT_NE(warning, "#" + std::string(LabelText("storyunreadable").CStr())) << "the saved players are whole";
        EXPECT_EQ(ReadText(mFolder + "/user/prefs.dat"), damaged) << "kept until the player changes something";
        // This is the player's first change, after which the repaired list may be saved.
        Lua("SetCurrentUser(1)");
        Stop();
        Start();
        // The first nine characters are the names, "Anna,Ben," or "Ben,Anna,", so the repaired
        // order must survive the restart too.
        EXPECT_EQ(Players(), std::string(c.players).substr(0, 9) + " current 1") << "saved whole";
    }
}

TEST_F(GameContextTest, DestroyTakesTheLuaFunctionsAway) {
    EXPECT_EQ(Lua("", "type(CreateNewUser)"), "function");
    GameContext::Destroy();
    // A global that was removed has the type "nil", so each name shows whether Destroy unbound it.
    for (const char* name :
         {"ToggleFullScreen", "ToggleSoundMute", "SetCurrentGameMode", "IsChallengeMode", "GetNumUsers",
          "CreateNewUser", "SetCurrentUser", "ChangeCurrentUserName", "DeleteUser", "IsNameInUse", "QuitToMainMenu",
          "EditUserName", "ToggleSmoothScroll", "EnableAutoPause", "DisableAutoPause", "IsAutoPauseEnabled"})
        EXPECT_EQ(Lua("", std::string("type(") + name + ")"), "nil") << name;
    EXPECT_EQ(GameContext::Get(), nullptr);
}

TEST_F(GameContextTest, TheHighScoreClientFollowsThePlayerAndMode) {
    Lua("SetCurrentGameMode(3) CreateNewUser('Anna')");
    TQmHiscores* scores = GameContext::Get()->GetHiscores();
    scores->AddLocalScore(1234, false, nullptr, nullptr);
    EXPECT_TRUE(scores->GetPlayerScore(0, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(scores->GetScoreCount(true), 1);
    Lua("SetCurrentGameMode(0)");
    // The score was added in mode 3, so a count of 0 in mode 0 shows that the client changed lists
    // with the mode.
    EXPECT_EQ(scores->GetScoreCount(true), 0) << "the story list is another list";
}

TEST_F(GameContextTest, AChallengeScoreIsSavedUnderThePlayerAndSubmittedWithItsMode) {
    // The server is given the game's key so that it can decipher the requests and the test can
    // read their fields.
    tw::scoreserver::ScoreServer server(kGameCipherKey);
    ASSERT_TRUE(server.Start());
    std::ofstream(mFolder + "/hiscoreserver.txt") << server.GetUrl() << "\n";
    // HttpOptions gives access to settings shared by the whole process, so a copy is kept and put
    // back at the end.
    const THttpOptions saved = HttpOptions();
    HttpOptions().loopbackOnly = true;
    Stop();
    Start();   // the client reads the server file when the context makes it
    Lua("SetCurrentGameMode(3) CreateNewUser('Anna')");
    TQmHiscores* scores = GameContext::Get()->GetHiscores();
    scores->AddLocalScore(1234, false, nullptr, nullptr);
    char name[16] = {};
    ASSERT_TRUE(scores->GetScore(true, 0, nullptr, name, sizeof name, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(name, "Anna");
    ASSERT_TRUE(scores->SubmitScore("Anna", nullptr, false));
    char message[512];
    int result = kHiscorePollRunning;
    // Submitting only starts the request, and Poll reports its progress. The limit of 30000 turns
    // with a pause of 1 ms gives the server at least 30 seconds before the test fails.
    for (int i = 0; i < 30000 && result == kHiscorePollRunning; ++i) {
        result = scores->Poll(message, sizeof message, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, kHiscorePollDone) << message;
    const auto requests = server.GetRequests();
    // Saving and reading the local score must send nothing, so the submission is the single
    // request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].deciphered.find("type=\"furrowdale_challenge_hard\""), std::string::npos);
    EXPECT_NE(requests[0].deciphered.find("name=\"Anna\""), std::string::npos);
    // The workers stop before the server and the shared options change under them.
    StopHttpWorkers();
    server.Stop();
    HttpOptions() = saved;
}

}  // namespace
