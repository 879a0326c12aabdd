// The built game on the headless back end with screen scripts that cannot be read: the pause
// dialog's script removed and the high-score button, whose screen swaps to a script that does not
// exist yet. The title screen goes on working: its buttons, the close request and the quit prompt.
#include "game/core/startup/tests/frame_checks.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The game's asset tree: folders made afresh, files linked, except those the test writes itself.
void MirrorAssets(const fs::path& from, const fs::path& to, const fs::path& skipped) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory())
            MirrorAssets(entry.path(), target, skipped);
        else if (entry.path() != skipped)
            fs::create_symlink(entry.path(), target);
    }
}

// The title screen's quit button (by its colour) and the quit prompt's title band.
int QuitButtonPixels(const std::vector<png_byte>& frame) { return PixelsNear(frame, 60, 470, 240, 505, 47, 119, 123); }
int PromptPixels(const std::vector<png_byte>& frame) { return PixelsNear(frame, 210, 195, 590, 235, 50, 130, 130); }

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
    std::ofstream(folder + "/input.txt") << input;
    const std::string command = "env TW_PLATFORM=headless TW_STEPPED_CLOCK=1 TW_INPUT_SCRIPT='" + folder + "/input.txt' XDG_DATA_HOME='" +
                                folder + "/data' XDG_RUNTIME_DIR='" + folder + "/run' XDG_DESKTOP_DIR='" + folder +
                                "/desktop' timeout 240 '" TW_FURROWDALE "' '-wd=" + tree.string() + "' > '" + folder +
                                "/out.txt' 2>&1";
    const int status = system(command.c_str());
    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Yes at the quit prompt ends the game\n" << log;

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
