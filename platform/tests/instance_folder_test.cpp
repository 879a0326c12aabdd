// Where the instance files go: the runtime folder or /tmp/tanglewood-<uid> when it is the user's
// alone, else the user's cache folder; and the files there are never made through a link.
#include "platform/instance/front_request.h"
#include "platform/instance/instance_lock.h"
#include "platform/instance/lock_files.h"
#include "platform/instance/running_copies.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tw::platform;
namespace folders = std::filesystem;

namespace {

// Another user, who may have made a folder before the player did.
constexpr uid_t kOtherUser = 65534;

// The mode bits of what stands at the path, links not followed; -1 when nothing does.
int ModeAt(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

class InstanceFolderChoice : public testing::Test {
protected:
    void SetUp() override {
        mBase = MakeTempFolder("instancefolder");
        setenv("XDG_CACHE_HOME", (mBase + "/cache").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CACHE_HOME");
    }
    std::string Cached() const { return mBase + "/cache/tanglewood"; }

    std::string mBase;
};

}  // namespace

// The runtime folder is used only when it is a real folder of this user's that no one else may
// write in; else the cache folder's own, made open to this user alone, and the log says why. The
// runtime folder itself is never changed.
TEST_F(InstanceFolderChoice, TheRuntimeFolderIsUsedOnlyWhenNoOtherUserCanWriteInIt) {
    enum class Make { Nothing, Folder, LinkToOwnFolder, File };
    struct Case {
        const char* what;
        Make make;
        folders::perms mode;
        bool otherUsers;  // owned by another user
        const char* why;  // "" when it is used
    };
    const Case cases[] = {
        {"missing: made", Make::Nothing, folders::perms::none, false, ""},
        {"the user's, closed", Make::Folder, folders::perms::owner_all, false, ""},
        {"the user's, readable by others", Make::Folder, folders::perms(0755), false, ""},
        {"the user's, open to all", Make::Folder, folders::perms::all, false, "others may write in it"},
        {"the user's, writable by the group", Make::Folder, folders::perms(0770), false, "others may write in it"},
        {"a link to a folder of the user's: the folder", Make::LinkToOwnFolder, folders::perms::owner_all, false, ""},
        {"a link to a folder open to all", Make::LinkToOwnFolder, folders::perms::all, false, "others may write in it"},
        {"a file", Make::File, folders::perms::owner_all, false, "it is not a folder"},
        {"another user's, open to all", Make::Folder, folders::perms::all, true, "it belongs to user 65534"},
        {"another user's, closed", Make::Folder, folders::perms::owner_all, true, "it belongs to user 65534"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherUsers && geteuid() != 0)
            continue;  // only root can hand a folder to another user
        const std::string runtime = mBase + "/run" + std::to_string(index++);
        switch (c.make) {
        case Make::Nothing: break;
        case Make::Folder: folders::create_directory(runtime); break;
        case Make::LinkToOwnFolder:
            folders::create_directory(runtime + ".real");
            folders::permissions(runtime + ".real", c.mode);
            folders::create_directory_symlink(runtime + ".real", runtime);
            break;
        case Make::File: std::ofstream(runtime) << "no folder"; break;
        }
        if (c.make == Make::Folder) {
            folders::permissions(runtime, c.mode);
            if (c.otherUsers) {
                ASSERT_EQ(chown(runtime.c_str(), kOtherUser, kOtherUser), 0);
            }
        }
        const int modeBefore = ModeAt(runtime);
        setenv("XDG_RUNTIME_DIR", (runtime + "/").c_str(), 1);
        testing::internal::CaptureStderr();
        const std::string folder = InstanceFolder();
        const std::string said = testing::internal::GetCapturedStderr();
        // The session named the runtime folder: a link there leads to the folder that is checked.
        const std::string reached = c.make == Make::LinkToOwnFolder ? runtime + ".real" : runtime;
        if (c.why[0] == '\0') {
            EXPECT_EQ(folder, reached);
            EXPECT_EQ(said, "");
            EXPECT_EQ(ModeAt(runtime), c.make == Make::Nothing ? 0700 : modeBefore) << "never changed";
        } else {
            EXPECT_EQ(folder, Cached());
            EXPECT_NE(said.find("InstanceFilePath: " + reached + " is not used"), std::string::npos) << said;
            EXPECT_NE(said.find(c.why), std::string::npos) << said;
            EXPECT_EQ(ModeAt(Cached()), 0700);
            EXPECT_EQ(ModeAt(runtime), modeBefore);
        }
        EXPECT_EQ(InstanceFilePath("a/game", ".lock"), folder + "/a_game.lock") << "the same again";
    }
}

// With no usable folder at all there are no instance files, and the log says why.
TEST_F(InstanceFolderChoice, WithNoFolderOfTheUsersOwnThereAreNone) {
    const std::string runtime = mBase + "/run";
    folders::create_directory(runtime);
    folders::permissions(runtime, folders::perms::all);
    folders::create_directories(mBase + "/cache/elsewhere");
    folders::create_directory_symlink(mBase + "/cache/elsewhere", Cached());
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(InstanceFilePath("game", ".lock"), "");
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire("game"), InstanceLock::Result::Failed);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("neither " + runtime + " (others may write in it) nor " + Cached() + " (it is a link)"),
              std::string::npos)
        << said;
    EXPECT_TRUE(folders::is_empty(mBase + "/cache/elsewhere"));
}

// With no runtime folder the first choice is /tmp/tanglewood-<uid>: made open to the user alone,
// closed when the user's and only readable by others, passed over when another user made it or
// it is a link. Run in a child as a user of its own, so no real user's folder is touched.
TEST_F(InstanceFolderChoice, TheTmpFolderIsMadeTheUsersAloneOrPassedOver) {
    if (geteuid() != 0)
        GTEST_SKIP() << "taking a user of its own needs root";
    const uid_t user = 1000000 + static_cast<uid_t>(getpid());
    const std::string tmpFolder = "/tmp/tanglewood-" + std::to_string(user);
    ASSERT_EQ(chown(mBase.c_str(), user, user), 0);
    enum class Make { Nothing, UsersOpenToRead, OthersOpenToAll, LinkToUsers };
    struct Case {
        const char* what;
        Make make;
        bool used;
    };
    const Case cases[] = {{"missing", Make::Nothing, true},
                          {"the user's, readable by others", Make::UsersOpenToRead, true},
                          {"another user's, open to all", Make::OthersOpenToAll, false},
                          {"a link to a folder of the user's", Make::LinkToUsers, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folders::remove_all(tmpFolder);
        folders::remove_all(mBase + "/cache");
        const std::string real = mBase + "/real";
        switch (c.make) {
        case Make::Nothing: break;
        case Make::UsersOpenToRead:
            folders::create_directory(tmpFolder);
            folders::permissions(tmpFolder, folders::perms(0755));
            ASSERT_EQ(chown(tmpFolder.c_str(), user, user), 0);
            break;
        case Make::OthersOpenToAll:
            folders::create_directory(tmpFolder);
            folders::permissions(tmpFolder, folders::perms::all);
            ASSERT_EQ(chown(tmpFolder.c_str(), kOtherUser, kOtherUser), 0);
            break;
        case Make::LinkToUsers:
            folders::create_directories(real);
            folders::permissions(real, folders::perms::owner_all);
            ASSERT_EQ(chown(real.c_str(), user, user), 0);
            folders::create_directory_symlink(real, tmpFolder);
            break;
        }
        const std::string answer = mBase + "/answer.txt";
        const pid_t child = fork();
        if (child == 0) {
            unsetenv("XDG_RUNTIME_DIR");
            if (setgid(user) != 0 || setuid(user) != 0)
                _exit(2);
            std::ofstream(answer) << InstanceFilePath("game", ".lock");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream read(answer);
        const std::string path(std::istreambuf_iterator<char>(read), {});
        EXPECT_EQ(path, (c.used ? tmpFolder : Cached()) + "/game.lock");
        EXPECT_EQ(ModeAt(c.used ? tmpFolder : Cached()), 0700);
        if (!c.used) {
            EXPECT_EQ(ModeAt(tmpFolder), 0777) << "left as it was";
            EXPECT_TRUE(c.make != Make::LinkToUsers || folders::is_empty(real));
        }
    }
    folders::remove_all(tmpFolder);
}

// Another user's folder full of links at the instance files: the lock, the count of copies and
// the socket are made in the user's own folder instead, nothing is made where the links point,
// and a second start still reaches the first.
TEST_F(InstanceFolderChoice, LinksInAFolderOthersMayWriteInLeadNowhere) {
    const std::string runtime = mBase + "/run";
    const std::string target = mBase + "/target";
    folders::create_directories(runtime);
    folders::create_directories(target);
    for (const char* suffix : {".lock", ".copies", ".front"})
        folders::create_symlink(target + "/game" + suffix, runtime + "/game" + suffix);
    folders::permissions(runtime, folders::perms::all);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(runtime.c_str(), kOtherUser, kOtherUser), 0);
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing::internal::CaptureStderr();
    InstanceLock lock, second;
    RunningCopies copies;
    FrontRequestListener listener;
    EXPECT_EQ(lock.Acquire("game"), InstanceLock::Result::Acquired);
    EXPECT_TRUE(copies.Join("game"));
    EXPECT_TRUE(listener.Listen("game"));
    EXPECT_EQ(second.Acquire("game"), InstanceLock::Result::AlreadyRunning);
    EXPECT_TRUE(AskToComeToFront("game"));
    EXPECT_TRUE(listener.TakeRequest());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(folders::is_empty(target));
    for (const char* suffix : {".lock", ".copies"})
        EXPECT_TRUE(folders::is_regular_file(folders::symlink_status(Cached() + "/game" + suffix))) << suffix;
    EXPECT_TRUE(folders::is_socket(folders::symlink_status(Cached() + "/game.front")));
    EXPECT_TRUE(folders::is_symlink(folders::symlink_status(runtime + "/game.front")))
        << "another's folder is left alone";
}

// In the user's own folder a link at the lock or the count of copies is not followed either: the
// copy goes without, and nothing is made where it points.
TEST_F(InstanceFolderChoice, ALinkAtALockFileIsNeverFollowed) {
    const std::string runtime = mBase + "/run";
    const std::string target = mBase + "/target";
    folders::create_directories(runtime);
    folders::create_directories(target);
    for (const char* suffix : {".lock", ".copies"})
        folders::create_symlink(target + "/game" + suffix, runtime + "/game" + suffix);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing::internal::CaptureStderr();
    InstanceLock lock;
    RunningCopies copies;
    EXPECT_EQ(lock.Acquire("game"), InstanceLock::Result::Failed);
    EXPECT_FALSE(copies.Join("game")) << "not counted: the safe side";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("InstanceLock::Acquire: cannot open " + runtime + "/game.lock"), std::string::npos) << said;
    EXPECT_NE(said.find("RunningCopies::Join: cannot open " + runtime + "/game.copies"), std::string::npos) << said;
    EXPECT_TRUE(folders::is_empty(target));
}
