// The built game on the headless back end with screen scripts that cannot be read or fail: the
// pause dialog's script removed, the high-score screen's script missing, the title screen's
// unreadable, the help dialog's failing while it builds. The game goes on working: its buttons,
// the close request and the quit prompt.
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "platform/tests/temp_folder.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The title screen's quit button (by its colour) and the quit prompt's title band.
int QuitButtonPixels(const std::vector<png_byte>& frame) { return PixelsNear(frame, 60, 470, 240, 505, 47, 119, 123); }
int PromptPixels(const std::vector<png_byte>& frame) { return PixelsNear(frame, 210, 195, 590, 235, 50, 130, 130); }
// The help dialog's paper, left of its text, where the title screen shows the menu's edge and the shop.
int HelpBoardPixels(const std::vector<png_byte>& frame) { return PixelsNear(frame, 150, 170, 310, 370, 245, 235, 211); }

// Runs the game on a private asset tree and answers its exit status; as "nobody" when asked
// (and run as root, whose reads pass every permission bit), so that an unreadable file is one.
int RunOnTree(const std::string& folder, const fs::path& tree, const std::string& input, bool asNobody = false) {
    std::ofstream(folder + "/input.txt") << input;
    ProgramRun run;
    if (asNobody && geteuid() == 0) {
        fs::create_directories(folder + "/data");
        EXPECT_EQ(chown(folder.c_str(), 65534, gid_t(-1)), 0);
        EXPECT_EQ(chown((folder + "/data").c_str(), 65534, gid_t(-1)), 0);
        run.arguments = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    run.environment = {"TW_PLATFORM=headless", "TW_STEPPED_CLOCK=1", "TW_INPUT_SCRIPT=" + folder + "/input.txt",
                       "XDG_DATA_HOME=" + folder + "/data", "XDG_RUNTIME_DIR=" + folder + "/run",
                       "XDG_DESKTOP_DIR=" + folder + "/desktop"};
    // A shop's seed is otherwise the time of day.
    run.arguments.insert(run.arguments.end(),
                         {"timeout", "240", TW_FURROWDALE, "-wd=" + tree.string(), "options=worldseed=7"});
    run.output = folder + "/out.txt";
    return RunProgram(run);
}

}  // namespace

// Auto-pause on and the focus lost: the pause dialog's script is missing, which is logged. Then the
// high-score button, whose screen's script does not exist: logged, and the title
// stays. A close request still opens the quit prompt, and Yes ends the game.
TEST(ScreenScripts, ScriptsThatCannotBeReadLeaveTheScreenWorking) {
    const std::string folder = MakeTempFolder("screenscripts");
    const fs::path source = fs::path(TW_SOURCE_DIR) / "assets";
    const fs::path tree = fs::path(folder) / "tree";
    // The pause dialog's script is gone; the main and title scripts are written below.
    const fs::path pause = source / "scripts/pause.lua";
    ASSERT_TRUE(fs::exists(pause));
    MirrorAssets(source, tree / "assets", pause);
    fs::remove(tree / "assets/scripts/mainloop.lua");
    fs::remove(tree / "assets/scripts/hiscore.lua");
    std::ofstream(tree / "assets/scripts/mainloop.lua") << "EnableAutoPause()\n"
                                                        << ReadAll((source / "scripts/mainloop.lua").string());

    const std::string swapped = folder + "/swapped.png", prompt = folder + "/prompt.png";
    // The pointer leaves the button before the capture, which would otherwise show it lit.
    const std::string input = "wait 2000\nactivate 0\nwait 300\nactivate 1\nwait 500\nclick 102 331\nwait 300\n"
                              "move 700 300\nwait 500\ncapture " +
                              swapped + "\nwait 300\nclose\nwait 800\ncapture " + prompt +
                              "\nwait 300\nclick 310 358\nwait 5000\n";
    const int status = RunOnTree(folder, tree, input);
    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    ASSERT_EQ(status, 0) << "Yes at the quit prompt ends the game\n" << log;

    EXPECT_NE(log.find("DoModal could not open scripts/pause.lua: cannot read assets/scripts/pause.lua"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SwapToModal could not open scripts/hiscore.lua"), std::string::npos) << log;
    for (const char* mark : {"lua_resume", "Failed to run script", "yield across"})
        EXPECT_EQ(log.find(mark), std::string::npos) << mark << " in\n" << log;

    const std::vector<png_byte> afterSwap = ReadCapture(swapped);
    ASSERT_EQ(afterSwap.size(), 800u * 600u * 3u);
    EXPECT_GT(QuitButtonPixels(afterSwap), 3000) << "the title screen is kept";
    EXPECT_LT(PromptPixels(afterSwap), 100);
    EXPECT_GT(PromptPixels(ReadCapture(prompt)), 10000) << "the close request shows the prompt";
}


// The title screen's script unreadable: its modal still waits, so the loop that opens the title
// neither spins nor ends and the close box still asks; a dialog (Help) whose script fails while
// it builds, or whose button's command fails (Next), is closed again at once, and the title goes on
// (a click where the dialog's Close was finds the title). Each failure names its script once, and Yes ends the game.
TEST(ScreenScripts, ScreensWhoseScriptFailsLeaveTheGameWorking) {
    const fs::path source = fs::path(TW_SOURCE_DIR) / "assets";
    struct Case {
        const char* what;
        const char* script;  // written in place of the committed one
        std::string text;
        bool unreadable;
        std::string input;
        const char* logged;
        bool title;           // the title screen shows in the capture
        const char* preview;  // where the captures are kept for a look
    };
    const std::string help = ReadAll((source / "scripts/help.lua").string());
    const std::string showPage = "local function ShowHelpPage(n)\n";
    std::string failingPage = help;
    ASSERT_NE(failingPage.find(showPage), std::string::npos);
    failingPage.insert(failingPage.find(showPage) + showPage.size(), "    NoSuchHelpFunction()\n");
    const Case cases[] = {
        {"unreadable title", "scripts/title.lua", "-- unreadable", true, "wait 2000\nclose\nwait 800\n",
         "DoMainWindow could not open scripts/title.lua: cannot read assets/scripts/title.lua: Permission denied",
         false, "title"},
        {"failing help", "scripts/help.lua", help + "\nNoSuchHelpFunction()\n", false,
         "wait 2000\nclick 116 383\nwait 800\nmove 700 300\nwait 500\ncapture FRAME\nwait 300\nclose\nwait 800\n",
         "DoModal: scripts/help.lua failed: ", true, "help"},
        {"help page failing", "scripts/help.lua", failingPage, false,
         "wait 2000\nclick 116 383\nwait 800\nclick 585 402\nwait 800\nmove 700 300\nwait 500\ncapture FRAME\n"
         "wait 300\nclick 585 462\nwait 800\nclose\nwait 800\n",
         "DoModal: scripts/help.lua failed: assets/scripts/help.lua:19: attempt to call global `NoSuchHelpFunction'",
         true, "help_page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = MakeTempFolder("failingscreen");
        const fs::path tree = fs::path(folder) / "tree";
        MirrorAssets(source, tree / "assets", source / c.script);
        const fs::path written = tree / "assets" / c.script;
        std::ofstream(written) << c.text;
        if (c.unreadable)
            fs::permissions(written, fs::perms::none);
        const std::string frame = folder + "/frame.png", prompt = folder + "/prompt.png";
        std::string input = c.input;
        const size_t at = input.find("FRAME");
        if (at != std::string::npos)
            input.replace(at, 5, frame);
        input += "capture " + prompt + "\nwait 300\nclick 310 358\nwait 5000\n";
        const int status = RunOnTree(folder, tree, input, c.unreadable);
        const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
        EXPECT_EQ(status, 0) << "Yes at the quit prompt ends the game\n" << ReadAll(folder + "/out.txt") << log;
        size_t count = 0;
        for (size_t found = log.find(c.logged); found != std::string::npos; found = log.find(c.logged, found + 1))
            ++count;
        EXPECT_EQ(count, 1u) << log;
        for (const char* mark : {"lua_resume", "Failed to run script", "yield across"})
            EXPECT_EQ(log.find(mark), std::string::npos) << mark << " in\n" << log;
        if (c.title) {
            const std::vector<png_byte> shown = ReadCapture(frame);
            ASSERT_EQ(shown.size(), 800u * 600u * 3u);
            EXPECT_GT(QuitButtonPixels(shown), 3000) << "the title screen is kept";
            EXPECT_LT(HelpBoardPixels(shown), 2000) << "the failed dialog is closed";
            KeepPreviews({frame}, std::string("failing_screens/") + c.preview);
        }
        EXPECT_GT(PromptPixels(ReadCapture(prompt)), 10000) << "the close request shows the prompt";
        KeepPreviews({prompt}, std::string("failing_screens/") + c.preview);
    }
}

// An empty board between weeks: the end of a challenge day or, in Story Mode, the intro comic
// ending week 0's day opens it; it builds no window, so it is closed again and named in the log (an
// empty dialog would wait for ever over a frozen shop). Without it play cannot go on: the player
// is told in a message box that names the file, and after its OK play ends on the title screen.
TEST(ScreenScripts, AnEmptyWeekBoardIsToldAndPlayEndsOnTheTitle) {
    const fs::path source = fs::path(TW_SOURCE_DIR) / "assets";
    // The challenge's easy panel is clicked before each press, however slowly the shop builds.
    std::string challenge = "wait 3000\nclick 102 276\nwait 3000\n";
    for (int i = 0; i < 6; ++i)
        challenge += "click 250 280\nkey 76 shift alt\nwait 1500\n";
    challenge += "wait 4000\n";
    // Story Mode opens the player list first: New, "Ann", OK, Play; then more clicks than the
    // comic has panels.
    std::string story = "wait 3000\nclick 102 221\nwait 1500\nclick 245 491\nwait 600\nchar Ann\nwait 300\n"
                        "click 310 343\nwait 600\nclick 321 543\nwait 8000\n";
    for (int i = 0; i < 8; ++i)
        story += "click 400 300\nwait 600\n";
    const struct {
        const char* what;
        std::string input;  // up to the message box
    } cases[] = {{"challenge", challenge}, {"story", story}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = MakeTempFolder("emptyboard");
        const fs::path tree = fs::path(folder) / "tree";
        MirrorAssets(source, tree / "assets", source / "scripts/progress.lua");
        std::ofstream(tree / "assets/scripts/progress.lua") << "";
        const std::string told = folder + "/told.png", after = folder + "/after.png";
        const std::string input = c.input + "wait 1000\ncapture " + told +
                                  "\nwait 300\nclick 400 358\nwait 3000\nmove 700 300\nwait 500\ncapture " + after +
                                  "\nwait 300\nclose\nwait 800\nclick 310 358\nwait 5000\n";
        EXPECT_EQ(RunOnTree(folder, tree, input), 0) << ReadAll(folder + "/out.txt");
        const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
        EXPECT_NE(log.find("DisplayDialog: scripts/progress.lua built no window"), std::string::npos) << log;
        EXPECT_EQ(log.find("Missing string"), std::string::npos) << log;

        const std::vector<png_byte> box = ReadCapture(told), title = ReadCapture(after);
        ASSERT_EQ(box.size(), 800u * 600u * 3u);
        ASSERT_EQ(title.size(), 800u * 600u * 3u);
        EXPECT_GT(PromptPixels(box), 10000) << "the message box's title band";
        // Three lines of the body's brown ink.
        EXPECT_GT(PixelsNear(box, 220, 255, 580, 315, 61, 41, 25), 600);
        EXPECT_LT(PromptPixels(title), 100) << "OK closed it";
        EXPECT_GT(QuitButtonPixels(title), 3000) << "back on the title screen";
        KeepPreviews({told, after}, std::string("failing_screens/empty_board_") + c.what);
    }
}
