// Times the real game on the headless back end with the committed data: from starting the
// process to the first presented frame that shows the title screen, as the median of 20 runs,
// once with a fresh user folder and once with ten players in the registry and preferences. A
// run that never shows the title fails the bench (exit 1) and keeps its frames for a look.
//
//   build/release/bench/startup/bench_furrowdale_startup [runs]
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/core/prefs.h"
#include "game/core/game_settings.h"
#include "game/core/user_map.h"

#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using Picture = std::vector<png_byte>;

// An 800 x 600 PNG as RGB bytes; empty when it is not one.
Picture ReadRgb(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    Picture rgb(PNG_IMAGE_SIZE(image));
    if (image.width != 800 || image.height != 600 || !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return rgb;
}

// The title screen is its own background picture with the menu drawn over it: at its first frame
// the logo is still above the screen and the buttons have not popped in, and later they cover
// a small part. Frames before it are black. Compared on a grid of every fourth pixel.
bool ShowsTitle(const std::string& path, const Picture& background) {
    const Picture frame = ReadRgb(path);
    if (frame.empty() || frame.size() != background.size())
        return false;
    int same = 0, all = 0;
    for (size_t y = 0; y < 600; y += 4)
        for (size_t x = 0; x < 800; x += 4, ++all) {
            const size_t at = (y * 800 + x) * 3;
            bool near = true;
            for (size_t c = 0; c < 3; ++c)
                near = near && std::abs(int(frame[at + c]) - int(background[at + c])) < 24;
            same += near;
        }
    return same * 10 >= all * 7;
}

// One run: milliseconds from the start of the process to the first title frame, -1 if none came.
double TimeOneRun(const fs::path& data, const fs::path& captures, const Picture& background) {
    fs::remove_all(captures);
    fs::create_directories(captures);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("TW_PLATFORM", "headless", 1);
        unsetenv("TW_INPUT_SCRIPT");
        setenv("TW_CAPTURE_DIR", captures.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (data / "run").c_str(), 1);
        execl(TW_FURROWDALE, TW_FURROWDALE, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Frames are written as they are presented: note when each file appears, then look at them.
    std::vector<double> appeared;
    const Clock::time_point giveUp = start + std::chrono::seconds(10);
    // The game presents only when something changes, so once no frame has come for a while the
    // newest is looked at (its file is complete by then) and a title frame ends the wait.
    Clock::time_point lastAppeared = start;
    bool newestChecked = true;
    while (Clock::now() < giveUp && appeared.size() < 8) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06zu.png", appeared.size() + 1);
        if (fs::exists(captures / name)) {
            lastAppeared = Clock::now();
            appeared.push_back(std::chrono::duration<double, std::milli>(lastAppeared - start).count());
            newestChecked = false;
            continue;
        }
        if (!newestChecked && Clock::now() - lastAppeared > std::chrono::milliseconds(300)) {
            std::snprintf(name, sizeof name, "frame-%06zu.png", appeared.size());
            newestChecked = true;
            if (ShowsTitle((captures / name).string(), background))
                break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (size_t i = 0; i < appeared.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06zu.png", i + 1);
        if (ShowsTitle((captures / name).string(), background))
            return appeared[i];
    }
    return -1;
}

// Ten players as the game keeps them: registry entries and preference sections.
void AddTenPlayers(const fs::path& data) {
    const fs::path user = data / "Quillbrook/furrowdale", common = data / "tanglewood-common/Quillbrook/furrowdale";
    fs::create_directories(user);
    fs::create_directories(common);
    ClearGlobalSettings();
    SetGameSettings();
    // The preferences keep a section per installation, named by the executable's folder.
    SetGlobalSetting(kSettingInstallKey, (fs::path(TW_FURROWDALE).parent_path().string() + "/").c_str());
    SetPathRoots(user.c_str(), common.c_str(), "");
    {
        UserMap users;
        TPrefs prefs(true);
        for (int i = 0; i < 10; ++i) {
            const TString name = TString::Format("Player %d", i + 1);
            users.AddUser(name);
            prefs.SetString("name", name, i, false);
            prefs.SetInt("soundlevel", 500 + i, i, false);
        }
        prefs.SetInt("curuser", 3, -1, false);
        prefs.SetInt("fullscreen", 0, -1, false);
        prefs.Save();
    }
    SetPathRoots("", "", "");
    ClearGlobalSettings();
}

// Answers how many runs showed no title frame.
size_t Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t failed = size_t(std::count(times.begin(), times.end(), -1.0));
    times.erase(times.begin(), times.begin() + long(failed));
    if (times.empty()) {
        std::printf("%-28s no run showed the title screen\n", what);
        return failed;
    }
    std::printf("%-28s median %6.1f ms   min %6.1f   max %6.1f   (%zu runs, %zu without a title frame)\n", what,
                times[times.size() / 2], times.front(), times.back(), times.size(), failed);
    return failed;
}

// Keeps a run's frames when it never showed the title, for a look.
double Timed(const fs::path& data, const fs::path& root, const Picture& background, const std::string& name) {
    const double ms = TimeOneRun(data, root / "captures", background);
    if (ms < 0) {
        fs::rename(root / "captures", root / name);
        std::fprintf(stderr, "bench_furrowdale_startup: no title frame in %s\n", (root / name).c_str());
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const Picture background = ReadRgb(TW_TITLE_BACKGROUND);
    if (background.empty()) {
        std::fprintf(stderr, "bench_furrowdale_startup: cannot read the title's picture %s\n", TW_TITLE_BACKGROUND);
        return 2;
    }
    const fs::path root = fs::temp_directory_path() / ("tw_bench_furrowdale_" + std::to_string(getpid()));
    std::vector<double> fresh, tenPlayers;
    for (int i = 0; i < runs; ++i) {
        const fs::path data = root / ("fresh" + std::to_string(i));
        fresh.push_back(Timed(data, root, background, "fresh-frames" + std::to_string(i)));
    }
    const fs::path players = root / "players";
    AddTenPlayers(players);
    for (int i = 0; i < runs; ++i)
        tenPlayers.push_back(Timed(players, root, background, "players-frames" + std::to_string(i)));
    const size_t failed = Report("fresh user folder", fresh) + Report("ten players", tenPlayers);
    if (failed > 0) {
        std::fprintf(stderr, "bench_furrowdale_startup: %zu of %d runs never showed the title screen; their frames "
                             "are kept under %s\n", failed, 2 * runs, root.c_str());
        return 1;
    }
    fs::remove_all(root);
    return 0;
}
