// The OS layer: the runtime's rand(), local time, special folders, the executable and GUIDs.
#include "platform/instance/folder_lock.h"
#include "platform/instance/instance_lock.h"
#include "platform/instance/running_copies.h"
#include "platform/os/os.h"
#include "platform/random/crt_random.h"
#include "platform/tests/temp_folder.h"
#include "platform/url/url.h"

#include <gtest/gtest.h>
#include <pwd.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <fstream>
#include <sstream>

using namespace tw::platform;

namespace {

std::string TempFolder(const char* name) { return MakeTempFolder(std::string("tw_platform_") + name) + "/"; }

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TEST(CrtRandom, FifteenBitSequenceOfTheRuntime) {
    SeedRand(1);
    EXPECT_EQ(Rand(), 41);
    EXPECT_EQ(Rand(), 18467);
    EXPECT_EQ(Rand(), 6334);
    SeedRand(12345);
    for (int i = 0; i < 1000; ++i) {
        int value = Rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kRandMax);
    }
}

TEST(CrtRandom, ObjectFormKeepsItsOwnSequence) {
    // The object replays the runtime's sequence for its seed and leaves the shared one alone.
    RandGenerator own(1);
    SeedRand(7);
    const int shared = Rand();
    EXPECT_EQ(own.Next(), 41);
    EXPECT_EQ(own.Next(), 18467);
    SeedRand(7);
    EXPECT_EQ(Rand(), shared);
    own.Seed(1);
    EXPECT_EQ(own.Next(), 41) << "reseeding restarts the sequence";
}

TEST(Os, LocalTimeTextMatchesCtime) {
    for (time_t when : {time_t(0), time_t(86400 * 9 + 3600 * 5 + 7), time_t(1700000000)}) {
        char expected[64];
        ASSERT_NE(ctime_r(&when, expected), nullptr);
        EXPECT_EQ(LocalTimeText(when), expected);
    }
}

TEST(Os, SpecialFoldersFollowXdgVariables) {
    std::string root = TempFolder("xdg");
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (root + "desk").c_str(), 1);
    EXPECT_EQ(UserDataRoot(), root);
    EXPECT_EQ(CommonDataRoot(), root + "tanglewood-common/");
    EXPECT_EQ(DesktopFolder(), root + "desk/");
    setenv("XDG_DATA_HOME", "relative/path", 1);  // only absolute paths count
    const char* home = getenv("HOME");
    std::string savedHome = home ? home : "";
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(UserDataRoot(), root + ".local/share/");
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DESKTOP_DIR");
}

// Without HOME the home folder comes from the password database, never from "/tmp".
TEST(Os, WithoutHomeTheDataGoesUnderThePasswordEntrysHome) {
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    const struct passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    std::string expected = entry->pw_dir;
    if (expected.back() != '/')
        expected += '/';
    EXPECT_EQ(UserDataRoot(), expected + ".local/share/");
    EXPECT_EQ(CommonDataRoot(), expected + ".local/share/tanglewood-common/");
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
}

// Neither HOME nor a password entry: no data folder at all, rather than one under "/tmp".
TEST(Os, WithoutAnyHomeThereIsNoDataFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become a user without a password entry";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("HOME");
        unsetenv("XDG_DATA_HOME");
        const uid_t stranger = 54321;  // no entry in the password database
        const bool none = getpwuid(stranger) == nullptr && setuid(stranger) == 0 && UserDataRoot().empty() &&
                          CommonDataRoot().empty();
        _exit(none ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Os, ExecutableFolderHoldsTheExecutable) {
    std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(ExecutablePath().rfind(folder, 0), 0u);
}

TEST(Os, RandomGuidsDifferAndCarryVersionFour) {
    auto a = NewRandomGuid();
    auto b = NewRandomGuid();
    EXPECT_NE(a, b);
    EXPECT_EQ((a[1] >> 12) & 0xf, 4u);
}

TEST(InstanceLock, SecondHolderOfTheSameNameIsAlreadyRunning) {
    std::string runtime = TempFolder("runtime");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    InstanceLock first, second, other;
    EXPECT_EQ(first.Acquire("game"), InstanceLock::Result::Acquired);
    EXPECT_EQ(second.Acquire("game"), InstanceLock::Result::AlreadyRunning);
    EXPECT_EQ(other.Acquire("another"), InstanceLock::Result::Acquired);
    unsetenv("XDG_RUNTIME_DIR");
}

// Copies of every kind are counted, each lock its own even within one process. A lone copy keeps
// others waiting until its start is done; after that they join as not alone, and a copy that
// starts while any other runs, whatever the order they came and went in, is not alone.
TEST(RunningCopies, OnlyACopyWithNoOtherRunningIsAloneAndOthersWaitForItsStart) {
    std::string runtime = TempFolder("copies");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    auto first = std::make_unique<RunningCopies>();
    ASSERT_TRUE(first->Join("game"));
    RunningCopies other;
    EXPECT_TRUE(other.Join("another game"));
    other.EndStart();

    RunningCopies second;
    std::future<bool> secondAlone = std::async(std::launch::async, [&] { return second.Join("game"); });
    EXPECT_EQ(secondAlone.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the lone copy is still starting";
    first->EndStart();
    ASSERT_EQ(secondAlone.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "let go by the end of the start";
    EXPECT_FALSE(secondAlone.get());
    second.EndStart();

    first.reset();  // the copy that started alone ends; the second still runs
    RunningCopies third;
    EXPECT_FALSE(third.Join("game"));
    third.EndStart();
    unsetenv("XDG_RUNTIME_DIR");
}

// A folder's lock excludes every other holder, another process's or another in this one; a holder
// that keeps it past the wait leaves the other Busy, and one that ends lets the waiting one in.
TEST(FolderLock, HoldersExcludeEachOtherAndWaitOnlySoLong) {
    const std::string folder = TempFolder("saves");
    using std::chrono::milliseconds;
    FolderLock mine, again;
    ASSERT_EQ(mine.Acquire(folder, milliseconds(0)), FolderLock::Result::Acquired);
    EXPECT_EQ(again.Acquire(folder, milliseconds(20)), FolderLock::Result::Busy) << "another holder in this process";
    mine.Release();
    ASSERT_EQ(again.Acquire(folder, milliseconds(0)), FolderLock::Result::Acquired);
    again.Release();

    // Another process holds it until told to end.
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock held;
        const char answer = held.Acquire(folder, milliseconds(0)) == FolderLock::Result::Acquired ? 'y' : 'n';
        char go = 0;
        _exit(write(fromChild[1], &answer, 1) == 1 && read(toChild[0], &go, 1) == 1 ? 0 : 1);
    }
    char answer = 0;
    ASSERT_EQ(read(fromChild[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(mine.Acquire(folder, milliseconds(50)), FolderLock::Result::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(50)) << "it waited";
    std::future<FolderLock::Result> waiting =
        std::async(std::launch::async, [&] { return mine.Acquire(folder, milliseconds(10000)); });
    EXPECT_EQ(waiting.wait_for(milliseconds(100)), std::future_status::timeout);
    const char go = 1;
    EXPECT_EQ(write(toChild[1], &go, 1), 1);
    EXPECT_EQ(waiting.get(), FolderLock::Result::Acquired) << "let in once the other process ended";
    int status = -1;
    waitpid(child, &status, 0);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        close(fd);
    EXPECT_EQ(FolderLock().Acquire(folder + "missing", milliseconds(0)), FolderLock::Result::Failed);
}

TEST(Url, OnlyWebAddressesOpen) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b=c&d", true},
        {"http://", false},  // no host
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-http://x", false},    // would read as an option
        {"http://x y", false},   // white space
        {"http://x\ny", false},  // control character
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebUrl(c.url), c.web) << c.url;
}

TEST(Url, ProgramGetsTheUrlAsItsOnlyArgumentWithoutAShell) {
    std::string folder = TempFolder("url");
    std::string program = folder + "browser.sh";
    std::string output = folder + "args.txt";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " << output << ".tmp\nmv " << output << ".tmp " << output
               << "\n";
    }
    chmod(program.c_str(), 0755);
    const std::string url = "http://example.com/a;touch${IFS}" + folder + "pwned";
    ASSERT_TRUE(OpenWebUrl(url, program));
    for (int i = 0; i < 200 && access(output.c_str(), F_OK) != 0; ++i)
        SleepMilliseconds(10);
    EXPECT_EQ(ReadAll(output), "1|" + url + "|");
    EXPECT_NE(access((folder + "pwned").c_str(), F_OK), 0);
    EXPECT_FALSE(OpenWebUrl("file:///etc/passwd", program));
}

TEST(Url, ReturnsWhenTheChildWasReapedElsewhere) {
    // With SIGCHLD ignored the kernel reaps children itself and waitpid answers ECHILD.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &previous);
    // A detached thread, so that a hang fails the test instead of blocking it.
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> opened = promise->get_future();
    std::thread([promise] { promise->set_value(OpenWebUrl("http://example.com/", "/bin/true")); }).detach();
    const bool returned = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    sigaction(SIGCHLD, &previous, nullptr);
    ASSERT_TRUE(returned) << "OpenWebUrl kept waiting for a child that no longer exists";
    EXPECT_TRUE(opened.get());
}
