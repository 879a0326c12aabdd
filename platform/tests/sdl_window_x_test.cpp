// The SDL window on a real X server of its own (Xvfb at 1024 x 768), bare and with openbox: a
// full-screen request no window manager carries out is refused and undone, or, made while hidden,
// never reported as reached; the size reported is the window's real one, not SDL's idea of it.
// Skipped where Xvfb (or, for its cases, openbox) is not installed.
#include "platform/tests/temp_folder.h"
#include "platform/window/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// SDL opens D-Bus with its X11 driver and leaves it open until a full SDL_Quit, which the window
// (ending only its video subsystem) does not make: D-Bus's buffers are no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace tw::platform {
namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kWindowWidth = 480, kWindowHeight = 360;

// Polls `done` until it holds or `seconds` pass: a loaded machine may take long to answer.
bool PollUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An Xvfb of the test's own, with openbox on it when asked; both ended with the test.
class PrivateXServer {
public:
    ~PrivateXServer() {
        for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
            Stop(*it);
    }

    // Starts the server (and the window manager); answers why it could not, or "" once ready.
    std::string Start(bool withManager) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return "no pipe";
        // Xvfb picks a free display and writes its number to the descriptor.
        const pid_t server =
            Spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                   std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten", "tcp"},
                  environ);
        close(pipe[1]);
        if (server <= 0) {
            close(pipe[0]);
            return "Xvfb is not installed (bash tools/deps.sh installs it)";
        }
        std::string number;
        pollfd wait{pipe[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 30000) > 0 && read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipe[0]);
        if (number.empty())
            return "Xvfb did not start";
        mDisplay = ":" + number;
        if (withManager) {
            const std::string ready = MakeTempFolder("openbox") + "/ready";
            std::vector<std::string> env;
            for (char** entry = environ; *entry; ++entry)
                if (std::string(*entry).rfind("DISPLAY=", 0) != 0)
                    env.push_back(*entry);
            env.push_back("DISPLAY=" + mDisplay);
            std::vector<char*> envp;
            for (std::string& entry : env)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            if (Spawn({"openbox", "--startup", "touch '" + ready + "'"}, envp.data()) <= 0)
                return "openbox is not installed (bash tools/deps.sh installs it)";
            if (!PollUntil([&] { return std::filesystem::exists(ready); }, 30))
                return "openbox did not start";
        }
        return "";
    }

    const std::string& Display() const { return mDisplay; }

private:
    pid_t Spawn(std::vector<std::string> args, char** envp) {
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            return 0;
        mChildren.push_back(pid);
        return pid;
    }

    static void Stop(pid_t pid) {
        kill(pid, SIGTERM);
        int status = 0;
        if (!PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }

    std::vector<pid_t> mChildren;
    std::string mDisplay;
};

// Sets an environment variable for the test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : mName(name) {
        if (const char* old = std::getenv(name))
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

class SdlWindowOnX : public testing::Test {
protected:
    void Open(bool withManager) {
        const std::string why = mServer.Start(withManager);
        if (!why.empty())
            GTEST_SKIP() << why;
        mDisplay.emplace("DISPLAY", mServer.Display());
        mDriver.emplace("SDL_VIDEODRIVER", "x11");
        mWindow.emplace();
        ASSERT_TRUE(mWindow->Create(WindowOptions{"test", kWindowWidth, kWindowHeight}));
    }
    void ShowAndWait() {
        mWindow->Show(true);
        ASSERT_TRUE(PollUntil([&] { return mWindow->IsShown(); })) << "the window did not show";
    }
    bool HasSize(int width, int height) const {
        int w = 0, h = 0;
        mWindow->GetClientSize(w, h);
        return w == width && h == height;
    }
    uint32_t SdlFlags() const { return SDL_GetWindowFlags(mWindow->GetSdlWindow()); }

    PrivateXServer mServer;
    std::optional<ScopedEnv> mDisplay, mDriver;
    std::optional<SdlWindow> mWindow;  // closed before the server ends
};

class SdlWindowOnBareX : public SdlWindowOnX {
protected:
    void SetUp() override { Open(false); }
};

class SdlWindowUnderManager : public SdlWindowOnX {
protected:
    void SetUp() override { Open(true); }
};

// A shown window waits for a window manager that is not there: the request is refused, and taken
// back, so that SDL does not go on treating a window as full screen.
TEST_F(SdlWindowOnBareX, AShownWindowsFullScreenRequestIsRefusedAndUndone) {
    ShowAndWait();
    EXPECT_FALSE(mWindow->SetFullscreen(true));
    EXPECT_FALSE(mWindow->IsFullscreen());
    EXPECT_EQ(SdlFlags() & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u) << "the request is taken back";
    EXPECT_TRUE(HasSize(kWindowWidth, kWindowHeight));
}

// Asked while hidden, the request is SDL's to carry out on showing, which with no window manager
// does not happen: SDL then believes the window covers the screen (its size and its flag), while
// the window keeps its own size on the screen.
TEST_F(SdlWindowOnBareX, AHiddenWindowsRequestNoOneCarriesOutIsNotReportedReached) {
    EXPECT_TRUE(mWindow->SetFullscreen(true)) << "a hidden window's request waits for it to show";
    ShowAndWait();
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GetWindowSize(mWindow->GetSdlWindow(), &sdlWidth, &sdlHeight);
    EXPECT_FALSE(mWindow->IsFullscreen()) << "SDL's size " << sdlWidth << " x " << sdlHeight;
    int width = 0, height = 0;
    mWindow->GetClientSize(width, height);
    EXPECT_EQ(width, kWindowWidth);
    EXPECT_EQ(height, kWindowHeight);
}

// With a window manager the request is carried out: reported reached once it is, at the screen's
// size, and undone on asking. A window manager slowed by a loaded machine may miss the wait, which
// refuses the request: it is then asked again.
TEST_F(SdlWindowUnderManager, FullScreenIsReachedAndLeft) {
    ShowAndWait();
    bool reached = false;
    PollUntil(
        [&] {
            reached = mWindow->SetFullscreen(true);
            if (reached) {
                EXPECT_TRUE(mWindow->IsFullscreen()) << "reported reached before it was";
                EXPECT_TRUE(HasSize(kScreenWidth, kScreenHeight));
            }
            return reached;
        },
        30);
    ASSERT_TRUE(reached) << "openbox did not make the window full screen";
    EXPECT_TRUE(mWindow->SetFullscreen(false));
    EXPECT_TRUE(PollUntil([&] { return !mWindow->IsFullscreen() && HasSize(kWindowWidth, kWindowHeight); }))
        << "the window is not back to its size";
}

}  // namespace
}  // namespace tw::platform
