// The title screen: the intro that holds clicks back, hover and release over the buttons with
// their sounds, the Lua text of each button, the paw trails, the welcome text, saves and names,
// and what happens when the menu dies after its successor has taken over.
#include "game/screens/main_menu.h"

#include "engine/core/file.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "game/core/game_mode.h"
#include "game/screens/tests/screen_fixture.h"

#include <fstream>
#include <string>

namespace {

// Centres of the buttons (button pictures of the fixture are 100 x 40).
struct Place {
    int x, y;
};
const Place kButton[8] = {{102, 221}, {102, 276}, {704, 46}, {116, 383}, {102, 331}, {130, 436}, {150, 488}, {169, 543}};
constexpr int kIntroTicks = 65;
constexpr int kPawHeight = 100;

class MainMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Png("title/normal.png", 100, 40, 0x2050a0);
        Png("title/highlight.png", 100, 40, 0x40a040);
        Png("title/pressed.png", 100, 40, 0xa04020);
        Png("title/pawprint.png", 20, kPawHeight, 0x603010);
        // Every button's Lua text is recorded instead of run.
        Lua("gRan = ''\n"
            "function RunStoryMode() gRan = gRan .. 'story ' end\n"
            "function RunChallengeMode(level) gRan = gRan .. 'challenge(' .. tostring(level) .. ') ' end\n"
            "function RunQuitPrompt() gRan = gRan .. 'quit ' end\n"
            "function DoModal(s) gRan = gRan .. s .. ' ' end\n"
            "function SwapToModal(s) gRan = gRan .. s .. ' ' end\n");
    }
    TMainMenu* Menu() {
        TMainMenu* menu = Open<TMainMenu>();
        menu->Init(nullptr);
        return menu;
    }
    void Ticks(TMainMenu* menu, int count) {
        for (int i = 0; i < count; ++i) {
            sNow += 20;
            menu->OnTick();
        }
    }
    static void Move(TMainMenu* menu, int x, int y) {
        const TPoint p(x, y);
        menu->OnMouseMove(&p);
    }
    static void Press(TMainMenu* menu, int x, int y) {
        const TPoint p(x, y);
        menu->OnMouseMove(&p);
        menu->OnMouseDown(&p);
    }
    static void Release(TMainMenu* menu, int x, int y) {
        const TPoint p(x, y);
        menu->OnMouseMove(&p);
        menu->OnMouseUp(&p);
    }
    std::string Ran() {
        const std::string ran = Global("gRan");
        Lua("gRan = ''");
        return ran;
    }
};

TEST_F(MainMenuTest, ClicksWaitForTheIntroThenRunTheButtonUnderTheMouse) {
    struct Case {
        int ticks;
        const char* ran;
    };
    const Case cases[] = {
        {0, ""},
        {kIntroTicks - 1, ""},                    // the last tick of the intro
        {kIntroTicks, "story "},                  // the 65th tick ends it (1.3 s)
        {kIntroTicks + 100, "story "},
    };
    for (const Case& c : cases) {
        TMainMenu* menu = Menu();
        Ticks(menu, c.ticks);
        Press(menu, kButton[0].x, kButton[0].y);
        Release(menu, kButton[0].x, kButton[0].y);
        EXPECT_EQ(Ran(), c.ran) << c.ticks << " ticks";
        Remove(menu);
    }
}

TEST_F(MainMenuTest, ReleaseRunsTheButtonItEndsOn) {
    struct Case {
        Place press, release;
        const char* ran;
    };
    const Case cases[] = {
        {kButton[0], kButton[0], "story "},
        {kButton[0], {400, 300}, ""},                            // released elsewhere
        {kButton[0], kButton[1], "challenge(nil) "},             // no level: the panels pick it
        {kButton[2], kButton[2], "scripts/chooseplayer.lua "},
        {kButton[3], kButton[3], "scripts/help.lua "},
        {kButton[4], kButton[4], "scripts/hiscore.lua "},
        {kButton[5], kButton[5], "scripts/options.lua "},
        {kButton[6], kButton[6], "quit "},
        {kButton[7], kButton[7], ""},                            // no cross-sell description
        {{kButton[0].x - 49, kButton[0].y}, {kButton[0].x + 49, kButton[0].y}, "story "},  // edges
    };
    TMainMenu* menu = Menu();
    Ticks(menu, kIntroTicks);
    for (const Case& c : cases) {
        Press(menu, c.press.x, c.press.y);
        Release(menu, c.release.x, c.release.y);
        EXPECT_EQ(Ran(), c.ran) << "press " << c.press.x << "," << c.press.y << " release " << c.release.x << ","
                                << c.release.y;
    }
}

TEST_F(MainMenuTest, CrossSellButtonOnlyWithItsDescription) {
    WriteAsset("xsell/xsell.xml", std::vector<uint8_t>{'<', 'x', '/', '>'});
    TMainMenu* menu = Menu();
    Ticks(menu, kIntroTicks);
    Press(menu, kButton[7].x, kButton[7].y);
    Release(menu, kButton[7].x, kButton[7].y);
    EXPECT_EQ(Ran(), "xsell/xsell.lua ");
}

TEST_F(MainMenuTest, HoverAndPressPlayTheirSoundsOnce) {
    SoundRig rig;
    CopyAsset("audio/sfx/click1.ogg", "audio/sfx/click1.ogg");
    CopyAsset("audio/sfx/click1.ogg", "audio/sfx/click3.ogg");
    TMainMenu* menu = Menu();
    Ticks(menu, kIntroTicks);
    std::shared_ptr<TSound> rollover = menu->GetRolloverSound(), press = menu->GetPressSound();
    ASSERT_TRUE(rollover && press && rollover != press);
    struct Step {
        const char* what;
        bool held;
        Place at;
        ButtonState state;
        bool rollover, press;
    };
    const Step steps[] = {
        {"onto the button", false, kButton[0], ButtonState::kMouseOver, true, false},
        {"along it", false, {kButton[0].x + 10, kButton[0].y}, ButtonState::kMouseOver, false, false},
        {"held on it", true, kButton[0], ButtonState::kHeld, false, true},
        {"held, off it", true, {400, 300}, ButtonState::kNormal, false, false},
        {"held, back onto it", true, kButton[0], ButtonState::kHeld, true, true},  // normal to pressed: both
        {"released away", false, {400, 300}, ButtonState::kNormal, false, false},
    };
    for (const Step& s : steps) {
        const size_t streams = rig.Manager().GetStreamCount();
        const TPoint p(s.at.x, s.at.y);
        if (s.held)
            menu->OnMouseDown(&p);
        else
            menu->OnMouseMove(&p);
        EXPECT_EQ(menu->GetButton(0).GetState(), s.state) << s.what;
        EXPECT_EQ(rig.Manager().GetStreamCount() - streams, size_t(s.rollover) + size_t(s.press)) << s.what;
        EXPECT_EQ(rollover->StopAll(), s.rollover) << s.what;
        EXPECT_EQ(press->StopAll(), s.press) << s.what;
        if (s.held)
            menu->OnMouseUp(&p), Ran(), rollover->StopAll(), press->StopAll();
    }
    // A click that runs its button plays the press sound once more.
    const TPoint p(kButton[1].x, kButton[1].y);
    menu->OnMouseMove(&p);
    menu->OnMouseDown(&p);
    rollover->StopAll();
    press->StopAll();
    menu->OnMouseUp(&p);
    EXPECT_EQ(Ran(), "challenge(nil) ");
    EXPECT_TRUE(press->StopAll());
    EXPECT_FALSE(rollover->StopAll());
}

TEST_F(MainMenuTest, IntroPopsTheButtonsInAndSlidesTheLogo) {
    TMainMenu* menu = Menu();
    EXPECT_EQ(menu->GetButton(0).mScaleX, 0.0f);
    EXPECT_EQ(menu->GetLogoParams().mTransform.m[2][1], -204.0f);
    Ticks(menu, 5);  // t = 0.25: button 0 is half way, at its tallest
    EXPECT_FLOAT_EQ(menu->GetButton(0).mScaleX, 0.5f);
    EXPECT_FLOAT_EQ(menu->GetButton(0).mScaleY, 1.5f);
    EXPECT_EQ(menu->GetButton(2).mScaleX, 0.0f) << "the player button comes last but one";
    Ticks(menu, kIntroTicks - 5);
    for (int i = 0; i < TMainMenu::kButtonCount; ++i) {
        EXPECT_EQ(menu->GetButton(i).mScaleX, 1.0f) << i;
        EXPECT_EQ(menu->GetButton(i).mScaleY, 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(menu->GetLogoParams().mTransform.m[2][1], 96.0f);

    // Drawn: the normal picture at button 0's place, the highlight under the mouse.
    Frame();
    EXPECT_EQ(Pixel(kButton[0].x - 45, kButton[0].y - 15) & 0xffffff, 0x2050a0u);
    Move(menu, kButton[0].x, kButton[0].y);
    Frame();
    EXPECT_EQ(Pixel(kButton[0].x - 45, kButton[0].y - 15) & 0xffffff, 0x40a040u);
}

TEST_F(MainMenuTest, PawTrailsCoverTheirLengthRoundedUp) {
    struct Case {
        double heights;  // trail length in paw heights
        int paws;
    };
    const Case cases[] = {{0.0, 0}, {1.0, 1}, {3.0, 3}, {3.0001, 4}, {3.5, 4}};
    for (const Case& c : cases) {
        PawTrail trail;
        trail.Set(TVec2(0, 0), TVec2(0, float(c.heights * kPawHeight)));
        EXPECT_EQ(trail.GetPawCount(), c.paws) << c.heights;
        EXPECT_FLOAT_EQ(trail.mTotal, float(c.paws + 1) * 0.5f) << c.heights;
    }
    // Left and right paws alternate along the trail; a diagonal trail turns its root.
    PawTrail trail;
    trail.Set(TVec2(0, 0), TVec2(300, 0));
    ASSERT_EQ(trail.GetPawCount(), 3);
    EXPECT_EQ(trail.GetPaws()[0]->mParams.mTransform.m[2][0], 10.0f);
    EXPECT_EQ(trail.GetPaws()[1]->mParams.mTransform.m[2][0], -10.0f);
    EXPECT_EQ(trail.GetPaws()[2]->mParams.mTransform.m[2][1], -200.0f);
}

TEST_F(MainMenuTest, PawsFlashInSettleAndFadeInOrder) {
    PawTrail trail;
    trail.Set(TVec2(0, 0), TVec2(0, 2 * kPawHeight));  // two paws, total 1.5
    const auto alphas = [&trail] {
        return std::to_string(trail.GetPaws()[0]->mParams.mAlpha) + " " +
               std::to_string(trail.GetPaws()[1]->mParams.mAlpha);
    };
    trail.Update(0.25f);
    EXPECT_EQ(alphas(), "0.900000 0.000000");
    trail.Update(0.5f);
    EXPECT_EQ(alphas(), "0.700000 0.900000");
    trail.Update(0.75f);
    EXPECT_EQ(alphas(), "0.600000 0.600000");
    trail.Update(0.25f);  // all appeared: fading starts
    EXPECT_EQ(alphas(), "0.450000 0.600000");
    EXPECT_FALSE(trail.IsDone());
    trail.Update(1.25f);
    EXPECT_EQ(alphas(), "0.000000 0.000000");
    EXPECT_TRUE(trail.IsDone());
}

TEST_F(MainMenuTest, TrailsRunInTurnAfterEightAndRestartTogether) {
    TMainMenu* menu = Menu();
    Ticks(menu, 160);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(menu->GetTrail(i).mAppearTime, 0.0f) << "nothing before the intro time passes 8";
    Ticks(menu, 1);
    EXPECT_GT(menu->GetTrail(0).mAppearTime, 0.0f);
    EXPECT_EQ(menu->GetTrail(1).mAppearTime, 0.0f) << "B waits for A";
    int ticks = 0;
    while (!(menu->GetTrail(2).IsDone()) && ticks < 20000) {
        Ticks(menu, 1);
        ++ticks;
    }
    ASSERT_TRUE(menu->GetTrail(2).IsDone());
    EXPECT_TRUE(menu->GetTrail(0).IsDone() && menu->GetTrail(1).IsDone());
    Ticks(menu, 1);  // all done: the cycle starts again, all three together
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->GetTrail(i).mAppearTime, 0.0f) << i;
        EXPECT_EQ(menu->GetTrail(i).mFadeTime, 0.0f) << i;
    }
    Ticks(menu, 1);
    EXPECT_GT(menu->GetTrail(0).mAppearTime, 0.0f);
}

// Missing pictures must not stop the menu: a paw of no height lays out no paws (instead of
// dividing by zero), and buttons without their background get no picture at all.
TEST_F(MainMenuTest, MissingPicturesLeaveAnEmptyButWorkingMenu) {
    std::filesystem::remove_all(mRoot + "/assets/title");
    ClearAssetNameMap();
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    TMainMenu* menu = Menu();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(menu->GetTrail(i).GetPawCount(), 0) << i;
    EXPECT_EQ(menu->GetButton(0).GetImage(ButtonState::kNormal), nullptr);
    EXPECT_EQ(TMainMenu::MakeButtonTexture("title/normal.png", "gamemode1", 0, 1, 20, TVec4(1, 1, 1, 1), 0, "000000"),
              nullptr);
    Ticks(menu, 400);
    Frame();
    Press(menu, kButton[0].x, kButton[0].y);
    Release(menu, kButton[0].x, kButton[0].y);
    EXPECT_EQ(Ran(), "") << "an invisible button cannot be hit";
}

TEST_F(MainMenuTest, RestoreRebuildsTheCurrentMenusPictures) {
    TMainMenu* menu = Menu();
    const std::shared_ptr<TTexture> before = menu->GetButton(3).GetImage(ButtonState::kMouseOver);
    ASSERT_TRUE(before);
    EXPECT_TRUE(menu->GetTextureRefresh().Run()) << "the task stays registered";
    EXPECT_NE(menu->GetButton(3).GetImage(ButtonState::kMouseOver), before);
    EXPECT_EQ(menu->GetButton(3).GetImage(ButtonState::kMouseOver)->GetWidth(), 100);
}

TEST_F(MainMenuTest, WelcomeShowsTheCurrentPlayerAsTyped) {
    struct Case {
        const char* player;  // nullptr: no players
        bool shown;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, false, ""},
        {"Ann", true, "<font color='683F91'><b>welcome Ann</b></font>"},
        {"<i>Bo\\", true, "<font color='683F91'><b>welcome \\<i>Bo\\\\</b></font>"},  // no markup from a name
    };
    for (const Case& c : cases) {
        if (c.player)
            Players({c.player});
        else
            Players({});
        Lua("MakeDialog { MainMenu { name = 'menu', x = 0, y = 0, w = 800, h = 600,"
            "  Text { name = 'welcome', x = 10, y = 10, w = 400, h = 30, label = '#x' },"
            "  Window { name = 'moregames', x = 0, y = 560, w = 80, h = 40 } } }");
        TWindow* menu = mScreen->FindChild("menu", 1);
        ASSERT_NE(menu, nullptr);
        TText* welcome = static_cast<TText*>(menu->FindChild("welcome", -1));
        EXPECT_EQ((welcome->GetFlags() & kWindowVisible) != 0, c.shown) << (c.player ? c.player : "none");
        if (c.shown) {
            EXPECT_STREQ(welcome->GetLabel().CStr(), c.text);
        }
        EXPECT_EQ(menu->FindChild("moregames", -1)->GetFlags() & kWindowVisible, 0u) << "no cross-sell file";
        Remove(menu);
        GameContext::Destroy();
        mUsers.reset();
        std::filesystem::remove(mRoot + "/user/prefs.dat");
        std::filesystem::remove(mRoot + "/common/usermap.dat");
    }
}

// The welcome line stays inside its box (the title's plate): the longest names a player can
// type shrink it, whole words to a line, and a short name that follows gets the described size back.
TEST_F(MainMenuTest, ALongNameShrinksTheWelcomeIntoItsBox) {
    TFontLayer fonts;
    CopyAsset("fonts/arial.mvec", "fonts/arial.mvec");
    Players({"Ann"});
    Lua("MakeDialog { MainMenu { name = 'menu', x = 0, y = 0, w = 800, h = 600,"
        "  Text { name = 'welcome', x = 612, y = 70, w = 178, h = 38, flags = kHAlignCenter + kVAlignCenter,"
        "    font = { 'fonts/arial.mvec', 20, { 0.41, 0.25, 0.57, 1 } }, label = '#' } } }");
    auto* menu = static_cast<TMainMenu*>(mScreen->FindChild("menu", 1));
    ASSERT_NE(menu, nullptr);
    TTextBlock* block = static_cast<TText*>(menu->FindChild("welcome", -1))->GetBlock();
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* name;
        bool shrinks;
    };
    const Case cases[] = {
        {"Ann", false},
        {"Wilhelmina Jacquelyn", true},   // two words, twenty characters
        {"WWWWWWWWWWWWWWWWWWWW", true},   // one word of the widest letter
        {"Bo", false},
    };
    for (const Case& c : cases) {
        GameContext* context = GameContext::Get();
        if (!context->IsNameInUse(c.name))
            context->CreateNewUser(c.name);
        for (int i = 0; i < context->GetNumUsers(); ++i)
            if (context->GetUserName(i) == c.name)
                context->SetCurrentUser(i);
        menu->SetWelcomeName();
        TRect extent;
        block->Measure(&extent, 1.0f);
        EXPECT_LE(extent.right - extent.left, 178) << c.name;
        EXPECT_LE(extent.bottom - extent.top, 38) << c.name;
        EXPECT_EQ(block->GetFontSize() < 20, c.shrinks) << c.name << " at size " << block->GetFontSize();
        EXPECT_NE(std::string(block->GetText().CStr()).find(c.name), std::string::npos) << "the whole name shows";
        // A line may begin only where a word does: the name is never split across two.
        const std::string text = block->GetText().CStr();
        for (size_t i = 1; i < block->GetLines().size(); ++i)
            for (const TTextRun& run : block->GetLines()[i]->runs)
                if (run.HasText()) {
                    EXPECT_EQ(text[size_t(run.first) - 1], ' ') << c.name << ": line " << i << " of " << text;
                    break;
                }
    }
    Remove(menu);
}

// Any file of the player's story counts: a damaged player file or a week without one is still a
// story to continue from its intact weeks, never one to start over and write across.
TEST_F(MainMenuTest, SaveExistsForAnyFileOfThePlayersStory) {
    struct Case {
        const char* file;     // in the user folder, after the stem; nullptr: none
        const char* content;
        bool save;
    };
    const Case cases[] = {
        {nullptr, nullptr, false},
        {".dat", "ver030 1 60 0", true},
        {".dat", "ver03", true},  // a damaged tag
        {".dat", "", true},
        {"4.dat", "ver030 ", true},  // a week whose player file is gone
        {"53.dat", "x", true},
        {"54.dat", "x", false},  // no week of the story
        {"_old.dat", "ver030 1", false},
    };
    Players({"Ann"});
    TMainMenu* menu = Menu();
    // The engine's user files are lower-case on disk.
    const std::string stem = mUsers->GetStem("Ann").Lowered().CStr();
    for (const Case& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(mRoot + "/user"))
            if (entry.path().filename().string().rfind(stem, 0) == 0)
                std::filesystem::remove(entry.path());
        if (c.file)
            std::ofstream(mRoot + "/user/" + stem + c.file, std::ios::binary) << c.content;
        Lua("gSave = SaveExists()");
        EXPECT_EQ(Global("gSave"), c.save ? "true" : "false") << (c.file ? c.file : "(no file)");
    }
    GameContext::Destroy();
    Lua("gSave = SaveExists()");
    EXPECT_EQ(Global("gSave"), "false") << "no player, no stem";
    Remove(menu);
}

TEST_F(MainMenuTest, ValidateNameWantsALetterOrDigitAndNothingElseButBlanks) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"", false},       {"   ", false},       {"Ann", true},        {"Ann Lee 2", true}, {"7", true},
        {" Bo ", true},    {"Ann|", false},      {"Ann-1", false},     {"Ann\t", false},    {"Zo\xc3\xab", false},
        {"<b>", false},    {"a\\", false},
    };
    TMainMenu* menu = Menu();
    for (const Case& c : cases) {
        lua_getglobal(L(), "ValidateName");
        lua_pushstring(L(), c.name);
        ASSERT_EQ(lua_pcall(L(), 1, 1, 0), 0);
        EXPECT_EQ(lua_toboolean(L(), -1) != 0, c.valid) << "'" << c.name << "'";
        lua_pop(L(), 1);
    }
    Remove(menu);
}

// Windows are deleted late: a menu popped by a return to the menu may die after the new menu
// has bound its functions and become the current one.
TEST_F(MainMenuTest, ALateDeathLeavesTheSuccessorItsFunctionsAndMusic) {
    SoundRig rig;
    CopyAsset("audio/sfx/click1.ogg", "audio/music/mainmenu.ogg");
    Players({"Ann"});
    TMainMenu* old = Menu();
    ASSERT_TRUE(old->GetMusicInstance());
    TMainMenu* next = Menu();
    Remove(old);
    EXPECT_EQ(TMainMenu::GetCurrent(), next);
    for (const char* name : {"SetWelcomeName", "SaveExists", "ValidateName"})
        EXPECT_EQ(Global(name), "function") << name;
    Lua("gValid = ValidateName('Ann')");
    EXPECT_EQ(Global("gValid"), "true");
    EXPECT_TRUE(next->GetMusicInstance()->Pause(false)) << "the successor's music plays on";

    std::shared_ptr<TSoundInstance> music = next->GetMusicInstance();
    Remove(next);
    EXPECT_EQ(TMainMenu::GetCurrent(), nullptr);
    for (const char* name : {"SetWelcomeName", "SaveExists", "ValidateName"})
        EXPECT_EQ(Global(name), "nil") << name;
    EXPECT_FALSE(music->Pause(false)) << "the menu's own music ends with it";
}

}  // namespace
