// The game's own title screen and player list inside the engine on the headless back end, driven
// by mouse and keyboard events as the player makes them: choosing between players by their rows,
// the name prompt's Enter, its field after a refusal and what it says of a missing name, the
// greeting after the list closes however it closes, the menu's buttons after the dialogs they
// open, the menu's pointer, and the help's page buttons.
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/platform_shell.h"
#include "engine/core/string_table.h"
#include "engine/graphics/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "engine/ui/text_edit.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/startup/game_main.h"
#include "game/core/startup/tests/headless_game_test.h"
#include "game/screens/game_context.h"
#include "game/screens/main_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

// Screen points: the menu's Change Player, Options and Quit buttons; the list's rows (row i at
// y 100 + 38 i), New, Delete, Play and Cancel; the name and delete panels' left and right buttons;
// the options' Cancel and the quit prompt's No.
constexpr int kChangePlayer[] = {704, 46}, kOptions[] = {130, 436}, kQuit[] = {150, 488};
constexpr int kNew[] = {245, 491}, kDelete[] = {555, 491}, kPlay[] = {321, 543}, kCancel[] = {479, 543};
constexpr int kPanelLeft[] = {310, 343}, kOptionsCancel[] = {495, 435}, kQuitNo[] = {490, 358};
// The menu's How to Play; the help's Back and Next.
constexpr int kHelp[] = {116, 383}, kHelpBack[] = {215, 402}, kHelpNext[] = {585, 402};
constexpr int kRowX = 400;
int RowY(int row) { return 100 + 38 * row; }

class PlayerListTest : public HeadlessGameTest {
protected:
    PlayerListTest() : HeadlessGameTest("playerlist") {}

    // One start of the game with the committed data; the body runs once the title's intro is over.
    void Start(const std::function<void(TApplication*)>& body) {
        ASSERT_EQ(RunEngine([&](TApplication* application) {
                      TGameSession session(application);
                      mApplication = application;
                      ASSERT_TRUE(RunUntil([] {
                          return TMainMenu::GetCurrent() &&
                                 TMainMenu::GetCurrent()->GetIntroTime() >= TMainMenu::kIntroEnd;
                      }));
                      body(application);
                  }),
                  0);
    }

    // Runs the engine's events until the condition holds (at most ten seconds).
    bool RunUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (condition())
                return true;
            TEvent event;
            mApplication->GetNextEvent(&event);
            TWindowManager::Get()->HandleEvent(&event);
        }
        return condition();
    }
    // A few passes of the event loop, for what the last input set going.
    void Settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        RunUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    static void Send(int code, int x, int y, int param = 0) {
        TEvent event;
        event.code = code;
        event.x = x;
        event.y = y;
        event.param = param;
        TWindowManager::Get()->HandleEvent(&event);
    }
    // As a mouse does it: the pointer gets there first.
    void Click(int x, int y) {
        for (int code : {kEventMouseMove, kEventMouseDown, kEventMouseUp})
            Send(code, x, y);
        Settle();
    }
    void Click(const int* at) { Click(at[0], at[1]); }
    void Type(const std::string& text) {
        for (char c : text)
            Send(kEventChar, 0, 0, static_cast<unsigned char>(c));
        Settle();
    }
    void Enter() {
        Send(kEventKeyDown, 0, 0, 13);
        Send(kEventChar, 0, 0, 13);
        Send(kEventKeyUp, 0, 0, 13);
        Settle();
    }

    static bool Showing(const char* script) {
        for (TModalWindow* modal : TWindowManager::Get()->GetModalStack())
            if (modal->GetName() == script)
                return true;
        return false;
    }
    void OpenList() {
        Click(kChangePlayer);
        ASSERT_TRUE(RunUntil([] { return Showing("scripts/chooseplayer.lua"); }));
    }
    void CloseList() {
        Click(kCancel);
        ASSERT_TRUE(RunUntil([] { return !Showing("scripts/chooseplayer.lua"); }));
    }
    // New, the name, OK: the player is made.
    void NewPlayer(const std::string& name) {
        const int before = GameContext::Get()->GetNumUsers();
        Click(kNew);
        Type(name);
        Click(kPanelLeft);
        ASSERT_TRUE(RunUntil([&] { return GameContext::Get()->GetNumUsers() == before + 1; })) << name;
    }

    static TWindow* InTopModal(const char* name) { return TWindowManager::Get()->GetTopModal()->FindChild(name, -1); }
    // The rows that are on, by index, as "0 2".
    static std::string RowsOn() {
        std::string on;
        for (int i = 0; i < 10; ++i)
            if (const TButton* row = CastToButton(InTopModal(("button" + std::to_string(i)).c_str())))
                if (row->IsOn())
                    on += (on.empty() ? "" : " ") + std::to_string(i);
        return on;
    }
    // The menu's greeting as drawn, "" while it is hidden.
    static std::string Greeting() {
        TMainMenu* menu = TMainMenu::GetCurrent();
        TText* welcome = menu ? dynamic_cast<TText*>(menu->FindChild("welcome", -1)) : nullptr;
        if (!welcome || !(welcome->GetFlags() & kWindowVisible) || !welcome->GetBlock())
            return "";
        return welcome->GetBlock()->GetText().CStr();
    }
    static bool Greets(const std::string& name) {
        return Greeting().find("Welcome, " + name + "<") != std::string::npos;
    }

    TApplication* mApplication = nullptr;
};

// Ann, then Bob (made current), are made. A click on a row turns it on and it stays on, also
// when clicked again; Play makes that row's player the current one, greeted by the menu.
TEST_F(PlayerListTest, TwoPlayersAreChosenBetweenByTheirRows) {
    Start([this](TApplication*) {
        OpenList();
        NewPlayer("Ann");
        NewPlayer("Bob");
        EXPECT_EQ(GameContext::Get()->GetCurrentUserIndex(), 1);
        EXPECT_EQ(RowsOn(), "1");
        struct Case {
            int row;
            const char* on;
        };
        const Case clicks[] = {{0, "0"}, {0, "0"}, {1, "1"}, {1, "1"}, {0, "0"}};
        for (const Case& c : clicks) {
            Click(kRowX, RowY(c.row));
            EXPECT_EQ(RowsOn(), c.on) << "after a click on row " << c.row;
        }
        Click(kPlay);
        ASSERT_TRUE(RunUntil([] { return !Showing("scripts/chooseplayer.lua"); }));
        EXPECT_EQ(GameContext::Get()->GetCurrentUserIndex(), 0);
        EXPECT_TRUE(Greets("Ann")) << Greeting();
    });
}

// Enter answers the prompt as OK does. A name refused after a click on OK keeps the field's
// focus: the typing that follows mends the name, and Enter then takes it, as it takes the next.
TEST_F(PlayerListTest, TheNamePromptTakesEnterAndKeepsTheTypingAfterARefusal) {
    Start([this](TApplication*) {
        OpenList();
        Click(kNew);
        Type("Ann!");
        Click(kPanelLeft);  // OK
        auto* problem = dynamic_cast<TText*>(InTopModal("nameproblem"));
        ASSERT_NE(problem, nullptr);
        EXPECT_NE(std::string(problem->GetBlock()->GetText().CStr()).find("letters, digits and spaces"),
                  std::string::npos);
        TWindow* field = InTopModal("nameentry");
        EXPECT_EQ(TWindowManager::Get()->GetFocus(), field);
        Type("\b");
        EXPECT_STREQ(static_cast<TTextEdit*>(field)->GetLabel().CStr(), "Ann");
        Enter();
        ASSERT_TRUE(RunUntil([] { return GameContext::Get()->GetNumUsers() == 1; }));
        EXPECT_EQ(GameContext::Get()->GetUserName(0), "Ann");
        EXPECT_EQ(RowsOn(), "0") << "back to the list, Ann chosen";
        Click(kNew);
        Type("Bob");
        Enter();
        ASSERT_TRUE(RunUntil([] { return GameContext::Get()->GetNumUsers() == 2; }));
        EXPECT_EQ(GameContext::Get()->GetUserName(1), "Bob");
    });
}

// OK on a name that is not there, nothing typed or blanks only, asks for one: the name is
// missing, not wrong. A name with other characters is still told which ones it may use.
TEST_F(PlayerListTest, OkOnAMissingNameAsksForOne) {
    Start([this](TApplication*) {
        OpenList();
        Click(kNew);
        const struct {
            const char* typed;  // into the field as it stands
            const char* said;
        } cases[] = {{"", "Type a name first."},
                     {"   ", "Type a name first."},
                     {"\b\b\bAnn!", "Names use letters, digits and spaces only."},
                     {"\b\b\b\b", "Type a name first."}};
        for (const auto& c : cases) {
            Type(c.typed);
            Click(kPanelLeft);  // OK
            auto* problem = dynamic_cast<TText*>(InTopModal("nameproblem"));
            ASSERT_NE(problem, nullptr);
            EXPECT_STREQ(problem->GetBlock()->GetText().CStr(), c.said) << "after \"" << c.typed << "\"";
        }
        EXPECT_EQ(GameContext::Get()->GetNumUsers(), 0);
    });
}

// Help's Back shows only past its first page and Next only before its last, where they turn a
// page; each page's text is the one its buttons lead to. Where a hidden button stood a click does
// nothing.
TEST_F(PlayerListTest, HelpShowsBackAndNextOnlyWhereTheyTurnAPage) {
    Start([this](TApplication* application) {
        Click(kHelp);
        ASSERT_TRUE(RunUntil([] { return Showing("scripts/help.lua"); }));
        const auto shown = [](const char* name) {
            TWindow* window = InTopModal(name);
            return window && CastToButton(window) && (window->GetFlags() & kWindowVisible) != 0;
        };
        // The pages are the data's "help1", "help2", ... texts.
        TStringTable* strings = application->GetStringTable();
        int pages = 0;
        while (strings->HasLabel(TString::Format("help%d", pages + 1)))
            ++pages;
        ASSERT_GE(pages, 2);
        const auto page = [strings, pages]() {
            auto* text = dynamic_cast<TText*>(InTopModal("helptext"));
            const std::string shownText = text && text->GetBlock() ? text->GetBlock()->GetText().CStr() : "";
            for (int n = 1; n <= pages; ++n)
                if (shownText == strings->GetString(TString::Format("help%d", n)).CStr())
                    return n;
            return 0;
        };
        // Back on the first page, Next to the last and once more, then Back to the first.
        struct Step {
            const int* click;  // nullptr: as the help opens
            int page;
        };
        std::vector<Step> steps = {{nullptr, 1}, {kHelpBack, 1}};
        for (int n = 2; n <= pages; ++n)
            steps.push_back({kHelpNext, n});
        steps.push_back({kHelpNext, pages});
        for (int n = pages - 1; n >= 1; --n)
            steps.push_back({kHelpBack, n});
        for (const Step& step : steps) {
            if (step.click)
                Click(step.click);
            const std::string where = "page " + std::to_string(step.page);
            EXPECT_EQ(page(), step.page) << where;
            EXPECT_EQ(shown("helpback"), step.page > 1) << where << ": Back";
            EXPECT_EQ(shown("helpnext"), step.page < pages) << where << ": Next";
        }
        EXPECT_TRUE(InTopModal("helpboard") && (InTopModal("helpboard")->GetFlags() & kWindowVisible))
            << "the board stays";
    });
}

// The menu greets whoever is current when the list closes, by Cancel as by Play: the last player
// made, the one left after the current one is deleted, and nobody once none is left.
TEST_F(PlayerListTest, TheGreetingFollowsTheCurrentPlayerWhenTheListIsCancelled) {
    Start([this](TApplication*) {
        EXPECT_EQ(Greeting(), "") << "no players yet";
        OpenList();
        NewPlayer("Ann");
        NewPlayer("Bob");
        CloseList();
        EXPECT_TRUE(Greets("Bob")) << Greeting();
        for (const char* left : {"Ann", ""}) {
            OpenList();
            Click(kDelete);  // the current player's row is on
            Click(kPanelLeft);  // Yes
            CloseList();
            if (*left)
                EXPECT_TRUE(Greets(left)) << Greeting();
            else
                EXPECT_EQ(Greeting(), "");
        }
        EXPECT_EQ(GameContext::Get()->GetNumUsers(), 0);
    });
}

// A menu button lit under the pointer goes out when the dialog it opened closes (Options by
// Cancel, Quit by No): the pointer is elsewhere by then. A menu made anew shows the game's
// pointer, whatever the screen before it left (the shop's hand).
TEST_F(PlayerListTest, MenuButtonsGoOutWithTheirDialogsAndANewMenuShowsThePointer) {
    Start([this](TApplication* application) {
        struct Case {
            int button;
            const int* at;
            const char* dialog;
            const int* close;
        };
        const Case cases[] = {{5, kOptions, "scripts/options.lua", kOptionsCancel},
                              {6, kQuit, "scripts/quitdialog.lua", kQuitNo}};
        for (const Case& c : cases) {
            Send(kEventMouseMove, c.at[0], c.at[1]);
            EXPECT_EQ(TMainMenu::GetCurrent()->GetButton(c.button).GetState(), ButtonState::kMouseOver) << c.dialog << ": lit";
            Click(c.at);
            ASSERT_TRUE(RunUntil([&] { return Showing(c.dialog); })) << c.dialog;
            Click(c.close);
            ASSERT_TRUE(RunUntil([&] { return !Showing(c.dialog); })) << c.dialog;
            Settle();
            for (int i = 0; i < TMainMenu::kButtonCount; ++i)
                EXPECT_EQ(TMainMenu::GetCurrent()->GetButton(i).GetState(), ButtonState::kNormal) << c.dialog << ": button " << i;
        }

        const std::shared_ptr<TTexture> pointer = TTexture::GetSimple("cursor/cursor_h.png"),
                                        hand = TTexture::GetSimple("cursor/grab_h.png");
        ASSERT_TRUE(pointer && hand);
        application->SetCursor(hand, 12, 18, false);
        // Windows are told apart by their ids: a new menu may take the old one's memory.
        const int old = TMainMenu::GetCurrent()->GetId();
        TWindowManager::Get()->GetScript()->DoLuaString("QuitToMainMenu()");
        ASSERT_TRUE(RunUntil([old] { return TMainMenu::GetCurrent() && TMainMenu::GetCurrent()->GetId() != old; }));
        const TPlatformShell* shell = application->GetShell();
        EXPECT_EQ(shell->GetCursorTexture(), pointer);
        EXPECT_EQ(shell->GetCursorHotX(), 1);
        EXPECT_EQ(shell->GetCursorHotY(), 1);
    });
}

}  // namespace
