// The one-copy rule between real copies of the game: where their lock, count of copies and socket
// go when the first-choice folder is not the player's alone, and what a copy's socket does at its
// quit and under a flood of requests. Each copy is the built `furrowdale`, headless.
#include "game/core/startup/tests/file_text.h"
#include "platform/tests/temp_folder.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Another user, who may have made a folder before the player did.
constexpr uid_t kStranger = 65534;
constexpr const char* kAsked = "furrowdale is already running: its window is asked to come to the front";
constexpr const char* kRaised = "a second start asked for this window: it is brought to the front";

struct OneCopy {
    pid_t pid = -1;
    std::string folder;
    std::string Out() const { return ReadText(folder + "/out.txt"); }
    std::string Log() const { return ReadText(folder + "/data/Quillbrook/furrowdale/logfile.txt"); }
};

// Where the copies look for their instance files, and whom they run as (-1: this process's user).
struct Setting {
    std::string runtime;  // "" leaves $XDG_RUNTIME_DIR unset
    std::string cache;
    uid_t user = uid_t(-1);
};

// Instance files in BASE's own runtime and cache folders.
Setting FoldersIn(const std::string& base) {
    Setting setting;
    setting.runtime = base + "/run";
    setting.cache = base + "/cache";
    return setting;
}

// Starts the game in FOLDER (made fresh) with its player's files there.
OneCopy StartCopy(const std::string& folder, const Setting& setting) {
    fs::create_directories(folder);
    if (setting.user != uid_t(-1)) {
        EXPECT_EQ(chown(folder.c_str(), setting.user, setting.user), 0);
    }
    ProgramRun run;
    run.environment = {"TW_PLATFORM=headless",
                       "TW_INPUT_SCRIPT=",
                       "XDG_DATA_HOME=" + folder + "/data",
                       "XDG_DESKTOP_DIR=" + folder + "/desktop",
                       "XDG_RUNTIME_DIR=" + setting.runtime,
                       "XDG_CACHE_HOME=" + setting.cache};
    if (setting.user != uid_t(-1))
        run.arguments = {"setpriv", "--reuid=" + std::to_string(setting.user),
                         "--regid=" + std::to_string(setting.user), "--clear-groups"};
    run.arguments.push_back(TW_FURROWDALE);
    run.output = folder + "/out.txt";
    OneCopy copy;
    copy.folder = folder;
    copy.pid = StartProgram(run);
    EXPECT_GT(copy.pid, 0);
    return copy;
}

// The exit status, or -1 when the copy still ran after LIMIT (it is then killed).
int WaitForEnd(const OneCopy& copy, std::chrono::seconds limit = 60s) { return WaitForProgram(copy.pid, limit); }

// Waits until the copy's log holds TEXT COUNT times; false after LIMIT.
bool WaitForLog(const OneCopy& copy, const std::string& text, int count = 1, std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (CountLines(copy.Log(), text) >= count)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The player's second start: it ends with 0 once it has asked the running copy to come forward.
void ExpectAsked(const std::string& folder, const Setting& setting) {
    const OneCopy second = StartCopy(folder, setting);
    EXPECT_EQ(WaitForEnd(second, 30s), 0) << second.Out();
    EXPECT_NE(second.Out().find(kAsked), std::string::npos) << second.Out();
    EXPECT_FALSE(fs::exists(folder + "/data")) << "it ended before it made anything";
}

void Quit(const OneCopy& copy) {
    kill(copy.pid, SIGTERM);
    EXPECT_EQ(WaitForEnd(copy), 0) << copy.Out();
}

// Sends "front" to the socket at PATH without a pause until STOP, each send not waiting; the
// number the kernel took. The socket is reached through its folder's descriptor, as the folders
// of a test are too deep for a socket's address.
int AskNonstop(const std::string& path, const std::atomic<bool>& stop) {
    const size_t slash = path.rfind('/');
    const int folder = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string through = "/proc/self/fd/" + std::to_string(folder) + path.substr(slash);
    strncpy(address.sun_path, through.c_str(), sizeof(address.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int sent = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        while (!stop)
            sent += send(fd, "front", 5, MSG_DONTWAIT) == 5;
    close(fd);
    close(folder);
    return sent;
}

}  // namespace

// Another user made the folder first, open to all, with links at the lock, the count of copies
// and the socket: the copies pass it over for the player's cache folder and say why, nothing is
// made where the links point, and a second start still reaches the first. As root the folder is
// the stranger's and, for /tmp/tanglewood-<uid>, the copies run as a user of their own.
TEST(FurrowdaleOneCopy, AFolderAnotherUserMayWriteInIsPassedOverAndASecondStartStillReachesTheFirst) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        bool inTmp;  // /tmp/tanglewood-<uid>, else $XDG_RUNTIME_DIR
    };
    const Case cases[] = {{"the runtime folder", false}, {"/tmp/tanglewood-<uid>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inTmp && !root)
            continue;  // no other user's /tmp/tanglewood-<uid> can be made
        const std::string base = MakeTempFolder(c.inTmp ? "onecopytmp" : "onecopyruntime");
        Setting setting;
        setting.cache = base + "/cache";
        std::string hostile = base + "/run";
        if (c.inTmp) {
            setting.user = 2000000 + static_cast<uid_t>(getpid());
            hostile = "/tmp/tanglewood-" + std::to_string(setting.user);
            fs::remove_all(hostile);
            ASSERT_EQ(chown(base.c_str(), setting.user, setting.user), 0);
        } else {
            setting.runtime = hostile;
        }
        const std::string target = base + "/target";
        fs::create_directories(hostile);
        fs::create_directories(target);
        fs::permissions(target, fs::perms::all);
        for (const char* suffix : {".lock", ".copies", ".front"})
            fs::create_symlink(target + "/furrowdale" + suffix, hostile + "/furrowdale" + suffix);
        fs::permissions(hostile, fs::perms::all);
        if (root) {
            ASSERT_EQ(chown(hostile.c_str(), kStranger, kStranger), 0);
        }

        const OneCopy first = StartCopy(base + "/first", setting);
        ASSERT_TRUE(WaitForLog(first, "Created screen at")) << first.Out();
        EXPECT_NE(first.Out().find("InstanceFilePath: " + hostile + " is not used for the instance files"),
                  std::string::npos)
            << first.Out();
        ExpectAsked(base + "/second", setting);
        EXPECT_TRUE(WaitForLog(first, kRaised, 1, 10s)) << first.Log();

        EXPECT_TRUE(fs::is_empty(target)) << "nothing made through the links";
        for (const char* suffix : {".lock", ".copies", ".front"})
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(hostile + "/furrowdale" + suffix))) << "left alone";
        const std::string own = setting.cache + "/tanglewood";
        EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
        EXPECT_TRUE(fs::is_socket(fs::symlink_status(own + "/furrowdale.front")));
        Quit(first);
        EXPECT_EQ(CountLines(first.Log(), kRaised), 1) << first.Log();
        EXPECT_FALSE(fs::exists(fs::symlink_status(own + "/furrowdale.front"))) << "its socket goes with it";
        if (c.inTmp)
            fs::remove_all(hostile);
    }
}

// A cleaner empties the lock folder under a running copy, so the next start plays as a full copy.
// When the first then quits, the newer copy's socket stays: a later start still brings it forward.
TEST(FurrowdaleOneCopy, AQuitLeavesANewerCopysSocketAndThatCopyCanStillBeAsked) {
    const std::string base = MakeTempFolder("onecopynewer");
    const Setting setting = FoldersIn(base);
    const OneCopy first = StartCopy(base + "/first", setting);
    ASSERT_TRUE(WaitForLog(first, "Created screen at")) << first.Out();
    for (const fs::directory_entry& entry : fs::directory_iterator(setting.runtime))
        fs::remove(entry.path());

    const OneCopy newer = StartCopy(base + "/newer", setting);
    ASSERT_TRUE(WaitForLog(newer, "Created screen at")) << newer.Out();
    Quit(first);
    EXPECT_TRUE(fs::is_socket(fs::symlink_status(setting.runtime + "/furrowdale.front")));

    ExpectAsked(base + "/third", setting);
    EXPECT_TRUE(WaitForLog(newer, kRaised, 1, 10s)) << newer.Log();
    Quit(newer);
    EXPECT_FALSE(fs::exists(fs::symlink_status(setting.runtime + "/furrowdale.front")));
}

// A program of the player's asks for the front nonstop: the running copy comes forward and logs it
// once for the whole flood, and the player's own second start meanwhile still gets through and
// ends with 0. Asked again after the flood, the copy answers again.
TEST(FurrowdaleOneCopy, AFloodOfRequestsIsAnsweredOnceAndASecondStartGetsThrough) {
    const std::string base = MakeTempFolder("onecopyflood");
    const Setting setting = FoldersIn(base);
    const OneCopy first = StartCopy(base + "/first", setting);
    ASSERT_TRUE(WaitForLog(first, "Created screen at")) << first.Out();

    std::atomic<bool> stop = false;
    std::future<int> flood =
        std::async(std::launch::async, AskNonstop, setting.runtime + "/furrowdale.front", std::cref(stop));
    std::this_thread::sleep_for(500ms);
    ExpectAsked(base + "/second", setting);
    std::this_thread::sleep_for(2s);
    stop = true;
    EXPECT_GT(flood.get(), 1000) << "requests sent in the flood";
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(CountLines(first.Log(), kRaised), 1) << first.Log().substr(0, 4000);

    ExpectAsked(base + "/after", setting);
    EXPECT_TRUE(WaitForLog(first, kRaised, 2, 10s)) << first.Log();
    Quit(first);
    EXPECT_EQ(CountLines(first.Log(), kRaised), 2);
}
