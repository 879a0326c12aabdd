// How the built game ends when it cannot start (it says why on standard error and exits with 1),
// when it is told to stop by a signal (as a confirmed quit: saves written, exit 0), and when it is
// started while it runs (the running copy comes to the front, the new one ends with 0).
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "platform/tests/temp_folder.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct GameRun {
    pid_t pid = -1;
    std::string folder;
    std::string Out() const { return ReadAll(folder + "/out.txt"); }
    std::string Log() const { return ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt"); }
};

// Root reads past every permission bit: a game that must meet an unreadable file runs as "nobody".
constexpr uid_t kNobody = 65534;

// Starts the game in a fresh folder of its own, with the environment's variables replaced or
// removed (an empty value removes one); standard output and error go to "out.txt".
GameRun Start(const std::string& name, const std::vector<std::pair<std::string, std::string>>& variables,
          const std::vector<std::string>& arguments = {}, bool asNobody = false) {
    GameRun run;
    run.folder = MakeTempFolder(name);
    asNobody = asNobody && geteuid() == 0;
    if (asNobody) {
        EXPECT_EQ(chown(run.folder.c_str(), kNobody, gid_t(-1)), 0);
    }
    std::vector<std::pair<std::string, std::string>> all = {
        {"XDG_DATA_HOME", run.folder + "/data"}, {"XDG_RUNTIME_DIR", run.folder + "/run"},
        {"XDG_DESKTOP_DIR", run.folder + "/desktop"}, {"TW_INPUT_SCRIPT", ""}};
    for (const auto& variable : variables) {
        auto same =
            std::find_if(all.begin(), all.end(), [&](const auto& each) { return each.first == variable.first; });
        if (same != all.end())
            same->second = variable.second;
        else
            all.push_back(variable);
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [key, value] : all)
            replaced = replaced || text.rfind(key + "=", 0) == 0;
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto& [key, value] : all)
        if (!value.empty())
            environment.push_back(key + "=" + value);
    std::vector<std::string> argumentTexts = {TW_FURROWDALE};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> envp, argv;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    for (std::string& text : argumentTexts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const std::string out = run.folder + "/out.txt";
    run.pid = fork();
    if (run.pid == 0) {
        const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, 1);
        dup2(file, 2);
        if (asNobody && setuid(kNobody) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return run;
}

// The exit status, or -1 when the game was still running after `limit` (it is then killed).
int Finish(const GameRun& run, std::chrono::seconds limit = 60s) { return WaitForProgram(run.pid, limit); }

// Waits until the game's display is up (its log says so); false after a minute.
bool WaitForDisplay(const GameRun& run) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        if (run.Log().find("Created screen at") != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace

// Each start that cannot go on names the reason on standard error and exits with 1; the folder
// searched for the game's data is named, also in the log.
TEST(FurrowdaleExit, AStartThatCannotGoOnSaysWhyAndExitsWithOne) {
    const std::string partial = MakeTempFolder("partialdata");
    std::filesystem::create_directories(partial + "/assets");
    std::filesystem::copy_file(TW_SOURCE_DIR "/assets/strings.xml", partial + "/assets/strings.xml");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> variables;
        std::vector<std::string> arguments;
        std::string expected;  // on standard error
        bool logged;
    };
    const Case cases[] = {
        {"unknown back end", {{"TW_PLATFORM", "bogus"}}, {}, "unknown TW_PLATFORM \"bogus\"", false},
        {"no display",
         {{"TW_PLATFORM", "sdl"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""},
          {"SDL_AUDIODRIVER", "dummy"}},
         {},
         "no display",
         true},
        {"no asset tree", {{"TW_PLATFORM", "headless"}}, {"-wd=/"}, "\"strings.xml\" is missing from the game's data folder /assets/", true},
        {"no main script",
         {{"TW_PLATFORM", "headless"}},
         {"-wd=" + partial},
         "\"scripts/mainloop.lua\" is missing from the game's data folder " + partial + "/assets/",
         true},
    };
    std::vector<GameRun> runs;
    for (const Case& c : cases)
        runs.push_back(Start("failedstart" + std::to_string(runs.size()), c.variables, c.arguments));
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(Finish(runs[i], 30s), 1) << c.what << "\n" << runs[i].Out();
        EXPECT_NE(runs[i].Out().find(c.expected), std::string::npos) << c.what << "\n" << runs[i].Out();
        if (c.logged) {
            EXPECT_NE(runs[i].Log().find(c.expected), std::string::npos) << c.what << "\n" << runs[i].Log();
        }
    }
}

// A main script or string table that is there but cannot serve (empty, cut, random bytes, a
// folder, unreadable) ends the start as a missing one does: the reason on standard error and in
// the log, exit status 1, instead of a black screen that the close box cannot end.
TEST(FurrowdaleExit, ADamagedMainScriptOrStringTableSaysWhyAndExitsWithOne) {
    const std::string mainScript = ReadAll(TW_SOURCE_DIR "/assets/scripts/mainloop.lua");
    std::string random(4096, '\0');
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = char((i * 2654435761u) >> 13);
    enum class Damage { Text, Folder, Unreadable };
    struct Case {
        const char* what;
        const char* file;  // in the asset folder
        Damage damage;
        std::string text;
        std::string expected;  // on standard error and in the log
    };
    const Case cases[] = {
        {"empty", "scripts/mainloop.lua", Damage::Text, "", "\"scripts/mainloop.lua\" is empty"},
        {"cut in half", "scripts/mainloop.lua", Damage::Text, mainScript.substr(0, mainScript.size() / 2),
         "\"scripts/mainloop.lua\" cannot be run: "},
        {"random bytes", "scripts/mainloop.lua", Damage::Text, random, "\"scripts/mainloop.lua\" cannot be run: "},
        {"returns nothing", "scripts/mainloop.lua", Damage::Text, "-- no main function\nx = 1\n",
         "\"scripts/mainloop.lua\" opened no screen"},
        {"a folder", "scripts/mainloop.lua", Damage::Folder, "", "is a folder"},
        {"unreadable", "scripts/mainloop.lua", Damage::Unreadable, "", "cannot be read (Permission denied)"},
        {"strings folder", "strings.xml", Damage::Folder, "", "is a folder"},
        {"strings unreadable", "strings.xml", Damage::Unreadable, "", "cannot be read (Permission denied)"},
    };
    std::vector<GameRun> runs;
    for (const Case& c : cases) {
        const std::string data = MakeTempFolder("damagedstart" + std::to_string(runs.size()));
        MirrorAssets(TW_SOURCE_DIR "/assets", data + "/assets", std::string(TW_SOURCE_DIR "/assets/") + c.file);
        const std::string path = data + "/assets/" + c.file;
        if (c.damage == Damage::Folder) {
            std::filesystem::create_directories(path + "/inside");
        } else {
            std::ofstream(path, std::ios::binary) << c.text;
            if (c.damage == Damage::Unreadable)
                std::filesystem::permissions(path, std::filesystem::perms::none);
        }
        runs.push_back(Start("damagedstartrun" + std::to_string(runs.size()), {{"TW_PLATFORM", "headless"}},
                             {"-wd=" + data}, c.damage == Damage::Unreadable));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(Finish(runs[i], 30s), 1) << c.what << "\n" << runs[i].Out();
        EXPECT_NE(runs[i].Out().find(std::string("Cannot start: \"") + c.file + "\""), std::string::npos)
            << c.what << "\n" << runs[i].Out();
        EXPECT_NE(runs[i].Out().find(c.expected), std::string::npos) << c.what << "\n" << runs[i].Out();
        EXPECT_NE(runs[i].Log().find(c.expected), std::string::npos) << c.what << "\n" << runs[i].Log();
        EXPECT_EQ(runs[i].Out().find("is missing"), std::string::npos) << c.what << ": it is there\n" << runs[i].Out();
    }
}

// SIGTERM, SIGINT and SIGHUP end the game as a confirmed quit does: the registry is saved and the
// exit code is 0, headless and in a real window alike.
TEST(FurrowdaleExit, TerminationSignalsQuitAsAConfirmedQuitDoes) {
    struct Case {
        const char* platform;
        int signal;
    };
    const Case cases[] = {{"headless", SIGTERM}, {"headless", SIGINT}, {"headless", SIGHUP},
                          {"sdl", SIGTERM},      {"sdl", SIGINT},      {"sdl", SIGHUP}};
    std::vector<GameRun> runs;
    for (const Case& c : cases)
        runs.push_back(Start("signal" + std::to_string(runs.size()), {{"TW_PLATFORM", c.platform}, {"SDL_VIDEODRIVER", "dummy"},
                                        {"SDL_AUDIODRIVER", "dummy"}}));
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const std::string what = std::string(c.platform) + " signal " + std::to_string(c.signal);
        const bool up = WaitForDisplay(runs[i]);
        EXPECT_TRUE(up) << what << "\n" << runs[i].Out();
        kill(runs[i].pid, c.signal);
        EXPECT_EQ(Finish(runs[i]), 0) << what << "\n" << runs[i].Out();
        EXPECT_TRUE(std::filesystem::exists(runs[i].folder + "/data/tanglewood-common/Quillbrook/furrowdale/usermap.dat"))
            << what << ": the registry is saved on the way out";
    }
}

// How long a second start may take to end. A sanitised game alone may take over a second to load
// on a loaded machine, before it runs a line of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kSecondStartLimit = 5s;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr auto kSecondStartLimit = 5s;
#else
constexpr auto kSecondStartLimit = 1s;
#endif
#else
constexpr auto kSecondStartLimit = 1s;
#endif

// The player starts the game again while it plays in the background: the new start asks the
// running copy to come to the front and ends with 0 within a second, before it makes a window or
// a file; the running copy takes the request once, comes to the front and plays on to a normal
// end. A start with --multiple beside it asks nothing.
TEST(FurrowdaleExit, ASecondStartBringsTheRunningCopyToTheFrontAndEndsWithZero) {
    const std::string script = MakeTempFolder("secondstartscript") + "/input.txt";
    std::ofstream(script) << "wait 300\nactivate 0\n";
    const GameRun first = Start("secondstartfirst", {{"TW_PLATFORM", "headless"}, {"TW_INPUT_SCRIPT", script}});
    ASSERT_TRUE(WaitForDisplay(first)) << first.Out();
    std::this_thread::sleep_for(1s);  // the script has sent the game to the background
    const std::string lockFolder = first.folder + "/run";
    const std::string request = "a second start asked for this window: it is brought to the front";

    const auto started = std::chrono::steady_clock::now();
    const GameRun second = Start("secondstartsecond", {{"TW_PLATFORM", "headless"}, {"XDG_RUNTIME_DIR", lockFolder}});
    EXPECT_EQ(Finish(second, 30s), 0) << second.Out();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, kSecondStartLimit) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_NE(second.Out().find("furrowdale is already running: its window is asked to come to the front"),
              std::string::npos)
        << second.Out();
    EXPECT_FALSE(std::filesystem::exists(second.folder + "/data")) << "it ended before it made anything";
    for (int i = 0; i < 200 && CountLines(first.Log(), request) == 0; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(CountLines(first.Log(), request), 1) << first.Log();

    const GameRun beside =
        Start("secondstartbeside", {{"TW_PLATFORM", "headless"}, {"XDG_RUNTIME_DIR", lockFolder}}, {"--multiple"});
    EXPECT_TRUE(WaitForDisplay(beside)) << beside.Out();
    kill(beside.pid, SIGTERM);
    EXPECT_EQ(Finish(beside), 0) << beside.Out();
    EXPECT_EQ(beside.Out().find("already running"), std::string::npos) << beside.Out();

    int status = 0;
    EXPECT_EQ(waitpid(first.pid, &status, WNOHANG), 0) << "the first copy still plays";
    kill(first.pid, SIGTERM);
    EXPECT_EQ(Finish(first), 0) << first.Out();
    EXPECT_EQ(CountLines(first.Log(), request), 1) << first.Log();
    EXPECT_TRUE(std::filesystem::exists(first.folder + "/data/tanglewood-common/Quillbrook/furrowdale/usermap.dat"))
        << "saved on the way out";
    EXPECT_FALSE(std::filesystem::exists(lockFolder + "/furrowdale.front")) << "its socket goes with it";
}

// What the game says before its log opens reaches the log when it opens, once: here that a plain
// file stands where the socket for a second start's request goes (the game plays on without it).
// It is also on standard error at once. No line of the log is empty: a caller's message that
// ended with a line end of its own ("week 1 begins") is not followed by another.
TEST(FurrowdaleExit, WhatIsSaidBeforeTheLogOpensReachesItOnceAndNoLineIsEmpty) {
    const std::string scripts = MakeTempFolder("earlylinesscript");
    const std::string lockFolder = scripts + "/run";
    std::filesystem::create_directories(lockFolder);
    std::ofstream(lockFolder + "/furrowdale.front") << "not a socket";
    // Story Mode with a new player, Ann; the intro comic clicked through, the story's first week begins.
    std::string script = "wait 3000\nclick 102 221\nwait 1500\nclick 245 491\nwait 600\nchar A\nchar n\nchar n\n"
                         "wait 300\nclick 310 343\nwait 600\nclick 321 543\nwait 2000\n";
    for (int i = 0; i < 8; ++i)
        script += "click 400 300\nwait 800\n";
    std::ofstream(scripts + "/input.txt") << script << "wait 60000\n";
    const GameRun game = Start("earlylines", {{"TW_PLATFORM", "headless"}, {"TW_STEPPED_CLOCK", "1"},
                                              {"TW_INPUT_SCRIPT", scripts + "/input.txt"},
                                              {"XDG_RUNTIME_DIR", lockFolder}});
    const std::string said = "is not a socket; a second start cannot bring this window to the front";
    for (int i = 0; i < 1200 && CountLines(game.Log(), "week 1 begins (story)") == 0; ++i)
        std::this_thread::sleep_for(50ms);
    kill(game.pid, SIGTERM);
    EXPECT_EQ(Finish(game), 0) << game.Out();
    const std::string log = game.Log();
    EXPECT_EQ(CountLines(log, "week 1 begins (story)"), 1) << log;
    EXPECT_EQ(CountLines(log, lockFolder + "/furrowdale.front " + said), 1) << log;
    EXPECT_EQ(CountLines(game.Out(), said), 1) << game.Out();
    // Written in its place among the start's lines, before the display is made.
    EXPECT_LT(log.find(said), log.find("Created screen at")) << log;
    std::string lines = log;
    const std::string banner = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";
    for (size_t at; (at = lines.find(banner)) != std::string::npos;)
        lines.erase(at, banner.size());
    EXPECT_EQ(lines.find("\n\n"), std::string::npos) << log;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front(), '\n') << log;
    EXPECT_EQ(lines.back(), '\n') << log;
}
