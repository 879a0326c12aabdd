// An X server of the test's own (Xvfb), bare or with openbox on it, for tests of the SDL window on
// a real display; both end with the object. Start answers why it could not start, so that the
// test skips where Xvfb or openbox is not installed.
#pragma once
#include "platform/tests/temp_folder.h"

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

namespace tw::testing_support {

// Polls `done` until it holds or `seconds` pass: a loaded machine may take long to answer.
inline bool PollUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class PrivateXServer {
public:
    PrivateXServer(int width, int height) : mWidth(width), mHeight(height) {}
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer() {
        for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
            Stop(*it);
    }

    // Starts the server (and the window manager); "" once ready, else why not.
    std::string Start(bool withManager) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return "no pipe";
        // Xvfb picks a free display and writes its number to the descriptor.
        const std::string screen = std::to_string(mWidth) + "x" + std::to_string(mHeight) + "x24";
        const pid_t server = Spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0", screen,
                                    "-nolisten", "tcp"},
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
        if (!withManager)
            return "";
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
        return "";
    }

    // ":N", once started.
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

    int mWidth, mHeight;
    std::vector<pid_t> mChildren;
    std::string mDisplay;
};

// Sets an environment variable for the object's life.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : mName(name) {
        if (const char* old = std::getenv(name))
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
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

}  // namespace tw::testing_support
